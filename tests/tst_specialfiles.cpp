/*
 * Starts the real viewer with an awkward file system under it and expects it to connect, show its
 * window and end with exit code 0. In one test a FIFO or a link stands where a settings or log
 * file belongs, and must still be there unchanged afterwards. In the other, HOME is a small
 * mounted file system with almost no space left. Everything is set up before the viewer starts,
 * since it meets these files during its start.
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
// Separate from the start's bound: a viewer could also hang while it saves or logs on its way out.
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

// The paths come from the viewer's own environment and are known before it runs, so a file can be
// planted there first.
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
    // Only for a value outside the enumeration.
    return QString();
}

bool makeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// Follows links, so it answers for what a link leads to. It asks for the status without opening
// the file, because opening a FIFO to read can wait until a writer appears.
bool isFifo(const QString &path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISFIFO(status.st_mode);
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    // The marker differs from the expected text, so a file that cannot be opened fails the
    // comparison visibly.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Fills the file system under the folder until it refuses more, then frees `room` bytes for the log.
bool fillFileSystem(const QString &folder, qint64 room)
{
    // Reserved while there is still space; removing it at the end gives back about that much,
    // however the rest was filled.
    if (!writeFile(QDir(folder).filePath(QStringLiteral("room")), QByteArray(room, 'r')))
        return false;
    QFile filler(QDir(folder).filePath(QStringLiteral("filler")));
    if (!filler.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block(64 * 1024, 'f');
    // The flush is what notices a full disk: write() may only fill QFile's buffer and succeed
    // regardless. With 8 MiB and 256 KiB reserved, at most 124 blocks of 64 KiB fit.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    // Whatever is short of a whole block goes too.
    for (char byte = 'f'; filler.write(&byte, 1) == 1 && filler.flush();) {
    }
    filler.close();
    // Has to come last, or the filler would take this space as well.
    return QFile::remove(QDir(folder).filePath(QStringLiteral("room")));
}

} // namespace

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

    // A new viewer for each row, so no settings or log carry over.
    ViewerProcess viewer;
    const QString path = pathOf(place, viewer);
    // The viewer has not run yet, so the folder for its file may not exist.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    const QTemporaryDir elsewhere;
    const QString target = QDir(elsewhere.path()).filePath(QStringLiteral("target"));
    // Valid settings text, so only a write to the target, not a complaint about its format, would
    // change it.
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
    // With the log's own path occupied, there is no ordinary log file to wait on, so those rows
    // rely on the window and the exit alone.
    if (place != Place::Log)
        QVERIFY(viewer.waitForLogLine(QStringLiteral("finished  successfully."), startBoundMs));
    // An orderly close matters here because it is when the viewer saves its window's geometry, and
    // so would touch the settings file.
    QVERIFY(viewer.requestClose());
    QVERIFY(viewer.waitForExit(exitBoundMs));
    QCOMPARE(viewer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(viewer.exitCode(), 0);

    // What stood there stands there still.
    if (thing == Thing::Fifo) {
        // Fails if the FIFO was replaced by a regular file, as a save by renaming would do.
        QVERIFY(isFifo(path));
    } else {
        QVERIFY(QFileInfo(path).isSymLink());
        if (thing == Thing::LinkToFifo)
            QVERIFY(isFifo(target));
        else
            QCOMPARE(contentOf(target), targetText);
    }
    // No waiting time is needed: the viewer has ended, so the line is either in the log or will
    // never be.
    if (place != Place::Log)
        QVERIFY(viewer.waitForLogLine(QStringLiteral("Info: The settings file"), 0));
}

void SpecialFilesTest::fullDisk_viewerStartsShowsAndEnds()
{
    ViewerProcess viewer;
    const QString home = viewer.environment().home();
    // A small file system of its own as HOME, full but for a little room for the log.
    constexpr qint64 fileSystemBytes = 8 * 1024 * 1024;
    // Enough for the log lines the test waits for, while the rest of HOME stays full.
    constexpr qint64 logRoom = 256 * 1024;
    const QByteArray options = "size=" + QByteArray::number(fileSystemBytes);
    // Mounting usually needs privileges, so a refusal skips the test instead of failing it. The
    // mount hides whatever HOME held before, which is why the folders are made again below.
    if (::mount("tmpfs", QFile::encodeName(home).constData(), "tmpfs", 0, options.constData()) != 0)
        QSKIP(qPrintable(QStringLiteral("No file system could be mounted as HOME here: %1")
                             .arg(QString::fromLocal8Bit(std::strerror(errno)))));
    // Declared after the viewer, so it runs first when the function is left, also by a failed
    // check. The viewer is killed before its HOME goes away, and MNT_DETACH lets the unmount
    // succeed even if something still has a file open there.
    const auto unmount = qScopeGuard([&] {
        viewer.kill();
        ::umount2(QFile::encodeName(home).constData(), MNT_DETACH);
    });
    for (const char *sub : {".config", ".local/share", ".cache", "runtime", "Downloads"})
        QVERIFY(QDir(home).mkpath(QString::fromLatin1(sub)));
    // A runtime folder is expected to be accessible to its owner alone.
    QVERIFY(QFile::setPermissions(QDir(home).filePath(QStringLiteral("runtime")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // After the folders, which are made while there is still space.
    QVERIFY(fillFileSystem(home, logRoom));

    viewer.start(viewer.hostArguments());
    QVERIFY(viewer.waitForConnection(startBoundMs));
    QVERIFY(viewer.waitForVisibleWindow(startBoundMs));
    QVERIFY(viewer.waitForLogLine(QStringLiteral("finished  successfully."), startBoundMs));
    // Loading the page must not be the last thing it manages before dying on a failed write.
    QVERIFY(viewer.isRunning());
    QVERIFY(viewer.requestClose());
    QVERIFY(viewer.waitForExit(exitBoundMs));
    QCOMPARE(viewer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(viewer.exitCode(), 0);
}

HELPVIEWER_TEST_MAIN(SpecialFilesTest)

#include "tst_specialfiles.moc"
