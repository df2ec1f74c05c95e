/*
 * Gives the names under which settings are stored, one function per key, so that reading and
 * writing share a single spelling. Changing a string leaves values saved under the old name
 * unread.
 */
#pragma once

#include <QString>

namespace SettingsKeys {

// clang-format off

inline QString windowRectLeft() { return QStringLiteral("window_rect_left"); }
inline QString windowRectTop() { return QStringLiteral("window_rect_top"); }
inline QString windowRectWidth() { return QStringLiteral("window_rect_width"); }
inline QString windowRectHeight() { return QStringLiteral("window_rect_height"); }
inline QString windowState() { return QStringLiteral("window_state"); }
inline QString preventDynamicUpdates() { return QStringLiteral("prevent_dynamic_updates"); }
inline QString showAddressWidget() { return QStringLiteral("show_address_widget"); }
inline QString zoom() { return QStringLiteral("zoom"); }
inline QString exportPdfDirectory() { return QStringLiteral("export_pdf_directory"); }
// clang-format on

} // namespace SettingsKeys
