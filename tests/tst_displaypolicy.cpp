/*
 * Drives a real main window with the real mouse pointer and checks which help page is shown, held
 * back or released later. Most tests build a Viewer, wait in showAndLoad() for the window, its
 * frame and the first page, then call the panel directly and watch the web view's URL. policy()
 * runs short scripts of steps from its data table; the other tests cover stored settings, a panel
 * without parent, the address bar and the find bar. Pointer, stored settings and window focus are
 * shared with the desktop session, so init() resets the first two before each run and nothing else
 * may move the mouse meanwhile.
 */
#include "TestMain.h"
#include "TestTools.h"
#include "app/MainWindow.h"
#include "core/SettingsKeys.h"
#include "panel/HelpViewerPanel.h"
#include "webview/AddressWidget.h"
#include "webview/HelpViewerWidget.h"
#include "webview/SearchWidget.h"

#include <QAction>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <memory>

namespace {

// Milliseconds, as an upper limit for what the web engine or the window system decides: page
// loads, exposure, activation and focus.
constexpr int loadTimeout = 30000;
constexpr int pointerTimeout = 5000;
// Several polls and far more than a same-document navigation takes: what was going to happen has happened.
constexpr int quietPeriodMs = 400;

void letEventsRun(int ms)
{
    // The condition never holds, so the wait runs its full time while events are handled; its
    // result says nothing and is dropped.
    waitUntil([] { return false; }, ms);
}

QUrl topicUrl(int helpId)
{
    // 1001 gives the default page with the fragment cshid=1001. Only the fragment differs between
    // topics, so going from one to another stays in the same document and needs no new page load.
    QUrl url = sampleDefaultPage();
    url.setFragment(QStringLiteral("cshid=") + QString::number(helpId));
    return url;
}

// What the host sends with showUrl in the table: a topic-in-fragment URL of the default page.
QUrl hostUrl()
{
    QUrl url = sampleDefaultPage();
    url.setFragment(QStringLiteral("Getting_Started/Support.htm"));
    return url;
}

// Shows of the address bar while it is a window of its own: it would flash up beside the viewer.
class StrayWindowWatcher final : public QObject
{
public:
    // A filter on the application sees the events of all objects in this thread, so the bar is
    // noticed without a pointer to it. The watcher has to exist before the Viewer, or shows during
    // construction go uncounted.
    StrayWindowWatcher() { qApp->installEventFilter(this); }
    ~StrayWindowWatcher() override { qApp->removeEventFilter(this); }
    int strayShows = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *widget = qobject_cast<QWidget *>(watched);
            // Whether the bar is a window is asked at the moment of the show. A bar shown first
            // and given its parent afterwards is therefore still counted, which a look at the
            // finished window would miss.
            if (widget && widget->isWindow() && dynamic_cast<AddressWidget *>(widget))
                ++strayShows;
        }
        // False passes the event on to its receiver, so that watching changes nothing.
        return false;
    }
};

// The real main window as the viewer opens it, with the pointer's notifications counted as the panel gets
// them.
class Viewer final
{
public:
    explicit Viewer(quint16 unusedPort)
        : window(std::make_unique<MainWindow>(QHostAddress(QHostAddress::LocalHost), unusedPort,
                                              sampleDefaultPage().toString(), std::nullopt))
        , panel(window->helpPanel())
        , view(panel->getWebView())
    {
        // Connected after the panel's own connection, so each count follows the panel's handling of the move.
        QObject::connect(panel, &HelpViewerPanel::mouseMoveReceived, &receiver, [this] { ++notifications; });
    }

    // Must have returned true before urlsShown() is used, because the URL spy is created at its
    // end. A false return means that one of the waits ran out or that the first page is not the
    // default one.
    bool showAndLoad()
    {
        // Spying starts before the window is shown, so a load that finishes during the two waits
        // for the window is still on record when it is asked for below.
        QSignalSpy loads(view, &QWebEngineView::loadFinished);
        window->show();
        // The window handle is null until the native window exists, hence the test before
        // isExposed().
        if (!waitUntil([this] { return window->windowHandle() && window->windowHandle()->isExposed(); }, loadTimeout))
            return false;
        // With a window manager the frame arrives a little after the window.
        if (!waitUntil([this] { return window->frameGeometry() != window->geometry(); }, pointerTimeout))
            return false;
        if (!waitUntil([&loads] { return !loads.isEmpty(); }, loadTimeout))
            return false;
        // The steps of a test count from the default page; starting from another one would make
        // all later comparisons meaningless.
        if (view->url() != sampleDefaultPage())
            return false;
        // Created only now, so the list leaves out the first load and holds just the changes a
        // test causes.
        urls = std::make_unique<QSignalSpy>(view, &QWebEngineView::urlChanged);
        return true;
    }

