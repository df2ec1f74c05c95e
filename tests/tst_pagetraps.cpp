/*
 * Runs Qt Test cases against pages whose scripts loop, open dialogs, print or object to being
 * left, and checks that navigation, printing and closing still work. The table-driven case starts
 * the viewer as a process of its own, sends it JSON lines as a host would and follows its log. The
 * other cases build a HelpViewerWidget inside the test, watch its signals and read its messages
 * through LogCapture. Each case writes its pages into its own temporary folder. Where the reader's
 * hand matters, xdotool moves and clicks the real pointer.
 */
#include "IdLoggingHelp.h"
#include "LogCapture.h"
#include "TestMain.h"
#include "TestTools.h"
#include "ViewerProcess.h"
#include "webview/HelpViewerWebEnginePage.h"
#include "webview/HelpViewerWidget.h"

#include <QCursor>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEnginePage>

namespace {

// In milliseconds, like the two below. It also bounds the waits for log lines and for the effects
// of a click, not just page loads.
constexpr int loadTimeout = 60000;
// The host's topic must show once the page has been found stuck, with room for a loaded machine.
constexpr int topicTimeout = 60000;
constexpr int exitTimeout = 30000;

QByteArray showUrlLine(const QUrl &url)
{
    return QByteArray(R"({"command":{"showUrl":")") + url.toString(QUrl::FullyEncoded).toUtf8() + "\"}}\n";
}

// The script goes in as it stands and runs while the page is still being parsed. A script that
// should trap a loaded page must therefore wait for the load event itself, and none may contain a
// closing script tag.
QByteArray trapPage(const QByteArray &script)
{
    return "<!DOCTYPE html><html><head><meta charset='utf-8'><title>Trap</title></head><body><p>Trap</p><script>"
        + script + "</script></body></html>";
}

} // namespace

// A help page cannot hold the reader or the host: its dialogs are not shown, it prints only at the reader's
// request, a page that never stops running is replaced for the host's next topic, and the reader's close ends the
// viewer.
class PageTrapsTest final : public QObject
{
    Q_OBJECT
private slots:
    void trap_hostTopicShownAndCloseEnds_data();
    void trap_hostTopicShownAndCloseEnds();
    void busyFirstPage_nextLoadShown();
    void beforeUnload_hostNavigationGoesOn();
    void pagePrint_onlyAfterReadersClick();

private:
    static bool showAndLoad(HelpViewerWidget &view);
    static bool clickAt(const QWidget &widget, const QPoint &point);
};

// True once the window is exposed and a loadFinished signal follows. The signal's own success flag
// is not looked at, so callers that care about it must check it.
bool PageTrapsTest::showAndLoad(HelpViewerWidget &view)
{
    QSignalSpy loads(&view, &QWebEngineView::loadFinished);
    // Gives the clicks a known area: the tests click the centre and the point (100, 50).
    view.resize(600, 400);
    view.show();
    return QTest::qWaitForWindowExposed(&view) && loads.wait(loadTimeout);
}

// Sends a click through the window system instead of a made-up Qt event, so the engine takes it
// for the reader's. A failed move stops the click from being sent.
bool PageTrapsTest::clickAt(const QWidget &widget, const QPoint &point)
{
    const QPoint global = widget.mapToGlobal(point);
    // xdotool counts in screen coordinates, hence the mapping above. With --sync it returns after
    // the pointer has moved, so the click that follows lands on the new place.
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
                    QString::number(global.y())})
        && xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

