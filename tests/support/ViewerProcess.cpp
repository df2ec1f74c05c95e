/*
 * Runs the viewer executable as a child process and plays its host on a loopback TCP server. The
 * server listens from construction on, so the port is known when the arguments are built; then
 * come start(), waitForConnection() and the exchange of bytes, which collect in one buffer. The
 * window functions each open an X connection of their own, find the viewer's windows by process id
 * and hang up again. Waiting goes through an event loop or short polls that keep events running,
 * so the process state and the socket stay up to date.
 */
#include "ViewerProcess.h"

#include "TestTools.h"
#include "core/AppInfo.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

constexpr int pollStepMs = 20;

// The 0 for only_if_exists makes the server create a missing atom, so XCB_ATOM_NONE comes back
// only when the request itself fails.
xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Depth-first search for the windows that carry the process id in _NET_WM_PID.
void findWindowsOfProcess(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t pidAtom, uint32_t pid,
                          std::vector<xcb_window_t> &found)
{
    // The length 1 counts 32-bit units, while the value length below counts bytes: a present id
    // gives 4, a missing property 0.
    xcb_get_property_reply_t *property = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    if (property && xcb_get_property_value_length(property) == 4
        && *static_cast<uint32_t *>(xcb_get_property_value(property)) == pid)
        found.push_back(window);
    std::free(property);

    // A window can vanish during the walk; the reply is then null and its subtree is skipped. A
    // matching window is searched further too, so one process can give several windows.
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    if (!tree)
        return;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    const int count = xcb_query_tree_children_length(tree);
    for (int i = 0; i < count; ++i)
        findWindowsOfProcess(connection, children[i], pidAtom, pid, found);
    // The children array lies inside the reply, so it is freed only after the recursion.
    std::free(tree);
}

} // namespace

ViewerProcess::ViewerProcess(QObject *parent)
    : QObject(parent)
{
    // Port 0 lets the system pick a free port, which hostPort() reports afterwards.
    server.listen(QHostAddress::LocalHost, 0);
    connect(&server, &QTcpServer::newConnection, this, [this] {
        // One signal can stand for several queued connections, hence the loop. The last one
        // becomes the peer, but the bytes of all of them go into the same buffer.
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            peer = socket;
            connect(socket, &QIODevice::readyRead, this, [this, socket] { received += socket->readAll(); });
        }
    });
    process.setProcessEnvironment(env.processEnvironment());
    process.setProcessChannelMode(QProcess::ForwardedChannels);
}

ViewerProcess::~ViewerProcess()
{
    kill();
}

QStringList ViewerProcess::hostArguments(const QString &defaultPage, std::optional<int> id) const
{
    QStringList arguments{QStringLiteral("127.0.0.1"), QString::number(hostPort()), defaultPage};
    if (id)
        arguments << QStringLiteral("-id") << QString::number(*id);
    return arguments;
}

// Blocks until the process has started or failed to; a failure shows afterwards as isRunning()
// being false.
void ViewerProcess::start(const QStringList &arguments)
{
    process.start(QStringLiteral(HELPVIEWER_EXECUTABLE), arguments);
    process.waitForStarted();
}

bool ViewerProcess::waitForConnection(int timeoutMs)
{
    // Takes a connection already queued: its signal would not come before the viewer's end.
    if (!peer)
        server.waitForNewConnection(0);
    // The constructor's handler was connected first, so peer is already set when newConnection
    // quits this loop. The end of the viewer quits it too, and the zero wait then picks up a
    // connection that arrived just before.
    if (!peer && isRunning()) {
        QEventLoop loop;
        connect(&server, &QTcpServer::newConnection, &loop, &QEventLoop::quit);
        runUntilEndOrTimeout(loop, timeoutMs);
        if (!peer)
            server.waitForNewConnection(0);
    }
    return peer;
}

void ViewerProcess::send(const QByteArray &bytes)
{
    if (!peer)
        return;
    peer->write(bytes);
    peer->flush();
}

// The buffer is not emptied, so the result is all that has come so far. readAll() adds what no
// readyRead has delivered yet, and no byte counts twice because both places drain the same socket.
QByteArray ViewerProcess::bytesFromViewer()
{
    if (peer)
        received += peer->readAll();
    return received;
}

bool ViewerProcess::waitForExit(int timeoutMs)
{
    if (isRunning()) {
        QEventLoop loop;
        runUntilEndOrTimeout(loop, timeoutMs);
    }
    return !isRunning();
}

// Needs a running process, as finished() would not come again for an ended one. The loop is the
// receiver of both connections, so a late signal or timer cannot reach it once the caller's loop
// is gone. Callers look at the state afterwards to learn what ended the wait.
void ViewerProcess::runUntilEndOrTimeout(QEventLoop &loop, int timeoutMs)
{
    connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
}

void ViewerProcess::kill()
{
    if (!isRunning())
        return;
    process.kill();
    process.waitForFinished(10000);
}

