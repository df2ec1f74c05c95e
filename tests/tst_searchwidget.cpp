/*
 * Tests the find bar in two settings: alone in a plain window, where the searches it emits are
 * recorded, and inside a panel with a loaded page, where focus, match count, tint and width are
 * looked at. Two of the table-driven tests take short action strings such as "type:abc" or
 * "shift+return", which a loop turns into key presses and clicks before the outcome is compared.
 * Keys and shortcuts need an active window with settled focus, so the tests show the window and
 * wait before they send input. The panel tests share one small page, written to a temporary
 * directory at the start.
 */
#include "PanelTestTools.h"
#include "TestMain.h"
#include "TestTools.h"
#include "webview/SearchWidget.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor notFoundTint(255, 0, 0, 127);
constexpr int barHeight = 50;

// Packs the three signal arguments into one text, term, case flag and direction, with the flags as
// 0 or 1: a forward search for abc without case gives abc|0|1. Whole sequences can then be
// compared as string lists.
QString emission(const QList<QVariant> &arguments)
{
    return arguments.at(0).toString() + QLatin1Char('|') + QString::number(arguments.at(1).toBool()) + QLatin1Char('|')
        + QString::number(arguments.at(2).toBool());
}

// Matches the full text and returns null when no button shows it. A bar too narrow for its button
// texts drops them, so this finds the buttons only where there is room.
QPushButton *buttonWithText(QWidget *parent, const QString &text)
{
    const QList<QPushButton *> buttons = parent->findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// True when both roles carry the colour in all three groups, so a tint that vanished with an
// inactive window or a disabled field would count as missing.
bool hasBaseAndWindow(const QLineEdit *lineEdit, const QColor &color)
{
    const QPalette palette = lineEdit->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        if (palette.color(group, QPalette::Base) != color || palette.color(group, QPalette::Window) != color)
            return false;
    }
    return true;
}

// A window that holds the bar as the panel does: placed by a layout, hidden until shown.
struct BarHost
{
    BarHost()
    {
        auto *layout = new QVBoxLayout(&window);
        // The bar starts without a parent; adding it to the layout makes the window its parent,
        // which deletes it along with itself.
        bar = new SearchWidget(nullptr);
        layout->addWidget(bar);
        // An explicit hide keeps the bar hidden when the window is shown. A child that was never
        // hidden would appear with its parent.
        bar->hide();
        lineEdit = bar->findChild<QLineEdit *>();
        checkBox = bar->findChild<QCheckBox *>();
        previous = buttonWithText(bar, QStringLiteral("Previous"));
        next = buttonWithText(bar, QStringLiteral("Next"));
        window.resize(600, 80);
    }

    // The lookups in the constructor may find nothing, and the tests use the pointers unchecked,
    // so this has to be verified first.
    bool isComplete() const { return lineEdit && checkBox && previous && next; }

    QWidget window;
    SearchWidget *bar = nullptr;
    QLineEdit *lineEdit = nullptr;
    QCheckBox *checkBox = nullptr;
    QPushButton *previous = nullptr;
    QPushButton *next = nullptr;
};

// The bar in the panel as the viewer builds it, over a real page, reached through the panel's find action.
struct PanelBar
{
    explicit PanelBar(const QUrl &page, int width = 1000)
        : window(page)
    {
        window.window.resize(width, 500);
        // Built once the first page has loaded, or at once when asked for.
        bar = window.panel->findBar();
        findAction = window.panel->findChild<QAction *>(QStringLiteral("findInPageAction"));
        if (bar) {
            lineEdit = bar->findChild<QLineEdit *>();
            count = bar->findChild<QLabel *>(QStringLiteral("matchCountLabel"));
        }
    }

    bool isComplete() const { return bar && findAction && lineEdit && count; }
    QWidget *view() const { return window.panel->topicView(); }
    // Keys go to the widget that has the focus, as from a real keyboard, and not straight to the
    // bar. The focus must have arrived before the call, hence the waits in front of it.
    void press(const QKeySequence &keys) { QTest::keySequence(QApplication::focusWidget(), keys); }

    PanelTestTools::PanelWindow window;
    SearchWidget *bar = nullptr;
    QAction *findAction = nullptr;
    QLineEdit *lineEdit = nullptr;
    QLabel *count = nullptr;
};

} // namespace

