/*
 * Drives a real main window with the real pointer to check when a requested help id is held back
 * and when it is shown. An id requested while the pointer counts as over the window stays pending,
 * and the view turns to it once the pointer has left, the window is hidden or minimised, or the
 * menu or dialog that kept the pointer on is closed. A helper owns the window, moves the pointer
 * and waits for the outcome, while a table test covers the choice of pointer source by itself.
 * That choice depends on the session type in the environment, so a test has to set the variable
 * before it builds its window.
 */
#include "TestMain.h"
#include "TestTools.h"
#include "app/MainWindow.h"
#include "panel/HelpViewerPanel.h"
#include "panel/PointerPresence.h"
#include "webview/HelpViewerWidget.h"
#include "webview/SearchWidget.h"

#include <QCursor>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QToolBar>
#include <QWindow>

#include <memory>

namespace {

constexpr int loadTimeoutMs = 30000;
constexpr int pointerTimeoutMs = 5000;
// Several settle times: a leave that was going to be taken has been.
constexpr int quietPeriodMs = 4 * int(PointerPresence::leaveSettleTime.count());

using Source = PointerPresence::Source;

QUrl defaultPageUrl()
{
    return QUrl::fromLocalFile(QStringLiteral(HELPVIEWER_SAMPLE_HELP_DIR "/Default.htm"));
}

// Id 1001 gives the default page's address with the fragment cshid=1001. The waits below compare
// the view's whole address with this one, so it must match what the viewer navigates to exactly.
QUrl topicUrl(int helpId)
{
    QUrl url = defaultPageUrl();
    url.setFragment(QStringLiteral("cshid=") + QString::number(helpId));
    return url;
}

// The real main window, shown and loaded, on the test's X server with its window manager.
class Reader final
{
public:
    // The initialisers follow the order of the member declarations: the panel comes from the
    // window, and the view and presence come from the panel.
    explicit Reader(quint16 unusedPort)
        : window(std::make_unique<MainWindow>(QHostAddress(QHostAddress::LocalHost), unusedPort,
                                              defaultPageUrl().toString(), std::nullopt))
        , panel(window->helpPanel())
        , view(panel->getWebView())
        , presence(panel->findChild<PointerPresence *>())
    {
        // Queued to this thread after the panel's own handling of the same notification.
        QObject::connect(panel, &HelpViewerPanel::mouseMoveReceived, &receiver, [this] { ++moves; });
    }

    bool open()
    {
        // The spy has to exist before the window is shown, or a load that finishes during the
        // waits for exposure and frame would be missed.
        QSignalSpy loads(view, &QWebEngineView::loadFinished);
        window->show();
        // The frame differs from the client area only once the window manager has decorated the
        // window, and outside() measures from that frame. The spy is checked for an earlier signal
        // first, because wait() returns true only for a new one.
        return QTest::qWaitForWindowExposed(window.get(), loadTimeoutMs)
            && QTest::qWaitFor([&] { return window->frameGeometry() != window->geometry(); }, pointerTimeoutMs)
            && (!loads.isEmpty() || loads.wait(loadTimeoutMs));
    }

    // The real pointer, and a round of the poller that has seen it there.
    bool movePointerTo(const QPoint &position)
    {
        // Counted before the move, so that a notification caused by the move itself cannot be
        // overlooked.
        const int before = moves;
        QCursor::setPos(position);
        return QTest::qWaitFor([&] { return moves > before; }, pointerTimeoutMs);
    }
    bool waitForPresence(bool present) const
    {
        return QTest::qWaitFor([&] { return presence->isPointerOverWindow() == present; }, pointerTimeoutMs);
    }
    bool waitUntilShown(int helpId) const
    {
        return QTest::qWaitFor([&] { return view->url() == topicUrl(helpId); }, loadTimeoutMs);
    }
    // Looks once and does not wait. To show that an id stays held, a caller lets the quiet period
    // pass first.
    bool holds(int helpId) const { return panel->getPendingHelpId() == helpId && view->url() != topicUrl(helpId); }

    QPoint centreOf(const QWidget *widget) const { return widget->mapToGlobal(widget->rect().center()); }
    // For a frame from (0, 0) of 800 by 600 pixels, bottomRight() is (799, 599) and the result
    // (839, 639). The screen has to reach that far.
    QPoint outside() const { return window->frameGeometry().bottomRight() + QPoint(40, 40); }

