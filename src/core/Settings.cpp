/*
 * Reads and writes the per-user settings through typed accessors, checking before each access what
 * stands at the store's files. Getters go through storedValue() and setters through storeValues();
 * both ask currentStoreAccess(), which classifies the paths with fileKind() and lets storeAccess()
 * reduce the kinds to one verdict. A blocked read gives the same answer as an absent key, and a
 * blocked write is dropped without telling the caller. The organization and application names must
 * be set before the first access, because the file paths are built from them.
 */
#include "core/Settings.h"

#include "core/SettingsKeys.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QWidget>

#include <cmath>
#include <utility>

namespace Settings {

FileKind fileKind(const QString &path)
{
    const QFileInfo info(path);
    // The link test comes first because exists() and isFile() follow links: a link to a regular
    // file would otherwise pass as Regular and be saved through. A dangling link stays a Link,
    // while one that ends at a FIFO or a folder is Special.
    if (info.isSymLink())
        return info.exists() && !info.isFile() ? FileKind::Special : FileKind::Link;
    if (!info.exists())
        return FileKind::Absent;
    return info.isFile() ? FileKind::Regular : FileKind::Special;
}

StoreAccess storeAccess(FileKind ownFile, const QList<FileKind> &otherFiles)
{
    // One special file outweighs everything else: a Regular own file beside {Absent, Special}
    // gives None. Links among the other files do not matter, since those are only read. An Absent
    // own file gives ReadWrite, so that the first save can create it.
    if (ownFile == FileKind::Special || otherFiles.contains(FileKind::Special))
        return StoreAccess::None;
    return ownFile == FileKind::Link ? StoreAccess::ReadOnly : StoreAccess::ReadWrite;
}

QStringList storeFiles()
{
#if defined(Q_OS_WIN) || defined(Q_OS_DARWIN)
    // The store is the registry or the preferences system there, no file of the program's to open.
    return {};
#else
    // The files a default QSettings reads, in its order: the first is the one it writes.
    const QString organization = QCoreApplication::organizationName();
    const QString appFile
        = organization + QLatin1Char('/') + QCoreApplication::applicationName() + QStringLiteral(".conf");
    const QString organizationFile = organization + QStringLiteral(".conf");
    const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    QStringList files;
    if (folders.isEmpty())
        return files;
    // With folders A, B and C the order is A's application file, A's organization file, the
    // application files of B and C, then the organization files of B and C.
    files << QDir(folders.first()).filePath(appFile) << QDir(folders.first()).filePath(organizationFile);
    for (const QString &folder : folders.mid(1))
        files << QDir(folder).filePath(appFile);
    for (const QString &folder : folders.mid(1))
        files << QDir(folder).filePath(organizationFile);
    return files;
#endif
}

namespace {

// Looked at before every access, so that a file replaced during the run is caught too, and logged when it
// changes, not at every access.
StoreAccess currentStoreAccess()
{
    const QStringList files = storeFiles();
    // No files means nothing to check; the return also keeps files.first() below from running on
    // an empty list.
    if (files.isEmpty())
        return StoreAccess::ReadWrite;
    QList<FileKind> otherKinds;
    QString special;
    // Starts at 1 because index 0 is the program's own file, which is judged by stricter rules
    // below.
    for (qsizetype i = 1; i < files.size(); ++i) {
        otherKinds << fileKind(files.at(i));
        if (otherKinds.last() == FileKind::Special && special.isEmpty())
            special = files.at(i);
    }
    // Checked last so that the log names the program's own file even when another one is special
    // too.
    const FileKind ownKind = fileKind(files.first());
    if (ownKind == FileKind::Special)
        special = files.first();
    const StoreAccess access = storeAccess(ownKind, otherKinds);

    static StoreAccess logged = StoreAccess::ReadWrite;
    // Stores the new verdict and compares the previous one with it. As the initial value is
    // ReadWrite, a run whose files are in order logs nothing.
    if (std::exchange(logged, access) != access) {
        switch (access) {
        case StoreAccess::None:
            qInfo() << "The settings file" << special
                    << "is not a regular file: settings are neither read nor written while it is there.";
            break;
        case StoreAccess::ReadOnly:
            qInfo() << "The settings file" << files.first()
                    << "is a symbolic link: settings are read but not saved while it is one.";
            break;
        case StoreAccess::ReadWrite:
            qInfo() << "The settings files are regular files again: settings are read and saved.";
            break;
        }
    }
    return access;
}

QVariant storedValue(const QString &key, const QVariant &absent = QVariant())
{
    if (currentStoreAccess() == StoreAccess::None)
        return absent;
    return QSettings().value(key, absent);
}

void storeValues(std::initializer_list<std::pair<QString, QVariant>> values)
{
    if (currentStoreAccess() != StoreAccess::ReadWrite)
        return;
    // One access check covers the whole batch, so a group such as the four window values is either
    // passed on whole or not at all.
    QSettings settings;
    for (const auto &[key, value] : values)
        settings.setValue(key, value);
}

} // namespace

std::optional<QRect> windowRect()
{
    const QVariant left = storedValue(SettingsKeys::windowRectLeft());
    const QVariant top = storedValue(SettingsKeys::windowRectTop());
    const QVariant width = storedValue(SettingsKeys::windowRectWidth());
    const QVariant height = storedValue(SettingsKeys::windowRectHeight());
    if (left.isNull() || top.isNull() || width.isNull() || height.isNull())
        return std::nullopt;

    bool leftOk = false;
    bool topOk = false;
    bool widthOk = false;
    bool heightOk = false;
    // The flags are needed because toInt() returns 0 for text that is no number, and 0 is a valid
    // position.
    const int x = left.toInt(&leftOk);
    const int y = top.toInt(&topOk);
    const int w = width.toInt(&widthOk);
    const int h = height.toInt(&heightOk);
    // Positions may be negative, as on a screen left of the primary one, but sizes may not: x =
    // -1200 passes, w = 0 does not.
    const auto inRange = [](int value) { return value >= -QWIDGETSIZE_MAX && value <= QWIDGETSIZE_MAX; };
    if (!leftOk || !topOk || !widthOk || !heightOk || !inRange(x) || !inRange(y) || w <= 0 || h <= 0
        || w > QWIDGETSIZE_MAX || h > QWIDGETSIZE_MAX)
        return std::nullopt;
    return QRect(x, y, w, h);
}

void setWindowRect(const QRect &rect)
{
    storeValues({{SettingsKeys::windowRectLeft(), rect.x()},
                 {SettingsKeys::windowRectTop(), rect.y()},
                 {SettingsKeys::windowRectWidth(), rect.width()},
                 {SettingsKeys::windowRectHeight(), rect.height()}});
}

int windowState()
{
    const QVariant stored = storedValue(SettingsKeys::windowState());
    // A stored value that is no number also ends up as 0, since toInt() returns that on failure.
    return stored.isNull() ? 0 : stored.toInt();
}

void setWindowState(int stateBits)
{
    // Clears only the minimised bit, so a maximised window that is minimised (2 | 1 = 3) is stored
    // as maximised (2).
    storeValues({{SettingsKeys::windowState(), stateBits & ~int(Qt::WindowMinimized)}});
}

bool preventDynamicUpdates()
{
    return storedValue(SettingsKeys::preventDynamicUpdates(), false).toBool();
}

void setPreventDynamicUpdates(bool prevented)
{
    storeValues({{SettingsKeys::preventDynamicUpdates(), prevented}});
}

bool showAddressWidget()
{
    return storedValue(SettingsKeys::showAddressWidget(), false).toBool();
}

void setShowAddressWidget(bool show)
{
    storeValues({{SettingsKeys::showAddressWidget(), show}});
}

std::optional<double> zoom()
{
    const QVariant stored = storedValue(SettingsKeys::zoom());
    bool isNumber = false;
    // The flag alone is not enough: the texts "inf" and "nan" convert successfully, hence the
    // isfinite() test below.
    const double factor = stored.toDouble(&isNumber);
    // No number, or none a zoom can be (NaN, infinite, zero or below), counts as no zoom stored: the page then
    // shows at its natural size instead of the smallest.
    if (stored.isNull() || !isNumber || !std::isfinite(factor) || factor <= 0)
        return std::nullopt;
    return factor;
}

void setZoom(double zoomFactor)
{
    // Stored as given; zoom() does the filtering when the value is read back.
    storeValues({{SettingsKeys::zoom(), zoomFactor}});
}

QString exportPdfDirectory()
{
    // The download folder stands in only for an absent key or a blocked store; a stored empty
    // string is returned as it is.
    return storedValue(SettingsKeys::exportPdfDirectory(),
                       QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))
        .toString();
}

void setExportPdfDirectory(const QString &folder)
{
    storeValues({{SettingsKeys::exportPdfDirectory(), folder}});
}

} // namespace Settings
