#include "IdLoggingHelp.h"
#include "TestMain.h"
#include "TestTools.h"
#include "ViewerProcess.h"

#include "core/SettingsKeys.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// The display policy of the real viewer under a real Wayland compositor: weston with its X11 back end, nested in
// the test's X server, the pointer driven there by xdotool (weston follows the outer pointer while it is over
// weston's window). Once as a native Wayland client, once as an X client of weston's XWayland.

using namespace IdLoggingHelp;

namespace {

constexpr int startTimeoutMs = 60000;
constexpr int effectTimeoutMs = 20000;
// Long enough for a wrongly shown id to have reached the log: a load takes some 100 ms here.
constexpr int quietPeriodMs = 1000;
constexpr int retryMoveMs = 500;
constexpr int outputWidth = 1200;
constexpr int outputHeight = 900;
// The viewer opens maximised below weston's own top panel, so these are on it and on the panel.
const QPoint insidePoint(outputWidth / 2, outputHeight / 2);
const QPoint outsidePoint(outputWidth / 2, 10);
constexpr int maximisedState = 2;
// Beyond weston's window, still on the test's 1280 x 1024 screen.
constexpr int outsideMargin = 40;

const QString enteredLine = QStringLiteral("Debug: The pointer entered the window");
const QString leftLine = QStringLiteral("Debug: The pointer left the window");

bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

// weston on the test's X display, in a runtime folder of its own.
class NestedCompositor final
{
public:
    ~NestedCompositor()
    {
        if (weston.state() != QProcess::NotRunning) {
            weston.terminate();
            if (!weston.waitForFinished(10000))
                weston.kill();
        }
    }

    // Empty when it runs; otherwise why not.
    QString start(bool withXWayland)
    {
        if (QStandardPaths::findExecutable(QStringLiteral("weston")).isEmpty())
            return QStringLiteral("weston is not installed");
        if (!runtimeDir.isValid())
            return QStringLiteral("no runtime folder");
        QFile::setPermissions(runtimeDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir.path());
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        weston.setProcessEnvironment(env);
        weston.setProcessChannelMode(QProcess::MergedChannels);
        weston.setStandardOutputFile(logPath());
        QStringList arguments{QStringLiteral("--backend=x11-backend.so"), QStringLiteral("--width=%1").arg(outputWidth),
                              QStringLiteral("--height=%1").arg(outputHeight), QStringLiteral("--socket=") + socketName,
                              // The pixman renderer needs no GL on the test machine; clients draw in shared memory.
                              QStringLiteral("--use-pixman"), QStringLiteral("--idle-time=0")};
        if (withXWayland)
            arguments << QStringLiteral("--xwayland");
        weston.start(QStringLiteral("weston"), arguments);
        if (!weston.waitForStarted())
            return QStringLiteral("weston did not start: ") + weston.errorString();

        const auto running = [this] { return weston.state() == QProcess::Running; };
        if (!waitFor([&] { return !running() || QFile::exists(socketPath()); }, startTimeoutMs) || !running())
            return QStringLiteral("weston made no socket:\n") + log();
        if (!waitFor([&] { return !running() || findOutputWindow(); }, startTimeoutMs) || !running())
            return QStringLiteral("weston opened no window:\n") + log();
        // weston takes up the outer pointer only when it comes into its window from outside.
        if (!movePointerTo(QPoint(outputWidth, outputHeight) + QPoint(outsideMargin, outsideMargin)))
            return QStringLiteral("xdotool cannot move the pointer");
        if (withXWayland) {
            if (!waitFor([&] { return !running() || !xDisplay().isEmpty(); }, startTimeoutMs) || !running())
                return QStringLiteral("weston started no XWayland:\n") + log();
        }
        return QString();
    }

    QString socketPath() const { return QDir(runtimeDir.path()).filePath(socketName); }
    QString log() const
    {
        QFile file(logPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    }

    // The X display weston's XWayland listens on, as weston reports it.
    QString xDisplay() const
    {
        static const QRegularExpression listening(QStringLiteral("xserver listening on display (:[0-9]+)"));
        const QRegularExpressionMatch match = listening.match(log());
        return match.hasMatch() ? match.captured(1) : QString();
    }

    // A point of weston's output; a second move to the same point nudges it by a pixel, so it is a movement.
    bool movePointerTo(const QPoint &point)
    {
        const QPoint target = point == lastPointer ? point + QPoint(1, 0) : point;
        lastPointer = target;
        return xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), outputWindow,
                        QString::number(target.x()), QString::number(target.y())});
    }

