#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

// Typed access to the per-user settings store. Each accessor applies its key's rule for an absent or unusable
// value, so callers never see a raw QVariant; the keys and the stored format are those of SettingsKeys.
namespace Settings {

// What stands at a settings file's path. A link is followed when reading (it may only end at a regular file or
// nowhere), never when saving: a save through it would replace whatever it points at.
enum class FileKind
{
    Absent,
    Regular,
    Link,
    Special
};
FileKind fileKind(const QString &path);

// Opening a special file (a FIFO above all) can wait for ever, so a store with one among its files is not touched;
// one whose own file is a link is read but not saved.
enum class StoreAccess
{
    ReadWrite,
    ReadOnly,
    None
};
StoreAccess storeAccess(FileKind ownFile, const QList<FileKind> &otherFiles);

// The files the platform's settings store reads, the one it writes first; none where the store is no file.
QStringList storeFiles();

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
