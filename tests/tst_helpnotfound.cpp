/*
 * Opens the viewer's panel on a help or a topic that does not exist and checks that a page of its
 * own covers the web view, names the missing path and leaves nothing to print or export. The data
 * rows give the default page as text; the test turns it into a URL, opens it in a PanelWindow and,
 * where a row asks for it, moves on to a topic through the URL's fragment. The free functions look
 * the page up afresh on each call, so a polled check sees the present state. Two shorter tests
 * cover the escaping of a path in the page's text and the log line for a help id without a
 * mapping.
 */
#include "LogCapture.h"
#include "PanelTestTools.h"
#include "TestMain.h"
#include "TestTools.h"
#include "content/TopicUrls.h"
#include "webview/HelpNotFoundPage.h"

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>

using namespace PanelTestTools;

namespace {

// Gives null while the web view has no such page among its children, so callers check the pointer
// or first wait until notFoundShown() is true.
HelpNotFoundPage *notFoundPage(const PanelWindow &window)
{
    return window.panel->getWebView()->findChild<HelpNotFoundPage *>();
}

bool notFoundShown(const PanelWindow &window)
{
    const HelpNotFoundPage *page = notFoundPage(window);
    return page && page->isVisible();
}

// An empty string stands for a missing page as well as a missing label, so a failed lookup ends in
// a failed text check and not in a crash. The label is found by its object name, which has to
// match the one the page sets.
QString shownText(const PanelWindow &window)
{
    const HelpNotFoundPage *page = notFoundPage(window);
    const auto *text = page ? page->findChild<QLabel *>(QStringLiteral("helpNotFoundText")) : nullptr;
    return text ? text->text() : QString();
}

} // namespace

// When the help, or a topic of it, is not there, the viewer says so on a page of its own.
class HelpNotFoundTest final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void missing_saysSoAndPutsNothingOut_data();
    void missing_saysSoAndPutsNothingOut();
    void pageText_escapesThePath();
    void unmappedId_logged();

private:
    // Its path replaces %1 in the rows. No test puts a file into it, which is what makes the paths
    // below it missing.
    QTemporaryDir root;
};

void HelpNotFoundTest::initTestCase()
{
    QVERIFY(root.isValid());
}

void HelpNotFoundTest::missing_saysSoAndPutsNothingOut_data()
{
    QTest::addColumn<QString>("defaultPage"); // as the command line gives it; %1 the test's folder
    QTest::addColumn<QString>("topicFragment"); // shown after the first page, if any
    QTest::addColumn<QString>("missingPath"); // empty: all is there
    QTest::addColumn<QString>("heading");

    const QString sample = sampleDefaultPage().toLocalFile();
    const QString sampleFolder = QFileInfo(sample).absolutePath();
    QTest::newRow("help folder missing") << QStringLiteral("file://%1/No Help/Default.htm") << QString()
                                         << QStringLiteral("%1/No Help/Default.htm")
                                         << QStringLiteral("The help could not be found");
    // The fragment is relative to the Content folder beside the default page, so the path expected
    // in the message is the sample's folder, then /Content/, then the fragment.
    QTest::newRow("topic in the frame missing")
        << QUrl::fromLocalFile(sample).toString() << QStringLiteral("Walls/No_Such_Topic.htm")
        << sampleFolder + QStringLiteral("/Content/Walls/No_Such_Topic.htm")
        << QStringLiteral("This help topic could not be found");
    QTest::newRow("plain path to the help") << sample << QString() << QString() << QString();
    QTest::newRow("plain path, help missing")
        << QStringLiteral("%1/Gone/Default.htm") << QString() << QStringLiteral("%1/Gone/Default.htm")
        << QStringLiteral("The help could not be found");
}