    // Owns the panel, view and presence that the raw pointers below refer to.
    std::unique_ptr<MainWindow> window;
    HelpViewerPanel *panel;
    HelpViewerWidget *view;
    PointerPresence *presence;
    // Context of the counting connection. Declared after the window, it is destroyed first, which
    // cuts the connection before the panel goes.
    QObject receiver;
    int moves = 0;
};

} // namespace

class PointerPresenceTest final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sourceFor_data();
    void sourceFor();
    void hiddenOrMinimisedWindow_takesIdsAtOnce_data();
    void hiddenOrMinimisedWindow_takesIdsAtOnce();
    void windowEvents_viewToolbarAndFindBarAreOneWindow();
    void windowEvents_menuAndModalDialogKeepThePointerOn();

private:
    quint16 unusedPort = 0;
};

void PointerPresenceTest::initTestCase()
{
    QTcpServer probe;
    // Port 0 lets the system pick a free port. The number must be read before close(), after which
    // the server no longer reports it.
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    unusedPort = probe.serverPort();
    probe.close();
    // Every window test destroys its main window at the end, which must not make the application
    // quit before the remaining tests.
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

void PointerPresenceTest::init()
{
    QSettings().clear();
    QCursor::setPos(1, 1);
}

void PointerPresenceTest::cleanup()
{
    // Runs even when a check has ended the test early, so the Wayland setting cannot leak into a
    // test that expects GlobalPosition.
    qunsetenv("XDG_SESSION_TYPE");
}

void PointerPresenceTest::sourceFor_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("waylandDisplay");
    QTest::addColumn<QString>("sessionType");
    QTest::addColumn<Source>("expected");

    // A null string stands for a variable that is not set.
    const QString none;
    const QString xcb = QStringLiteral("xcb");
    const QString display = QStringLiteral("wayland-0");
    const QString wayland = QStringLiteral("wayland");
    QTest::newRow("X11") << xcb << none << none << Source::GlobalPosition;
    QTest::newRow("X11 session") << xcb << none << QStringLiteral("x11") << Source::GlobalPosition;
    QTest::newRow("XWayland, by its Wayland display") << xcb << display << none << Source::WindowEvents;
    QTest::newRow("XWayland, by the session type") << xcb << none << wayland << Source::WindowEvents;
    QTest::newRow("XWayland, session type in capitals")
        << xcb << none << QStringLiteral("Wayland") << Source::WindowEvents;
    QTest::newRow("native Wayland") << wayland << display << wayland << Source::WindowEvents;
    QTest::newRow("native Wayland, EGL plugin name")
        << QStringLiteral("wayland-egl") << display << none << Source::WindowEvents;
    QTest::newRow("Windows") << QStringLiteral("windows") << none << none << Source::GlobalPosition;
    // Wayland hints count only on xcb, where they reveal XWayland; here and on offscreen, both are
    // set and the expected source is still GlobalPosition.
    QTest::newRow("Windows with a stray Wayland display")
        << QStringLiteral("windows") << display << wayland << Source::GlobalPosition;
    QTest::newRow("offscreen") << QStringLiteral("offscreen") << display << wayland << Source::GlobalPosition;
}

void PointerPresenceTest::sourceFor()
{
    QFETCH(QString, platform);
    QFETCH(QString, waylandDisplay);
    QFETCH(QString, sessionType);
    QFETCH(Source, expected);
    QCOMPARE(PointerPresence::sourceFor(platform, waylandDisplay, sessionType), expected);
}

void PointerPresenceTest::hiddenOrMinimisedWindow_takesIdsAtOnce_data()
{
    QTest::addColumn<bool>("minimise");
    QTest::newRow("hidden") << false;
    QTest::newRow("minimised") << true;
}

void PointerPresenceTest::hiddenOrMinimisedWindow_takesIdsAtOnce()
{
    QFETCH(bool, minimise);
    Reader reader(unusedPort);
    QCOMPARE(reader.presence->source(), Source::GlobalPosition);
    QVERIFY(reader.open());
    // The pointer must be on the view before the request, otherwise nothing would hold the id
    // back.
    QVERIFY(reader.movePointerTo(reader.centreOf(reader.view)));
    reader.panel->showId(1001, false);
    QVERIFY(reader.holds(1001));

    // The pointer rests where the window was: the held id is shown, the next one at once.
    if (minimise)
        reader.window->showMinimized();
    else
        reader.window->hide();
    QVERIFY(reader.waitUntilShown(1001));
    QVERIFY(!reader.panel->getPendingHelpId());
    // The pointer has not moved since, so only the window's state can let this id through.
    reader.panel->showId(1002, false);
    QVERIFY(reader.waitUntilShown(1002));
}

