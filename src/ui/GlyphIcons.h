#pragma once

#include <QIcon>

// The small glyphs of the bars over and under the page, drawn as shapes at whatever size and pixel density they are
// shown, in the application palette's colours at that moment: sharp at 200 %, and right on light and dark palettes.
namespace GlyphIcons {

// A cross, for closing a bar.
QIcon closeIcon();
// An "i" in a disc, for a bar that tells something.
QIcon informationIcon();

} // namespace GlyphIcons
