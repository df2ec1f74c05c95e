/*
 * Runs the viewer with a FIFO or a symbolic link at its settings or log path, or with its cache
 * and settings folders on full file systems, and checks that it still starts, shows a window and
 * exits with code 0. The file system is prepared between constructing the ViewerProcess, which
 * supplies the paths, and calling start(). Progress is read from the viewer's connection, its
 * window and its log. The first test also checks that what was put at the path has been neither
 * replaced nor written through.
 */
#include "TestMain.h"
#include "TestTools.h"
#include "ViewerProcess.h"
#include "core/AppInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>

namespace {

// Long enough for a viewer on a busy machine; a viewer that waits on a special file never gets there.
constexpr int startBoundMs = 60000;
constexpr int exitBoundMs = 30000;

enum class Place
{
    Settings,
    OrganizationSettings,
    Log
};

enum class Thing
{
    Fifo,
    LinkToFifo,
    LinkToFileElsewhere
};

// The paths come from the viewer's own environment, so the viewer object has to exist before
// anything is put in its way. The return after the switch is reached just for a value that is no
// enumerator.
QString pathOf(Place place, const ViewerProcess &viewer)
{
    switch (place) {
    case Place::Settings:
        return viewer.settingsFilePath();
    case Place::OrganizationSettings:
        return QDir(viewer.environment().configHome()).filePath(AppInfo::organizationName() + QStringLiteral(".conf"));
    case Place::Log:
        return viewer.logFilePath();
    }
    return QString();
}

// mkfifo() fails when something already stands at the path, so true means that the FIFO was
// created by this call.
bool makeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// stat() follows links, so a link to a FIFO counts too; callers who care about the link itself
// check isSymLink() first. The file is not opened, since reading a FIFO without a writer would
// block the test.
bool isFifo(const QString &path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISFIFO(status.st_mode);
}

// The substitute text keeps a file that cannot be opened distinct from an empty one and shows up
// in a failed comparison.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Fills the file system under the folder until it refuses more.
bool fillFileSystem(const QString &folder)
{
    QFile filler(QDir(folder).filePath(QStringLiteral("filler")));
    // Without a buffer a refused write shows in the return value of that same write(), which is
    // what ends the loops below.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(64 * 1024, 'f');
    while (filler.write(block) == block.size()) { }
    // Whatever is short of a whole block goes too.
    while (filler.write("f", 1) == 1) { }
    // A file system that took nothing from the start was not filled by this function and counts as
    // a failure.
    return filler.size() > 0;
}

} // namespace

// Test data columns carry their values in a QVariant, which needs the enums declared as metatypes
// before addColumn() uses them.
Q_DECLARE_METATYPE(Place)
Q_DECLARE_METATYPE(Thing)

class SpecialFilesTest final : public QObject
{
    Q_OBJECT
private slots:
    void specialSettingsOrLog_viewerStartsAndEnds_data();
    void specialSettingsOrLog_viewerStartsAndEnds();
    void fullDisk_viewerStartsShowsAndEnds();
};

void SpecialFilesTest::specialSettingsOrLog_viewerStartsAndEnds_data()
{
    QTest::addColumn<Place>("place");
    QTest::addColumn<Thing>("thing");

    QTest::newRow("settings file a FIFO") << Place::Settings << Thing::Fifo;
    QTest::newRow("settings file a link to a FIFO") << Place::Settings << Thing::LinkToFifo;
    QTest::newRow("settings file a link to a file elsewhere") << Place::Settings << Thing::LinkToFileElsewhere;
    QTest::newRow("organisation's settings file a FIFO") << Place::OrganizationSettings << Thing::Fifo;
    QTest::newRow("log file a FIFO") << Place::Log << Thing::Fifo;
    QTest::newRow("log file a link to a FIFO") << Place::Log << Thing::LinkToFifo;
    QTest::newRow("log file a link to a file elsewhere") << Place::Log << Thing::LinkToFileElsewhere;
}

