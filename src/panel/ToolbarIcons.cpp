#include "panel/ToolbarIcons.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>

namespace {

constexpr int darkWindowLightness = 128;

// Chooses between the two pictures at paint time: QIcon has no notion of the palette it is drawn on, and the
// disabled look that the style derives from the chosen picture then fits the palette as well.
class PaletteIconEngine final : public QIconEngine
{
public:
    explicit PaletteIconEngine(const QString &iconPath)
        : lightIcon(iconPath)
        , darkIcon(ToolbarIcons::darkVariantPath(iconPath))
        , iconPath(iconPath)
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
    bool isNull() override { return lightIcon.isNull(); }
    QString key() const override { return QStringLiteral("HelpViewerPaletteIcon"); }
    QIconEngine *clone() const override { return new PaletteIconEngine(iconPath); }

private:
    const QIcon &current() const
    {
        return ToolbarIcons::isDark(QGuiApplication::palette()) && !darkIcon.isNull() ? darkIcon : lightIcon;
    }

    QIcon lightIcon;
    QIcon darkIcon;
    QString iconPath;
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