void PageTrapsTest::trap_hostTopicShownAndCloseEnds_data()
{
    QTest::addColumn<QByteArray>("script"); // runs once the page has loaded
    QTest::addColumn<QString>("logged"); // what the viewer logs about the page's attempt
    QTest::addColumn<bool>("loggedBeforeTopic"); // logged on the attempt, not when the host's topic is asked for
    QTest::addColumn<bool>("hostTopic"); // false: the reader closes the viewer on the trap itself

    QTest::newRow("alert loop") << QByteArray("for (;;) alert('again');")
                                << QStringLiteral("Debug: Did not show an alert of the page") << true << true;
    // Ends only on a true answer, so a dialog that is turned down keeps the page looping.
    QTest::newRow("confirm loop") << QByteArray("while (!confirm('leave?')) { }")
                                  << QStringLiteral("Debug: Did not show a confirmation of the page") << true << true;
    // A cancelled prompt gives null, which keeps this loop going.
    QTest::newRow("prompt loop") << QByteArray("while (prompt('name?') === null) { }")
                                 << QStringLiteral("Debug: Did not show a prompt of the page") << true << true;
    // Unlike the loops, this page returns to its event loop between attempts, so it can still
    // answer while it keeps asking.
    QTest::newRow("print every 100 ms")
        << QByteArray("setInterval(function () { window.print(); }, 100);")
        << QStringLiteral("Debug: Did not print for the page without a click or key press of the reader") << true
        << true;
    QTest::newRow("alert loop, closed on it")
        << QByteArray("for (;;) alert('again');") << QStringLiteral("Debug: Did not show an alert of the page") << true
        << false;
    // Nothing here calls into the viewer, so there is no attempt to log. The message comes once
    // the host asks for the next topic and the page fails to answer, hence false for
    // loggedBeforeTopic.
    QTest::newRow("busy loop") << QByteArray("for (;;) { }") << QStringLiteral("Info: The page did not answer within")
                               << false << true;
}

// Shows the trap by a host command, waits until it has sprung, then asks for a topic by id unless
// the row closes on the trap, and finally closes the window as the reader would.
void PageTrapsTest::trap_hostTopicShownAndCloseEnds()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, logged);
    QFETCH(bool, loggedBeforeTopic);
    QFETCH(bool, hostTopic);

    QTemporaryDir help;
    QVERIFY(help.isValid());
    QVERIFY(IdLoggingHelp::write(help.path()));
    const QString trap = QDir(help.path()).filePath(QStringLiteral("Trap.htm"));
    // Started once the page has loaded, so that the load is logged first.
    QVERIFY(writeFile(
        trap,
        trapPage("window.addEventListener('load', function () { setTimeout(function () {" + script + "}, 0); });")));

    ViewerProcess viewer;
    viewer.start(viewer.hostArguments(
        QUrl::fromLocalFile(QDir(help.path()).filePath(QStringLiteral("Default.htm"))).toString()));
    QVERIFY(viewer.waitForConnection());
    QVERIFY(viewer.waitForVisibleWindow());
    viewer.send(showUrlLine(QUrl::fromLocalFile(trap)));
    // Without this wait the next command could overtake the trap page, and the case would pass
    // without ever meeting it.
    QVERIFY(viewer.waitForLogLine(QStringLiteral("Trap.htm\") ' finished  successfully."), loadTimeout));
    if (loggedBeforeTopic)
        QVERIFY(viewer.waitForLogLine(logged, loadTimeout));

    if (hostTopic) {
        viewer.send(IdLoggingHelp::showIdLine(7, true));
        QVERIFY2(viewer.waitForLogLine(IdLoggingHelp::shownFragment(7), topicTimeout),
                 qPrintable(viewer.logLines().join(QLatin1Char('\n'))));
        // For the busy loop the message is awaited here, after the topic was requested. The other
        // topic rows have already seen theirs, so the left side is true and nothing is awaited.
        QVERIFY2(loggedBeforeTopic || viewer.waitForLogLine(logged, loadTimeout),
                 qPrintable(viewer.logLines().join(QLatin1Char('\n'))));
    }

    QVERIFY(viewer.requestClose());
    QVERIFY(viewer.waitForExit(exitTimeout));
    // Checked before the exit code, which has no meaning after a crash.
    QCOMPARE(viewer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(viewer.exitCode(), 0);
}

void PageTrapsTest::busyFirstPage_nextLoadShown()
{
    // The view's very first page traps its renderer: the next load must still find it stuck.
    QTemporaryDir help;
    QVERIFY(help.isValid());
    const QString start = QDir(help.path()).filePath(QStringLiteral("Default.htm"));
    QVERIFY(writeFile(start, trapPage("window.addEventListener('load', function () {"
                                      " setTimeout(function () { for (;;) { } }, 0); });")));
    QVERIFY(writeFile(QDir(help.path()).filePath(QStringLiteral("Next.htm")), trapPage("")));

    LogCapture log;
    HelpViewerWidget view(nullptr, QUrl::fromLocalFile(start));
    QVERIFY(showAndLoad(view));
    // A new spy, so that the load of the trapped first page is not counted for the next one.
    QSignalSpy loads(&view, &QWebEngineView::loadFinished);
    const QUrl next = QUrl::fromLocalFile(QDir(help.path()).filePath(QStringLiteral("Next.htm")));
    view.loadUrl(next);
    // Looks at the last load, since giving up the stuck page may report a failed one first. The
    // address is compared too, so that a success of another page does not pass.
    QTRY_VERIFY2_WITH_TIMEOUT(!loads.isEmpty() && loads.last().at(0).toBool() && view.page()->url() == next,
                              qPrintable(log.lines().join(QLatin1Char('\n'))), topicTimeout);
    QVERIFY(!log.linesStartingWith(QStringLiteral("Info: The page did not answer within")).isEmpty());
}

