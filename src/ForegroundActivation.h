#pragma once

class QWidget;

namespace ForegroundActivation {

// Brings an activated top-level window to the front and gives it the keyboard focus.
void takeForeground(QWidget *window);

} // namespace ForegroundActivation
