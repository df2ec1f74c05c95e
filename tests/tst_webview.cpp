/*
 * Drives a HelpViewerWidget in a real window and checks how it keeps its zoom, handles the wheel,
 * refuses a default page that is no URL and answers text searches. initTestCase() writes two small
 * pages to a temporary directory, and init() clears the stored zoom before each data row. Cases
 * get their view from reuseView(), which keeps the last one while it still shows the default page,
 * or from createView(), which builds a new window and waits for its first load. Zoom is checked in
 * two places: the factor of the view and the value in QSettings, which the test and the view
 * share.
 */
#include "LogCapture.h"
#include "TestMain.h"
#include "TestTools.h"
#include "core/SettingsKeys.h"
#include "webview/HelpViewerWidget.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Milliseconds, like eventTimeout. Both are upper limits: a wait ends as soon as its signal or
// condition arrives, so a high value costs time only in a failing run.
constexpr int loadTimeout = 30000;
constexpr int eventTimeout = 10000;
constexpr double startZoom = 1.5; // away from 1.0, so the engine's own zoom steps would give other factors

// Reads the setting through a fresh QSettings object, so it sees what the view has written.
// Without the key the result is an invalid QVariant, which the stored-zoom cases use to tell
// "nothing written" from a written value.
QVariant storedZoom()
{
    return QSettings().value(SettingsKeys::zoom());
}

// A NaN on either side makes the comparison false, so a factor that turned into NaN fails its
// case.
bool sameFactor(double actual, double expected)
{
    // The engine keeps zoom as a level and hands back the factor through pow/log.
    return std::abs(actual - expected) < 1e-9;
}

// The window around the view: it counts the wheel events that the view passes on.
class HostWindow final : public QWidget
{
public:
    // Set back to 0 by reuseView(), so that wheel() can compare it directly with the number of
    // clicks it sent.
    int passedOnWheelEvents = 0;

protected:
    void wheelEvent(QWheelEvent *event) override
    {
        ++passedOnWheelEvents;
        // Marks the event as handled, so it ends at this window and counts once.
        event->accept();
    }
};

} // namespace

class WebViewTest final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void zoomSteps_data();
    void zoomSteps();
    void storedZoom_appliedAfterFirstLoad_data();
    void storedZoom_appliedAfterFirstLoad();
    void storedZoom_reappliedAfterEveryLoad();
    void wheel_data();
    void wheel();
    void defaultPageThatIsNoUrl_loadsNothing();
    void findFlags_data();
    void findFlags();
    void findText_reportsWhetherTextOccurs_data();
    void findText_reportsWhetherTextOccurs();
    void findText_sameTextOtherCaseRule_answered();

private:
    bool createView();
    bool reuseView();

    // Holds the test pages. It is declared before the window, so it is destroyed after it, and the
    // files outlive the view that shows them.
    QTemporaryDir root;
    QUrl defaultUrl;
    // Owns the view through Qt's parent-child relation: resetting the window deletes the view as
    // well.
    std::unique_ptr<HostWindow> window;
    // Does not own the view. The QPointer turns null when the window takes the view with it, which
    // reuseView() relies on to notice that a new one is needed.
    QPointer<HelpViewerWidget> view;
};

void WebViewTest::initTestCase()
{
    QVERIFY(root.isValid());
    defaultUrl = QUrl::fromLocalFile(root.filePath(QStringLiteral("Help/Default.htm")));
    // The cases depend on this page's content. Its 6000 px of height exceed the 600 px window, so
    // there is something to scroll, and "needle" stands in it exactly once, in lower case, for the
    // find cases.
    QVERIFY(writeFile(root.filePath(QStringLiteral("Help/Default.htm")),
                      "<!DOCTYPE html><html><head><meta charset='utf-8'><title>Default</title></head>"
                      "<body style='height: 6000px'><p>Hay and more hay, then a needle, then hay.</p></body></html>"));
    QVERIFY(writeFile(root.filePath(QStringLiteral("Help/Content/Other.htm")),
                      "<!DOCTYPE html><html><head><title>Other</title></head><body>Other</body></html>"));
}

void WebViewTest::init()
{
    // Runs before every data row. The zoom written by one row would otherwise be applied to the
    // next view that createView() builds.
    QSettings().remove(SettingsKeys::zoom());
}

void WebViewTest::cleanup()
{
    // A failing check leaves its test function at once and may leave the view half-way through a
    // load or a search. Dropping the window makes the next reuseView() start afresh.
    if (QTest::currentTestFailed())
        window.reset();
}

