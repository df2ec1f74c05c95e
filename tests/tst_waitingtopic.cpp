/*
 * Drives a help viewer panel in its own window with the real pointer and checks the bar that
 * announces a topic held back instead of shown. Viewer wraps the window, moves the pointer and
 * reads the bar; the test slots feed it ids through showId and compare page address, held id, bar
 * text and geometry. The main test interprets small step scripts, so a new case is a new data row.
 * Two other tests record accessibility events through a global list, which works only once Qt's
 * accessibility is active; main therefore starts a bus before it builds the application.
 * Viewer::showAndLoad has to come before the other Viewer calls, as it records the page area that
 * the geometry checks use.
 */
#include "PanelTestTools.h"
#include "TestMain.h"
#include "content/TopicUrls.h"
#include "core/SettingsKeys.h"
#include "panel/WaitingTopicBar.h"
#include "webview/ViewOverlay.h"

#include <QAccessible>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>

using namespace PanelTestTools;

namespace {

// The limit for the panel to report a pointer move, in milliseconds; a move that is noticed sooner
// ends the wait sooner.
constexpr int pointerTimeout = 5000;
// Several polls of the pointer, and far longer than showing a bar takes.
constexpr int quietPeriodMs = 300;

const QString waitingSentence = QStringLiteral("A topic for your current context is waiting: %1");
// When the host has shown another topic since the held one came.
const QString earlierSentence = QStringLiteral("An earlier topic is still waiting: %1");

// The condition is never true, so waitUntil runs its full time; its result says nothing and is
// dropped.
void letEventsRun(int ms)
{
    waitUntil([] { return false; }, ms);
}

// The panel in its main window, with the real pointer moved over it and away, on the test's own X server.
class Viewer final
{
public:
    explicit Viewer(const QUrl &defaultPage = sampleDefaultPage())
        : panelWindow(defaultPage)
        , panel(panelWindow.panel)
        , view(panel->getWebView())
        , defaultPage(defaultPage)
    {
        // After the panel's own connection, so a count follows the panel's handling of the move.
        QObject::connect(panel, &HelpViewerPanel::mouseMoveReceived, &receiver, [this] { ++notifications; });
    }

    bool showAndLoad()
    {
        if (!panelWindow.showAndLoad())
            return false;
        // Taken while no bar is up, so later checks can tell whether the bar pushed or shrank the
        // page.
        viewArea = view->geometry();
        return true;
    }

    // Returns only after the panel has reported the move, so the next step meets a panel that
    // already knows where the pointer is. False means no report came in time.
    bool movePointerTo(const QPoint &position)
    {
        // Setting the pointer to where it already is makes no movement, so waiting for a report
        // would run into the timeout.
        if (QCursor::pos() == position)
            return true;
        // Read before the move: the wait is for a report newer than this count, not for one left
        // from an earlier step.
        const int before = notifications;
        QCursor::setPos(position);
        return waitUntil([this, before] { return notifications > before; }, pointerTimeout);
    }

    QPoint insidePoint() const { return panelWindow.window.geometry().center(); }
    // A corner of the screen away from the window; two in turn, so that two moves out in a row are two moves.
    QPoint outsidePoint()
    {
        const QRect screen = panelWindow.window.screen()->geometry();
        const QRect frame = panelWindow.window.frameGeometry();
        const QPoint corner = frame.contains(screen.bottomRight()) ? screen.topLeft() : screen.bottomRight();
        // The one-pixel shift goes inwards, so the point stays on the screen. With a right-hand
        // corner at x = 1279 the calls give 1278, 1279, 1278; with a left-hand corner at x = 0
        // they give 0, 1, 0.
        return corner + QPoint(corner.x() > 0 ? -(++outsideMoves % 2) : outsideMoves++ % 2, 0);
    }

    // Built from the same default page the panel was given, so the result can be compared directly
    // with the address of the view.
    QUrl topicUrl(int helpId) const { return TopicUrls::helpIdUrl(defaultPage, helpId); }

