#include "panel/ToolbarIcons.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>

#include <optional>

namespace {

constexpr int darkWindowLightness = 128;

// Chooses between the two pictures at paint time: QIcon has no notion of the palette it is drawn on, and the
// disabled look that the style derives from the chosen picture then fits the palette as well. A picture is read
// when it is first drawn, and only the one the palette asks for: adding a file to a QIcon decodes it whole.
class PaletteIconEngine final : public QIconEngine
{
public:
    explicit PaletteIconEngine(const QString &iconPath)
        : iconPath(iconPath)
    { }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        current().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return current().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return current().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return current().availableSizes(mode, state);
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
    const QIcon &current()
    {
        if (ToolbarIcons::isDark(QGuiApplication::palette())) {
            if (!darkIcon)
                darkIcon = QIcon(ToolbarIcons::darkVariantPath(iconPath));
            if (!darkIcon->isNull())
                return *darkIcon;
        }
        if (!lightIcon)
            lightIcon = QIcon(iconPath);
        return *lightIcon;
    }

    QString iconPath;
    std::optional<QIcon> lightIcon;
    std::optional<QIcon> darkIcon;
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

QIcon icon(const QString &iconPath)
{
    return QIcon(new PaletteIconEngine(iconPath));
}

} // namespace ToolbarIcons