// The view of the previous case, back at the top of its default page, or a new one.
bool WebViewTest::reuseView()
{
    // A case that went to another page, as storedZoom_reappliedAfterEveryLoad() does, leaves a
    // different URL behind, so its view is not used again. The zoom factor is not reset here: a
    // case that depends on it sets it first.
    if (!window || !view || view->url() != defaultUrl)
        return createView();
    window->passedOnWheelEvents = 0;
    runJavaScript(view->page(), QStringLiteral("window.scrollTo(0, 0)"));
    // Reading the position back confirms that the page is at the top. The wheel case takes any
    // position above 0 as proof of scrolling, so a leftover offset would let it pass without a
    // wheel event.
    return runJavaScript(view->page(), QStringLiteral("window.scrollY")).toDouble() == 0;
}

// A view in a window of its own, shown and done with its first load.
bool WebViewTest::createView()
{
    // Destroys the old window and its view before the new ones exist; the assignment below alone
    // would build the new window while the old one was still alive.
    window.reset();
    window = std::make_unique<HostWindow>();
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // The window becomes the parent and so the owner. Handing over defaultUrl here is what begins
    // the first load; no load call follows.
    view = new HelpViewerWidget(window.get(), defaultUrl);
    layout->addWidget(view);
    QSignalSpy loads(view, &QWebEngineView::loadFinished);
    window->resize(800, 600);
    window->show();
    // True only if the window came on screen, the load ended in time and its signal carried true
    // for success. Callers wrap the result in QVERIFY, since view must not be used after a
    // failure.
    return QTest::qWaitForWindowExposed(window.get()) && loads.wait(loadTimeout) && loads.first().first().toBool();
}

// Each row gives a starting zoom, a list of operations to run in order and the factor expected at
// the end. The factor is held between 0.25 and 5.
void WebViewTest::zoomSteps_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<QStringList>("operations");
    QTest::addColumn<double>("expected");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // Splits at spaces, so "in in in" becomes three operations and "set:7" stays one.
    const auto ops = [](const char *list) { return QString::fromLatin1(list).split(QLatin1Char(' ')); };
    QTest::newRow("in multiplies by 1.1") << 1.0 << ops("in") << 1.1;
    QTest::newRow("steps multiply") << 1.0 << ops("in in in") << 1.0 * 1.1 * 1.1 * 1.1;
    QTest::newRow("out divides by 1.1, not times 0.9") << 1.0 << ops("out") << 0.9090909090909091;
    // 4.9 * 1.1 would be 5.39, which is cut to 5. In the same way 0.26 / 1.1 would be about 0.236
    // and is raised to 0.25.
    QTest::newRow("in from 4.9 stops at 5") << 4.9 << ops("in") << 5.0;
    QTest::newRow("in at 5 stays") << 5.0 << ops("in") << 5.0;
    QTest::newRow("out from 0.26 stops at 0.25") << 0.26 << ops("out") << 0.25;
    QTest::newRow("out at 0.25 stays") << 0.25 << ops("out") << 0.25;
    // 1.7 * 1.1 is 1.87, and 1.87 / 1.1 is 1.7 again. A step out of times 0.9 would end at 1.683
    // instead.
    QTest::newRow("in then out returns") << 1.7 << ops("in out") << 1.7;
    QTest::newRow("reset") << 3.0 << ops("reset") << 1.0;
    QTest::newRow("set above the limit") << 1.0 << ops("set:7") << 5.0;
    QTest::newRow("set below the limit") << 1.0 << ops("set:0.1") << 0.25;
    QTest::newRow("set negative") << 1.0 << ops("set:-2") << 0.25;
    QTest::newRow("set NaN") << 1.0 << QStringList{QStringLiteral("set:") + QString::number(nan)} << 0.25;
    QTest::newRow("set infinity") << 1.0 << QStringList{QStringLiteral("set:") + QString::number(infinity)} << 5.0;
}

void WebViewTest::zoomSteps()
{
    QFETCH(double, start);
    QFETCH(QStringList, operations);
    QFETCH(double, expected);
    QVERIFY(reuseView());

    // Needed even for rows that start at 1.0, because a reused view still has the factor of the
    // row before.
    view->setZoom(start);
    for (const QString &operation : operations) {
        if (operation == QLatin1String("in"))
            view->zoomIn();
        else if (operation == QLatin1String("out"))
            view->zoomOut();
        else if (operation == QLatin1String("reset"))
            view->resetZoom();
        else
            view->setZoom(operation.section(QLatin1Char(':'), 1).toDouble());
    }
    QVERIFY2(sameFactor(view->zoomFactor(), expected), qPrintable(QString::number(view->zoomFactor(), 'g', 17)));
    // The setting must hold the limited factor, not the requested one: after "set:7" it is 5, not
    // 7.
    QVERIFY2(sameFactor(storedZoom().toDouble(), expected), qPrintable(storedZoom().toString()));
}

