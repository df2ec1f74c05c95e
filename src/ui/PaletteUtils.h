#pragma once

#include <QColor>

class QWidget;

// The colour of the Window role in the widget's palette, current colour group.
QColor getWindowColor(QWidget *widget);

// Gives the widget solid Base and Window brushes of the colour, in every colour group.
void setBaseAndWindowColor(QWidget *widget, const QColor &color);
