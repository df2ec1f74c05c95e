#pragma once

class QWidget;

namespace ForegroundActivation {

// Brings an activated top-level window to the front and gives it the keyboard focus. On Windows this takes
// the foreground from whichever process holds it (bringToForeground); elsewhere it raises and focuses.
void takeForeground(QWidget *window);

} // namespace ForegroundActivation