void WebViewTest::storedZoom_appliedAfterFirstLoad_data()
{
    QTest::addColumn<QVariant>("stored"); // invalid: no key
    QTest::addColumn<double>("applied");
    QTest::addColumn<QVariant>("storedAfterwards");

    // Opening a page without a stored zoom must not create the key, so the value afterwards is
    // still invalid.
    QTest::newRow("absent: nothing applied, nothing written") << QVariant() << 1.0 << QVariant();
    QTest::newRow("in range") << QVariant(2.5) << 2.5 << QVariant(2.5);
    // A number outside the limits is corrected in the settings as well: 7 is applied as 5 and then
    // stored as 5.
    QTest::newRow("above the limit") << QVariant(7) << 5.0 << QVariant(5.0);
    QTest::newRow("below the limit") << QVariant(0.1) << 0.25 << QVariant(0.25);
    QTest::newRow("number as text") << QVariant(QStringLiteral("1.5")) << 1.5 << QVariant(1.5);
    // What no zoom can be opens at 100 % and is left as it was, like an absent key.
    const struct
    {
        const char *name;
        QVariant stored;
    } junk[] = {{"not a number", QStringLiteral("abc")},
                {"empty text", QString(QLatin1String(""))},
                {"nan as text", QStringLiteral("nan")},
                {"infinity as text", QStringLiteral("inf")},
                {"negative", -2.0},
                {"negative as text", QStringLiteral("-0.5")},
                {"zero", 0}};
    // Expects the factor 1.0 and the stored value untouched. This differs from setZoom(), where -2
    // gives 0.25 and infinity gives 5: in the settings such values count as no zoom at all.
    for (const auto &row : junk)
        QTest::newRow(row.name) << row.stored << 1.0 << row.stored;
}

void WebViewTest::storedZoom_appliedAfterFirstLoad()
{
    QFETCH(QVariant, stored);
    QFETCH(double, applied);
    QFETCH(QVariant, storedAfterwards);
    // Has to happen before createView(), because the view applies the setting when its first load
    // is done.
    if (stored.isValid())
        QSettings().setValue(SettingsKeys::zoom(), stored);

    QVERIFY(createView());

    QVERIFY2(sameFactor(view->zoomFactor(), applied), qPrintable(QString::number(view->zoomFactor())));
    QCOMPARE(storedZoom().isValid(), storedAfterwards.isValid());
    // Compared as text, so that a value that comes back from the settings as a string equals the
    // same value held as a number.
    if (storedAfterwards.isValid())
        QCOMPARE(storedZoom().toString(), storedAfterwards.toString());
}

void WebViewTest::storedZoom_reappliedAfterEveryLoad()
{
    QVERIFY(createView());
    // init() removed the key, so this step goes from 1.0 to 1.1 and stores 1.1 for the next view
    // to find.
    view->zoomIn();
    window.reset();

    // A new view, as after a restart, shows the stored factor once its first page is in.
    QVERIFY(createView());
    QVERIFY(sameFactor(view->zoomFactor(), 1.1));

    const struct
    {
        QString page;
        bool succeeds;
        double stored;
    } loads[] = {{QStringLiteral("Help/Content/Other.htm"), true, 2.0},
                 {QStringLiteral("Help/Content/Missing.htm"), false, 3.0}};
    for (const auto &load : loads) {
        // Changes the setting behind the view's back. The view can show 2.0, and later 3.0, only
        // if it reads the setting again after the load, even after one that fails.
        QSettings().setValue(SettingsKeys::zoom(), load.stored);
        // One spy for each load, made before the load begins, so first() belongs to this load and
        // its signal cannot be missed.
        QSignalSpy finished(view, &QWebEngineView::loadFinished);
        // A file that is not there is not loaded when asked for; a page that goes there itself begins a load that
        // is refused and fails.
        if (load.succeeds)
            view->loadUrl(QUrl::fromLocalFile(root.filePath(load.page)));
        else
            runJavaScript(view->page(),
                          QStringLiteral("location.href = '%1'; 1")
                              .arg(QUrl::fromLocalFile(root.filePath(load.page)).toString(QUrl::FullyEncoded)));
        QVERIFY(finished.wait(loadTimeout));
        QCOMPARE(finished.first().first().toBool(), load.succeeds);
        QVERIFY2(sameFactor(view->zoomFactor(), load.stored), qPrintable(load.page));
    }
}