class SearchWidgetTest final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void triggers_emitSearches_data();
    void triggers_emitSearches();
    void showing_focusesTheField();
    void answer_tintsOnlyAMissWithText_data();
    void answer_tintsOnlyAMissWithText();
    void sizeHint_isFiftyHigh();
    void toolTips_nameTheShortcuts();

    void inPanel_keysAsInOtherFindBars();
    void inPanel_countsMatches_data();
    void inPanel_countsMatches();
    void inPanel_smallWindowNotWidened_data();
    void inPanel_smallWindowNotWidened();

private:
    QTemporaryDir root;
    QUrl pageUrl;
};

void SearchWidgetTest::initTestCase()
{
    QVERIFY(root.isValid());
    const QString path = root.filePath(QStringLiteral("Help/Default.htm"));
    // The word needle occurs three times, in small letters and followed by a space or a full stop.
    // So needle counts 3, while needles, or Needle with case, finds nothing.
    writeFile(path,
              "<!DOCTYPE html><html><head><meta charset='utf-8'><title>Default</title></head><body>"
              "<p>A needle in the hay.</p><p>Another needle.</p><p>The last needle.</p></body></html>");
    pageUrl = QUrl::fromLocalFile(path);
}

// Each row is a script for one bar: the actions are played in order, and the emissions list every
// signal expected, in order, with none to spare.
void SearchWidgetTest::triggers_emitSearches_data()
{
    QTest::addColumn<bool>("startShown");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QStringList>("emissions"); // term|caseSensitive|forward

    // One search for each key, with the text typed so far: three keys, three emissions.
    QTest::newRow("typing searches as you type")
        << true << QStringList{QStringLiteral("type:abc")}
        << QStringList{QStringLiteral("a|0|1"), QStringLiteral("ab|0|1"), QStringLiteral("abc|0|1")};
    QTest::newRow("previous searches backward")
        << true << QStringList{QStringLiteral("type:x"), QStringLiteral("previous")}
        << QStringList{QStringLiteral("x|0|1"), QStringLiteral("x|0|0")};
    QTest::newRow("next searches forward") << true << QStringList{QStringLiteral("type:x"), QStringLiteral("next")}
                                           << QStringList{QStringLiteral("x|0|1"), QStringLiteral("x|0|1")};
    QTest::newRow("return steps to the next match")
        << true << QStringList{QStringLiteral("type:x"), QStringLiteral("return"), QStringLiteral("enter")}
        << QStringList{QStringLiteral("x|0|1"), QStringLiteral("x|0|1"), QStringLiteral("x|0|1")};
    QTest::newRow("shift return steps to the previous match")
        << true << QStringList{QStringLiteral("type:x"), QStringLiteral("shift+return")}
        << QStringList{QStringLiteral("x|0|1"), QStringLiteral("x|0|0")};
    QTest::newRow("find previous and find next shortcuts")
        << true
        << QStringList{QStringLiteral("type:x"), QStringLiteral("key:FindPrevious"), QStringLiteral("key:FindNext")}
        << QStringList{QStringLiteral("x|0|1"), QStringLiteral("x|0|0"), QStringLiteral("x|0|1")};
    // A change of case emits twice. The empty term already carries the new flag and takes down the
    // old highlighting, and then the term is searched afresh.
    QTest::newRow("checking clears, then searches with case")
        << true << QStringList{QStringLiteral("type:x"), QStringLiteral("check")}
        << QStringList{QStringLiteral("x|0|1"), QStringLiteral("|1|1"), QStringLiteral("x|1|1")};
    QTest::newRow("unchecking clears, then searches without case")
        << true << QStringList{QStringLiteral("type:x"), QStringLiteral("check"), QStringLiteral("check")}
        << QStringList{QStringLiteral("x|0|1"), QStringLiteral("|1|1"), QStringLiteral("x|1|1"), QStringLiteral("|0|1"),
                       QStringLiteral("x|0|1")};
    QTest::newRow("ctrl+4 toggles case") << true << QStringList{QStringLiteral("type:x"), QStringLiteral("key:Ctrl+4")}
                                         << QStringList{QStringLiteral("x|0|1"), QStringLiteral("|1|1"),
                                                        QStringLiteral("x|1|1")};
    QTest::newRow("clear button searches for nothing")
        << true << QStringList{QStringLiteral("type:x"), QStringLiteral("clear")}
        << QStringList{QStringLiteral("x|0|1"), QStringLiteral("|0|1")};
    QTest::newRow("showing with an empty term")
        << false << QStringList{QStringLiteral("show")} << QStringList{QStringLiteral("|0|1")};
    // Term and case setting both outlast the hiding: the last emission is x|1|1 without any new
    // typing.
    QTest::newRow("hiding clears the highlighting, showing searches again")
        << true
        << QStringList{QStringLiteral("type:x"), QStringLiteral("check"), QStringLiteral("hide"),
                       QStringLiteral("show")}
        << QStringList{QStringLiteral("x|0|1"), QStringLiteral("|1|1"), QStringLiteral("x|1|1"), QStringLiteral("|1|1"),
                       QStringLiteral("x|1|1")};
}