void PageTrapsTest::beforeUnload_hostNavigationGoesOn()
{
    // The engine asks before leaving only a page the reader has touched: a real click first.
    QTemporaryDir help;
    QVERIFY(help.isValid());
    const QString start = QDir(help.path()).filePath(QStringLiteral("Default.htm"));
    QVERIFY(writeFile(start,
                      trapPage("window.addEventListener('beforeunload', function (e) {"
                               " e.preventDefault(); e.returnValue = 'stay'; return 'stay'; });")));
    QVERIFY(writeFile(QDir(help.path()).filePath(QStringLiteral("Next.htm")), trapPage("")));

    LogCapture log;
    HelpViewerWidget view(nullptr, QUrl::fromLocalFile(start));
    QVERIFY(showAndLoad(view));
    QVERIFY(clickAt(view, view.rect().center()));
    // The click reaches the page's process some time after xdotool returns, so the page is polled
    // until it reports that it has been touched.
    QTRY_VERIFY_WITH_TIMEOUT(
        runJavaScript(view.page(), QStringLiteral("navigator.userActivation.hasBeenActive")).toBool(), loadTimeout);

    const QUrl next = QUrl::fromLocalFile(QDir(help.path()).filePath(QStringLiteral("Next.htm")));
    view.loadUrl(next);
    // The address changes only if the page is really left; a question left open or answered with
    // staying would keep Default.htm.
    QTRY_COMPARE_WITH_TIMEOUT(view.page()->url(), next, loadTimeout);
    QVERIFY2(
        !log.linesStartingWith(QStringLiteral("Debug: Left the page without the question it asks before it is left"))
             .isEmpty(),
        qPrintable(log.lines().join(QLatin1Char('\n'))));
}

// Compares two signals: printRequested counts what the page asks for, printRequestedByReader what
// is let through. A script call raises the first alone, a click on the button raises both.
void PageTrapsTest::pagePrint_onlyAfterReadersClick()
{
    QTemporaryDir help;
    QVERIFY(help.isValid());
    const QString start = QDir(help.path()).filePath(QStringLiteral("Default.htm"));
    QVERIFY(writeFile(start,
                      "<!DOCTYPE html><html><head><meta charset='utf-8'><title>Print</title></head><body>"
                      "<button id='print' style='position:absolute; left:0; top:0; width:200px; height:100px'"
                      " onclick='window.print()'>Print</button></body></html>"));
    LogCapture log;
    HelpViewerWidget view(nullptr, QUrl::fromLocalFile(start));
    QVERIFY(showAndLoad(view));
    auto *page = qobject_cast<HelpViewerWebEnginePage *>(view.page());
    QVERIFY(page);
    QSignalSpy readerPrints(page, &HelpViewerWebEnginePage::printRequestedByReader);
    QSignalSpy pagePrints(page, &QWebEnginePage::printRequested);

    // No click has happened yet, so this request must reach the page object and end there.
    runJavaScript(page, QStringLiteral("window.print()"));
    QTRY_COMPARE_WITH_TIMEOUT(pagePrints.size(), 1, loadTimeout);
    QCOMPARE(readerPrints.size(), 0);

    // The middle of the 200 by 100 button at the page's top left corner.
    QVERIFY(clickAt(view, QPoint(100, 50)));
    QTRY_COMPARE_WITH_TIMEOUT(pagePrints.size(), 2, loadTimeout);
    QCOMPARE(readerPrints.size(), 1);
    // One line for the two requests: the script's was turned down, the click's was not.
    QCOMPARE(log.linesStartingWith(
                    QStringLiteral("Debug: Did not print for the page without a click or key press of the reader"))
                 .size(),
             1);
}

// The class is declared in a source file, so moc's output for it has to be included here, after
// the declaration.
HELPVIEWER_TEST_MAIN(PageTrapsTest)
#include "tst_pagetraps.moc"
