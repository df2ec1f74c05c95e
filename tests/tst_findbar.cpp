/*
 * Drives the panel's find bar with simulated keys and clicks, while a real web page does the
 * searching, and checks what the reader then sees: focus, match count, tint, window width and
 * scroll position. The test setup writes two pages to a temporary folder, and each test opens one
 * of them in a PanelBar of its own, shows the window and opens the bar through the find key or the
 * find action. The page and the focus both answer later than the key that caused the change, so
 * the tests poll for them before they take the next step.
 */
#include "PanelTestTools.h"
#include "TestMain.h"
#include "TestTools.h"
#include "webview/SearchWidget.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

// The find bar in the panel, over a real page: kept apart from the bar's own tests, which need no web engine and
// also run under the sanitizers.
using namespace PanelTestTools;

namespace {

// The bar in the panel as the viewer builds it, over a real page, reached through the panel's find action.
struct PanelBar
{
    // Without a bar the two searches inside it are skipped and their pointers stay null. Nothing
    // fails here, so a test has to check isComplete() before it uses any of the pointers.
    explicit PanelBar(const QUrl &page, int width = 1000)
        : window(page)
    {
        window.window.resize(width, 500);
        // Built once the first page has loaded.
        bar = waitForChild<SearchWidget>(window.panel, "searchWidget");
        findAction = window.panel->findChild<QAction *>(QStringLiteral("findInPageAction"));
        if (bar) {
            lineEdit = bar->findChild<QLineEdit *>();
            count = bar->findChild<QLabel *>(QStringLiteral("matchCountLabel"));
        }
    }

    bool isComplete() const { return bar && findAction && lineEdit && count; }
    QWidget *view() const { return window.panel->getWebView(); }
    // The keys go to whichever widget has the focus at this moment, not to the bar or the page by
    // name. Wait for the focus to settle before calling this, or the keys land in the wrong
    // widget.
    void press(const QKeySequence &keys) { QTest::keySequence(QApplication::focusWidget(), keys); }

    PanelWindow window;
    SearchWidget *bar = nullptr;
    QAction *findAction = nullptr;
    QLineEdit *lineEdit = nullptr;
    QLabel *count = nullptr;
};

} // namespace

class FindBarTest final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void keysAsInOtherFindBars();
    void countsMatches_data();
    void countsMatches();
    void smallWindowNotWidened_data();
    void smallWindowNotWidened();
    void closeKeepsReadersPlace_data();
    void closeKeepsReadersPlace();

private:
    // Holds both pages for as long as the test object lives and removes them with it. Qt Test runs
    // initTestCase() before the other slots, so the two URLs are set by the time a test reads
    // them.
    QTemporaryDir root;
    QUrl pageUrl;
    QUrl longPageUrl;
};

void FindBarTest::initTestCase()
{
    QVERIFY(root.isValid());
    const QString path = root.filePath(QStringLiteral("Help/Default.htm"));
    // The word stands three times, in lower case and never as a plural. The counts of 3, the miss
    // for "needles" and the case sensitive miss for "Needle" all depend on this wording.
    writeFile(path,
              "<!DOCTYPE html><html><head><meta charset='utf-8'><title>Default</title></head><body>"
              "<p>A needle in the hay.</p><p>Another needle.</p><p>The last needle.</p></body></html>");
    pageUrl = QUrl::fromLocalFile(path);

    // A link first, as help pages have a breadcrumb, and matches a screen or more apart.
    QByteArray longPage = "<!DOCTYPE html><html><head><meta charset='utf-8'><title>Long</title></head><body>"
                          "<a id='first' href='Default.htm'>Home</a>";
    // Four rounds give one match each, hence the "1 of 4" to "3 of 4" that
    // closeKeepsReadersPlace() waits for.
    for (int match = 0; match < 4; ++match)
        longPage += "<div style='height:900px'></div><p>The palette, again.</p>";
    // The closing block leaves room below the last match. The five blocks make the page more than
    // 4500 px high, so a reader at the third match, some 2700 px down, can still scroll on by 300
    // px.
    longPage += "<div style='height:900px'></div></body></html>";
    const QString longPath = root.filePath(QStringLiteral("Help/Long.htm"));
    writeFile(longPath, longPage);
    longPageUrl = QUrl::fromLocalFile(longPath);
}