    QAction *stickyAction() const { return panelWindow.action("stickyModeAction"); }
    // Built when a topic first waits.
    WaitingTopicBar *bar() const { return panel->findChild<WaitingTopicBar *>(); }
    // A bar that was never built counts as hidden, so this can be asked at any time, unlike the
    // button and text getters below, which need a bar to exist.
    bool barHidden() const { return !bar() || bar()->isHidden(); }
    QPushButton *showButton() const { return bar()->findChild<QPushButton *>(QStringLiteral("waitingTopicShowButton")); }
    QToolButton *closeButton() const
    {
        return bar()->findChild<QToolButton *>(QStringLiteral("waitingTopicCloseButton"));
    }
    QString shownText() const { return bar()->findChild<QLabel *>(QStringLiteral("waitingTopicMessage"))->text(); }

    // Must stay ahead of panel and view: members are initialised in the order of declaration, and
    // those two are read out of this one.
    PanelWindow panelWindow;
    HelpViewerPanel *panel;
    HelpViewerWidget *view;
    QUrl defaultPage;
    QRect viewArea;
    // Context of the connection made in the constructor. It is destroyed before panelWindow, which
    // cuts the connection, so the lambda cannot run on a half-destroyed Viewer while the panel
    // goes down.
    QObject receiver;
    int notifications = 0;
    int outsideMoves = 0;
};

// Writes "no id" as "-", the same sign the step scripts use, so both cases are checked by one
// string comparison.
QString heldText(std::optional<int> id)
{
    return id ? QString::number(*id) : QStringLiteral("-");
}

struct Announcement
{
    QString name;
    QAccessible::Role role;
};
// Global because an accessibility update handler is a plain function and carries no object of its
// own. Each test that records clears it first.
QList<Announcement> announcements;

// Copies name and role at the moment of the event, since the same widget may carry another text by
// the next one. Events are not passed on to the handler that was installed before.
void recordAnnouncement(QAccessibleEvent *event)
{
    // Other widgets change their names too; letting those in would upset the exact counts the
    // tests compare.
    if (event->type() != QAccessible::NameChanged
        || !(qobject_cast<WaitingTopicBar *>(event->object()) || qobject_cast<ViewOverlay *>(event->object())))
        return;
    QAccessibleInterface *accessible = event->accessibleInterface();
    announcements.append({accessible->text(QAccessible::Name), accessible->role()});
}

} // namespace

// Qt Test runs init() before each test function and again before each data row, so rows do not
// depend on one another. The slots ending in _data supply the rows for the slot of the same name.
class WaitingTopicTest final : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void bar_followsTheHeldId_data();
    void bar_followsTheHeldId();
    void bar_namesTitledAndUntitledTopics_data();
    void bar_namesTitledAndUntitledTopics();
    void bar_isAnnouncedToScreenReaders();
    void zoomLevel_isAnnouncedAndClearOfTheBar();
};

void WaitingTopicTest::init()
{
    // Drops a sticky mode stored by an earlier row or test, which would otherwise hold topics in
    // the next one.
    QSettings().clear();
    // On a screen that begins at 0,0 this differs from the points outsidePoint() gives, so a first
    // "out" is a real move and not the early return of movePointerTo().
    QCursor::setPos(1, 1);
}

