/*
 * Checks how the settings store treats whatever stands at its files' paths: nothing, a regular
 * file, a link, a FIFO or a folder. fileKind and storeAccess are tested alone first, one for
 * naming what is at a path, the other for turning those names into permission to read or write.
 * The last two tests put a real link or folder in place and watch what Settings returns, what
 * stays unwritten and what it logs. The cases share the paths from Settings::storeFiles() and one
 * folder for link targets, so they depend on init() clearing both.
 */
#include "LogCapture.h"
#include "TestMain.h"
#include "TestTools.h"
#include "core/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// What a test puts at a settings file's path.
enum class Setup
{
    Nothing,
    RegularFile,
    LinkToRegularFile,
    DanglingLink,
    LinkLoop,
    Fifo,
    LinkToFifo,
    Folder
};

// The folder has to exist first, because creating a link does not create its parents, and it fails
// if the name is already taken. The target is not checked, which is what allows the dangling link
// and the link to itself.
bool makeLink(const QString &target, const QString &link)
{
    return QDir().mkpath(QFileInfo(link).path()) && QFile::link(target, link);
}

// Makes what the setup names at the path; `elsewhere` is a folder for targets.
bool prepare(Setup setup, const QString &path, const QString &elsewhere)
{
    // The same name that init() clears, so a target left by one row cannot turn the next row's
    // dangling link into a working one.
    const QString target = QDir(elsewhere).filePath(QStringLiteral("target"));
    QDir().mkpath(QFileInfo(path).path());
    switch (setup) {
    case Setup::Nothing:
        return true;
    case Setup::RegularFile:
        return writeFile(path, "[General]\n");
    case Setup::LinkToRegularFile:
        return writeFile(target, "[General]\n") && makeLink(target, path);
    case Setup::DanglingLink:
        return makeLink(target, path);
    case Setup::LinkLoop:
        // Target and link are the same path, so following it never arrives at a file.
        return makeLink(path, path);
    case Setup::Fifo:
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    case Setup::LinkToFifo:
        return ::mkfifo(QFile::encodeName(target).constData(), 0600) == 0 && makeLink(target, path);
    case Setup::Folder:
        return QDir().mkpath(path);
    }
    // Reached only by a value outside the enumeration; the cases above all return.
    return false;
}

// value() gives an empty string when the list is too short, where at() would assert.
QString ownFile()
{
    return Settings::storeFiles().value(0);
}

QString organizationFile()
{
    return Settings::storeFiles().value(1);
}

// Removes whatever the previous case left at a path, a folder included.
void clearPath(const QString &path)
{
    // isDir() follows links, so without the second test a link to a folder would have the target's
    // contents deleted. QFile::remove takes away the link or FIFO itself without opening it, and
    // its failure on an absent path is deliberately of no consequence.
    if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

} // namespace

// Lets the enumerations travel through the test tables as columns and be fetched by type.
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(Settings::FileKind)
Q_DECLARE_METATYPE(Settings::StoreAccess)

class SettingsTest final : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void storeFiles_startWithTheFileQSettingsWrites();
    void fileKind_data();
    void fileKind();
    void storeAccess_data();
    void storeAccess();
    void linkAsOwnFile_readButNeverSaved_data();
    void linkAsOwnFile_readButNeverSaved();
    void specialFileInTheStore_defaultsAndNothingWritten();

private:
    // Lives as long as the test object, not one row, hence the target is cleared in init().
    QTemporaryDir elsewhere;
};

// Qt Test calls this before each test function and again before each data row. The paths must be
// cleared before the call to Settings, or it would take note of the old files.
void SettingsTest::init()
{
    QVERIFY(elsewhere.isValid());
    for (const QString &path :
         {ownFile(), organizationFile(), QDir(elsewhere.path()).filePath(QStringLiteral("target"))})
        clearPath(path);
    // The store notes a change of its files at its next use; this one leaves the previous case behind.
    Settings::zoom();
}

void SettingsTest::storeFiles_startWithTheFileQSettingsWrites()
{
    const QStringList files = Settings::storeFiles();
    QVERIFY(files.size() >= 2);
    // A default-constructed QSettings writes to its most specific file, so index 0 is the file
    // whose kind decides whether saving is possible. Index 1 is the organisation's file, which is
    // only a fallback for reading.
    QCOMPARE(files.first(), QSettings().fileName());
    QCOMPARE(QFileInfo(files.at(1)).fileName(), QCoreApplication::organizationName() + QStringLiteral(".conf"));
}

void SettingsTest::fileKind_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<Settings::FileKind>("kind");

    QTest::newRow("nothing") << Setup::Nothing << Settings::FileKind::Absent;
    QTest::newRow("regular file") << Setup::RegularFile << Settings::FileKind::Regular;
    QTest::newRow("link to a regular file") << Setup::LinkToRegularFile << Settings::FileKind::Link;
    QTest::newRow("dangling link") << Setup::DanglingLink << Settings::FileKind::Link;
    QTest::newRow("link to itself") << Setup::LinkLoop << Settings::FileKind::Link;
    QTest::newRow("FIFO") << Setup::Fifo << Settings::FileKind::Special;
    // The link is followed here: a FIFO at its end outweighs the link. A link whose end is a
    // regular file, missing or unreachable stays a Link.
    QTest::newRow("link to a FIFO") << Setup::LinkToFifo << Settings::FileKind::Special;
    QTest::newRow("folder") << Setup::Folder << Settings::FileKind::Special;
}