void FindBarTest::keysAsInOtherFindBars()
{
    PanelBar host(pageUrl);
    QVERIFY(host.isComplete());
    QVERIFY(host.window.showAndLoad());
    host.view()->setFocus();
    QTRY_VERIFY(host.view()->hasFocus());

    host.press(QKeySequence::Find);
    QTRY_VERIFY(host.lineEdit->hasFocus());
    QVERIFY(host.bar->isVisible() && host.findAction->isChecked());
    QTest::keyClicks(host.lineEdit, QStringLiteral("needle"));

    // Ctrl+F with the bar open, from the page: back to the field, its term selected, the bar still open.
    host.view()->setFocus();
    // The next key sequence follows the focus, so it must have left the field first. Otherwise the
    // test would press Ctrl+F in the bar instead of the page.
    QTRY_VERIFY(host.view()->hasFocus());
    host.press(QKeySequence::Find);
    QTRY_VERIFY(host.lineEdit->hasFocus());
    QVERIFY(host.bar->isVisible() && host.findAction->isChecked());
    QCOMPARE(host.lineEdit->selectedText(), QStringLiteral("needle"));

    // Esc closes the bar, whatever in it has the focus, and the page has the focus again.
    for (const QString &focus : {QStringLiteral("field"), QStringLiteral("Next button")}) {
        // The first round finds the field focused by the steps above, the second by the reopening
        // that ends the first round. Only the second has to move the focus on to the button.
        if (focus == QLatin1String("Next button")) {
            host.press(QKeySequence::Find);
            QTRY_VERIFY(host.lineEdit->hasFocus());
            QPushButton *next = buttonWithText(host.bar, QStringLiteral("Next"));
            QVERIFY(next);
            next->setFocus();
            QTRY_VERIFY(next->hasFocus());
        }
        // The bar and its action must have changed by the time the key event returns, so they are
        // checked at once. The focus may reach the page later and is polled for.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY2(!host.bar->isVisible() && !host.findAction->isChecked(), qPrintable(focus));
        QTRY_VERIFY2(host.view()->hasFocus(), qPrintable(focus));

        // Opened again, the bar offers the earlier term, selected, so that typing replaces it.
        host.press(QKeySequence::Find);
        QTRY_VERIFY(host.lineEdit->hasFocus());
        QVERIFY(host.bar->isVisible() && host.findAction->isChecked());
        QCOMPARE(host.lineEdit->selectedText(), QStringLiteral("needle"));
    }
}

void FindBarTest::countsMatches_data()
{
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QString>("count");
    QTest::addColumn<bool>("tinted");

    QTest::newRow("first of three") << QStringList{QStringLiteral("type:needle")} << QStringLiteral("1 of 3") << false;
    // Typing selects the first match, and each Return moves one further: 1, 2, 3.
    QTest::newRow("return steps on") << QStringList{QStringLiteral("type:needle"), QStringLiteral("return"),
                                                    QStringLiteral("return")}
                                     << QStringLiteral("3 of 3") << false;
    // Stepping back from the first match wraps round to the last, so 1 of 3 becomes 3 of 3.
    QTest::newRow("shift return steps back")
        << QStringList{QStringLiteral("type:needle"), QStringLiteral("shift+return")} << QStringLiteral("3 of 3")
        << false;
    QTest::newRow("a miss, in words and by the tint")
        << QStringList{QStringLiteral("type:needles")} << QStringLiteral("No matches") << true;
    // Typed while case is ignored, "Needle" matches all three. Ticking the box must search again
    // by itself, as no key follows it.
    QTest::newRow("case sensitive miss") << QStringList{QStringLiteral("type:Needle"), QStringLiteral("case")}
                                         << QStringLiteral("No matches") << true;
    QTest::newRow("emptied field counts nothing")
        << QStringList{QStringLiteral("type:needle"), QStringLiteral("clear")} << QString() << false;
}