void WaitingTopicTest::bar_followsTheHeldId_data()
{
    // Steps: "in", "out" (the pointer), "id N", "force N", "pair N" (N forced, then N unforced, in one go), "sticky
    // on", "sticky off" (the toolbar action), "show", "close" (the bar's buttons); checks: "bar N <title>" (the bar
    // is up, announcing N by that title), "earlier N <title>" (the same, for a topic older than the one shown),
    // "bar -" (no bar), "held N" / "held -". "> N" after a step: that topic is shown by it; otherwise the page
    // stays.
    QTest::addColumn<QStringList>("steps");

    // The pointer has been outside since init(), so it is sticky mode alone that holds these ids.
    // The second id takes the place of the first; there is no queue.
    QTest::newRow("sticky: held outside, a newer id replaces it")
        << QStringList{QStringLiteral("sticky on"), QStringLiteral("bar -"),
                       QStringLiteral("id 1008"),   QStringLiteral("bar 1008 Wall Defaults"),
                       QStringLiteral("id 1001"),   QStringLiteral("bar 1001 Introducing Veltrane 2024")};
    QTest::newRow("inside: goes when the pointer leaves and the topic is shown") << QStringList{
        QStringLiteral("in"),         QStringLiteral("id 1002"), QStringLiteral("bar 1002 Wall Defaults"),
        QStringLiteral("out > 1002"), QStringLiteral("bar -"),   QStringLiteral("held -")};
    // Switching sticky mode off releases nothing by itself, and neither does a move from one
    // outside point to another. Only the passage from inside to outside shows 1005.
    QTest::newRow("sticky: stays when switched off, goes on leaving") << QStringList{
        QStringLiteral("sticky on"),  QStringLiteral("id 1005"),    QStringLiteral("bar 1005 Keyboard Shortcuts"),
        QStringLiteral("sticky off"), QStringLiteral("out"),        QStringLiteral("bar 1005 Keyboard Shortcuts"),
        QStringLiteral("in"),         QStringLiteral("out > 1005"), QStringLiteral("bar -")};
    // After "show" nothing is held, so leaving changes no page. Sending 1003 again holds it, yet
    // raises no bar, because 1003 is the topic on screen.
    QTest::newRow("show: shown now, and held no more") << QStringList{
        QStringLiteral("in"),          QStringLiteral("id 1003"), QStringLiteral("bar 1003 The Workspace"),
        QStringLiteral("show > 1003"), QStringLiteral("bar -"),   QStringLiteral("held -"),
        QStringLiteral("out"),         QStringLiteral("held -"),  QStringLiteral("in"),
        QStringLiteral("id 1003"),     QStringLiteral("bar -"),   QStringLiteral("held 1003")};
    // Forcing 1004 leaves 1003 held, and the sentence changes to the "earlier" form. 1005 then
    // replaces 1003 and is newer than the page, so the normal sentence returns until forcing 1005
    // itself clears the hold.
    QTest::newRow("force: another id leaves the bar for the earlier topic, the held one ends the hold")
        << QStringList{QStringLiteral("in"),
                       QStringLiteral("id 1003"),
                       QStringLiteral("force 1004 > 1004"),
                       QStringLiteral("earlier 1003 The Workspace"),
                       QStringLiteral("id 1005"),
                       QStringLiteral("bar 1005 Keyboard Shortcuts"),
                       QStringLiteral("force 1005 > 1005"),
                       QStringLiteral("bar -"),
                       QStringLiteral("held -")};
    QTest::newRow("pair: the topic on screen is not announced")
        << QStringList{QStringLiteral("in"), QStringLiteral("pair 1002 > 1002"), QStringLiteral("bar -"),
                       QStringLiteral("held 1002")};
    // The topic on screen is not announced again, held or not.
    QTest::newRow("close: the id stays held, only a newer one brings the bar back") << QStringList{
        QStringLiteral("in"),    QStringLiteral("id 1006"),    QStringLiteral("close"),
        QStringLiteral("bar -"), QStringLiteral("held 1006"),  QStringLiteral("id 1006"),
        QStringLiteral("bar -"), QStringLiteral("id 1007"),    QStringLiteral("bar 1007 Joining and Editing Walls"),
        QStringLiteral("close"), QStringLiteral("out > 1007"), QStringLiteral("held -"),
        QStringLiteral("in"),    QStringLiteral("id 1007"),    QStringLiteral("bar -"),
        QStringLiteral("id 1006"), QStringLiteral("bar 1006 Drawing Walls")};
}