bool ViewerProcess::requestClose()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    // A failed xcb_connect() gives a connection object in an error state, which still has to be
    // released.
    if (!connection || xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t protocols = internAtom(connection, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = internAtom(connection, "WM_DELETE_WINDOW");
    const xcb_atom_t pidAtom = internAtom(connection, "_NET_WM_PID");
    std::vector<xcb_window_t> windows;
    findWindowsOfProcess(connection, root, pidAtom, static_cast<uint32_t>(processId()), windows);
    for (const xcb_window_t window : windows) {
        xcb_client_message_event_t event;
        // An X event is sent as a fixed block of 32 bytes, so the unused fields are zeroed rather
        // than left random.
        std::memset(&event, 0, sizeof event);
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = protocols;
        event.data.data32[0] = deleteWindow;
        event.data.data32[1] = XCB_CURRENT_TIME;
        // With an empty event mask the server delivers the event to the client that created the
        // window.
        xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
    }
    // A round trip before hanging up: the X server drops requests still unread from a client that is gone.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    xcb_disconnect(connection);
    // True means that a window was asked, not that it has closed.
    return !windows.empty();
}

bool ViewerProcess::waitForVisibleWindow(int timeoutMs) const
{
    return waitForWindowVisibility(true, timeoutMs);
}

bool ViewerProcess::waitForNoVisibleWindow(int timeoutMs) const
{
    return waitForWindowVisibility(false, timeoutMs);
}

bool ViewerProcess::waitForWindowVisibility(bool wanted, int timeoutMs) const
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (!connection || xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t pidAtom = internAtom(connection, "_NET_WM_PID");
    // Searches afresh on each poll, since windows come and go. Viewable also requires mapped
    // ancestors, unlike merely mapped.
    const auto visible = [&] {
        std::vector<xcb_window_t> windows;
        findWindowsOfProcess(connection, root, pidAtom, static_cast<uint32_t>(processId()), windows);
        for (const xcb_window_t window : windows) {
            xcb_get_window_attributes_reply_t *attributes
                = xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
            const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            if (viewable)
                return true;
        }
        return false;
    };
    QElapsedTimer timer;
    timer.start();
    // Looks once before the loop, so a timeout of 0 still gives an answer.
    bool reached = visible() == wanted;
    while (!reached && timer.elapsed() < timeoutMs && isRunning()) {
        QTest::qWait(pollStepMs);
        reached = visible() == wanted;
    }
    xcb_disconnect(connection);
    return reached;
}

QList<QSize> ViewerProcess::windowIconSizes() const
{
    QList<QSize> sizes;
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (!connection || xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return sizes;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t iconAtom = internAtom(connection, "_NET_WM_ICON");
    std::vector<xcb_window_t> windows;
    findWindowsOfProcess(connection, root, internAtom(connection, "_NET_WM_PID"),
                         static_cast<uint32_t>(processId()), windows);
    for (const xcb_window_t window : windows) {
        // The length counts 32-bit units; a quarter of the maximum asks for the whole property
        // while the byte count still fits 32 bits.
        xcb_get_property_reply_t *property = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, iconAtom, XCB_ATOM_CARDINAL, 0, UINT32_MAX / 4),
            nullptr);
        // Width, height and that many pixels, picture after picture.
        if (property && property->format == 32) {
            const auto *values = static_cast<const uint32_t *>(xcb_get_property_value(property));
            const qsizetype count = xcb_get_property_value_length(property) / 4;
            // For 16x16 followed by 32x32, i goes from 0 to 258 (2 + 256) and then to 1284 (2 +
            // 1024 more), where the list ends.
            for (qsizetype i = 0; i + 1 < count;) {
                const QSize size(int(values[i]), int(values[i + 1]));
                sizes << size;
                i += 2 + qsizetype(size.width()) * size.height();
            }
        }
        std::free(property);
    }
    xcb_disconnect(connection);
    return sizes;
}

QString ViewerProcess::describe() const
{
    QString state = QStringLiteral("running");
    if (!isRunning()) {
        state = (process.exitStatus() == QProcess::CrashExit ? QStringLiteral("ended by signal %1")
                                                             : QStringLiteral("ended with status %1"))
                    .arg(process.exitCode());
    }
    // The state is filled in before the log is appended, so a percent sign in the log is not taken
    // for a placeholder.
    return QStringLiteral("The viewer is %1; its log:\n").arg(state) + logLines().join(QLatin1Char('\n'));
}

QString ViewerProcess::logFilePath() const
{
    return viewerLogFilePath(env.dataHome());
}

QStringList ViewerProcess::logLines() const
{
    return readLines(logFilePath());
}

bool ViewerProcess::waitForLogLine(const QString &fragment, int timeoutMs) const
{
    QElapsedTimer timer;
    timer.start();
    const auto found = [&] {
        for (const QString &line : logLines()) {
            if (line.contains(fragment))
                return true;
        }
        return false;
    };
    while (timer.elapsed() < timeoutMs) {
        if (found())
            return true;
        QTest::qWait(pollStepMs);
    }
    // A last look catches a line written during the final pause.
    return found();
}

// The place where QSettings keeps its native file on Unix: organization folder, then application
// name with .conf.
QString ViewerProcess::settingsFilePath() const
{
    return QDir(env.configHome())
        .filePath(AppInfo::organizationName() + QStringLiteral("/") + AppInfo::applicationName()
                  + QStringLiteral(".conf"));
}
