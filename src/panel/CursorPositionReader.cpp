#include "panel/CursorPositionReader.h"

#include <QCursor>
#include <QGuiApplication>

#if defined(Q_OS_WIN)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#elif defined(HELPVIEWER_HAVE_XCB)
#include <cstdlib>
#include <xcb/xcb.h>
#endif

CursorPositionReader::CursorPositionReader()
{
#if defined(HELPVIEWER_HAVE_XCB) && !defined(Q_OS_WIN)
    // Under Wayland an X display may exist too, but it sees the pointer only over X clients.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    int screenNumber = 0;
    xcb_connection_t *candidate = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(candidate)) {
        xcb_disconnect(candidate);
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(candidate));
    for (int index = 0; screens.rem > 0 && index < screenNumber; ++index)
        xcb_screen_next(&screens);
    if (screens.rem == 0) {
        xcb_disconnect(candidate);
        return;
    }
    rootWindow = screens.data->root;
    connection = candidate;
#endif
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
    return connection != nullptr;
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
    if (connection) {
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