    // Puts the real pointer there and waits until the panel has heard of it.
    bool movePointerTo(const QPoint &position)
    {
        // Setting the pointer to where it already is makes no move event, and the wait below would
        // run into its timeout.
        if (QCursor::pos() == position)
            return true;
        // Taken before the move, so that the notification it causes is counted as new. As the
        // count follows the panel's own handling, the policy already knows the new position when
        // this returns.
        const int before = notifications;
        QCursor::setPos(position);
        return waitUntil([this, before] { return notifications > before; }, pointerTimeout);
    }

    QPoint insidePoint() const { return window->geometry().center(); }
    QPoint titleBarPoint() const
    {
        // Halfway between the top of the frame and the top of the client area: with the frame at
        // 100 and the client area at 130, y is 115.
        const QRect frame = window->frameGeometry();
        return QPoint(frame.center().x(), (frame.top() + window->geometry().top()) / 2);
    }
    QPoint frameTopLeft() const { return window->frameGeometry().topLeft(); }
    // QRect's bottomRight() is the last point within the rectangle: a frame from x 100 with width
    // 800 gives 899. besideFrame() adds one to both coordinates and gets 900, the first pixel
    // outside.
    QPoint frameBottomRight() const { return window->frameGeometry().bottomRight(); }
    QPoint besideFrame() const { return window->frameGeometry().bottomRight() + QPoint(1, 1); }
    // Two spots, so that two moves outside in a row are two moves.
    QPoint outsidePoint()
    {
        // Changes with each call, so x alternates by one: with the frame's left at 100 the first
        // call gives 51, the second 50. Were the spot the same, movePointerTo() would return at
        // once and the panel would hear of no second move.
        ++outsideMoves;
        const QRect frame = window->frameGeometry();
        // Above and to the left of the frame, provided the window manager leaves room there. For a
        // frame at the screen's origin the point would lie inside it, which policy() checks before
        // running its steps.
        return QPoint(frame.left() / 2 + outsideMoves % 2, frame.top() / 2);
    }

    QAction *action(const char *objectName) const
    {
        // Null when no action has that name, so the tests check the result before they trigger it.
        return window->findChild<QAction *>(QString::fromLatin1(objectName));
    }
    // Built once the first page has loaded.
    AddressWidget *addressBar() const { return waitForChild<AddressWidget>(panel, "addressWidget"); }
    QAction *stickyAction() const { return action("stickyModeAction"); }

    QList<QUrl> urlsShown() const
    {
        QList<QUrl> shown;
        // QSignalSpy is itself a list with one entry per signal; as_const keeps the loop from
        // detaching it.
        for (const QList<QVariant> &arguments : std::as_const(*urls))
            shown << arguments.at(0).toUrl();
        return shown;
    }

    // Declared first because panel and view are taken from it, and members are initialised in the
    // order of declaration. Both pointers are borrowed and end with the window.
    std::unique_ptr<MainWindow> window;
    HelpViewerPanel *panel;
    HelpViewerWidget *view;
    std::unique_ptr<QSignalSpy> urls;
    // Context of the counting connection. Members are destroyed in reverse order, so receiver and
    // spy go before the window, and no notification can reach a Viewer that is half gone.
    QObject receiver;
    int notifications = 0;
    int outsideMoves = 0;
};

} // namespace

// Qt Test calls initTestCase() once and init() before each test function, for policy() before each
// of its data rows, so no row inherits settings or pointer position from the row before.
class DisplayPolicyTest final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void policy_data();
    void policy();
    void storedStickyMode_holdsFromTheFirstId();
    void panelWithoutParent_ignoresThePointer();
    void addressBar_followsEveryPageWhileHidden();
    void storedShowAddress_showsBarInPlace();
    void findBar_findsAsYouTypeAndTintsAMiss();

private:
    quint16 unusedPort = 0;
};

