#include "panel/PointerPresence.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDebug>
#include <QEvent>
#include <QGuiApplication>

#include <algorithm>

PointerPresence::Source PointerPresence::sourceFor(const QString &platformName, const QString &waylandDisplay,
                                                   const QString &sessionType)
{
    // "wayland", "wayland-egl" and the like: the native plugin.
    if (platformName.startsWith(QLatin1String("wayland")))
        return Source::WindowEvents;
    // The X server of a Wayland session is XWayland, which sees the pointer only over X windows.
    if (platformName == QLatin1String("xcb")
        && (!waylandDisplay.isEmpty() || sessionType.compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0))
        return Source::WindowEvents;
    return Source::GlobalPosition;
}

PointerPresence::Source PointerPresence::sourceForThisSession()
{
    return sourceFor(QGuiApplication::platformName(), qEnvironmentVariable("WAYLAND_DISPLAY"),
                     qEnvironmentVariable("XDG_SESSION_TYPE"));
}

PointerPresence::PointerPresence(QWidget *widget, Source source)
    : QObject(widget)
    , pointerSource(source)
    , watchedWidget(widget)
{
    leaveTimer.setSingleShot(true);
    leaveTimer.setInterval(leaveSettleTime);
    connect(&leaveTimer, &QTimer::timeout, this, &PointerPresence::settleLeave);
    // Menus, tooltips and dialogs are windows of their own that come and go: only the application sees them all.
    if (pointerSource == Source::WindowEvents)
        QCoreApplication::instance()->installEventFilter(this);
    else if (QWidget *window = topLevel())
        window->installEventFilter(this);
}

PointerPresence::~PointerPresence() = default;

QWidget *PointerPresence::topLevel() const
{
    return watchedWidget ? watchedWidget->window() : nullptr;
}

bool PointerPresence::isPointerOverWindow() const
{
    const QWidget *window = topLevel();
    if (!window || !window->isVisible() || window->isMinimized())
        return false;
    if (pointerSource == Source::GlobalPosition) {
        // The frame geometry's own contains() counts the right and bottom edges as inside, as a reader expects.
        return window->frameGeometry().contains(QCursor::pos());
    }
    return pointerIsPresent;
}

bool PointerPresence::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::Hide || type == QEvent::WindowStateChange) && watched == topLevel()) {
        // Later, not from inside the event: the window may be hiding because it is being destroyed.
        QTimer::singleShot(0, this, [this] {
            const QWidget *window = topLevel();
            if (window && (!window->isVisible() || window->isMinimized()))
                emit presenceChanged();
        });
    }
    if (pointerSource == Source::WindowEvents && watched->isWindowType())
        handleWindowEvent(static_cast<QWindow *>(watched), event);
    return false;
}

void PointerPresence::handleWindowEvent(QWindow *window, QEvent *event)
{
    const auto entered = std::find(enteredWindows.begin(), enteredWindows.end(), window);
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
        // Only what the window system reports. A window that a modal dialog blocks hears nothing of the pointer
        // until the dialog closes, and the compositor enters it again only if the focus changes: the first
        // movement on it then counts as an enter.
        if (event->spontaneous() && entered == enteredWindows.end()) {
            enteredWindows.emplace_back(window);
            update();
        }
        break;
    case QEvent::Leave:
        // Qt sends a leave of its own to the window that a modal dialog is about to block; the pointer is
        // still there, and the dialog keeps it counted as on the window.
        if (event->spontaneous() && entered != enteredWindows.end()) {
            enteredWindows.erase(entered);
            update();
        }
        break;
    case QEvent::Hide:
    case QEvent::WindowBlocked:
        // Its leave would never come.
        if (entered != enteredWindows.end())
            enteredWindows.erase(entered);
        update();
        break;
    case QEvent::Show:
    case QEvent::WindowUnblocked:
        update();
        break;
    default:
        break;
    }
}

bool PointerPresence::pointerOnSomeWindow()
{
    enteredWindows.erase(
        std::remove_if(enteredWindows.begin(), enteredWindows.end(),
                       [](const QPointer<QWindow> &window) { return !window || !window->isVisible(); }),
        enteredWindows.end());
    if (!enteredWindows.empty())
        return true;
    // A dialog that blocks the main window belongs to what the reader is doing there (printing the topic on
    // screen, choosing where to export it); so does an open menu, whatever it lets the pointer do meanwhile.
    if (QGuiApplication::modalWindow())
        return true;
    const QWindowList windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.cbegin(), windows.cend(),
                       [](const QWindow *window) { return window->type() == Qt::Popup && window->isVisible(); });
}

void PointerPresence::update()
{
    if (pointerOnSomeWindow()) {
        leaveTimer.stop();
        if (!pointerIsPresent) {
            pointerIsPresent = true;
            emit presenceChanged();
            qDebug() << "The pointer entered the window";
        }
    } else if (pointerIsPresent && !leaveTimer.isActive()) {
        leaveTimer.start();
    }
}

void PointerPresence::settleLeave()
{
    if (!pointerIsPresent || pointerOnSomeWindow())
        return;
    pointerIsPresent = false;
    emit presenceChanged();
    qDebug() << "The pointer left the window";
}