void WebViewTest::wheel_data()
{
    QTest::addColumn<QString>("modifiers"); // as xdotool names them
    QTest::addColumn<QString>("button"); // 4 up, 5 down, 6 left, 7 right
    QTest::addColumn<int>("clicks");
    QTest::addColumn<double>("expected");

    // The start of 1.5 gives 1.65 for a step in and about 1.364 for a step out; three steps in
    // give 1.5 * 1.331 = 1.9965.
    const double in = startZoom * 1.1;
    const double out = startZoom * 0.9090909090909091;
    QTest::newRow("ctrl up zooms in") << QStringLiteral("ctrl") << QStringLiteral("4") << 1 << in;
    QTest::newRow("ctrl down zooms out") << QStringLiteral("ctrl") << QStringLiteral("5") << 1 << out;
    QTest::newRow("one step per event") << QStringLiteral("ctrl") << QStringLiteral("4") << 3
                                        << startZoom * 1.1 * 1.1 * 1.1;
    QTest::newRow("ctrl with shift") << QStringLiteral("ctrl+shift") << QStringLiteral("4") << 1 << in;
    // A sideways turn has a vertical delta of 0. The view zooms in for a positive delta, so 0
    // falls on the side of zooming out.
    QTest::newRow("ctrl sideways: no vertical delta zooms out")
        << QStringLiteral("ctrl") << QStringLiteral("6") << 1 << out;
    QTest::newRow("without ctrl the page scrolls") << QString() << QStringLiteral("5") << 1 << startZoom;
}

void WebViewTest::wheel()
{
    QFETCH(QString, modifiers);
    QFETCH(QString, button);
    QFETCH(int, clicks);
    QFETCH(double, expected);
    QVERIFY(reuseView());
    // Sets the view's factor and also writes the setting, so both checks at the end start from a
    // known 1.5.
    view->setZoom(startZoom);

    // Waiting for the pointer to arrive would wait for ever when it is there already.
    const QPoint centre = view->mapToGlobal(view->rect().center());
    if (QCursor::pos() != centre)
        QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(centre.x()),
                         QString::number(centre.y())}));

    if (modifiers.isEmpty()) {
        // The page had the event: it scrolled, and the zoom stayed. A page just loaded may drop wheel events
        // until its first frame is on screen, so the wheel turns again until the page moves.
        const auto scrolled
            = [this] { return runJavaScript(view->page(), QStringLiteral("window.scrollY")).toDouble() > 0; };
        // Asks before each click, so no further event is sent once the page has moved. Twenty
        // attempts of up to 500 ms give the page about ten seconds.
        for (int attempt = 0; attempt < 20 && !scrolled(); ++attempt) {
            QVERIFY(xdotool({QStringLiteral("click"), button}));
            if (QTest::qWaitFor(scrolled, 500))
                break;
        }
        QVERIFY(scrolled());
        // The page used the event itself, so nothing may have reached the window around the view.
        QCOMPARE(window->passedOnWheelEvents, 0);
        QVERIFY2(sameFactor(storedZoom().toDouble(), expected), qPrintable(storedZoom().toString()));
        QVERIFY(sameFactor(view->zoomFactor(), expected));
        return;
    }

    // Key press, clicks and key release go into a single xdotool call, so the modifier is held
    // during all the clicks and let go before the checks run.
    QVERIFY(xdotool({QStringLiteral("keydown"), modifiers, QStringLiteral("click"), QStringLiteral("--repeat"),
                     QString::number(clicks), QStringLiteral("--delay"), QStringLiteral("50"), button,
                     QStringLiteral("keyup"), modifiers}));

    // Input arrives asynchronously. The view passes its Ctrl wheel events on to the window, so the
    // count shows when all of them have come through and the zoom can be read.
    QTRY_COMPARE_WITH_TIMEOUT(window->passedOnWheelEvents, clicks, eventTimeout);
    QVERIFY2(sameFactor(storedZoom().toDouble(), expected), qPrintable(storedZoom().toString()));
    QVERIFY2(sameFactor(view->zoomFactor(), expected), qPrintable(QString::number(view->zoomFactor(), 'g', 17)));
}