void FindBarTest::countsMatches()
{
    QFETCH(QStringList, actions);
    QFETCH(QString, count);
    QFETCH(bool, tinted);

    PanelBar host(pageUrl);
    QVERIFY(host.isComplete());
    QVERIFY(host.window.showAndLoad());
    host.findAction->trigger();
    QTRY_VERIFY(host.lineEdit->hasFocus());
    // Created before the first action, so that no answer to an action can come in unrecorded.
    QSignalSpy answers(host.window.panel->getWebView(), &HelpViewerWidget::findTextFinished);

    for (const QString &action : actions) {
        // Taken before the action, because an answer that arrives while the action runs has to
        // count as well. Every action must bring at least one new answer, clearing the field
        // included, or the wait below times out.
        const qsizetype before = answers.count();
        if (action.startsWith(QLatin1String("type:"))) {
            // Skips the five characters of "type:", so "type:needle" types "needle".
            QTest::keyClicks(host.lineEdit, action.mid(5));
        } else if (action == QLatin1String("return")) {
            QTest::keyClick(host.lineEdit, Qt::Key_Return);
        } else if (action == QLatin1String("shift+return")) {
            QTest::keyClick(host.lineEdit, Qt::Key_Return, Qt::ShiftModifier);
        } else if (action == QLatin1String("case")) {
            host.bar->findChild<QCheckBox *>()->click();
        } else if (action == QLatin1String("clear")) {
            host.lineEdit->clear();
        }
        // Each step waits for the page's answer, so that the next one steps from there.
        QTRY_VERIFY_WITH_TIMEOUT(answers.count() > before, PanelTestTools::loadTimeout);
    }
    QTRY_COMPARE_WITH_TIMEOUT(host.count->text(), count, PanelTestTools::loadTimeout);
    // Compared without a wait, so the tint has to be in place by the time the label shows its
    // final text.
    QCOMPARE(hasBaseAndWindow(host.lineEdit, findMissTint), tinted);
}

void FindBarTest::smallWindowNotWidened_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("roomForTexts");

    QTest::newRow("wide: captions and button texts") << 1000 << true;
    QTest::newRow("narrow: fits without them") << 320 << false;
}

void FindBarTest::smallWindowNotWidened()
{
    QFETCH(int, width);
    QFETCH(bool, roomForTexts);

    PanelBar host(pageUrl, width);
    QVERIFY(host.isComplete());
    QVERIFY(host.window.showAndLoad());
    // Both widths are taken while the bar is still closed. They are what the window must come back
    // to once the bar is open and filled.
    const int shownWidth = host.window.window.width();
    const int leastWidth = host.window.window.minimumSizeHint().width();
    // A window that needs more than the requested width even without the bar would make the
    // comparisons below meaningless.
    QVERIFY(leastWidth <= width);

    host.findAction->trigger();
    QTRY_VERIFY(host.lineEdit->hasFocus());
    // A miss puts words in the count label, so the widths are compared with the label filled and
    // not empty.
    QTest::keyClicks(host.lineEdit, QStringLiteral("needles"));
    QTRY_COMPARE_WITH_TIMEOUT(host.count->text(), QStringLiteral("No matches"), PanelTestTools::loadTimeout);
    QApplication::processEvents(); // the layout requests that the bar's texts posted
    QCOMPARE(host.window.window.width(), shownWidth);
    QCOMPARE(host.window.window.minimumSizeHint().width(), leastWidth);

    // Whatever the bar gave up, what it shows lies inside it.
    const QList<QWidget *> parts = host.bar->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (const QWidget *part : parts) {
        if (part->isVisible())
            QVERIFY2(host.bar->rect().contains(part->geometry()), part->metaObject()->className());
    }
    // Found by its tool tip, since in the narrow window the button no longer has the text that
    // buttonWithText() would look for.
    QPushButton *next = nullptr;
    for (QPushButton *button : host.bar->findChildren<QPushButton *>()) {
        if (button->toolTip().startsWith(QLatin1String("Find Next")))
            next = button;
    }
    QVERIFY(next);
    QCOMPARE(next->text() == QLatin1String("Next"), roomForTexts);
    // QAbstractButton::setText() replaces the shortcut with the one the new text defines, or with
    // none. A button that drops its text to save room therefore needs its shortcut set again
    // afterwards, which this would catch.
    QCOMPARE(next->shortcut(), QKeySequence(QKeySequence::FindNext));
}