void DisplayPolicyTest::initTestCase()
{
    unusedPort = unusedLocalPort();
    QVERIFY(unusedPort);
    // Viewers come and go between tests; by default the closing of the last window would ask the
    // application to quit while tests are still to run.
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

void DisplayPolicyTest::init()
{
    // Wipes what the application has stored, so that sticky mode or the address bar switched on by
    // one test is off again for the next. A test that needs a stored value sets it before it
    // builds its Viewer.
    QSettings().clear();
    // Start well away from where the window opens.
    QCursor::setPos(1, 1);
}

void DisplayPolicyTest::policy_data()
{
    // Steps: "in", "title", "topleft", "bottomright" (the frame's outer corners), "beside" (one pixel past
    // the frame), "out"; "id N", "force N", "url" (showUrl), "sticky on", "sticky off" (the toolbar action);
    // "held N" / "held -" check the held id. "> N" or "> url" after a step: that topic is shown by it;
    // otherwise the page stays as it was.
    QTest::addColumn<QStringList>("steps");

    QTest::newRow("outside: shown at once") << QStringList{QStringLiteral("id 1001 > 1001")};
    // 1002 replaces 1001, which is never shown. The second round of entering and leaving shows
    // nothing, since the first leaving used up the held id.
    QTest::newRow("inside: held, the newest shown on leaving") << QStringList{
        QStringLiteral("in"),         QStringLiteral("id 1001"), QStringLiteral("id 1002"), QStringLiteral("held 1002"),
        QStringLiteral("out > 1002"), QStringLiteral("held -"),  QStringLiteral("in"),      QStringLiteral("out")};
    QTest::newRow("force: shown at once, the held id kept")
        << QStringList{QStringLiteral("in"), QStringLiteral("id 1003"), QStringLiteral("force 1004 > 1004"),
                       QStringLiteral("held 1003"), QStringLiteral("out > 1003")};
    // The first "out" moves from one outside spot to another. That is no leaving, so 1005 stays
    // held although sticky mode is off by then.
    QTest::newRow("sticky: held outside, released only by entering and leaving")
        << QStringList{QStringLiteral("sticky on"),  QStringLiteral("id 1005"),   QStringLiteral("held 1005"),
                       QStringLiteral("sticky off"), QStringLiteral("out"),       QStringLiteral("held 1005"),
                       QStringLiteral("in"),         QStringLiteral("out > 1005")};
    QTest::newRow("url: never held, the held id stays")
        << QStringList{QStringLiteral("in"), QStringLiteral("id 1008"), QStringLiteral("url > url"),
                       QStringLiteral("held 1008"), QStringLiteral("out > 1008")};
    QTest::newRow("url: shown in sticky mode") << QStringList{QStringLiteral("sticky on"), QStringLiteral("url > url")};
    QTest::newRow("title bar counts as inside")
        << QStringList{QStringLiteral("title"), QStringLiteral("id 1009"), QStringLiteral("out > 1009")};
    // Were the top left corner outside, 1010 would be shown at once. Going on to the bottom right
    // corner is no leaving either; there 1011 replaces 1010 and appears one pixel further on.
    QTest::newRow("frame's outer corners count as inside")
        << QStringList{QStringLiteral("topleft"), QStringLiteral("id 1010"),   QStringLiteral("bottomright"),
                       QStringLiteral("id 1011"), QStringLiteral("held 1011"), QStringLiteral("beside > 1011")};
    // Nothing is held on leaving, so "beside" itself changes nothing; it only makes the pointer
    // count as outside for the id that follows.
    QTest::newRow("one pixel past the frame is outside")
        << QStringList{QStringLiteral("in"), QStringLiteral("beside"), QStringLiteral("id 1012 > 1012")};
}

void DisplayPolicyTest::policy()
{
    QFETCH(QStringList, steps);

    Viewer viewer(unusedPort);
    QVERIFY(viewer.showAndLoad());
    QVERIFY(viewer.stickyAction());
    QVERIFY(!viewer.stickyAction()->isChecked());
    QVERIFY(!viewer.window->frameGeometry().contains(viewer.outsidePoint()));

    // Gathers the expected page changes in order. Compared at the end with what the view reported,
    // it also reveals a page that was shown briefly and replaced between two checks.
    QList<QUrl> expectedShown;
    QUrl current = sampleDefaultPage();
    for (const QString &step : std::as_const(steps)) {
        // "id 1001 > 1001" becomes the step "id 1001" and the expected topic "1001"; the step then
        // splits into its verb and argument. Without an argument, value(1) gives an empty string
        // instead of failing.
        const QStringList parts = step.split(QStringLiteral(" > "));
        const QStringList words = parts.first().split(QLatin1Char(' '));
        const QString &verb = words.first();
        const QString argument = words.value(1);
        const QByteArray where = step.toUtf8();

        if (verb == QLatin1String("in")) {
            QVERIFY2(viewer.movePointerTo(viewer.insidePoint()), where.constData());
        } else if (verb == QLatin1String("title")) {
            // With two pixels of title bar the middle lies one pixel below the frame's top and
            // still above the client area.
            QVERIFY2(viewer.window->geometry().top() - viewer.window->frameGeometry().top() >= 2, "no title bar");
            QVERIFY2(viewer.movePointerTo(viewer.titleBarPoint()), where.constData());
        } else if (verb == QLatin1String("topleft")) {
            QVERIFY2(viewer.movePointerTo(viewer.frameTopLeft()), where.constData());
        } else if (verb == QLatin1String("bottomright")) {
            QVERIFY2(viewer.movePointerTo(viewer.frameBottomRight()), where.constData());
        } else if (verb == QLatin1String("beside")) {
            QVERIFY2(viewer.movePointerTo(viewer.besideFrame()), where.constData());
        } else if (verb == QLatin1String("out")) {
            QVERIFY2(viewer.movePointerTo(viewer.outsidePoint()), where.constData());
        } else if (verb == QLatin1String("id")) {
            viewer.panel->showId(argument.toInt(), false);
        } else if (verb == QLatin1String("force")) {
            viewer.panel->showId(argument.toInt(), true);
        } else if (verb == QLatin1String("url")) {
            viewer.panel->showUrl(hostUrl());
        } else if (verb == QLatin1String("sticky")) {
            const bool on = argument == QLatin1String("on");
            // trigger() toggles, so the action has to be in the opposite state first; a script
            // with "sticky on" twice in a row fails here.
            QCOMPARE(viewer.stickyAction()->isChecked(), !on);
            viewer.stickyAction()->trigger();
            QCOMPARE(QSettings().value(SettingsKeys::preventDynamicUpdates()).toBool(), on);
        } else if (verb == QLatin1String("held")) {
            // Compared as text: gcc's -O2 flow analysis warns falsely on a comparison of two optionals here.
            const std::optional<int> actual = viewer.panel->getPendingHelpId();
            const QString held = actual ? QString::number(*actual) : QStringLiteral("-");
            QVERIFY2(held == argument, where.constData());
            // A check sends nothing to the panel, so there is no change to wait for.
            continue;
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }

        if (parts.size() > 1) {
            current = parts.at(1) == QLatin1String("url") ? hostUrl() : topicUrl(parts.at(1).toInt());
            expectedShown << current;
            QVERIFY2(waitUntil([&] { return viewer.view->url() == current; }, loadTimeout), where.constData());
        }
        // Also follows a step whose topic has already appeared, to catch a second page that nobody
        // asked for. Without "> N" the expected page is still that of the earlier steps.
        letEventsRun(quietPeriodMs);
        const QByteArray changed = where + " changed the page to " + viewer.view->url().toEncoded();
        QVERIFY2(viewer.view->url() == current, changed.constData());
    }
    QCOMPARE(viewer.urlsShown(), expectedShown);
}

void DisplayPolicyTest::storedStickyMode_holdsFromTheFirstId()
{
    // Stored before the Viewer exists, so that the window starts with it.
    QSettings().setValue(SettingsKeys::preventDynamicUpdates(), true);
    Viewer viewer(unusedPort);
    QVERIFY(viewer.showAndLoad());
    QVERIFY(viewer.stickyAction());
    QVERIFY(viewer.stickyAction()->isChecked());

    // The pointer is still outside, where init() left it, so nothing but sticky mode can hold this
    // id.
    viewer.panel->showId(1001, false);
    letEventsRun(quietPeriodMs);
    QCOMPARE(viewer.view->url(), sampleDefaultPage());
    QVERIFY(viewer.panel->getPendingHelpId() == 1001);

    viewer.stickyAction()->trigger();
    QCOMPARE(QSettings().value(SettingsKeys::preventDynamicUpdates()).toBool(), false);
}

void DisplayPolicyTest::panelWithoutParent_ignoresThePointer()
{
    // A window of its own, so the pointer can be on it; without a parent there is no window to be over.
    HelpViewerPanel panel(nullptr, sampleDefaultPage());
    panel.resize(800, 600);
    QObject receiver;
    int notifications = 0;
    QObject::connect(&panel, &HelpViewerPanel::mouseMoveReceived, &receiver, [&notifications] { ++notifications; });
    QSignalSpy loads(panel.getWebView(), &QWebEngineView::loadFinished);
    panel.show();
    QVERIFY(waitUntil([&loads] { return !loads.isEmpty(); }, loadTimeout));

    QCursor::setPos(panel.geometry().center());
    // Proves that the panel heard of the pointer above it. Without this wait the id might be shown
    // merely because no move had arrived yet, and the test would prove nothing.
    QVERIFY(waitUntil([&notifications] { return notifications > 0; }, pointerTimeout));
    panel.showId(1001, false);
    QVERIFY(waitUntil([&panel] { return panel.getWebView()->url() == topicUrl(1001); }, loadTimeout));
    QVERIFY(!panel.getPendingHelpId());
}

void DisplayPolicyTest::addressBar_followsEveryPageWhileHidden()
{
    Viewer viewer(unusedPort);
    QVERIFY(viewer.showAndLoad());
    AddressWidget *addressBar = viewer.addressBar();
    QVERIFY(addressBar);
    QVERIFY(addressBar->isHidden());
    QCOMPARE(addressBar->text(), sampleDefaultPage().toDisplayString());

    viewer.panel->showId(1002, false);
    QVERIFY(waitUntil([&] { return viewer.view->url() == topicUrl(1002); }, loadTimeout));
    // Compared without a wait: once the view reports the new URL, the hidden bar must already have
    // it.
    QCOMPARE(addressBar->text(), topicUrl(1002).toDisplayString());
    viewer.panel->showUrl(hostUrl());
    QVERIFY(waitUntil([&] { return viewer.view->url() == hostUrl(); }, loadTimeout));
    QCOMPARE(addressBar->text(), hostUrl().toDisplayString());
    QVERIFY(addressBar->isHidden());

    QAction *showAddress = viewer.action("showAddressAction");
    QVERIFY(showAddress);
    showAddress->trigger();
    // isVisible() also needs visible parents, so it says more than that the bar is no longer
    // hidden by itself.
    QVERIFY(addressBar->isVisible());
    QCOMPARE(QSettings().value(SettingsKeys::showAddressWidget()).toBool(), true);
    showAddress->trigger();
    QVERIFY(addressBar->isHidden());
    QCOMPARE(QSettings().value(SettingsKeys::showAddressWidget()).toBool(), false);
}

void DisplayPolicyTest::storedShowAddress_showsBarInPlace()
{
    QSettings().setValue(SettingsKeys::showAddressWidget(), true);
    // Declared before the Viewer and so destroyed after it: the whole life of the window is
    // watched.
    const StrayWindowWatcher watcher;
    Viewer viewer(unusedPort);
    QVERIFY(viewer.showAndLoad());
    AddressWidget *addressBar = viewer.addressBar();
    QVERIFY(addressBar);
    QVERIFY(addressBar->isVisible());
    QVERIFY(!addressBar->isWindow());
    QCOMPARE(addressBar->text(), sampleDefaultPage().toDisplayString());
    QCOMPARE(watcher.strayShows, 0);
    QVERIFY(viewer.action("showAddressAction")->isChecked());
}

void DisplayPolicyTest::findBar_findsAsYouTypeAndTintsAMiss()
{
    Viewer viewer(unusedPort);
    QVERIFY(viewer.showAndLoad());
    SearchWidget *findBar = waitForChild<SearchWidget>(viewer.panel, "searchWidget");
    QVERIFY(findBar);
    auto *field = findBar->findChild<QLineEdit *>();
    QVERIFY(field);
    QVERIFY(findBar->isHidden());
    // Read from the Window role before anything is typed, but compared below with the Base role:
    // after a hit the field's background is to be this colour.
    const QColor normal = field->palette().color(QPalette::Window);
    const QColor miss(255, 0, 0, 127);

    QAction *find = viewer.action("findInPageAction");
    QVERIFY(find);
    // A field gets keyboard focus only in the active window, so activation comes before the find
    // action.
    viewer.window->activateWindow();
    QVERIFY(waitUntil([&] { return viewer.window->isActiveWindow(); }, loadTimeout));
    find->trigger();
    QVERIFY(findBar->isVisible());
    QVERIFY(waitUntil([field] { return field->hasFocus(); }, loadTimeout));

    // "Skyx" must be missing from the sample page and "Sky" present on it. Taking back the last
    // letter turns the miss into a hit, and as Enter is never pressed, each edit has to start its
    // own search.
    QTest::keyClicks(field, QStringLiteral("Skyx"));
    QVERIFY(waitUntil([&] { return field->palette().color(QPalette::Base) == miss; }, loadTimeout));
    QTest::keyClick(field, Qt::Key_Backspace);
    QVERIFY(waitUntil([&] { return field->palette().color(QPalette::Base) == normal; }, loadTimeout));

    find->trigger();
    QVERIFY(findBar->isHidden());
}

HELPVIEWER_TEST_MAIN(DisplayPolicyTest)
#include "tst_displaypolicy.moc"