void WebViewTest::defaultPageThatIsNoUrl_loadsNothing()
{
    // A path where URL text belongs, as a host might pass it.
    const QUrl path(root.filePath(QStringLiteral("Help/Default.htm")));
    // Has to exist before the view, because the first of the three expected refusals comes from
    // the view's constructor.
    LogCapture log;
    HelpViewerWidget pathView(nullptr, path);
    QSignalSpy starts(&pathView, &QWebEngineView::loadStarted);
    pathView.loadDefaultTopic();
    pathView.loadTopicForId(5);

    const QString refused = QStringLiteral("Debug: Refused to load the URL into the view: QUrl(\"%1\")");
    // One line each, in order, for the constructor, loadDefaultTopic() and loadTopicForId(5). The
    // last shows that the topic id is appended to the default URL as "#cshid=5" before the URL is
    // judged.
    QCOMPARE(log.linesStartingWith(QStringLiteral("Debug: Refused")),
             (QStringList{refused.arg(path.toString()), refused.arg(path.toString()),
                          refused.arg(path.toString() + QStringLiteral("#cshid=5"))}));
    // The round trip to the page lets pending events run, so a load that had been started would
    // have a chance to show up in the spy.
    runJavaScript(pathView.page(), QStringLiteral("1"));
    QCOMPARE(starts.size(), 0);
    QVERIFY(pathView.url().isEmpty());
}

// Covers all four combinations. Searching forward has no flag of its own: it is the absence of
// FindBackward, so the plain search has empty flags.
void WebViewTest::findFlags_data()
{
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("searchForward");
    QTest::addColumn<QWebEnginePage::FindFlags>("flags");

    QTest::newRow("forward, any case") << false << true << QWebEnginePage::FindFlags();
    QTest::newRow("forward, case") << true << true << QWebEnginePage::FindFlags(QWebEnginePage::FindCaseSensitively);
    QTest::newRow("backward, any case") << false << false << QWebEnginePage::FindFlags(QWebEnginePage::FindBackward);
    QTest::newRow("backward, case") << true << false
                                    << (QWebEnginePage::FindCaseSensitively | QWebEnginePage::FindBackward);
}

void WebViewTest::findFlags()
{
    QFETCH(bool, caseSensitive);
    QFETCH(bool, searchForward);
    QFETCH(QWebEnginePage::FindFlags, flags);

    QCOMPARE(HelpViewerWidget::findFlags(caseSensitive, searchForward), flags);
}

void WebViewTest::findText_reportsWhetherTextOccurs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("searchForward");
    QTest::addColumn<bool>("found");

    QTest::newRow("occurs once") << QStringLiteral("needle") << false << true << true;
    QTest::newRow("occurs, searched backward") << QStringLiteral("needle") << false << false << true;
    QTest::newRow("other case, any case") << QStringLiteral("NEEDLE") << false << true << true;
    QTest::newRow("other case, case-sensitive") << QStringLiteral("NEEDLE") << true << true << false;
    QTest::newRow("absent") << QStringLiteral("thread") << false << true << false;
}

void WebViewTest::findText_reportsWhetherTextOccurs()
{
    QFETCH(QString, text);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, searchForward);
    QFETCH(bool, found);
    QVERIFY(reuseView());

    QSignalSpy answers(view, &HelpViewerWidget::findTextFinished);
    view->onSearchTermUpdated(text, caseSensitive, searchForward);
    // The search is asynchronous: its outcome comes with findTextFinished, whose first argument
    // says whether the text was found.
    QVERIFY(answers.wait(loadTimeout));
    // One search must give one answer; a second signal would make a listener report the outcome
    // twice.
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers.first().first().toBool(), found);
}

void WebViewTest::findText_sameTextOtherCaseRule_answered()
{
    // A new view, so that no search from an earlier case comes before these three.
    QVERIFY(createView());
    QSignalSpy answers(view, &HelpViewerWidget::findTextFinished);
    const struct
    {
        bool caseSensitive;
        bool found;
    } searches[] = {{false, true}, {true, false}, {false, true}};
    for (const auto &search : searches) {
        // Drops the answer of the round before, so the check reads one that belongs to this
        // search.
        answers.clear();
        view->onSearchTermUpdated(QStringLiteral("NEEDLE"), search.caseSensitive, true);
        QVERIFY(answers.wait(eventTimeout));
        QCOMPARE(answers.last().first().toBool(), search.found);
    }
}

HELPVIEWER_TEST_MAIN(WebViewTest)
#include "tst_webview.moc"