void FindBarTest::closeKeepsReadersPlace_data()
{
    QTest::addColumn<QString>("closedBy");
    QTest::addColumn<bool>("scrolledAfterwards");

    QTest::newRow("Esc") << QStringLiteral("escape") << false;
    QTest::newRow("the toolbar's Find button") << QStringLiteral("toolbar") << false;
    QTest::newRow("Esc after the reader scrolled on") << QStringLiteral("escape") << true;
}

void FindBarTest::closeKeepsReadersPlace()
{
    QFETCH(QString, closedBy);
    QFETCH(bool, scrolledAfterwards);

    PanelBar host(longPageUrl);
    QVERIFY(host.isComplete());
    QVERIFY(host.window.showAndLoad());
    QWebEnginePage *page = host.window.page();
    host.press(QKeySequence::Find);
    QTRY_VERIFY(host.lineEdit->hasFocus());
    QTest::keyClicks(host.lineEdit, QStringLiteral("palette"));
    QTRY_COMPARE_WITH_TIMEOUT(host.count->text(), QStringLiteral("1 of 4"), PanelTestTools::loadTimeout);
    // Each Return waits for the count before it, so that it steps on from a match the page has
    // already reported.
    QTest::keyClick(host.lineEdit, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(host.count->text(), QStringLiteral("2 of 4"), PanelTestTools::loadTimeout);
    QTest::keyClick(host.lineEdit, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(host.count->text(), QStringLiteral("3 of 4"), PanelTestTools::loadTimeout);
    const auto scrollY = [page] { return runJavaScript(page, QStringLiteral("window.scrollY")).toInt(); };
    // The third match lies three screens down.
    QTRY_VERIFY_WITH_TIMEOUT(scrollY() > 2000, PanelTestTools::loadTimeout);
    if (scrolledAfterwards)
        runJavaScript(page, QStringLiteral("window.scrollBy(0, 300)"));
    // Read after the extra scroll: what must survive the closing is the place the reader chose,
    // not the place of the match.
    const int before = scrollY();

    if (closedBy == QLatin1String("toolbar")) {
        // The click goes to the button the tool bar made for the action, so it takes the reader's
        // path and not that of a direct trigger().
        QWidget *button = host.window.toolBar()->widgetForAction(host.findAction);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    } else {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }
    QVERIFY(!host.bar->isVisible() && !host.findAction->isChecked());
    QTRY_VERIFY(host.view()->hasFocus());

    // Read once the page has taken the focus: a link given the focus would have been scrolled to by then.
    QTRY_COMPARE_WITH_TIMEOUT(runJavaScript(page, QStringLiteral("document.hasFocus()")).toBool(), true,
                              PanelTestTools::loadTimeout);
    // BODY is the active element when nothing in the page has the focus. The link at the top would
    // show up here as A.
    QCOMPARE(runJavaScript(page, QStringLiteral("document.activeElement.tagName")).toString(), QStringLiteral("BODY"));
    QCOMPARE(scrollY(), before);
    QCOMPARE(runJavaScript(page, QStringLiteral("window.getSelection().toString()")).toString(),
             QStringLiteral("palette"));
    // The match selected is the third.
    QCOMPARE(runJavaScript(page,
                           QStringLiteral("[...document.querySelectorAll('p')].indexOf("
                                          "window.getSelection().anchorNode.parentElement)"))
                 .toInt(),
             2);
}

HELPVIEWER_TEST_MAIN(FindBarTest)
#include "tst_findbar.moc"