void SearchWidgetTest::triggers_emitSearches()
{
    QFETCH(bool, startShown);
    QFETCH(QStringList, actions);
    QFETCH(QStringList, emissions);

    BarHost host;
    QVERIFY(host.isComplete());
    // Set before the window is shown; for the rows that start with a visible bar it undoes the
    // hide from the BarHost constructor.
    host.bar->setVisible(startShown);
    host.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    host.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&host.window));
    // The spy comes after the bar has been shown, since showing it emits a search too. Created
    // earlier, it would put |0|1 in front of the sequences that start with typing.
    QSignalSpy spy(host.bar, &SearchWidget::searchForTerm);

    for (const QString &action : actions) {
        if (action.startsWith(QLatin1String("type:"))) {
            QTest::keyClicks(host.lineEdit, action.mid(5));
        } else if (action == QLatin1String("previous")) {
            QTest::mouseClick(host.previous, Qt::LeftButton);
        } else if (action == QLatin1String("next")) {
            QTest::mouseClick(host.next, Qt::LeftButton);
        } else if (action == QLatin1String("check")) {
            QTest::mouseClick(host.checkBox, Qt::LeftButton);
        } else if (action == QLatin1String("return")) {
            QTest::keyClick(host.lineEdit, Qt::Key_Return);
        } else if (action == QLatin1String("enter")) {
            QTest::keyClick(host.lineEdit, Qt::Key_Enter, Qt::KeypadModifier);
        } else if (action == QLatin1String("shift+return")) {
            QTest::keyClick(host.lineEdit, Qt::Key_Return, Qt::ShiftModifier);
        } else if (action.startsWith(QLatin1String("key:"))) {
            const QString key = action.mid(4);
            // The two names stand for the platform's standard keys, which differ between systems;
            // other text, such as Ctrl+4, is parsed as written.
            const QKeySequence sequence = key == QLatin1String("FindPrevious")
                ? QKeySequence(QKeySequence::FindPrevious)
                : key == QLatin1String("FindNext") ? QKeySequence(QKeySequence::FindNext)
                                                   : QKeySequence(key);
            // Counted before the keys are sent, to have something to wait against. Without the
            // wait the next action could run before the delayed click, and the order of emissions
            // would change.
            const qsizetype before = spy.count();
            QTest::keySequence(&host.window, sequence);
            // A button's shortcut clicks it a moment later, after showing it pressed.
            QTRY_VERIFY(spy.count() > before);
        } else if (action == QLatin1String("clear")) {
            auto *clearButton = host.lineEdit->findChild<QToolButton *>();
            QVERIFY(clearButton);
            // The clear button is hidden while the field is empty, so it is clicked only after it
            // has come up.
            QTRY_VERIFY(clearButton->isVisible());
            QTest::mouseClick(clearButton, Qt::LeftButton);
        } else if (action == QLatin1String("show")) {
            host.bar->show();
        } else if (action == QLatin1String("hide")) {
            host.bar->hide();
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown action ") + action));
        }
    }

    QStringList seen;
    for (const QList<QVariant> &arguments : std::as_const(spy))
        seen << emission(arguments);
    QCOMPARE(seen, emissions);
}

void SearchWidgetTest::showing_focusesTheField()
{
    BarHost host;
    QVERIFY(host.isComplete());
    host.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    host.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&host.window));
    // Shows that the focus seen below comes from showing the bar, not from the window's
    // activation.
    QVERIFY(!host.lineEdit->hasFocus());
    host.bar->show();
    QTRY_VERIFY(host.lineEdit->hasFocus());
}

