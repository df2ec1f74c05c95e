#include "panel/CursorPositionReader.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>

#if defined(Q_OS_WIN)
#include <windows.h>
#elif defined(HELPVIEWER_HAVE_XCB)
#include <cstdlib>
#include <xcb/xcb.h>
#endif

namespace {

#if defined(HELPVIEWER_HAVE_XCB) && !defined(Q_OS_WIN)
bool onGuiThread()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

// The detector's first reading, on the GUI thread, before the poller has opened the display of its own: Qt's
// connection answers at once. X11 scales every screen alike, so the ratio alone turns Qt's units into the display's.
std::optional<QPoint> qtCursorInWindowSystemUnits()
{
    const QPoint position = QCursor::pos();
    const QScreen *screen = QGuiApplication::screenAt(position);
    const qreal ratio = screen ? screen->devicePixelRatio() : qreal(1);
    return (QPointF(position) * ratio).toPoint();
}
#endif

} // namespace

CursorPositionReader::CursorPositionReader()
{
#if defined(HELPVIEWER_HAVE_XCB) && !defined(Q_OS_WIN)
    // Under Wayland an X display may exist too, but it sees the pointer only over X clients.
    wantsDisplay = QGuiApplication::platformName() == QLatin1String("xcb");
#endif
}

bool CursorPositionReader::openDisplay() const
{
#if defined(HELPVIEWER_HAVE_XCB) && !defined(Q_OS_WIN)
    // Opened by the first reading off the GUI thread (the poller's): connecting to the display is no part of the
    // start-up.
    if (!wantsDisplay)
        return connection != nullptr;
    wantsDisplay = false;
    int screenNumber = 0;
    xcb_connection_t *candidate = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(candidate)) {
        xcb_disconnect(candidate);
        return false;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(candidate));
    for (int index = 0; screens.rem > 0 && index < screenNumber; ++index)
        xcb_screen_next(&screens);
    if (screens.rem == 0) {
        xcb_disconnect(candidate);
        return false;
    }
    rootWindow = screens.data->root;
    connection = candidate;
#endif
    return connection != nullptr;
}

CursorPositionReader::~CursorPositionReader()
{
#if defined(HELPVIEWER_HAVE_XCB) && !defined(Q_OS_WIN)
    if (connection)
        xcb_disconnect(connection);
#endif
}

bool CursorPositionReader::readsWindowSystem() const
{
#if defined(Q_OS_WIN)
    return true;
#else
    return openDisplay();
#endif
}

std::optional<QPoint> CursorPositionReader::position() const
{
#if defined(Q_OS_WIN)
    // Safe on any thread; fails while another desktop has the input (a locked session, an elevation prompt).
    POINT point;
    if (!GetCursorPos(&point))
        return std::nullopt;
    return QPoint(point.x, point.y);
#else
#if defined(HELPVIEWER_HAVE_XCB)
    if (!connection && wantsDisplay && onGuiThread())
        return qtCursorInWindowSystemUnits();
    if (openDisplay()) {
        xcb_generic_error_t *error = nullptr;
        xcb_query_pointer_reply_t *reply
            = xcb_query_pointer_reply(connection, xcb_query_pointer(connection, rootWindow), &error);
        std::optional<QPoint> result;
        if (reply && !error)
            result = QPoint(reply->root_x, reply->root_y);
        std::free(reply);
        std::free(error);
        return result;
    }
#endif
    // No display of our own (offscreen, Wayland, a display named only on Qt's command line): fall back on Qt.
    // Those platforms answer from a position Qt keeps, without a round trip, but the call is not meant for
    // this thread; the product runs on Windows and X11, where the branches above serve.
    return QCursor::pos();
#endif
}
