#pragma once

#include <QRect>
#include <QString>

#include <optional>

// Typed access to the per-user settings store. Each accessor applies its key's rule for an absent or unusable
// value, so callers never see a raw QVariant; the keys and the stored format are those of SettingsKeys.
namespace Settings {

// The saved window rectangle, or nothing when any of its four values is absent or unusable (no number, empty,
// beyond what a widget can have): such a window would open out of the user's reach.
std::optional<QRect> windowRect();
void setWindowRect(const QRect &rect);

// Window state bits; 0 when absent. The minimised bit is never stored.
int windowState();
void setWindowState(int stateBits);

// Sticky mode; false when absent.
bool preventDynamicUpdates();
void setPreventDynamicUpdates(bool prevented);

// Whether the address bar is shown; false when absent.
bool showAddressWidget();
void setShowAddressWidget(bool show);

// The stored zoom factor, or nothing when absent (the view then keeps its own).
std::optional<double> zoom();
void setZoom(double zoomFactor);

// The folder the export dialog starts in; the user's download folder when absent.
QString exportPdfDirectory();
void setExportPdfDirectory(const QString &folder);

} // namespace Settings
