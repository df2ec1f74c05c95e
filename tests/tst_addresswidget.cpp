/*
 * Checks the address bar through setText() and text() and through the line edit inside it, which
 * findChild() fetches. Each test builds its own bar, so none depends on another. The key and
 * clipboard test needs a window that is exposed and active, while the palette and placeholder
 * tests never show theirs.
 */
#include "webview/AddressWidget.h"
#include "TestMain.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

class AddressWidgetTest final : public QObject
{
    Q_OBJECT
private slots:
    void field_isReadOnlyButCopyable();
    void field_showsWindowColourInEveryGroup();
    void emptyText_showsPlaceholder();
    void hiddenBar_takesTextAndStaysHidden();
};

void AddressWidgetTest::field_isReadOnlyButCopyable()
{
    AddressWidget bar(nullptr);
    bar.setText(QStringLiteral("file:///help/Default.htm#cshid=1001"));
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    // Only the active window can give a child key focus, so the wait for activation comes before
    // setFocus().
    bar.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&bar));
    auto *field = bar.findChild<QLineEdit *>();
    QVERIFY(field);
    QVERIFY(field->isReadOnly());

    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    QTest::keyClicks(field, QStringLiteral("typed"));
    QTest::keyClick(field, Qt::Key_Backspace);
    QCOMPARE(bar.text(), QStringLiteral("file:///help/Default.htm#cshid=1001"));

    QTest::keySequence(field, QKeySequence::SelectAll);
    QTest::keySequence(field, QKeySequence::Copy);
    QTRY_COMPARE(QApplication::clipboard()->text(), QStringLiteral("file:///help/Default.htm#cshid=1001"));
}

void AddressWidgetTest::field_showsWindowColourInEveryGroup()
{
    AddressWidget bar(nullptr);
    auto *field = bar.findChild<QLineEdit *>();
    QVERIFY(field);
    const QPalette palette = field->palette();
    // Each colour group has brushes of its own; a colour set for Active alone would change once
    // the window loses focus.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        QCOMPARE(palette.brush(group, QPalette::Base), palette.brush(group, QPalette::Window));
        QCOMPARE(palette.brush(group, QPalette::Base).style(), Qt::SolidPattern);
    }
}

void AddressWidgetTest::emptyText_showsPlaceholder()
{
    AddressWidget bar(nullptr);
    auto *field = bar.findChild<QLineEdit *>();
    QVERIFY(field);
    QCOMPARE(field->placeholderText(), QStringLiteral("---Address Shown Here---"));
    bar.setText(QStringLiteral("file:///a.htm"));
    // The field held text before, so this shows that a null string clears it, which the
    // placeholder needs to appear.
    bar.setText(QString());
    QVERIFY(field->text().isEmpty());
}

void AddressWidgetTest::hiddenBar_takesTextAndStaysHidden()
{
    QWidget window;
    auto *bar = new AddressWidget(&window);
    bar->hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    bar->setText(QStringLiteral("file:///help/Content/Walls/Wall_Tools.htm"));
    // A child that was not hidden explicitly would have appeared together with its parent.
    QVERIFY(bar->isHidden());
    QCOMPARE(bar->text(), QStringLiteral("file:///help/Content/Walls/Wall_Tools.htm"));
    bar->show();
    QCOMPARE(bar->findChild<QLineEdit *>()->text(), QStringLiteral("file:///help/Content/Walls/Wall_Tools.htm"));
}

HELPVIEWER_TEST_MAIN(AddressWidgetTest)
#include "tst_addresswidget.moc"