void SearchWidgetTest::answer_tintsOnlyAMissWithText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");
    QTest::addColumn<bool>("tinted");

    QTest::newRow("miss with text") << QStringLiteral("zq") << false << true;
    QTest::newRow("match") << QStringLiteral("zq") << true << false;
    // An answer can arrive after the reader has emptied the field. A miss for text that is no
    // longer there must not colour it.
    QTest::newRow("miss with the field emptied") << QString() << false << false;
}

void SearchWidgetTest::answer_tintsOnlyAMissWithText()
{
    QFETCH(QString, text);
    QFETCH(bool, found);
    QFETCH(bool, tinted);

    BarHost host;
    QVERIFY(host.isComplete());
    // The untinted field is expected to have this colour for Base as well as Window, so it is read
    // before any answer has touched the palette.
    const QColor windowColor = host.lineEdit->palette().color(QPalette::Window);
    QVERIFY(windowColor != notFoundTint);

    // From a tinted field, so that the untinted cases show the tint being taken away.
    host.lineEdit->setText(QStringLiteral("earlier"));
    host.bar->onFindTextFinished(false);
    QVERIFY(hasBaseAndWindow(host.lineEdit, notFoundTint));

    host.lineEdit->setText(text);
    // The text is set ahead of the answer because a miss is judged by what the field holds at that
    // moment: zq is tinted, an empty field is not.
    host.bar->onFindTextFinished(found);
    QVERIFY(hasBaseAndWindow(host.lineEdit, tinted ? notFoundTint : windowColor));
    if (tinted)
        QCOMPARE(host.lineEdit->palette().color(QPalette::Base).alpha(), 127);
}

void SearchWidgetTest::sizeHint_isFiftyHigh()
{
    SearchWidget bar;
    QCOMPARE(bar.sizeHint().height(), barHeight);
    QVERIFY(bar.sizeHint().width() > 0);
}

void SearchWidgetTest::toolTips_nameTheShortcuts()
{
    BarHost host;
    QVERIFY(host.isComplete());
    const QKeySequence findPrevious(QKeySequence::FindPrevious);
    const QKeySequence findNext(QKeySequence::FindNext);
    // Setting a button's text replaces its shortcut in Qt, so these checks would catch a text set
    // after the shortcut.
    QCOMPARE(host.previous->shortcut(), findPrevious);
    QCOMPARE(host.next->shortcut(), findNext);
    QCOMPARE(host.checkBox->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_4));
    QCOMPARE(host.previous->toolTip(),
             QStringLiteral("Find Previous  (") + findPrevious.toString(QKeySequence::NativeText) + QLatin1Char(')'));
    QCOMPARE(host.next->toolTip(),
             QStringLiteral("Find Next  (") + findNext.toString(QKeySequence::NativeText) + QLatin1Char(')'));
    QCOMPARE(host.checkBox->toolTip(), QStringLiteral("Toggle Case Sensitive Search  (Ctrl+4)"));
    QCOMPARE(host.lineEdit->placeholderText(), QStringLiteral("--Enter Search Term--"));
}

void SearchWidgetTest::inPanel_keysAsInOtherFindBars()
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
    QTRY_VERIFY(host.view()->hasFocus());
    host.press(QKeySequence::Find);
    QTRY_VERIFY(host.lineEdit->hasFocus());
    QVERIFY(host.bar->isVisible() && host.findAction->isChecked());
    QCOMPARE(host.lineEdit->selectedText(), QStringLiteral("needle"));

    // Esc closes the bar, whatever in it has the focus, and the page has the focus again.
    for (const QString &focus : {QStringLiteral("field"), QStringLiteral("Next button")}) {
        // Each pass begins with the bar open, the first because of the steps above, the second
        // because the pass before it opened the bar again at its end.
        if (focus == QLatin1String("Next button")) {
            host.press(QKeySequence::Find);
            QTRY_VERIFY(host.lineEdit->hasFocus());
            QPushButton *next = buttonWithText(host.bar, QStringLiteral("Next"));
            QVERIFY(next);
            next->setFocus();
            QTRY_VERIFY(next->hasFocus());
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // The bar has to close within the key press, so this is checked at once, while the focus
        // may take a moment to reach the page.
        QVERIFY2(!host.bar->isVisible() && !host.findAction->isChecked(), qPrintable(focus));
        QTRY_VERIFY2(host.view()->hasFocus(), qPrintable(focus));

        // Opened again, the bar offers the earlier term, selected, so that typing replaces it.
        host.press(QKeySequence::Find);
        QTRY_VERIFY(host.lineEdit->hasFocus());
        QVERIFY(host.bar->isVisible() && host.findAction->isChecked());
        QCOMPARE(host.lineEdit->selectedText(), QStringLiteral("needle"));
    }
}