void HelpNotFoundTest::missing_saysSoAndPutsNothingOut()
{
    QFETCH(QString, defaultPage);
    QFETCH(QString, topicFragment);
    QFETCH(QString, missingPath);
    QFETCH(QString, heading);
    // The sample rows hold complete paths, and arg() on a text without a place marker prints a
    // warning, hence the test for %1. With the root /tmp/x, "%1/Gone/Default.htm" becomes
    // "/tmp/x/Gone/Default.htm".
    for (QString *text : {&defaultPage, &missingPath}) {
        if (text->contains(QLatin1String("%1")))
            *text = text->arg(root.path());
    }

    PanelWindow window(TopicUrls::defaultPageFromText(defaultPage));
    window.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window.window));
    if (!topicFragment.isEmpty()) {
        // The first page has to finish loading before the topic is asked for, so that the topic is
        // missing inside a help that is already open.
        QTRY_VERIFY_WITH_TIMEOUT(!window.loads->isEmpty(), loadTimeout);
        QUrl topic = TopicUrls::defaultPageFromText(defaultPage);
        topic.setFragment(topicFragment);
        window.panel->showUrl(topic);
    }

    if (missingPath.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(!window.loads->isEmpty(), loadTimeout);
        // The first argument of the recorded signal tells whether the load succeeded.
        QVERIFY(window.loads->first().first().toBool());
        QVERIFY(!notFoundShown(window));
        QVERIFY(window.outputActionsEnabled());
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(notFoundShown(window), loadTimeout);
    const QString text = shownText(window);
    QVERIFY2(text.contains(heading), qPrintable(text));
    // The label holds HTML, so the path is looked for in its native spelling and then escaped, in
    // that order.
    QVERIFY2(text.contains(QDir::toNativeSeparators(missingPath).toHtmlEscaped()), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("administrator")), qPrintable(text));
    // It covers the whole view, above the engine's drawing surface, and there is nothing to print or export.
    HelpNotFoundPage *page = notFoundPage(window);
    QCOMPARE(page->geometry(), window.panel->getWebView()->rect());
    const auto onTop = [&] {
        // childAt() returns the innermost child at the point, which may be a label on the page, so
        // a descendant of the page counts as well as the page itself.
        QWidget *shown = window.panel->getWebView()->childAt(page->geometry().center());
        return shown && (shown == page || page->isAncestorOf(shown));
    };
    QTRY_VERIFY(onTop());
    QVERIFY(window.outputActionsDisabled());

    // Another topic that is there takes its place and can be put out again.
    if (!topicFragment.isEmpty()) {
        // Just the row with a topic has a help that exists, so it is the one that can go on to
        // another topic.
        QUrl topic = TopicUrls::defaultPageFromText(defaultPage);
        topic.setFragment(QStringLiteral("Walls/Wall_Tools.htm"));
        QVERIFY(window.show(topic));
        QTRY_VERIFY(!notFoundShown(window));
        QVERIFY(window.outputActionsEnabled());
    }
}

void HelpNotFoundTest::pageText_escapesThePath()
{
    const QString path = QStringLiteral("/opt/<b>Help</b> & \"Co\"/Default.htm");
    const QString text = HelpNotFoundPage::pageText(HelpNotFoundPage::Missing::Help, path);
    QVERIFY2(text.contains(QStringLiteral("&lt;b&gt;Help&lt;/b&gt; &amp; &quot;Co&quot;")), qPrintable(text));
    QVERIFY(!text.contains(QLatin1String("<b>")));
}

void HelpNotFoundTest::unmappedId_logged()
{
    PanelWindow window(sampleDefaultPage());
    QVERIFY(window.showAndLoad());
    // Capturing starts after the load, so what the load itself logged is not in the list.
    const LogCapture log;
    window.panel->showId(1001, true);
    window.panel->showId(987654, true);
    const QString line = QStringLiteral("Info: Help id 987654 is not in the alias map; the help shows its title page.");
    QTRY_VERIFY(log.lines().contains(line));
    // The exact comparison also covers id 1001: had it been logged as unmapped, the list would
    // hold two lines.
    QCOMPARE(log.linesStartingWith(QStringLiteral("Info: Help id")), QStringList{line});
}

HELPVIEWER_TEST_MAIN(HelpNotFoundTest)
#include "tst_helpnotfound.moc"