private:
    QString logPath() const { return QDir(runtimeDir.path()).filePath(QStringLiteral("weston.log")); }

    bool findOutputWindow()
    {
        QProcess search;
        search.start(QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
                      QStringLiteral("^Weston Compositor$")});
        if (!search.waitForFinished())
            return false;
        outputWindow = QString::fromLatin1(search.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0).trimmed();
        return !outputWindow.isEmpty();
    }

    QTemporaryDir runtimeDir;
    const QString socketName = QStringLiteral("helpviewer-test-%1").arg(QCoreApplication::applicationPid());
    QProcess weston;
    QString outputWindow;
    QPoint lastPointer;
};

// Sets the variables a child started now inherits, and puts them back afterwards.
class ScopedEnvironment final
{
public:
    ScopedEnvironment(const QList<QPair<const char *, QString>> &values)
    {
        for (const auto &[name, value] : values) {
            saved.append({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value.toLocal8Bit());
        }
    }
    ~ScopedEnvironment()
    {
        for (const auto &[name, value] : saved) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

private:
    QList<QPair<const char *, std::optional<QByteArray>>> saved;
};

} // namespace

class WaylandPolicyTest final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void policy_data();
    void policy();
    void stickyMode_data();
    void stickyMode();

private:
    // weston with the viewer on it, shown, loaded, maximised, the pointer known to be outside its window.
    void startViewer(bool sticky);
    bool pointerInside() const;
    bool movePointerUntil(const QPoint &point, bool inside);
    bool enterWindow() { return movePointerUntil(insidePoint, true); }
    bool leaveWindow() { return movePointerUntil(outsidePoint, false); }
    int count(const QString &fragment) const;
    bool shown(int id) const { return count(shownFragment(id)) > 0; }
    bool waitUntilShown(int id) const;

    QTemporaryDir helpDir;
    QString pageUrl;
    std::unique_ptr<NestedCompositor> compositor;
    std::unique_ptr<ViewerProcess> viewer;
};

void WaylandPolicyTest::initTestCase()
{
    QVERIFY(helpDir.isValid());
    QVERIFY(IdLoggingHelp::write(helpDir.path()));
    pageUrl = QUrl::fromLocalFile(helpDir.filePath(QStringLiteral("Default.htm"))).toString();
}

void WaylandPolicyTest::startViewer(bool sticky)
{
    QFETCH(bool, xwayland);
    viewer.reset();
    compositor = std::make_unique<NestedCompositor>();
    const QString failure = compositor->start(xwayland);
    if (!failure.isEmpty()) {
        // CI installs weston: there a compositor that cannot start is a failure, not a reason to skip.
        if (qEnvironmentVariableIntValue("HELPVIEWER_REQUIRE_COMPOSITOR"))
            QFAIL(qPrintable(failure));
        QSKIP(qPrintable(QStringLiteral("No nested Wayland compositor: ") + failure));
    }

    // A native client has no X display; an X client of XWayland has the session a Wayland desktop gives it.
    {
        const ScopedEnvironment environment = xwayland
            ? ScopedEnvironment({{"QT_QPA_PLATFORM", QStringLiteral("xcb")},
                                 {"DISPLAY", compositor->xDisplay()},
                                 {"WAYLAND_DISPLAY", compositor->socketPath()},
                                 {"XDG_SESSION_TYPE", QStringLiteral("wayland")}})
            : ScopedEnvironment({{"QT_QPA_PLATFORM", QStringLiteral("wayland")},
                                 {"DISPLAY", QString()},
                                 {"WAYLAND_DISPLAY", compositor->socketPath()},
                                 {"XDG_SESSION_TYPE", QStringLiteral("wayland")}});
        viewer = std::make_unique<ViewerProcess>();
    }

    QSettings settings(viewer->settingsFilePath(), QSettings::IniFormat);
    settings.setValue(SettingsKeys::windowState(), maximisedState);
    settings.setValue(SettingsKeys::preventDynamicUpdates(), sticky);
    settings.sync();

    viewer->start(viewer->hostArguments(pageUrl));
    QVERIFY2(viewer->waitForConnection(startTimeoutMs), qPrintable(viewer->describe() + compositor->log()));
    QVERIFY2(viewer->waitForLogLine(QStringLiteral("Default.htm\") ' finished  successfully"), startTimeoutMs),
             qPrintable(viewer->logLines().join(QLatin1Char('\n'))));
    // In and out once: from then on the viewer knows the pointer is outside.
    QVERIFY2(enterWindow(), qPrintable(viewer->logLines().join(QLatin1Char('\n')) + compositor->log()));
    QVERIFY(leaveWindow());
}

