#pragma once

#include <QIcon>
#include <QPalette>
#include <QString>

// Toolbar icons that stay readable on light and dark palettes. Each picture under ":/images/" has a variant drawn
// for dark backgrounds under ":/images/dark/" with the same name, and both are drawn small under ":/images/small/".
namespace ToolbarIcons {

// A window darker than mid-grey is a dark palette.
bool isDark(const QPalette &palette);

// Where the variant of `iconPath` for dark backgrounds lives.
QString darkVariantPath(const QString &iconPath);

// Where the small drawing of `iconPath` (or of its dark variant) lives.
QString smallVariantPath(const QString &iconPath);

// An icon that draws the variant fitting the application palette each time it is painted, so that it follows a
// change of palette (a desktop switched to a dark theme) without being set again.
QIcon icon(const QString &iconPath);

} // namespace ToolbarIcons
