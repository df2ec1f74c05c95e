/*
 * Drives real MainWindow objects through opening, closing, showing on command and requesting a
 * first help topic. The state that ties these tests together is QSettings: init() empties it, a
 * test may fill it, the window takes its place and state from it on opening and writes both back
 * on closing. Order therefore matters, since values must be stored before the window is made.
 * newShownWindow() serves the tests that need an ordinary visible window; those that need an
 * initial help id, a listening host or a window not yet shown build their own.
 */
#include "DesktopRecorder.h"
#include "LogCapture.h"
#include "TestMain.h"
#include "TestTools.h"
#include "app/MainWindow.h"
#include "core/SettingsKeys.h"
#include "panel/HelpViewerPanel.h"
#include "webview/HelpViewerWidget.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QToolBar>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QWebEngineHistory>
#include <QWebEnginePage>

#include <memory>

namespace {

// Far longer than the five seconds that QSignalSpy::wait() allows by default, because the load
// waited for also has to start the engine's renderer.
constexpr int pageLoadTimeoutMs = 30000;

// Stored rectangle values by key, as the settings file holds them.
using StoredValues = QMap<QString, QVariant>;

// Takes QVariant rather than int so that a row can store text where a number belongs, such as
// "wide" for the width.
StoredValues storedRect(const QVariant &left, const QVariant &top, const QVariant &width, const QVariant &height)
{
    return {{SettingsKeys::windowRectLeft(), left},
            {SettingsKeys::windowRectTop(), top},
            {SettingsKeys::windowRectWidth(), width},
            {SettingsKeys::windowRectHeight(), height}};
}

// A quarter of the free space stays on either side. An available area of 1280x1000 at (0, 24)
// gives 640x500 at (320, 274). The area's own offset is added, so a panel at the screen's top or
// left shifts the result too.
QRect centredAtHalf()
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const int width = available.width();
    const int height = available.height();
    return QRect(available.x() + width / 4, available.y() + height / 4, width / 2, height / 2);
}

// A missing key reads as 0, so if nothing was saved this returns an empty rectangle, which cannot
// match the geometry of a window that was on screen.
QRect savedRect()
{
    const QSettings settings;
    return QRect(settings.value(SettingsKeys::windowRectLeft()).toInt(),
                 settings.value(SettingsKeys::windowRectTop()).toInt(),
                 settings.value(SettingsKeys::windowRectWidth()).toInt(),
                 settings.value(SettingsKeys::windowRectHeight()).toInt());
}

// How closeAndReopen() treats the first window before closing it. The combined value matters
// because a minimized window can still be maximized underneath, and that is what has to survive.
enum class CloseAs
{
    Normal,
    Maximized,
    Minimized,
    MaximizedThenMinimized
};

} // namespace

// QTest passes column values through QVariant, so types used in addColumn() and QFETCH() are
// declared here. The macro must stand at global scope, hence after the unnamed namespace is
// closed.
Q_DECLARE_METATYPE(StoredValues)
Q_DECLARE_METATYPE(CloseAs)

class MainWindowTest final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void openingGeometry_data();
    void openingGeometry();
    void storedState_data();
    void storedState();
    void closeAndReopen_data();
    void closeAndReopen();
    void showWindow_onHiddenWindow_showsAndActivates();
    void showWindow_onMinimizedWindow_restoresNormal();
    void menuBar_filledWithThePanelsActions();
    void firstTopic_requestedOnce_data();
    void firstTopic_requestedOnce();
    void firstTopic_loadedOnceTheWindowIsShown();
    void commandsUnreadAtDestruction_droppedWithoutCrash();

private:
    std::unique_ptr<MainWindow> newShownWindow() const;

    // Zero until initTestCase() has picked a port. Windows made with it are meant to find no host,
    // so no command from outside disturbs them.
    quint16 unusedPort = 0;
};

void MainWindowTest::initTestCase()
{
    // A failed check in initTestCase() makes QTest skip the test functions, so they can rely on
    // the port and on a primary screen.
    unusedPort = unusedLocalPort();
    QVERIFY(unusedPort);
    // The tests close windows and open new ones; the process must outlive each.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QVERIFY(QGuiApplication::primaryScreen());
}

