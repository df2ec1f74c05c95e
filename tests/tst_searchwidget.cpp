#include "PanelTestTools.h"
#include "TestMain.h"
#include "TestTools.h"
#include "webview/SearchWidget.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>

using namespace PanelTestTools;

namespace {

constexpr int barHeight = 50;

QString emission(const QList<QVariant> &arguments)
{
    return arguments.at(0).toString() + QLatin1Char('|') + QString::number(arguments.at(1).toBool()) + QLatin1Char('|')
        + QString::number(arguments.at(2).toBool());
}

// A window that holds the bar as the panel does: placed by a layout, hidden until shown.
struct BarHost
{
    BarHost()
    {
        auto *layout = new QVBoxLayout(&window);
        bar = new SearchWidget(nullptr);
        layout->addWidget(bar);
        bar->hide();
        lineEdit = bar->findChild<QLineEdit *>();
        checkBox = bar->findChild<QCheckBox *>();
        previous = buttonWithText(bar, QStringLiteral("Previous"));
        next = buttonWithText(bar, QStringLiteral("Next"));
        window.resize(600, 80);
    }

    bool isComplete() const { return lineEdit && checkBox && previous && next; }

    QWidget window;
    SearchWidget *bar = nullptr;
    QLineEdit *lineEdit = nullptr;
    QCheckBox *checkBox = nullptr;
    QPushButton *previous = nullptr;
    QPushButton *next = nullptr;
};

} // namespace

class SearchWidgetTest final : public QObject
{
    Q_OBJECT
private slots:
    void triggers_emitSearches_data();
    void triggers_emitSearches();
    void showing_focusesTheField();
    void answer_tintsOnlyAMissWithText_data();
    void answer_tintsOnlyAMissWithText();
    void sizeHint_isFiftyHigh();
    void toolTips_nameTheShortcuts();
};

void SearchWidgetTest::triggers_emitSearches_data()
{
    QTest::addColumn<bool>("startShown");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QStringList>("emissions"); // term|caseSensitive|forward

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
    host.bar->setVisible(startShown);
    host.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    host.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&host.window));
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
            const QKeySequence sequence = key == QLatin1String("FindPrevious")
                ? QKeySequence(QKeySequence::FindPrevious)
                : key == QLatin1String("FindNext") ? QKeySequence(QKeySequence::FindNext)
                                                   : QKeySequence(key);
            const qsizetype before = spy.count();
            QTest::keySequence(&host.window, sequence);
            // A button's shortcut clicks it a moment later, after showing it pressed.
            QTRY_VERIFY(spy.count() > before);
        } else if (action == QLatin1String("clear")) {
            auto *clearButton = host.lineEdit->findChild<QToolButton *>();
            QVERIFY(clearButton);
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
    QTest::newRow("miss with the field emptied") << QString() << false << false;
}

void SearchWidgetTest::answer_tintsOnlyAMissWithText()
{
    QFETCH(QString, text);
    QFETCH(bool, found);
    QFETCH(bool, tinted);

    BarHost host;
    QVERIFY(host.isComplete());
    const QColor windowColor = host.lineEdit->palette().color(QPalette::Window);
    QVERIFY(windowColor != findMissTint);

    // From a tinted field, so that the untinted cases show the tint being taken away.
    host.lineEdit->setText(QStringLiteral("earlier"));
    host.bar->onFindTextFinished(false);
    QVERIFY(hasBaseAndWindow(host.lineEdit, findMissTint));

    host.lineEdit->setText(text);
    host.bar->onFindTextFinished(found);
    QVERIFY(hasBaseAndWindow(host.lineEdit, tinted ? findMissTint : windowColor));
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

HELPVIEWER_TEST_MAIN(SearchWidgetTest)
#include "tst_searchwidget.moc"
