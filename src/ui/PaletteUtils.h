#pragma once

#include <QColor>

#include <utility>

class QPalette;
class QWidget;

// The colour of the Window role in the widget's palette, current colour group.
QColor getWindowColor(QWidget *widget);

// Gives the widget solid Base and Window brushes of the colour, in every colour group.
void setBaseAndWindowColor(QWidget *widget, const QColor &color);

// The contrast ratio of two colours as the WCAG measures it, from 1 (the same) to 21 (black and white).
double contrastRatio(const QColor &a, const QColor &b);

// A background and a text colour from the palette for a small message over content of any colour: the tool-tip
// pair where it reads at the given contrast, else the window pair, else black on white.
std::pair<QColor, QColor> legibleMessageColors(const QPalette &palette, double minimumContrast);