void MainWindowTest::init()
{
    // Runs before each data row, not just each test function. Without it, the rectangle and state
    // that one window saves on closing would decide how the next row's window opens.
    QSettings().clear();
}

// Returns null if the window is not exposed in time: QVERIFY cannot be used here, as it returns
// without a value. Callers check the pointer first. The window reads its settings on the way, so
// store them before calling.
std::unique_ptr<MainWindow> MainWindowTest::newShownWindow() const
{
    const QString page = sampleDefaultPage().toString();
    auto window = std::make_unique<MainWindow>(QHostAddress(QHostAddress::LocalHost), unusedPort, page, std::nullopt);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    return window;
}

void MainWindowTest::openingGeometry_data()
{
    QTest::addColumn<StoredValues>("stored");
    QTest::addColumn<QRect>("expected"); // null: centred at half the available area

    const QRect inside(100, 120, 600, 400);
    StoredValues heightMissing = storedRect(100, 120, 600, 400);
    heightMissing.remove(SettingsKeys::windowRectHeight());

    QTest::newRow("first start") << StoredValues() << QRect();
    QTest::newRow("only left and top") << StoredValues{{SettingsKeys::windowRectLeft(), 100},
                                                       {SettingsKeys::windowRectTop(), 120}}
                                       << QRect();
    QTest::newRow("height missing") << heightMissing << QRect();
    QTest::newRow("width no number") << storedRect(100, 120, QStringLiteral("wide"), 400) << QRect();
    // One bad value discards the whole rectangle: the three good numbers are not combined with a
    // default left edge.
    QTest::newRow("left no number") << storedRect(QStringLiteral("1e3x"), 120, 600, 400) << QRect();
    QTest::newRow("zero width") << storedRect(100, 120, 0, 400) << QRect();
    QTest::newRow("negative height") << storedRect(100, 120, 600, -400) << QRect();
    // Above QWIDGETSIZE_MAX, which is 16777215, so the rectangle is refused. The row further down
    // stores exactly that limit, which is accepted and cut to the size of the available area.
    QTest::newRow("width beyond any widget") << storedRect(100, 120, 100000000, 400) << QRect();
    QTest::newRow("off every screen, left") << storedRect(-3000, 120, 600, 400) << QRect();
    QTest::newRow("off every screen, below") << storedRect(100, 3000, 600, 400) << QRect();
    // Covers rows -300 to 99, so the lower part would still be visible, yet the default is
    // expected. A left edge at -300 is kept, as a row below shows: the top edge is judged more
    // strictly than the sides.
    QTest::newRow("top edge above the screen") << storedRect(100, -300, 600, 400) << QRect();
    // Spans columns 1000 to 1599. The row fits its name only while the available area ends
    // somewhere between those columns.
    QTest::newRow("only top-left on screen") << storedRect(1000, 120, 600, 400) << QRect(1000, 120, 600, 400);
    QTest::newRow("only top-right on screen") << storedRect(-300, 120, 600, 400) << QRect(-300, 120, 600, 400);
    QTest::newRow("inside") << storedRect(100, 120, 600, 400) << inside;
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QTest::newRow("largest widget size: the screen's")
        << storedRect(100, 120, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX) << QRect(QPoint(100, 120), available.size());
    // QRect::right() is the last column inside, x + width - 1. With an area of 1280x1000 at (0,
    // 0), right is 1279 and bottom 999: the stored corner is (1275, 996), leaving columns 1275 to
    // 1279 and rows 996 to 999 visible. The expected left edge is 1279 - 599 = 680, so that 600
    // columns end exactly at 1279; the top is 999 - 399 = 600.
    QTest::newRow("5x4 px on screen: moved onto it")
        << storedRect(available.right() - 4, available.bottom() - 3, 600, 400)
        << QRect(available.right() - 599, available.bottom() - 399, 600, 400);
}

