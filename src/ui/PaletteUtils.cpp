#include "ui/PaletteUtils.h"

#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

double linearChannel(float value)
{
    constexpr double linearLimit = 0.04045;
    constexpr double linearSlope = 12.92;
    constexpr double offset = 0.055;
    constexpr double gamma = 2.4;
    return value <= linearLimit ? value / linearSlope : std::pow((value + offset) / (1.0 + offset), gamma);
}

double relativeLuminance(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * linearChannel(rgb.redF()) + 0.7152 * linearChannel(rgb.greenF())
        + 0.0722 * linearChannel(rgb.blueF());
}

} // namespace

QColor getWindowColor(QWidget *widget)
{
    return widget->palette().color(QPalette::Window);
}

void setBaseAndWindowColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    const QBrush brush(color, Qt::SolidPattern);
    palette.setBrush(QPalette::All, QPalette::Base, brush);
    palette.setBrush(QPalette::All, QPalette::Window, brush);
    widget->setPalette(palette);
}

double contrastRatio(const QColor &a, const QColor &b)
{
    constexpr double flare = 0.05;
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + flare) / (std::min(la, lb) + flare);
}

std::pair<QColor, QColor> legibleMessageColors(const QPalette &palette, double minimumContrast)
{
    const std::pair<QPalette::ColorRole, QPalette::ColorRole> pairs[] = {
        {QPalette::ToolTipBase, QPalette::ToolTipText},
        {QPalette::Window, QPalette::WindowText},
    };
    for (const auto &[background, text] : pairs) {
        // Opaque: the page shows through a translucent colour, whatever its contrast says.
        QColor back = palette.color(QPalette::Active, background);
        back.setAlpha(255);
        QColor fore = palette.color(QPalette::Active, text);
        fore.setAlpha(255);
        if (contrastRatio(back, fore) >= minimumContrast)
            return {back, fore};
    }
    return {QColor(Qt::white), QColor(Qt::black)};
}
