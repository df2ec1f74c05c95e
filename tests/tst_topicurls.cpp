/*
 * Brings a real help panel to one page after another and checks which topic URL it reports for
 * each. The help folder is built in a temporary directory, with four small pages and an alias map,
 * and a single panel is loaded once and shared by the rows of the table. Each row goes through
 * navigate(), which waits until the view has reached the target, and then the panel's answer is
 * compared with the expected URL. A separate test covers a panel whose view is gone.
 */
#include "LogCapture.h"
#include "TestMain.h"
#include "TestTools.h"
#include "panel/HelpViewerPanel.h"
#include "webview/HelpViewerWidget.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

// In milliseconds and for each wait: a row whose fragment is set by script waits three times in
// navigate(), so it can take up to 90 seconds to fail.
constexpr int loadTimeout = 30000;

const QByteArray plainPage = "<!DOCTYPE html><html><head><meta charset='utf-8'><title>Page</title></head>"
                             "<body>A page that leaves its address alone.</body></html>";

} // namespace

class TopicUrlsTest final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void getCurrentTopicUrl_data();
    void getCurrentTopicUrl();
    void getCurrentTopicUrl_withoutView_isEmpty();

private:
    bool navigate(const QVariant &target);

    QTemporaryDir root;
    QString helpFolder;
    QUrl defaultUrl;
    // Keeps its page from one row to the next, so a row must not rely on what is shown when it
    // starts.
    std::unique_ptr<HelpViewerPanel> panel;
};

void TopicUrlsTest::initTestCase()
{
    QVERIFY(root.isValid());
    // Spaces, letters beyond ASCII and the two characters that mean something in a URL.
    helpFolder = root.filePath(QStringLiteral("Help #1 100% W\u00e4nde"));
    defaultUrl = QUrl::fromLocalFile(helpFolder + QStringLiteral("/Default.htm"));
    for (const char *page :
         {"Default.htm", "Content/_TitlePage.htm", "Content/Neutral.htm", "Content/Walls/Wall_Defaults.htm"})
        writeFile(helpFolder + QLatin1Char('/') + QLatin1String(page), plainPage);
    // Id 1234 leads to a topic with an anchor, 0 is where an id too large for 32 bits ends up, and
    // -5 shows that the sign is read. Zero.htm and Negative.htm are not written as files; the rows
    // compare their addresses only.
    writeFile(helpFolder + QStringLiteral("/Data/Alias.xml"),
              "<A><Map Link='Walls/Wall_Defaults.htm#Layers' ResolvedId='1234'/><Map Link='Zero.htm' "
              "ResolvedId='0'/><Map Link='Negative.htm' ResolvedId='-5'/></A>");

    panel = std::make_unique<HelpViewerPanel>(nullptr, defaultUrl);
    panel->resize(800, 600);
    // Waiting for this first load keeps it from still being under way when navigate() starts and
    // being taken there for the load of the neutral page.
    QSignalSpy loads(panel->getWebView(), &QWebEngineView::loadFinished);
    panel->show();
    QVERIFY(loads.wait(loadTimeout));
}

void TopicUrlsTest::cleanupTestCase()
{
    // Widgets have to be destroyed while the application object exists; releasing the panel here
    // makes that independent of when the test object goes.
    panel.reset();
}

// Brings the view to the target through a page of another document first, so that every target is a new document
// and reports its load. The target is a URL for the panel's showUrl, a help id for the view's loadTopicForId, or
// text: a fragment that the default page's own script puts into its address, as help pages do.
bool TopicUrlsTest::navigate(const QVariant &target)
{
    HelpViewerWidget *view = panel->getWebView();
    QSignalSpy loads(view, &QWebEngineView::loadFinished);
    panel->showUrl(QUrl::fromLocalFile(helpFolder + QStringLiteral("/Content/Neutral.htm")));
    if (!loads.wait(loadTimeout))
        return false;
    // Drops the neutral page's entry, so that first() below is the result of the target's own
    // load.
    loads.clear();
    if (target.typeId() == QMetaType::Int)
        view->loadTopicForId(target.toInt());
    else if (target.typeId() == QMetaType::QUrl)
        panel->showUrl(target.toUrl());
    else
        panel->showUrl(defaultUrl);
    if (!loads.wait(loadTimeout) || !loads.first().first().toBool())
        return false;
    if (target.typeId() != QMetaType::QString)
        return true;
    // replaceState() changes the address without loading anything, so no loadFinished would
    // follow; urlChanged tells that the view has the new fragment. The text is put between single
    // quotes in the script as it is, so a target must not contain a quote or a backslash.
    QSignalSpy changes(view, &QWebEngineView::urlChanged);
    view->page()->runJavaScript(QStringLiteral("history.replaceState(null, '', '#%1')").arg(target.toString()));
    return changes.wait(loadTimeout);
}