void SettingsTest::fileKind()
{
    QFETCH(Setup, setup);
    QFETCH(Settings::FileKind, kind);

    QVERIFY(prepare(setup, ownFile(), elsewhere.path()));
    QCOMPARE(Settings::fileKind(ownFile()), kind);
}

// The rows fix an order of precedence. A special file at any position gives None, even beside a
// link; failing that, a link as the own file gives ReadOnly. A link among the fallbacks changes
// nothing, since those are not written to.
void SettingsTest::storeAccess_data()
{
    using Kind = Settings::FileKind;
    using Access = Settings::StoreAccess;
    QTest::addColumn<Kind>("own");
    QTest::addColumn<QList<Kind>>("others");
    QTest::addColumn<Access>("access");

    QTest::newRow("first start") << Kind::Absent << QList<Kind>{Kind::Absent, Kind::Absent} << Access::ReadWrite;
    QTest::newRow("own file regular") << Kind::Regular << QList<Kind>{Kind::Absent, Kind::Regular} << Access::ReadWrite;
    QTest::newRow("own file a link") << Kind::Link << QList<Kind>{Kind::Absent} << Access::ReadOnly;
    QTest::newRow("a fallback file a link") << Kind::Regular << QList<Kind>{Kind::Link} << Access::ReadWrite;
    QTest::newRow("own file special") << Kind::Special << QList<Kind>{Kind::Absent} << Access::None;
    QTest::newRow("a fallback file special")
        << Kind::Regular << QList<Kind>{Kind::Absent, Kind::Special} << Access::None;
    QTest::newRow("link and special") << Kind::Link << QList<Kind>{Kind::Special} << Access::None;
}

void SettingsTest::storeAccess()
{
    QFETCH(Settings::FileKind, own);
    QFETCH(QList<Settings::FileKind>, others);
    QFETCH(Settings::StoreAccess, access);

    // Works on kinds alone, so these rows need no files on disk.
    QCOMPARE(Settings::storeAccess(own, others), access);
}

void SettingsTest::linkAsOwnFile_readButNeverSaved_data()
{
    QTest::addColumn<bool>("targetExists");

    QTest::newRow("link to a regular file elsewhere") << true;
    QTest::newRow("dangling link") << false;
}

void SettingsTest::linkAsOwnFile_readButNeverSaved()
{
    QFETCH(bool, targetExists);

    const QString target = QDir(elsewhere.path()).filePath(QStringLiteral("target"));
    const QByteArray targetText = "[General]\nzoom=2.5\n";
    if (targetExists)
        QVERIFY(writeFile(target, targetText));
    QVERIFY(makeLink(target, ownFile()));

    // Captures from before the first access, because the note about the file is expected only
    // once.
    const LogCapture log;
    QCOMPARE(Settings::zoom(), targetExists ? std::optional<double>(2.5) : std::nullopt);
    // Differs from the stored 2.5, so a save that reached the target would show in the comparison
    // of its text.
    Settings::setZoom(3.0);
    Settings::setWindowRect(QRect(1, 2, 300, 400));

    // Also catches a save that leaves the target alone but replaces the link with a new file.
    QVERIFY(QFileInfo(ownFile()).isSymLink());
    if (targetExists) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), targetText);
    } else {
        // Writing through a dangling link would create its target, so its absence shows that
        // nothing was saved.
        QVERIFY(!QFileInfo::exists(target));
    }
    // One note for three calls: the read and both setters meet the same unchanged link.
    QCOMPARE(log.linesStartingWith(QStringLiteral("Info: The settings file")).size(), 1);
}

void SettingsTest::specialFileInTheStore_defaultsAndNothingWritten()
{
    // A folder where the own file would be: QSettings would fall back to the organisation's file.
    QVERIFY(prepare(Setup::Folder, ownFile(), elsewhere.path()));
    // Both values differ from the defaults, so getting the defaults below proves that this file
    // was not read either.
    QVERIFY(writeFile(organizationFile(), "[General]\nzoom=2.5\nprevent_dynamic_updates=true\n"));

    const LogCapture log;
    QCOMPARE(Settings::zoom(), std::nullopt);
    QCOMPARE(Settings::preventDynamicUpdates(), false);
    Settings::setPreventDynamicUpdates(true);
    // Nothing may be put inside the folder, not even a temporary or lock file.
    QVERIFY(QDir(ownFile()).isEmpty());
    const QStringList notes = log.linesStartingWith(QStringLiteral("Info: The settings file"));
    QCOMPARE(notes.size(), 1);
    QVERIFY2(notes.first().contains(QStringLiteral("is not a regular file")), qPrintable(notes.first()));

    // Once the file is regular again, the store is used again.
    clearPath(ownFile());
    // The own file is now absent, so 2.5 can only come from the organisation's file.
    QCOMPARE(Settings::zoom(), std::optional<double>(2.5));
}

HELPVIEWER_TEST_GUILESS_MAIN(SettingsTest)

#include "tst_settings.moc"