int WaylandPolicyTest::count(const QString &fragment) const
{
    int found = 0;
    for (const QString &line : viewer->logLines())
        found += line.contains(fragment) ? 1 : 0;
    return found;
}

bool WaylandPolicyTest::waitUntilShown(int id) const
{
    return waitFor([&] { return shown(id); }, effectTimeoutMs);
}

// What the viewer last logged of the pointer: in when it entered, out when it left or before it heard of it.
bool WaylandPolicyTest::pointerInside() const
{
    const QStringList lines = viewer->logLines();
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        if (line->startsWith(enteredLine))
            return true;
        if (line->startsWith(leftLine))
            return false;
    }
    return false;
}

// Moves until the viewer has heard of it: the window may still be opening, and weston tells a surface of the
// pointer only when the pointer moves.
bool WaylandPolicyTest::movePointerUntil(const QPoint &point, bool inside)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < startTimeoutMs) {
        if (!compositor->movePointerTo(point))
            return false;
        if (waitFor([&] { return pointerInside() == inside; }, retryMoveMs))
            return true;
    }
    return false;
}

void WaylandPolicyTest::policy_data()
{
    QTest::addColumn<bool>("xwayland");
    QTest::newRow("native Wayland") << false;
    QTest::newRow("XWayland") << true;
}

void WaylandPolicyTest::policy()
{
    startViewer(false);
    if (QTest::currentTestFailed() || !viewer)
        return;

    // Outside: shown at once.
    viewer->send(showIdLine(1));
    QVERIFY(waitUntilShown(1));

    // Inside: held; leaving shows the newest held id and only that.
    QVERIFY(enterWindow());
    viewer->send(showIdLine(2));
    viewer->send(showIdLine(3));
    QTest::qWait(quietPeriodMs);
    QVERIFY(!shown(2));
    QVERIFY(!shown(3));
    QVERIFY(leaveWindow());
    QVERIFY(waitUntilShown(3));
    QVERIFY(!shown(2));

    // Force: shown at once inside; a held id waits for the leave as before.
    QVERIFY(enterWindow());
    viewer->send(showIdLine(4));
    viewer->send(showIdLine(5, true));
    QVERIFY(waitUntilShown(5));
    QVERIFY(!shown(4));
    QVERIFY(leaveWindow());
    QVERIFY(waitUntilShown(4));

    // Outside again, each id at once.
    viewer->send(showIdLine(6));
    QVERIFY(waitUntilShown(6));

    // A hidden window takes ids at once, even with the pointer resting where it was.
    QVERIFY(enterWindow());
    viewer->send(showIdLine(7));
    QTest::qWait(quietPeriodMs);
    QVERIFY(!shown(7));
    viewer->send(showWindowLine(false));
    QVERIFY(waitUntilShown(7));
    viewer->send(showIdLine(8));
    QVERIFY(waitUntilShown(8));
}

void WaylandPolicyTest::stickyMode_data()
{
    policy_data();
}

void WaylandPolicyTest::stickyMode()
{
    startViewer(true);
    if (QTest::currentTestFailed() || !viewer)
        return;

    viewer->send(showIdLine(1));
    QTest::qWait(quietPeriodMs);
    QVERIFY(!shown(1));
    QVERIFY(enterWindow());
    QVERIFY(leaveWindow());
    viewer->send(showIdLine(2, true));
    QVERIFY(waitUntilShown(2));
    QVERIFY(!shown(1));
}

HELPVIEWER_TEST_MAIN(WaylandPolicyTest)
#include "tst_waylandpolicy.moc"
