/*
 * Clicks links in a small page with real pointer input and checks that the viewer shows a notice
 * when the desktop has no program for them. A DesktopRecorder stands in for such a desktop and has
 * to be in place before the link is used. The test points at a link, then either clicks it or
 * opens its context menu and triggers the entry there; both ways end in the same checks of the
 * notice, the page's address and the list of opened URLs.
 */
#include "DesktopRecorder.h"
#include "PanelTestTools.h"
#include "TestMain.h"
#include "TestTools.h"
#include "output/ExportNotice.h"

#include <QCursor>
#include <QMenu>
#include <QTemporaryDir>

using namespace PanelTestTools;

// A link the desktop has no program for says so, instead of doing nothing visible; and a link's context menu opens
// a web or mail link in its program.
class LinkNoticeTest final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void linkNotOpened_saysSo_data();
    void linkNotOpened_saysSo();

private:
    bool pointAtLink(const PanelWindow &window, const QString &id);

    QTemporaryDir root;
    QUrl pageUrl;
};

void LinkNoticeTest::initTestCase()
{
    QVERIFY(root.isValid());
    const QString path = root.filePath(QStringLiteral("Help/Default.htm"));
    // With no margin and two blocks 80 pixels high, the links lie one below the other, with
    // centres 40 and 120 pixels from the top. That leaves the pointer a large target that does not
    // depend on the font.
    QVERIFY(writeFile(path,
                      "<!DOCTYPE html><html><head><meta charset='utf-8'><title>Links</title></head>"
                      "<body style='margin: 0'>"
                      "<a id='web' style='display: block; height: 80px' href='https://example.org/guide'>Web</a>"
                      "<a id='mail' style='display: block; height: 80px'"
                      " href='mailto:support@example.org?subject=Walls&amp;attach=/etc/passwd'>Mail</a>"
                      "</body></html>"));
    pageUrl = QUrl::fromLocalFile(path);
}

// Moves the pointer to the middle of the link with the given id, and returns false if the page has
// no such element or the pointer could not be moved.
bool LinkNoticeTest::pointAtLink(const PanelWindow &window, const QString &id)
{
    const QVariantList centre
        = runJavaScript(window.page(),
                        QStringLiteral("(function () { var r = document.getElementById('%1')"
                                       ".getBoundingClientRect();"
                                       "return [r.left + r.width / 2, r.top + r.height / 2]; })()")
                            .arg(id))
              .toList();
    // A script that fails, for instance on an unknown id, yields no list of two numbers.
    if (centre.size() != 2)
        return false;
    // The script's numbers are CSS pixels from the view's top left corner, taken as widget pixels;
    // that holds at a zoom factor of 1.
    const QPoint target = window.panel->getWebView()->mapToGlobal(
        QPoint(qRound(centre.at(0).toDouble()), qRound(centre.at(1).toDouble())));
    // A pointer that is already there needs no move, so xdotool is not run.
    return QCursor::pos() == target
        || xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(target.x()),
                    QString::number(target.y())});
}

void LinkNoticeTest::linkNotOpened_saysSo_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("fromMenu");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("message");

    QTest::newRow("web link clicked") << QStringLiteral("web") << false << QString()
                                      << QStringLiteral(
                                             "No web browser could be found to open https://example.org/guide.");
    QTest::newRow("web link from its menu")
        << QStringLiteral("web") << true << QStringLiteral("Open Link in Web &Browser")
        << QStringLiteral("No web browser could be found to open https://example.org/guide.");
    // The link also carries a subject and an attach field; the message is expected to name just
    // the recipient.
    QTest::newRow("mail link from its menu")
        << QStringLiteral("mail") << true << QStringLiteral("Open Link in &Mail Program")
        << QStringLiteral("No mail program could be found to write to support@example.org.");
}

void LinkNoticeTest::linkNotOpened_saysSo()
{
    QFETCH(QString, link);
    QFETCH(bool, fromMenu);
    QFETCH(QString, entry);
    QFETCH(QString, message);

    PanelWindow window(pageUrl);
    QVERIFY(window.showAndLoad());
    // A desktop with neither a web browser nor a mail program.
    const DesktopRecorder desktop({QStringLiteral("https"), QStringLiteral("mailto")},
                                  DesktopRecorder::Answer::CannotOpen);
    QVERIFY(pointAtLink(window, link));

    if (fromMenu) {
        // Button 3 is the right one, which opens the context menu.
        QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("3")}));
        QMenu *menu = nullptr;
        // The menu comes some time after the click, so the popup is asked for again until it is a
        // QMenu.
        QTRY_VERIFY_WITH_TIMEOUT((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())), loadTimeout);
        const QList<QAction *> entries = menu->actions();
        QAction *open = menu->findChild<QAction *>(QStringLiteral("openLinkOnDesktopAction"));
        QVERIFY(open);
        QCOMPARE(open->text(), entry);
        // Beside Copy Link Address.
        const qsizetype at = entries.indexOf(open);
        QVERIFY(at >= 0 && at + 1 < entries.size());
        QCOMPARE(entries.at(at + 1), window.page()->action(QWebEnginePage::CopyLinkToClipboard));
        // Control does not return to the event loop between close() and trigger(), so a deferred
        // deletion of the menu cannot take the action away first.
        menu->close();
        open->trigger();
    } else {
        QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    }

    ExportNotice *notice = nullptr;
    // The notice may not exist yet when the polling starts, so each round looks it up again before
    // asking whether it is visible.
    QTRY_VERIFY_WITH_TIMEOUT((notice = window.panel->findChild<ExportNotice *>()) && notice->isVisible(), loadTimeout);
    QCOMPARE(notice->message(), message);
    // A notice, not a box: nothing waits for an answer, and the page is still where it was.
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(window.page()->url(), pageUrl);
    QVERIFY(desktop.openedUrls.isEmpty());
}

HELPVIEWER_TEST_MAIN(LinkNoticeTest)
#include "tst_linknotice.moc"