void SpecialFilesTest::specialSettingsOrLog_viewerStartsAndEnds()
{
    QFETCH(Place, place);
    QFETCH(Thing, thing);

    ViewerProcess viewer;
    const QString path = pathOf(place, viewer);
    // The viewer has not run yet, so the folder may be missing; mkpath() also succeeds when it is
    // already there.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    const QTemporaryDir elsewhere;
    const QString target = QDir(elsewhere.path()).filePath(QStringLiteral("target"));
    // Well-formed settings text with a key of its own, compared byte for byte at the end, so that
    // any rewrite through the link shows.
    const QByteArray targetText = "[General]\nkept=as it was\n";
    switch (thing) {
    case Thing::Fifo:
        QVERIFY(makeFifo(path));
        break;
    case Thing::LinkToFifo:
        QVERIFY(makeFifo(target));
        QVERIFY(QFile::link(target, path));
        break;
    case Thing::LinkToFileElsewhere:
        QVERIFY(writeFile(target, targetText));
        QVERIFY(QFile::link(target, path));
        break;
    }

    viewer.start(viewer.hostArguments());
    QVERIFY(viewer.waitForConnection(startBoundMs));
    QVERIFY(viewer.waitForVisibleWindow(startBoundMs));
    // With the log path itself occupied, the log is not used to follow progress; the connection
    // and the window have to do.
    if (place != Place::Log)
        QVERIFY(viewer.waitForLogLine(QStringLiteral("finished  successfully."), startBoundMs));
    QVERIFY(viewer.requestClose());
    QVERIFY(viewer.waitForExit(exitBoundMs));
    QCOMPARE(viewer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(viewer.exitCode(), 0);

    // What stood there stands there still.
    if (thing == Thing::Fifo) {
        QVERIFY(isFifo(path));
    } else {
        // A viewer that replaced the link with a new file would fail here; one that wrote through
        // it would fail the comparison of the target.
        QVERIFY(QFileInfo(path).isSymLink());
        if (thing == Thing::LinkToFifo)
            QVERIFY(isFifo(target));
        else
            QCOMPARE(contentOf(target), targetText);
    }
    // The viewer has exited, so the line must already be in the log and no waiting time is given.
    if (place != Place::Log)
        QVERIFY(viewer.waitForLogLine(QStringLiteral("Info: The settings file"), 0));
}

void SpecialFilesTest::fullDisk_viewerStartsShowsAndEnds()
{
    ViewerProcess viewer;
    // The cache and the settings each on a small file system of their own, full to the last byte; the log stays
    // where it can tell how far the viewer got.
    const QDir home(viewer.environment().home());
    const QStringList fullFolders{home.filePath(QStringLiteral(".cache")), viewer.environment().configHome()};
    constexpr qint64 fileSystemBytes = 4 * 1024 * 1024;
    // The mount option in bytes: 4 * 1024 * 1024 gives "size=4194304".
    const QByteArray options = "size=" + QByteArray::number(fileSystemBytes);
    QStringList mounted;
    // Runs on each way out, including the early returns of QVERIFY and QSKIP. The viewer is killed
    // first because it may hold files on the mounts; MNT_DETACH then takes a mount away even while
    // it is busy.
    const auto unmount = qScopeGuard([&] {
        viewer.kill();
        for (const QString &folder : std::as_const(mounted))
            ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
    });
    for (const QString &folder : fullFolders) {
        // Mounting needs privileges that an ordinary user lacks, so a refusal skips the test
        // instead of failing it.
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) != 0)
            QSKIP(qPrintable(QStringLiteral("No file system could be mounted for the test here: %1")
                                 .arg(QString::fromLocal8Bit(std::strerror(errno)))));
        // Recorded before filling, so that the guard unmounts the folder even if filling it fails.
        mounted << folder;
        QVERIFY(fillFileSystem(folder));
    }

    viewer.start(viewer.hostArguments());
    QVERIFY(viewer.waitForConnection(startBoundMs));
    QVERIFY(viewer.waitForVisibleWindow(startBoundMs));
    QVERIFY(viewer.waitForLogLine(QStringLiteral("finished  successfully."), startBoundMs));
    QVERIFY(viewer.waitForLogLine(QStringLiteral("shader cache: it is off for this run."), 0));
    QVERIFY(viewer.requestClose());
    QVERIFY(viewer.waitForExit(exitBoundMs));
    QCOMPARE(viewer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(viewer.exitCode(), 0);
}

HELPVIEWER_TEST_MAIN(SpecialFilesTest)

#include "tst_nonregularfiles.moc"
