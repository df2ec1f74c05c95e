#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <vector>

// Whether the reader's pointer is on the viewer's window, for the display policy. Wayland gives a client no global
// pointer position, and XWayland's goes stale off X windows: there the windows' own enter and leave events tell,
// with every window of the viewer, an open menu and a modal dialog counting as the window.
class PointerPresence final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PointerPresence)
public:
    enum class Source
    {
        GlobalPosition,
        WindowEvents
    };

    // Platform name as QGuiApplication gives it; the session's WAYLAND_DISPLAY and XDG_SESSION_TYPE.
    static Source sourceFor(const QString &platformName, const QString &waylandDisplay, const QString &sessionType);
    static Source sourceForThisSession();

    // Watches the top-level window of widget.
    explicit PointerPresence(QWidget *widget, Source source = sourceForThisSession());
    ~PointerPresence() override;

    Source source() const { return pointerSource; }
    // A hidden or minimised window never has the pointer over it.
    bool isPointerOverWindow() const;

    // A leave is taken as final only when no other window of the viewer has been entered in this time: the
    // enter of the window the pointer moves to, or that a compositor gives when a menu under the pointer
    // closes, may come a frame after the leave.
    static constexpr std::chrono::milliseconds leaveSettleTime{100};

signals:
    // isPointerOverWindow() may have changed without the pointer having moved: the window was hidden or
    // minimised, or (from window events) the pointer entered or left the viewer's windows.
    void presenceChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *topLevel() const;
    void handleWindowEvent(QWindow *window, QEvent *event);
    bool pointerOnSomeWindow();
    void update();
    void settleLeave();
    void announceChange();

    const Source pointerSource;
    QPointer<QWidget> watchedWidget;
    // Windows of the viewer that the pointer has entered and not left since.
    std::vector<QPointer<QWindow>> enteredWindows;
    bool pointerIsPresent = false;
    QTimer leaveTimer;
};
