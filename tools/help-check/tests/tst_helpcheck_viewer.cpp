#include "HelpSetChecker.h"
#include "TestMain.h"
#include "TestTools.h"
#include "panel/HelpViewerPanel.h"
#include "webview/HelpViewerWidget.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>

#include <memory>

namespace {

constexpr int loadTimeout = 30000;

} // namespace

// What the checker says of each id must be what the viewer does with it: the topic it resolves, whether the view
// shows that topic, and the title the view reads from it.
class HelpCheckViewerTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void everyId_asTheViewerTakesIt();

private:
    QTemporaryDir root;
    QString helpFolder;
    std::unique_ptr<HelpViewerPanel> panel;
    HelpViewerWidget *view = nullptr;
};

void HelpCheckViewerTest::initTestCase()
{
    QVERIFY(root.isValid());
    helpFolder = root.filePath(QStringLiteral("Help"));
    const QString content = helpFolder + QStringLiteral("/Content/");
    QVERIFY(writeFile(helpFolder + QStringLiteral("/Default.htm"), "<html><head><title>Help</title></head></html>"));
    QVERIFY(writeFile(content + QStringLiteral("Intro.htm"),
                      "<html><head><title>Intro &amp; more</title></head><body id='Top'>x</body></html>"));
    QVERIFY(writeFile(content + QStringLiteral("Plain.htm"), "<html><body>no title</body></html>"));
    QVERIFY(writeFile(root.filePath(QStringLiteral("Outside.htm")),
                      "<html><head><title>Outside</title></head></html>"));
    QVERIFY(QFile::link(root.path(), content + QStringLiteral("Up")));
    QVERIFY(writeFile(helpFolder + QStringLiteral("/Data/Alias.xml"),
                      "<A><Map Link='Intro.htm#Top' ResolvedId='1'/>"
                      "<Map Link='Plain.htm' ResolvedId='2'/>"
                      "<Map Link='Gone.htm' ResolvedId='3'/>"
                      "<Map Link='../../Outside.htm' ResolvedId='4'/>"
                      "<Map Link='Up/Outside.htm' ResolvedId='5'/>"
                      "<Map Link='Intro.htm' ResolvedId='6'/><Map Link='Gone.htm' ResolvedId='6'/>"
                      "<Map Link='Intro.htm' ResolvedId='x7'/></A>"));

    panel = std::make_unique<HelpViewerPanel>(nullptr, QUrl::fromLocalFile(helpFolder + QStringLiteral("/Default.htm")));
    view = panel->findChild<HelpViewerWidget *>();
    QVERIFY(view);
    panel->resize(800, 600);
    QSignalSpy loads(view, &QWebEngineView::loadFinished);
    panel->show();
    QVERIFY(loads.wait(loadTimeout));
}

void HelpCheckViewerTest::cleanupTestCase()
{
    panel.reset();
}

void HelpCheckViewerTest::everyId_asTheViewerTakesIt()
{
    const HelpSetChecker::Report report = HelpSetChecker::check(helpFolder);
    QVERIFY(report.readable);
    QCOMPARE(report.ids.size(), std::size_t(7)); // ids 0 (from x7), 1 to 6
    // The default page with a query: another document than the one shown, and one that is there, so it loads.
    QUrl marker = QUrl::fromLocalFile(helpFolder + QStringLiteral("/Default.htm"));
    marker.setQuery(QStringLiteral("marker"));
    for (const HelpSetChecker::IdOutcome &outcome : report.ids) {
        const QByteArray row = QByteArray::number(outcome.id);
        // A fragment of its own on the page shown is a navigation within the page, so the address tells.
        panel->showId(outcome.id, true);
        QTRY_COMPARE_WITH_TIMEOUT(view->page()->url().fragment(), QStringLiteral("cshid=%1").arg(outcome.id),
                                  loadTimeout);
        QCOMPARE(panel->getCurrentTopicUrl(), outcome.topicUrl);

        // The topic as the host's showUrl would load it: shown, failed, or refused before it reaches the view. The
        // marker page after it ends the watch, since a refusal may load nothing at all.
        bool shown = false;
        const QMetaObject::Connection watch
            = connect(view, &QWebEngineView::loadFinished, this, [this, &shown, &outcome](bool ok) {
                  if (ok && view->page()->url() == outcome.topicUrl)
                      shown = true;
              });
        panel->showUrl(outcome.topicUrl);
        if (outcome.result == HelpSetChecker::IdOutcome::Result::Topic) {
            QTRY_VERIFY2_WITH_TIMEOUT(shown, row, loadTimeout);
            // The view's own reading of the title, where the page has one.
            if (!outcome.title.isEmpty())
                QTRY_COMPARE_WITH_TIMEOUT(view->page()->title(), outcome.title, loadTimeout);
        }
        QSignalSpy markerLoads(view, &QWebEngineView::loadFinished);
        panel->showUrl(marker);
        QTRY_VERIFY2_WITH_TIMEOUT(view->page()->url() == marker && !markerLoads.isEmpty(), row, loadTimeout);
        disconnect(watch);
        QCOMPARE(shown, outcome.result == HelpSetChecker::IdOutcome::Result::Topic);
    }
}

HELPVIEWER_TEST_MAIN(HelpCheckViewerTest)
#include "tst_helpcheck_viewer.moc"
