#include "ui/ToolbarIcons.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>

#include <optional>

namespace {

constexpr int darkWindowLightness = 128;

// A disabled picture is the enabled one without colour and half seen through: the style's own disabled look barely
// dims a light picture, which is what dark palettes have.
constexpr qreal disabledOpacity = 0.5;

QPixmap disabledLook(const QPixmap &enabled)
{
    QImage grey = enabled.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const int value = qGray(line[x]);
            line[x] = qRgba(value, value, value, qRound(qAlpha(line[x]) * disabledOpacity));
        }
    }
    QPixmap result = QPixmap::fromImage(grey);
    result.setDevicePixelRatio(enabled.devicePixelRatio());
    return result;
}

// Toolbars and menus draw at most 20 pixels at twice the density: from the small picture, which is read and scaled
// in about a third of the time of the large one.
constexpr int smallPictureSize = 40;

// Chooses between the pictures at paint time: QIcon has no notion of the palette it is drawn on, and the disabled
// look that the style derives from the chosen picture then fits the palette as well. A picture is read when it is
// first drawn, and only the one the palette and size ask for: adding a file to a QIcon decodes it whole.
class PaletteIconEngine final : public QIconEngine
{
public:
    explicit PaletteIconEngine(const QString &iconPath)
        : iconPath(iconPath)
    { }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        if (mode != QIcon::Disabled) {
            picture(rect.size() * ratio).paint(painter, rect, Qt::AlignCenter, mode, state);
            return;
        }
        QPixmap shown = pixmap(rect.size() * ratio, mode, state);
        shown.setDevicePixelRatio(ratio);
        const QSize drawn = shown.deviceIndependentSize().toSize();
        painter->drawPixmap(QRect(QPoint(rect.x() + (rect.width() - drawn.width()) / 2,
                                         rect.y() + (rect.height() - drawn.height()) / 2),
                                  drawn),
                            shown);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        if (mode == QIcon::Disabled)
            return disabledLook(picture(size).pixmap(size, QIcon::Normal, state));
        return picture(size).pixmap(size, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return picture(size).actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return picture(QSize()).availableSizes(mode, state);
    }
    bool isNull() override
    {
        if (!exists)
            exists = QFileInfo::exists(iconPath);
        return !*exists;
    }
    QString key() const override { return QStringLiteral("HelpViewerPaletteIcon"); }
    QIconEngine *clone() const override { return new PaletteIconEngine(iconPath); }

private:
    enum Variant
    {
        Light,
        Dark,
        SmallLight,
        SmallDark,
        VariantCount
    };

    // An invalid size asks for the large picture. A missing dark or small drawing gives way to the light or large one.
    const QIcon &picture(const QSize &size)
    {
        const bool small = size.isValid() && size.width() <= smallPictureSize && size.height() <= smallPictureSize;
        const bool dark = ToolbarIcons::isDark(QGuiApplication::palette());
        if (dark && small && !loaded(SmallDark).isNull())
            return loaded(SmallDark);
        if (dark && !loaded(Dark).isNull())
            return loaded(Dark);
        if (small && !loaded(SmallLight).isNull())
            return loaded(SmallLight);
        return loaded(Light);
    }

    const QIcon &loaded(Variant variant)
    {
        std::optional<QIcon> &slot = pictures[variant];
        if (!slot) {
            const QString path = variant == SmallLight || variant == SmallDark ? ToolbarIcons::smallVariantPath(iconPath)
                                                                               : iconPath;
            slot = QIcon(variant == Dark || variant == SmallDark ? ToolbarIcons::darkVariantPath(path) : path);
        }
        return *slot;
    }

    QString iconPath;
    std::optional<QIcon> pictures[VariantCount];
    std::optional<bool> exists;
};

} // namespace

namespace ToolbarIcons {

bool isDark(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightness() < darkWindowLightness;
}

QString darkVariantPath(const QString &iconPath)
{
    const QFileInfo info(iconPath);
    return info.path() + QStringLiteral("/dark/") + info.fileName();
}

QString smallVariantPath(const QString &iconPath)
{
    const QFileInfo info(iconPath);
    return info.path() + QStringLiteral("/small/") + info.fileName();
}

QIcon icon(const QString &iconPath)
{
    return QIcon(new PaletteIconEngine(iconPath));
}

} // namespace ToolbarIcons