void TopicUrlsTest::getCurrentTopicUrl_data()
{
    QTest::addColumn<QVariant>("target");
    QTest::addColumn<QUrl>("expected");

    // Fully encoded, the '#' and '%' of the folder name are %23 and %25, so the '#' appended below
    // is the first one in the text and starts the fragment.
    const QString page = defaultUrl.toString(QUrl::FullyEncoded);
    const auto withFragment = [&page](const char *fragment) {
        return QVariant(QUrl(page + QLatin1Char('#') + QString::fromUtf8(fragment), QUrl::TolerantMode));
    };
    const auto content = [this](const QString &relative) {
        return QUrl::fromLocalFile(helpFolder + QStringLiteral("/Content/") + relative);
    };
    QUrl aliasTopic = content(QStringLiteral("Walls/Wall_Defaults.htm"));
    // An id keeps the anchor of its link in the alias map, whereas a topic path in the fragment is
    // reported without its anchor.
    aliasTopic.setFragment(QStringLiteral("Layers"));

    QTest::newRow("help id shown by the view") << QVariant(1234) << aliasTopic;
    QTest::newRow("help id in the alias map") << withFragment("cshid=1234") << aliasTopic;
    QTest::newRow("help id with a query") << withFragment("cshid=1234?x=1") << aliasTopic;
    QTest::newRow("help id not in the alias map: the default page") << withFragment("cshid=99") << defaultUrl;
    QTest::newRow("help id beyond 32 bits counts as 0")
        << withFragment("cshid=4294967296") << content(QStringLiteral("Zero.htm"));
    QTest::newRow("not all digits: a topic path") << withFragment("cshid=12a") << content(QStringLiteral("cshid=12a"));
    QTest::newRow("negative help id shown by the view") << QVariant(-5) << content(QStringLiteral("Negative.htm"));
    QTest::newRow("topic with an anchor")
        << withFragment("Walls/Wall_Defaults.htm#Layers") << content(QStringLiteral("Walls/Wall_Defaults.htm"));
    // Being a QString, this target reaches the address after the default page has loaded, so the
    // answer has to reflect a change of address without a load.
    QTest::newRow("topic with an anchor, set by the page") << QVariant(QStringLiteral("Walls/Wall_Defaults.htm#Layers"))
                                                           << content(QStringLiteral("Walls/Wall_Defaults.htm"));
    QTest::newRow("topic with a query") << withFragment("Walls/Wall_Defaults.htm?q=wall")
                                        << content(QStringLiteral("Walls/Wall_Defaults.htm"));
    QTest::newRow("topic with space and umlaut")
        << withFragment("W%C3%A4nde/Wall%20Joins.htm") << content(QStringLiteral("W\u00e4nde/Wall Joins.htm"));
    QTest::newRow("topic with a percent sign")
        << withFragment("Hundred%25.htm") << content(QStringLiteral("Hundred%.htm"));
    QTest::newRow("help id set by the page") << QVariant(QStringLiteral("cshid=1234")) << aliasTopic;
    QTest::newRow("dot-dot folded") << withFragment("../Other/Page.htm")
                                    << QUrl::fromLocalFile(helpFolder + QStringLiteral("/Other/Page.htm"));
    QTest::newRow("default page: the title page") << QVariant(defaultUrl) << content(QStringLiteral("_TitlePage.htm"));
    QTest::newRow("topic page: unchanged") << QVariant(content(QStringLiteral("Walls/Wall_Defaults.htm")))
                                           << content(QStringLiteral("Walls/Wall_Defaults.htm"));
    QUrl anchored = content(QStringLiteral("Walls/Wall_Defaults.htm"));
    anchored.setFragment(QStringLiteral("Layers"));
    QTest::newRow("topic page with an anchor: the page") << QVariant(anchored)
                                                         << content(QStringLiteral("Walls/Wall_Defaults.htm"));
}

void TopicUrlsTest::getCurrentTopicUrl()
{
    QFETCH(QVariant, target);
    QFETCH(QUrl, expected);

    QVERIFY(navigate(target));
    const QUrl topic = panel->getCurrentTopicUrl();
    QVERIFY2(topic == expected,
             qPrintable(QStringLiteral("page %1 gave %2, expected %3")
                            .arg(panel->getWebView()->url().toString(QUrl::FullyEncoded),
                                 topic.toString(QUrl::FullyEncoded), expected.toString(QUrl::FullyEncoded))));
}

void TopicUrlsTest::getCurrentTopicUrl_withoutView_isEmpty()
{
    HelpViewerPanel lonePanel(nullptr, defaultUrl);
    // Leaves the panel alive without its view. It then has to answer with an empty URL and exactly
    // one debug line.
    delete lonePanel.getWebView();

    LogCapture log;
    QCOMPARE(lonePanel.getCurrentTopicUrl(), QUrl());
    QCOMPARE(log.lines(),
             QStringList{
                 QStringLiteral("Debug: Couldn't obtain the URL for the current page: current page does not exist.")});
}

HELPVIEWER_TEST_MAIN(TopicUrlsTest)
#include "tst_topicurls.moc"