// Plays one script. Check steps end with continue; action steps fall through to the end of the
// loop, where the page address is compared with the expected one.
void WaitingTopicTest::bar_followsTheHeldId()
{
    QFETCH(QStringList, steps);

    Viewer viewer;
    QVERIFY(viewer.showAndLoad());
    QVERIFY(viewer.barHidden());
    // The page that should be on screen. Only a step with "> N" changes it, so any other
    // navigation fails at the end of that step.
    QUrl current = viewer.defaultPage;
    for (const QString &step : std::as_const(steps)) {
        // "out > 1002" gives the parts "out" and "1002"; "bar 1008 Wall Defaults" stays one part,
        // and its words are the verb, the id and the title.
        const QStringList parts = step.split(QStringLiteral(" > "));
        const QStringList words = parts.first().split(QLatin1Char(' '));
        const QString &verb = words.first();
        // Empty for steps without an argument, such as "in", where indexing would be out of range.
        const QString argument = words.value(1);
        // A named copy, since the failure messages take a bare pointer into it for the rest of the
        // step.
        const QByteArray where = step.toUtf8();

        if (verb == QLatin1String("in")) {
            QVERIFY2(viewer.movePointerTo(viewer.insidePoint()), where.constData());
        } else if (verb == QLatin1String("out")) {
            QVERIFY2(viewer.movePointerTo(viewer.outsidePoint()), where.constData());
        } else if (verb == QLatin1String("id")) {
            viewer.panel->showId(argument.toInt(), false);
        } else if (verb == QLatin1String("force")) {
            viewer.panel->showId(argument.toInt(), true);
        } else if (verb == QLatin1String("pair")) {
            // No event runs between the two calls, so the unforced id arrives before the page load
            // that the forced one asked for can have finished.
            viewer.panel->showId(argument.toInt(), true);
            viewer.panel->showId(argument.toInt(), false);
        } else if (verb == QLatin1String("sticky")) {
            // trigger() only toggles, so the action must be in the opposite state first; otherwise
            // "sticky on" would switch the mode off.
            QCOMPARE(viewer.stickyAction()->isChecked(), argument != QLatin1String("on"));
            viewer.stickyAction()->trigger();
        } else if (verb == QLatin1String("show")) {
            QVERIFY2(viewer.showButton()->isVisible(), where.constData());
            // The click is sent straight to the button and leaves the real pointer alone, so it
            // does not count as leaving the window.
            QTest::mouseClick(viewer.showButton(), Qt::LeftButton);
        } else if (verb == QLatin1String("close")) {
            QVERIFY2(viewer.closeButton()->isVisible(), where.constData());
            QTest::mouseClick(viewer.closeButton(), Qt::LeftButton);
        } else if (verb == QLatin1String("held")) {
            QVERIFY2(heldText(viewer.panel->getPendingHelpId()) == argument, where.constData());
            continue;
        } else if (verb == QLatin1String("bar") || verb == QLatin1String("earlier")) {
            if (argument == QLatin1String("-")) {
                QVERIFY2(viewer.barHidden(), where.constData());
                continue;
            }
            const QString title = words.mid(2).join(QLatin1Char(' '));
            QVERIFY2(viewer.bar() && viewer.bar()->isVisible(), where.constData());
            QVERIFY2(heldText(viewer.bar()->waitingHelpId()) == argument, where.constData());
            QCOMPARE(viewer.bar()->message(),
                     (verb == QLatin1String("bar") ? waitingSentence : earlierSentence).arg(title));
            QVERIFY2(viewer.shownText().contains(title), qPrintable(viewer.shownText()));
            // Over the top of the page, which keeps its place and size: the text does not move.
            QCOMPARE(viewer.view->geometry(), viewer.viewArea);
            QCOMPARE(viewer.bar()->geometry().topLeft(), viewer.viewArea.topLeft());
            QCOMPARE(viewer.bar()->width(), viewer.viewArea.width());
            // With a page 800 pixels high the bar must stay under 100.
            QVERIFY(viewer.bar()->height() < viewer.viewArea.height() / 8);
            continue;
        } else {
            // A misspelt verb fails the row instead of passing as a step that does nothing.
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }

        if (parts.size() > 1) {
            current = viewer.topicUrl(parts.at(1).toInt());
            QVERIFY2(waitUntil([&] { return viewer.view->url() == current; }, loadTimeout), where.constData());
        }
        // Runs after "> N" steps too, so a second, unwanted page change that follows the right one
        // is also caught.
        letEventsRun(quietPeriodMs);
        const QByteArray changed = where + " changed the page to " + viewer.view->url().toEncoded();
        QVERIFY2(viewer.view->url() == current, changed.constData());
    }
}

// The ids match the alias map that the test writes. Id 4 has no entry there, so its name is the
// title of the default page.
void WaitingTopicTest::bar_namesTitledAndUntitledTopics_data()
{
    QTest::addColumn<int>("helpId");
    QTest::addColumn<QString>("name");

    QTest::newRow("titled") << 1 << "Walls & Roofs <Draft>";
    // The map's link ends in "#Top"; the name shown is without that fragment.
    QTest::newRow("untitled: the link path") << 2 << "Walls/Untitled.htm";
    QTest::newRow("no file: the link path") << 3 << "Walls/Gone.htm";
    QTest::newRow("not in the alias map: the default page") << 4 << "Temporary Help";
    // Files outside the help are not read, not even for their titles.
    QTest::newRow("climbing out: the file name only") << 5 << "Secret.htm";
    QTest::newRow("link inside to outside: the file name only") << 6 << "away.htm";
}