void MainWindowTest::openingGeometry()
{
    QFETCH(StoredValues, stored);
    QFETCH(QRect, expected);
    // The default depends on the screen, so rows leave the rectangle null to ask for it. A null
    // QRect has width and height 0, which no row expects of a window.
    if (expected.isNull())
        expected = centredAtHalf();

    {
        QSettings settings;
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            settings.setValue(it.key(), it.value());
    }
    const std::unique_ptr<MainWindow> window = newShownWindow();
    QVERIFY(window);
    // Retried because the window system may apply the geometry some time after the window is first
    // exposed.
    QTRY_COMPARE(window->geometry(), expected);
}

void MainWindowTest::storedState_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("expected");

    QTest::newRow("normal") << 0 << int(Qt::WindowNoState);
    QTest::newRow("maximized") << int(Qt::WindowMaximized) << int(Qt::WindowMaximized);
    QTest::newRow("full screen: normal") << int(Qt::WindowFullScreen) << int(Qt::WindowNoState);
    QTest::newRow("minimized alone") << int(Qt::WindowMinimized) << int(Qt::WindowNoState);
    // The stored bits are 2 | 4 = 6. Only the maximized bit counts, so 2 is expected.
    QTest::newRow("maximized and full screen: maximized")
        << int(Qt::WindowMaximized | Qt::WindowFullScreen) << int(Qt::WindowMaximized);
    // As an int, -1 has all bits set, including minimized and full screen, and still only the
    // maximized bit comes through.
    QTest::newRow("every bit: maximized") << -1 << int(Qt::WindowMaximized);
}

void MainWindowTest::storedState()
{
    QFETCH(int, stored);
    QFETCH(int, expected);

    QSettings().setValue(SettingsKeys::windowState(), stored);
    const std::unique_ptr<MainWindow> window = newShownWindow();
    QVERIFY(window);
    QCOMPARE(int(window->windowState().toInt()), expected);
    // Stored back as it opened.
    QVERIFY(window->close());
    // Rows whose stored and expected values differ prove that closing writes: a stored 6 must now
    // read 2. Where both are equal, as with "normal", an untouched setting would pass as well.
    QCOMPARE(QSettings().value(SettingsKeys::windowState()).toInt(), expected);
}

void MainWindowTest::closeAndReopen_data()
{
    QTest::addColumn<CloseAs>("closeAs");
    QTest::addColumn<int>("storedState");

    QTest::newRow("normal") << CloseAs::Normal << int(Qt::WindowNoState);
    QTest::newRow("maximized") << CloseAs::Maximized << int(Qt::WindowMaximized);
    QTest::newRow("minimized") << CloseAs::Minimized << int(Qt::WindowNoState);
    QTest::newRow("maximized, then minimized") << CloseAs::MaximizedThenMinimized << int(Qt::WindowMaximized);
}

void MainWindowTest::closeAndReopen()
{
    QFETCH(CloseAs, closeAs);
    QFETCH(int, storedState);

    // Outlives the block below, which destroys the first window before the second is made.
    QRect closedAt;
    {
        const std::unique_ptr<MainWindow> first = newShownWindow();
        QVERIFY(first);
        const QRect placed(150, 160, 640, 480);
        first->setGeometry(placed);
        QTRY_COMPARE(first->geometry(), placed);
        // The two conditions are separate so that MaximizedThenMinimized passes through both, in
        // this order. Each change is awaited, or the next request could overtake it.
        if (closeAs == CloseAs::Maximized || closeAs == CloseAs::MaximizedThenMinimized) {
            first->showMaximized();
            QTRY_VERIFY(first->isMaximized());
        }
        if (closeAs == CloseAs::Minimized || closeAs == CloseAs::MaximizedThenMinimized) {
            first->showMinimized();
            QTRY_VERIFY(first->isMinimized());
        }
        // Taken at the last moment: for a maximized window this is the maximized geometry, not the
        // rectangle placed above. That is the one expected in the settings and on reopening.
        closedAt = first->geometry();
        QVERIFY(first->close());
    }
    QCOMPARE(savedRect(), closedAt);
    QCOMPARE(QSettings().value(SettingsKeys::windowState()).toInt(), storedState);

    const std::unique_ptr<MainWindow> second = newShownWindow();
    QVERIFY(second);
    QCOMPARE(int(second->windowState().toInt()), storedState);
    QTRY_COMPARE(second->geometry(), closedAt);
}

