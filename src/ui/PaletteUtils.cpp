#include "ui/PaletteUtils.h"

#include <QPalette>
#include <QWidget>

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