// Builds a small help in a temporary folder and a file with a title of its own in a second one,
// then holds one id and compares the name in the bar.
void WaitingTopicTest::bar_namesTitledAndUntitledTopics()
{
    QFETCH(int, helpId);
    QFETCH(QString, name);

    QTemporaryDir help;
    QTemporaryDir outside;
    QVERIFY(help.isValid() && outside.isValid());
    const QString secret = outside.filePath(QStringLiteral("Secret.htm"));
    QVERIFY(writeFile(secret, "<html><head><title>Outside Secret</title></head></html>"));
    QVERIFY(writeFile(help.filePath(QStringLiteral("Default.htm")),
                      "<html><head><title>Temporary Help</title></head><body>Help</body></html>"));
    QVERIFY(writeFile(help.filePath(QStringLiteral("Content/Walls/Titled.htm")),
                      "<html><head><meta charset=utf-8><title>Walls &amp; Roofs &lt;Draft&gt;</title></head></html>"));
    QVERIFY(
        writeFile(help.filePath(QStringLiteral("Content/Walls/Untitled.htm")), "<html><body>No title</body></html>"));
    // The link of id 5 is a relative path from Content to the second folder, so it climbs out with
    // ".." steps.
    QVERIFY(
        writeFile(help.filePath(QStringLiteral("Data/Alias.xml")),
                  "<A><Map Link='Walls/Titled.htm' ResolvedId='1'/><Map Link='Walls/Untitled.htm#Top' ResolvedId='2'/>"
                  "<Map Link='Walls/Gone.htm' ResolvedId='3'/><Map Link='"
                      + QDir(help.filePath(QStringLiteral("Content"))).relativeFilePath(secret).toUtf8()
                      + "' ResolvedId='5'/><Map Link='Walls/away.htm' ResolvedId='6'/></A>"));
    // Made after the pages, as QFile::link does not create the folder Content/Walls. The link's
    // own name lies inside the help; only its target is outside.
    QVERIFY(QFile::link(secret, help.filePath(QStringLiteral("Content/Walls/away.htm"))));
    // Stored before the panel is built. In sticky mode the id is held although the pointer is
    // outside, so the test needs no pointer moves.
    QSettings().setValue(SettingsKeys::preventDynamicUpdates(), true);

    Viewer viewer(QUrl::fromLocalFile(help.filePath(QStringLiteral("Default.htm"))));
    QVERIFY(viewer.showAndLoad());
    viewer.panel->showId(helpId, false);
    QVERIFY(viewer.bar() && viewer.bar()->isVisible());
    // message() carries the plain name, with "&" and "<" as they are, while the label below needs
    // them escaped.
    QCOMPARE(viewer.bar()->message(), waitingSentence.arg(name));
    // Rich text on screen, so the name in it is escaped.
    QVERIFY2(viewer.shownText().contains(name.toHtmlEscaped()), qPrintable(viewer.shownText()));
}

void WaitingTopicTest::bar_isAnnouncedToScreenReaders()
{
    QSettings().setValue(SettingsKeys::preventDynamicUpdates(), true);
    Viewer viewer;
    QVERIFY(viewer.showAndLoad());

    // Activation reaches Qt over D-Bus some time after the application starts, so recording before
    // this point could miss events.
    QTRY_VERIFY(QAccessible::isActive());
    announcements.clear();
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(recordAnnouncement);
    // Three calls, two announcements: the repeated 1008 must not be read out again, while 1001
    // must.
    viewer.panel->showId(1008, false);
    viewer.panel->showId(1008, false);
    viewer.panel->showId(1001, false);
    // Restored before the first comparison, because a failing QCOMPARE returns at once and would
    // leave the recorder installed for later tests. It also means the announcements have to be
    // made within the showId calls.
    QAccessible::installUpdateHandler(previous);

    QCOMPARE(announcements.size(), 2);
    QCOMPARE(announcements.at(0).name, waitingSentence.arg(QStringLiteral("Wall Defaults")));
    QCOMPARE(announcements.at(1).name, waitingSentence.arg(QStringLiteral("Introducing Veltrane 2024")));
    QCOMPARE(announcements.at(1).role, QAccessible::Notification);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(viewer.bar());
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), viewer.bar()->message());
}