void PointerPresenceTest::windowEvents_viewToolbarAndFindBarAreOneWindow()
{
    // The decision a Wayland session leads to, on the real X server's own enter and leave events.
    qputenv("XDG_SESSION_TYPE", "wayland");
    Reader reader(unusedPort);
    QCOMPARE(reader.presence->source(), Source::WindowEvents);
    QVERIFY(reader.open());
    auto *toolBar = reader.panel->findChild<QToolBar *>();
    QVERIFY(toolBar);
    QAction *find = reader.window->findChild<QAction *>(QStringLiteral("findInPageAction"));
    QVERIFY(find);
    // The find bar has to be visible, since the loop below moves the pointer to its centre.
    find->trigger();
    auto *findBar = waitForChild<SearchWidget>(reader.panel, "searchWidget");
    QVERIFY(findBar && findBar->isVisible());

    QVERIFY(reader.movePointerTo(reader.centreOf(reader.view)));
    QVERIFY(reader.waitForPresence(true));
    reader.panel->showId(2001, false);
    for (const QWidget *widget : std::initializer_list<const QWidget *>{toolBar, findBar, reader.view}) {
        QVERIFY(reader.movePointerTo(reader.centreOf(widget)));
        // Crossing from one widget to the next can look like leaving the window. Waiting four
        // settle times gives a mistaken leave time to take effect and release the id.
        QTest::qWait(quietPeriodMs);
        QVERIFY(reader.presence->isPointerOverWindow());
        QVERIFY(reader.holds(2001));
    }

    // Leaving is told by the leave itself; the poller has nothing to do with it.
    QSignalSpy changes(reader.presence, &PointerPresence::presenceChanged);
    QVERIFY(reader.movePointerTo(reader.outside()));
    QVERIFY(reader.waitUntilShown(2001));
    QVERIFY(!changes.isEmpty());
    reader.panel->showId(2002, false);
    QVERIFY(reader.waitUntilShown(2002));
}

void PointerPresenceTest::windowEvents_menuAndModalDialogKeepThePointerOn()
{
    qputenv("XDG_SESSION_TYPE", "wayland");
    Reader reader(unusedPort);
    QVERIFY(reader.open());
    QVERIFY(reader.movePointerTo(reader.centreOf(reader.view)));
    QVERIFY(reader.waitForPresence(true));

    // A menu that reaches past the window: on it, and even off it while it is open, the pointer is on the window.
    reader.panel->showId(3001, false);
    QMenu *menu = reader.window->menuBar()->actions().constFirst()->menu();
    QVERIFY(menu);
    // Starting 10 pixels inside the corner, a menu of more than 20 pixels each way has its centre
    // beyond the frame, provided the screen leaves room.
    menu->popup(reader.window->frameGeometry().bottomRight() - QPoint(10, 10));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QVERIFY(reader.movePointerTo(reader.centreOf(menu)));
    QVERIFY(reader.movePointerTo(reader.outside()));
    QTest::qWait(quietPeriodMs);
    QVERIFY(reader.holds(3001));
    // The pointer is already outside and does not move again, so closing the menu must itself
    // release the id.
    menu->hide();
    QVERIFY(reader.waitUntilShown(3001));

    // A modal dialog takes the main window's events away; while it is open the pointer stays on the window.
    QVERIFY(reader.movePointerTo(reader.centreOf(reader.view)));
    QVERIFY(reader.waitForPresence(true));
    reader.panel->showId(3002, false);
    // Declared after the reader, the dialog is destroyed before its parent window, which therefore
    // never tries to delete this stack object.
    QDialog dialog(reader.window.get());
    dialog.setModal(true);
    dialog.resize(200, 100);
    // show() returns at once, unlike exec(), so the test can go on moving the pointer while the
    // dialog is modal.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(reader.movePointerTo(reader.centreOf(&dialog)));
    QVERIFY(reader.movePointerTo(reader.outside()));
    QTest::qWait(quietPeriodMs);
    QVERIFY(reader.holds(3002));
    dialog.hide();
    QVERIFY(reader.waitUntilShown(3002));
}

HELPVIEWER_TEST_MAIN(PointerPresenceTest)
#include "tst_pointerpresence.moc"