void MainWindowTest::showWindow_onHiddenWindow_showsAndActivates()
{
    const std::unique_ptr<MainWindow> window = newShownWindow();
    QVERIFY(window);
    // Takes the activation away from the main window. Otherwise the last check could pass merely
    // because the window had been active all along.
    QWidget other;
    other.setGeometry(10, 10, 200, 150);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    other.activateWindow();
    QTRY_VERIFY(other.isActiveWindow());

    window->handleShowWindow(false);
    QVERIFY(!window->isVisible());
    QVERIFY(other.isActiveWindow());

    window->handleShowWindow(true);
    QVERIFY(window->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTRY_VERIFY(window->isActiveWindow());
}

void MainWindowTest::showWindow_onMinimizedWindow_restoresNormal()
{
    const std::unique_ptr<MainWindow> window = newShownWindow();
    QVERIFY(window);
    window->showMinimized();
    QTRY_VERIFY(window->isMinimized());

    window->handleShowWindow(true);
    // The active flag is masked out because it may arrive before or after the restore; what
    // remains must be neither minimized, maximized nor full screen.
    QTRY_COMPARE(window->windowState() & ~Qt::WindowActive, Qt::WindowStates(Qt::WindowNoState));
    QVERIFY(window->isVisible());
    QTRY_VERIFY(window->isActiveWindow());
}

void MainWindowTest::menuBar_filledWithThePanelsActions()
{
    const std::unique_ptr<MainWindow> window = newShownWindow();
    QVERIFY(window);
    const QList<QAction *> menus = window->menuBar()->actions();
    QCOMPARE(menus.size(), 2);
    QMenu *actionMenu = menus.at(0)->menu();
    QMenu *helpMenu = menus.at(1)->menu();
    QVERIFY(actionMenu && helpMenu);
    QCOMPARE(actionMenu->objectName(), QStringLiteral("actionMenu"));
    QCOMPARE(helpMenu->objectName(), QStringLiteral("helpMenu"));

    // The toolbar's ten, a separator and Show Address; the Help menu holds About alone.
    const QList<QAction *> onToolBar = window->findChild<QToolBar *>()->actions();
    const QList<QAction *> inActionMenu = actionMenu->actions();
    QCOMPARE(onToolBar.size(), 10);
    QCOMPARE(inActionMenu.size(), 12);
    // Compares pointers, so the menu has to hold the very same QAction objects as the toolbar, in
    // the same order. Equal-looking copies would fail.
    QCOMPARE(inActionMenu.mid(0, 10), onToolBar);
    QVERIFY(inActionMenu.at(10)->isSeparator());
    QCOMPARE(inActionMenu.at(11), window->findChild<QAction *>(QStringLiteral("showAddressAction")));
    QCOMPARE(helpMenu->actions(), QList<QAction *>{window->findChild<QAction *>(QStringLiteral("aboutAction"))});
}

void MainWindowTest::firstTopic_requestedOnce_data()
{
    QTest::addColumn<std::optional<int>>("initialHelpId");
    QTest::addColumn<QUrl>("expected");

    const QUrl page(QStringLiteral("https://help.example/Default.htm"));
    QTest::newRow("no id: the default page") << std::optional<int>() << page;
    QUrl idTopic = page;
    idTopic.setFragment(QStringLiteral("cshid=5"));
    QTest::newRow("an id: its topic alone") << std::optional<int>(5) << idTopic;
}

void MainWindowTest::firstTopic_requestedOnce()
{
    QFETCH(std::optional<int>, initialHelpId);
    QFETCH(QUrl, expected);

    // A default page the view cannot show goes to the desktop, which makes each request of a topic visible.
    DesktopRecorder desktop({QStringLiteral("https")});
    // Never shown, and still expected to request its topic. The recorder is made first so that it
    // is in place for any request from the constructor on.
    const MainWindow window(QHostAddress(QHostAddress::LocalHost), unusedPort,
                            QStringLiteral("https://help.example/Default.htm"), initialHelpId);
    QTRY_VERIFY(!desktop.openedUrls.isEmpty());
    // One more round of events gives a second request that is already queued the chance to be
    // recorded before the list is compared.
    QCoreApplication::processEvents();
    QCOMPARE(desktop.openedUrls, QList<QUrl>{expected});
}

void MainWindowTest::firstTopic_loadedOnceTheWindowIsShown()
{
    // The first load starts the engine's renderer: made before the window is shown, it holds back the first frame.
    const QUrl page = sampleDefaultPage();
    // Built by hand because newShownWindow() would show the window and run the event loop before
    // the spies below are attached.
    auto window = std::make_unique<MainWindow>(QHostAddress(QHostAddress::LocalHost), unusedPort, page.toString(), 7);
    HelpViewerWidget *view = window->helpPanel()->getWebView();
    QVERIFY(view);
    QSignalSpy urls(view, &QWebEngineView::urlChanged);
    QSignalSpy loaded(view, &QWebEngineView::loadFinished);
    window->show();
    const WId shownAs = window->winId();
    // No event loop has run since show(), so an address here would mean that the load was
    // requested too early.
    QCOMPARE(view->page()->requestedUrl(), QUrl());

    // With an initial id, its topic is the first page: the default page is never loaded on the way.
    QVERIFY(loaded.wait(pageLoadTimeoutMs));
    // The engine's drawing surface came without the window being made again on the screen.
    QCOMPARE(window->winId(), shownAs);
    QUrl idTopic = page;
    idTopic.setFragment(QStringLiteral("cshid=7"));
    // value() yields an empty default if nothing was recorded, so the comparison fails instead of
    // reading past the end of the list.
    QCOMPARE(urls.value(0).value(0).toUrl(), idTopic);
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(view->history()->count(), 1);
}

void MainWindowTest::commandsUnreadAtDestruction_droppedWithoutCrash()
{
    QTcpServer host;
    QVERIFY(host.listen(QHostAddress::LocalHost, 0));
    // Attached before the window exists, as the connection may come in while the test still waits
    // for exposure. That is why the check further down looks at the count before it waits.
    QSignalSpy accepted(&host, &QTcpServer::newConnection);
    const QString page = sampleDefaultPage().toString();
    auto window
        = std::make_unique<MainWindow>(QHostAddress(QHostAddress::LocalHost), host.serverPort(), page, std::nullopt);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(!accepted.isEmpty() || accepted.wait());
    QTcpSocket *peer = host.nextPendingConnection();
    QVERIFY(peer);
    // Shows that the window reads commands from this connection. Without this step, the silence
    // checked at the end could simply mean that nothing was ever listening.
    peer->write("{\"command\":{\"showWindow\":false}}\n");
    QTRY_VERIFY(!window->isVisible());

    // Written just before the window goes, with no event loop run between: nobody reads them any more. Carried
    // out, the first would log its refusal and the second would show a window under destruction.
    LogCapture log;
    QSignalSpy closed(peer, &QTcpSocket::disconnected);
    peer->write("{\"command\":{\"showUrl\":\"javascript:void(0)\"}}\n{\"command\":{\"showWindow\":true}}\n");
    // Pushes the bytes out without running the event loop, so the window cannot read them before
    // it is destroyed in the next step.
    QVERIFY(peer->waitForBytesWritten(10000));
    window.reset();

    // Waiting also runs the event loop, so a command that was wrongly kept would be carried out
    // here, before the log and the windows are checked.
    QVERIFY(closed.wait());
    QCOMPARE(log.lines(), QStringList());
    const QWidgetList windows = QApplication::topLevelWidgets();
    QVERIFY(std::none_of(windows.cbegin(), windows.cend(), [](const QWidget *widget) { return widget->isVisible(); }));
}

// The Q_OBJECT class is defined in this source file, so its generated moc code has to be included
// below.
HELPVIEWER_TEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
