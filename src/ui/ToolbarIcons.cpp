#include "ui/ToolbarIcons.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>

#include <optional>

namespace {

constexpr int darkWindowLightness = 128;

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
        picture(rect.size() * ratio).paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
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