void SearchWidgetTest::inPanel_countsMatches_data()
{
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QString>("count");
    QTest::addColumn<bool>("tinted");

    QTest::newRow("first of three") << QStringList{QStringLiteral("type:needle")} << QStringLiteral("1 of 3") << false;
    QTest::newRow("return steps on") << QStringList{QStringLiteral("type:needle"), QStringLiteral("return"),
                                                    QStringLiteral("return")}
                                     << QStringLiteral("3 of 3") << false;
    // One step back from match 1 wraps round to the last, 3 of 3.
    QTest::newRow("shift return steps back")
        << QStringList{QStringLiteral("type:needle"), QStringLiteral("shift+return")} << QStringLiteral("3 of 3")
        << false;
    QTest::newRow("a miss, in words and by the tint")
        << QStringList{QStringLiteral("type:needles")} << QStringLiteral("No matches") << true;
    // Typed without case, Needle finds all three; only the case step turns that into a miss.
    QTest::newRow("case sensitive miss") << QStringList{QStringLiteral("type:Needle"), QStringLiteral("case")}
                                         << QStringLiteral("No matches") << true;
    QTest::newRow("emptied field counts nothing")
        << QStringList{QStringLiteral("type:needle"), QStringLiteral("clear")} << QString() << false;
}

void SearchWidgetTest::inPanel_countsMatches()
{
    QFETCH(QStringList, actions);
    QFETCH(QString, count);
    QFETCH(bool, tinted);

    PanelBar host(pageUrl);
    QVERIFY(host.isComplete());
    QVERIFY(host.window.showAndLoad());
    host.findAction->trigger();
    QTRY_VERIFY(host.lineEdit->hasFocus());
    QSignalSpy answers(host.window.panel->topicView(), &HelpViewerWidget::findTextFinished);

    for (const QString &action : actions) {
        const qsizetype before = answers.count();
        if (action.startsWith(QLatin1String("type:"))) {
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
    // Polled, since typing a word starts one search per letter and the count settles with the last
    // answer. The tint is read after that.
    QTRY_COMPARE_WITH_TIMEOUT(host.count->text(), count, PanelTestTools::loadTimeout);
    QCOMPARE(hasBaseAndWindow(host.lineEdit, notFoundTint), tinted);
}

void SearchWidgetTest::inPanel_smallWindowNotWidened_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("roomForTexts");

    QTest::newRow("wide: captions and button texts") << 1000 << true;
    QTest::newRow("narrow: fits without them") << 320 << false;
}

void SearchWidgetTest::inPanel_smallWindowNotWidened()
{
    QFETCH(int, width);
    QFETCH(bool, roomForTexts);

    PanelBar host(pageUrl, width);
    QVERIFY(host.isComplete());
    QVERIFY(host.window.showAndLoad());
    // Measured with the bar still closed. These are the values the open bar has to leave as they
    // are.
    const int shownWidth = host.window.window.width();
    const int leastWidth = host.window.window.minimumSizeHint().width();
    // The window must fit the width without the bar; otherwise it would already be wider than
    // asked, and the comparison would say nothing about the bar.
    QVERIFY(leastWidth <= width);

    host.findAction->trigger();
    QTRY_VERIFY(host.lineEdit->hasFocus());
    // A miss, so that the label has text to show and takes up room in the bar.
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
    QPushButton *next = nullptr;
    // Looked up by tool tip, which stays when a narrow bar drops the button's text.
    for (QPushButton *button : host.bar->findChildren<QPushButton *>()) {
        if (button->toolTip().startsWith(QLatin1String("Find Next")))
            next = button;
    }
    QVERIFY(next);
    // Works both ways: at 1000 the text has to be there, at 320 it has to be gone.
    QCOMPARE(next->text() == QLatin1String("Next"), roomForTexts);
    // Changing the text resets a button's shortcut in Qt, so a bar that drops the text has to set
    // the shortcut again for the key to go on working.
    QCOMPARE(next->shortcut(), QKeySequence(QKeySequence::FindNext));
}

HELPVIEWER_TEST_MAIN(SearchWidgetTest)
#include "tst_searchwidget.moc"