// Holds a topic so that the bar is up, then zooms one step in and back, from 100 to 110 and to 100
// again, and checks both the spoken text and the place of the zoom badge.
void WaitingTopicTest::zoomLevel_isAnnouncedAndClearOfTheBar()
{
    QSettings().setValue(SettingsKeys::preventDynamicUpdates(), true);
    Viewer viewer;
    QVERIFY(viewer.showAndLoad());
    viewer.panel->showId(1008, false);
    QVERIFY(viewer.bar() && viewer.bar()->isVisible());
    auto *zoomLevel = viewer.panel->getWebView()->findChild<ViewOverlay *>(QStringLiteral("zoomLevelOverlay"));
    QVERIFY(zoomLevel);

    QTRY_VERIFY(QAccessible::isActive());
    announcements.clear();
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(recordAnnouncement);
    viewer.panel->getWebView()->zoomIn();
    viewer.panel->getWebView()->zoomOut();
    QAccessible::installUpdateHandler(previous);

    QCOMPARE(announcements.size(), 2);
    QCOMPARE(announcements.at(0).name, QStringLiteral("Zoom 110 %"));
    QCOMPARE(announcements.at(1).name, QStringLiteral("Zoom 100 %"));
    QCOMPARE(announcements.at(1).role, QAccessible::Notification);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(zoomLevel);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Zoom 100 %"));

    // Both in view, the badge below the bar.
    QVERIFY(zoomLevel->isVisible());
    const QPoint badgeTop = zoomLevel->mapToGlobal(QPoint(0, 0));
    // The first row below the bar: a bar at y = 100 with a height of 30 covers rows 100 to 129, so
    // a badge starting at 130 passes. Global coordinates make the two widgets comparable.
    const QPoint barBottom = viewer.bar()->mapToGlobal(QPoint(0, viewer.bar()->height()));
    QVERIFY2(badgeTop.y() >= barBottom.y(), qPrintable(QStringLiteral("%1 < %2").arg(badgeTop.y()).arg(barBottom.y())));
}

// Qt speaks to assistive technology only while an accessibility bus is up, as on a desktop with a screen reader:
// a session bus of the test's own with the accessibility bus launcher on it.
class AccessibilityBus final
{
public:
    // Leaves started false if either process fails to start. No event loop runs yet, so it relies
    // on the blocking waitFor calls of QProcess.
    AccessibilityBus()
    {
        // The daemon stays in the foreground, so it remains a child that the destructor can end,
        // and it prints its address to standard output, where readLine() picks it up.
        sessionBus.start(
            QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!sessionBus.waitForStarted() || !sessionBus.waitForReadyRead())
            return;
        // Set in this process so that both the launcher, which inherits it, and the QApplication
        // built later find this bus and not the desktop's.
        qputenv("DBUS_SESSION_BUS_ADDRESS", sessionBus.readLine().trimmed());
        // As a screen reader's setting would; the launcher alone does not say that one runs.
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        launcher.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"), {});
        started = launcher.waitForStarted();
    }
    ~AccessibilityBus()
    {
        // Asked, not killed: the launcher takes its own bus down with it.
        for (QProcess *process : {&launcher, &sessionBus}) {
            // The launcher goes first, while the session bus it is connected to still runs. For a
            // process that never started, these calls have no effect.
            process->terminate();
            if (!process->waitForFinished())
                process->kill();
        }
    }
    Q_DISABLE_COPY_MOVE(AccessibilityBus)

    bool started = false;

private:
    QProcess sessionBus;
    QProcess launcher;
};

// The bus has to exist before QApplication, as its constructor sets variables Qt reads on
// starting. Locals are destroyed in reverse, so the application is gone before its bus is taken
// down.
int main(int argc, char *argv[])
{
    TestEnvironment testEnvironment;
    testEnvironment.applyToCurrentProcess();
    AccessibilityBus bus;
    // Only a warning, so the tests that do not wait for QAccessible::isActive() still run.
    if (!bus.started)
        qWarning("No accessibility bus: the announcement test will fail");
    QApplication app(argc, argv);
    TestEnvironment::applyApplicationIdentity();
    // Fonts are sized for 96 dpi whatever the display reports, which keeps text heights, and with
    // them the bar's height limit, from depending on the screen.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    WaitingTopicTest tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_waitingtopic.moc"
