#include "DesktopRecorder.h"
#include "LogCapture.h"
#include "TestMain.h"
#include "TestTools.h"
#include "panel/HelpViewerPanel.h"
#include "webview/HelpViewerWebEnginePage.h"
#include "webview/HelpViewerWidget.h"
#include "webview/NavigationPolicy.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

using NavigationPolicy::Decision;
using NavigationPolicy::ProgramRules;

Q_DECLARE_METATYPE(NavigationPolicy::Decision)
Q_DECLARE_METATYPE(NavigationPolicy::ProgramRules)

namespace {

constexpr int loadTimeout = 30000;

// Every scheme a link could hand to the desktop: the recorder takes them all, so none reaches a real handler.
const QStringList handedOverSchemes
    = {QStringLiteral("http"), QStringLiteral("https"),      QStringLiteral("mailto"),
       QStringLiteral("file"), QStringLiteral("ftp"),        QStringLiteral("about"),
       QStringLiteral("data"), QStringLiteral("javascript"), QStringLiteral("veltrane")};

const QByteArray reportingPage = "<!DOCTYPE html><html><head><meta charset='utf-8'><title>Frame</title></head><body>"
                                 "<script>parent.postMessage(location.href, '*');</script></body></html>";

QString loadLine(const QUrl &url, const char *outcome)
{
    return QStringLiteral("Info: Loading of URL ' QUrl(\"") + url.toDisplayString() + QStringLiteral("\") ' finished ")
        + QLatin1String(outcome);
}

} // namespace

class NavigationTest final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void decide_data();
    void decide();
    void isProgramFile_data();
    void isProgramFile();

    void initialLoadAndSubframeInsideFolder_accepted();
    void mainFrameLinkClick_refusedAndNothingOpened_data();
    void mainFrameLinkClick_refusedAndNothingOpened();
    void urlsOutsideFolder_handedToDesktop_data();
    void urlsOutsideFolder_handedToDesktop();
    void programFiles_neitherShownNorHandedOn_data();
    void programFiles_neitherShownNorHandedOn();
    void otherSchemesAndBadUrls_neverLoad_data();
    void otherSchemesAndBadUrls_neverLoad();
    void failedLoad_logsUnsuccessfully();
    void eightActions_hidden();

private:
    QString path(const QString &relative) const { return root.filePath(relative); }
    QUrl fileUrl(const QString &relative) const { return QUrl::fromLocalFile(path(relative)); }
    QWebEnginePage *page() const { return panel->topicView()->page(); }
    // The address of the page last loaded into the frame, as the frame itself reports it.
    QUrl lastFrame() const { return QUrl(runJavaScript(page(), QStringLiteral("window.lastFrame")).toString()); }

    bool clickLink(const QString &href);

    QTemporaryDir root;
    QString helpFolder;
    QUrl defaultUrl;
    std::unique_ptr<LogCapture> log;
    std::unique_ptr<DesktopRecorder> desktop;
    std::unique_ptr<HelpViewerPanel> panel;
};

void NavigationTest::initTestCase()
{
    QVERIFY(root.isValid());
    helpFolder = path(QStringLiteral("Help"));
    defaultUrl = fileUrl(QStringLiteral("Help/Default.htm"));
    QVERIFY(writeFile(path(QStringLiteral("Help/Default.htm")),
                      "<!DOCTYPE html><html><head><meta charset='utf-8'><title>Default</title></head><body>"
                      "<p><a id='probe' href='#' style='font-size:24px'>A link the test points anywhere</a></p>"
                      "<iframe id='topic' src='Content/Start.htm' width='400' height='150'></iframe>"
                      "<script>window.lastFrame = '';"
                      "window.addEventListener('message', function (e) { window.lastFrame = e.data; });</script>"
                      "</body></html>"));
    QVERIFY(writeFile(path(QStringLiteral("Help/Content/Start.htm")), reportingPage));
    QVERIFY(writeFile(path(QStringLiteral("Help/Content/Topic.htm")), reportingPage));
    QVERIFY(writeFile(path(QStringLiteral("Help2/page.htm")), reportingPage));
    QVERIFY(writeFile(path(QStringLiteral("help/Content/Topic.htm")), reportingPage));
    QVERIFY(writeFile(path(QStringLiteral("Other/page.htm")), reportingPage));
    QVERIFY(writeFile(path(QStringLiteral("Other/Guide.pdf")), "%PDF-1.4\n"));
    QVERIFY(writeFile(path(QStringLiteral("Other/setup.exe")), "MZ"));
    QVERIFY(writeFile(path(QStringLiteral("Other/launch.desktop")), "[Desktop Entry]\nType=Application\nExec=true\n"));
    QVERIFY(writeFile(path(QStringLiteral("Other/tool")), "#!/bin/sh\ntrue\n"));
    QVERIFY(QFile::setPermissions(path(QStringLiteral("Other/tool")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

void NavigationTest::init()
{
    if (!QTest::currentTestFunction() || QByteArray(QTest::currentTestFunction()).startsWith("decide")
        || QByteArray(QTest::currentTestFunction()).startsWith("isProgramFile"))
        return;
    log = std::make_unique<LogCapture>();
    desktop = std::make_unique<DesktopRecorder>(handedOverSchemes);
    panel = std::make_unique<HelpViewerPanel>(nullptr, defaultUrl);
    panel->resize(800, 600);
    QSignalSpy loads(panel->topicView(), &QWebEngineView::loadFinished);
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    QVERIFY(loads.wait(loadTimeout));
    QCOMPARE(loads.first().first().toBool(), true);
    QTRY_COMPARE_WITH_TIMEOUT(lastFrame(), fileUrl(QStringLiteral("Help/Content/Start.htm")), loadTimeout);
}

void NavigationTest::cleanup()
{
    panel.reset();
    desktop.reset();
    log.reset();
}

void NavigationTest::decide_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QWebEnginePage::NavigationType>("type");
    QTest::addColumn<bool>("isMainFrame");
    QTest::addColumn<ProgramRules>("rules");
    QTest::addColumn<Decision>("decision");

    const auto typed = QWebEnginePage::NavigationTypeTyped;
    const auto link = QWebEnginePage::NavigationTypeLinkClicked;
    const auto redirect = QWebEnginePage::NavigationTypeRedirect;
    const ProgramRules unixRules = ProgramRules::Unix;
    const ProgramRules windowsRules = ProgramRules::Windows;
    const QString help = helpFolder;
    const auto file = [this](const char *relative) { return fileUrl(QString::fromUtf8(relative)); };
    const auto url = [](const char *text) { return QUrl(QString::fromUtf8(text)); };

    QTest::newRow("typed load inside") << help << file("Help/Default.htm") << typed << true << unixRules
                                       << Decision::Accept;
    QTest::newRow("subframe link inside")
        << help << file("Help/Content/Topic.htm") << link << false << unixRules << Decision::Accept;
    QTest::newRow("redirect inside") << help << file("Help/Content/Topic.htm") << redirect << true << unixRules
                                     << Decision::Accept;
    QTest::newRow("the folder itself") << help << file("Help") << typed << true << unixRules << Decision::Accept;
    QTest::newRow("doubled separators inside") << help << QUrl::fromLocalFile(help + QStringLiteral("//Content//x.htm"))
                                               << typed << true << unixRules << Decision::Accept;
    QTest::newRow("main-frame link inside")
        << help << file("Help/Content/Topic.htm") << link << true << unixRules << Decision::Ignore;
    QTest::newRow("main-frame link outside")
        << help << file("Other/Guide.pdf") << link << true << unixRules << Decision::Ignore;
    QTest::newRow("document outside") << help << file("Other/Guide.pdf") << typed << true << unixRules
                                      << Decision::OpenOnDesktop;
    QTest::newRow("dot-dot escape") << help << QUrl::fromLocalFile(help + QStringLiteral("/../Other/page.htm")) << typed
                                    << true << unixRules << Decision::OpenOnDesktop;
    QTest::newRow("dot-dot escape back into a sibling")
        << help << QUrl::fromLocalFile(help + QStringLiteral("/Content/../../Help2/page.htm")) << link << false
        << unixRules << Decision::OpenOnDesktop;
    QTest::newRow("sibling with the folder as prefix")
        << help << file("Help2/page.htm") << link << false << unixRules << Decision::OpenOnDesktop;
    QTest::newRow("letter case differs") << help << file("help/Content/Topic.htm") << link << false << unixRules
                                         << Decision::OpenOnDesktop;
    QTest::newRow("localhost inside") << help << QUrl(QStringLiteral("file://localhost") + help + QStringLiteral("/Content/x.htm")) << typed << true
                                      << unixRules << Decision::Accept;
    QTest::newRow("LOCALHOST main-frame link inside")
        << help << QUrl(QStringLiteral("file://LOCALHOST") + help + QStringLiteral("/Content/x.htm")) << link << true << unixRules << Decision::Ignore;
    QTest::newRow("file on another machine") << QStringLiteral("/srv/Help") << url("file://srv/Help/Content/x.htm")
                                             << typed << true << unixRules << Decision::Block;
    QTest::newRow("http typed") << help << url("http://example.invalid/a") << typed << true << unixRules
                                << Decision::OpenOnDesktop;
    QTest::newRow("https in a frame") << help << url("https://example.invalid/") << link << false << unixRules
                                      << Decision::OpenOnDesktop;
    QTest::newRow("http main-frame link")
        << help << url("http://example.invalid/") << link << true << unixRules << Decision::OpenOnDesktop;
    QTest::newRow("mailto") << help << url("mailto:support@example.invalid") << link << true << unixRules
                            << Decision::OpenOnDesktop;
    QTest::newRow("ftp") << help << url("ftp://example.invalid/x") << typed << true << unixRules << Decision::Block;
    QTest::newRow("custom protocol") << help << url("veltrane:run?x=1") << link << false << unixRules
                                     << Decision::Block;
    QTest::newRow("javascript") << help << url("javascript:alert(1)") << typed << true << unixRules << Decision::Block;
    QTest::newRow("data") << help << url("data:text/html,x") << typed << true << unixRules << Decision::Block;
    QTest::newRow("about") << help << url("about:blank") << typed << true << unixRules << Decision::Block;
    QTest::newRow("empty") << help << QUrl() << typed << true << unixRules << Decision::Block;
    QTest::newRow("no folder: a document goes to the desktop")
        << QString() << file("Help/Default.htm") << typed << true << unixRules << Decision::OpenOnDesktop;
    QTest::newRow("no folder: a main-frame link too")
        << QString() << file("Help/Content/Topic.htm") << link << true << unixRules << Decision::OpenOnDesktop;
    QTest::newRow("program with execute bit")
        << help << file("Other/tool") << typed << true << unixRules << Decision::Block;
    QTest::newRow("desktop entry") << help << file("Other/launch.desktop") << link << false << unixRules
                                   << Decision::Block;
    QTest::newRow("windows program under wine")
        << help << file("Other/setup.exe") << typed << true << unixRules << Decision::Block;
    QTest::newRow("windows: document") << help << file("Other/Guide.pdf") << typed << true << windowsRules
                                       << Decision::OpenOnDesktop;
    QTest::newRow("windows: program") << help << file("Other/setup.exe") << typed << true << windowsRules
                                      << Decision::Block;
    QTest::newRow("windows: program inside the folder is shown, not run")
        << help << file("Help/Content/setup.exe") << typed << true << windowsRules << Decision::Accept;
}

void NavigationTest::decide()
{
    QFETCH(QString, folder);
    QFETCH(QUrl, url);
    QFETCH(QWebEnginePage::NavigationType, type);
    QFETCH(bool, isMainFrame);
    QFETCH(ProgramRules, rules);
    QFETCH(Decision, decision);

    QCOMPARE(NavigationPolicy::decide(folder, url, type, isMainFrame, rules), decision);
}

void NavigationTest::isProgramFile_data()
{
    QTest::addColumn<QString>("localPath");
    QTest::addColumn<ProgramRules>("rules");
    QTest::addColumn<bool>("isProgram");

    const ProgramRules windowsRules = ProgramRules::Windows;
    const ProgramRules unixRules = ProgramRules::Unix;
    QTest::newRow("windows pdf") << QStringLiteral("C:/Docs/Guide.pdf") << windowsRules << false;
    QTest::newRow("windows html") << QStringLiteral("C:/Docs/page.htm") << windowsRules << false;
    QTest::newRow("windows no suffix") << QStringLiteral("C:/Docs/README") << windowsRules << false;
    QTest::newRow("windows folder name with dot") << QStringLiteral("C:/Tools.exe/Guide.pdf") << windowsRules << false;
    for (const char *suffix :
         {"exe", "bat", "cmd", "com", "ps1", "vbs", "js",  "wsf", "msi",       "scr",
          "pif", "lnk", "url", "hta", "chm", "cpl", "jar", "reg", "appref-ms", "settingcontent-ms"})
        QTest::addRow("windows %s", suffix)
            << QStringLiteral("C:/Docs/x.") + QLatin1String(suffix) << windowsRules << true;
    QTest::newRow("windows upper case") << QStringLiteral("C:/Docs/SETUP.EXE") << windowsRules << true;
    QTest::newRow("windows trailing dot and space") << QStringLiteral("C:/Docs/setup.exe. ") << windowsRules << true;
    QTest::newRow("windows backslashes") << QStringLiteral("C:\\Docs\\setup.exe") << windowsRules << true;
    QTest::newRow("windows data stream") << QStringLiteral("C:/Docs/readme.txt:payload") << windowsRules << true;
    QTest::newRow("unix document") << path(QStringLiteral("Other/Guide.pdf")) << unixRules << false;
    QTest::newRow("unix missing document") << path(QStringLiteral("Other/none.pdf")) << unixRules << false;
    QTest::newRow("unix folder") << path(QStringLiteral("Other")) << unixRules << false;
    QTest::newRow("unix execute bit") << path(QStringLiteral("Other/tool")) << unixRules << true;
    QTest::newRow("unix desktop entry") << path(QStringLiteral("Other/launch.desktop")) << unixRules << true;
    QTest::newRow("unix appimage") << path(QStringLiteral("Other/x.AppImage")) << unixRules << true;
    QTest::newRow("unix windows program") << path(QStringLiteral("Other/setup.exe")) << unixRules << true;
}

void NavigationTest::isProgramFile()
{
    QFETCH(QString, localPath);
    QFETCH(ProgramRules, rules);
    QFETCH(bool, isProgram);

    QCOMPARE(NavigationPolicy::isProgramFile(localPath, rules), isProgram);
}

void NavigationTest::initialLoadAndSubframeInsideFolder_accepted()
{
    auto *viewPage = qobject_cast<HelpViewerWebEnginePage *>(page());
    QVERIFY(viewPage);
    QCOMPARE(viewPage->helpFolder(), helpFolder);
    QCOMPARE(page()->url(), defaultUrl);
    QVERIFY2(log->lines().contains(loadLine(defaultUrl, " successfully.")),
             qPrintable(log->lines().join(QLatin1Char('\n'))));

    runJavaScript(page(), QStringLiteral("document.getElementById('topic').src = 'Content/Topic.htm'"));
    QTRY_COMPARE_WITH_TIMEOUT(lastFrame(), fileUrl(QStringLiteral("Help/Content/Topic.htm")), loadTimeout);
    QCOMPARE(page()->url(), defaultUrl);
    QVERIFY(desktop->openedUrls.isEmpty());
}

// Points the page's link at the address and clicks it with the real pointer, as a reader would.
bool NavigationTest::clickLink(const QString &href)
{
    const QVariantList centre
        = runJavaScript(page(),
                        QStringLiteral("(function () { var link = document.getElementById('probe');"
                                       "link.setAttribute('href', '%1'); var r = link.getBoundingClientRect();"
                                       "return [r.left + r.width / 2, r.top + r.height / 2]; })()")
                            .arg(href))
              .toList();
    if (centre.size() != 2)
        return false;
    const QPoint target
        = panel->topicView()->mapToGlobal(QPoint(qRound(centre.at(0).toDouble()), qRound(centre.at(1).toDouble())));
    // Waiting for the pointer to arrive would wait for ever when it is there already.
    if (QCursor::pos() != target
        && !xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(target.x()),
                     QString::number(target.y())}))
        return false;
    return xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

void NavigationTest::mainFrameLinkClick_refusedAndNothingOpened_data()
{
    QTest::addColumn<QString>("href");
    QTest::newRow("topic inside the folder") << QStringLiteral("Content/Topic.htm");
    QTest::newRow("document outside the folder") << QStringLiteral("../Other/Guide.pdf");
}

void NavigationTest::mainFrameLinkClick_refusedAndNothingOpened()
{
    QFETCH(QString, href);

    QSignalSpy loads(panel->topicView(), &QWebEngineView::loadFinished);
    QVERIFY(clickLink(href));
    // A refused main-frame navigation still reports a load, an unsuccessful one.
    QVERIFY(loads.wait(loadTimeout));
    QCOMPARE(loads.first().first().toBool(), false);
    QCOMPARE(page()->url(), defaultUrl);
    QVERIFY(desktop->openedUrls.isEmpty());
    QCOMPARE(lastFrame(), fileUrl(QStringLiteral("Help/Content/Start.htm")));
}

void NavigationTest::urlsOutsideFolder_handedToDesktop_data()
{
    QTest::addColumn<QString>("via"); // "host": the panel's showUrl; "frame": a page script; "click": a real click
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QUrl>("handedOver");

    const QUrl http(QStringLiteral("http://example.invalid/page.html"));
    const QUrl mail(QStringLiteral("mailto:support@example.invalid?subject=Help"));
    const QString host = QStringLiteral("host");
    const QString frame = QStringLiteral("frame");
    const QString click = QStringLiteral("click");
    QTest::newRow("http from the host") << host << http << http;
    QTest::newRow("http in a frame") << frame << http << http;
    QTest::newRow("http link clicked") << click << http << http;
    QTest::newRow("https from the host") << host << QUrl(QStringLiteral("https://example.invalid/"))
                                         << QUrl(QStringLiteral("https://example.invalid/"));
    // The engine hands mail links on only when the user clicks one.
    QTest::newRow("mailto link clicked") << click << mail << mail;
    QTest::newRow("document outside") << host << fileUrl(QStringLiteral("Other/Guide.pdf"))
                                      << fileUrl(QStringLiteral("Other/Guide.pdf"));
    QTest::newRow("document outside in a frame")
        << frame << QUrl(QStringLiteral("../Other/Guide.pdf")) << fileUrl(QStringLiteral("Other/Guide.pdf"));
    // The engine resolves a dot-dot itself before it asks the page.
    QTest::newRow("dot-dot escape") << host << QUrl::fromLocalFile(helpFolder + QStringLiteral("/../Other/page.htm"))
                                    << fileUrl(QStringLiteral("Other/page.htm"));
    QTest::newRow("dot-dot escape in a frame")
        << frame << QUrl(QStringLiteral("Content/../../Help2/page.htm")) << fileUrl(QStringLiteral("Help2/page.htm"));
    QTest::newRow("sibling with the folder as prefix")
        << host << fileUrl(QStringLiteral("Help2/page.htm")) << fileUrl(QStringLiteral("Help2/page.htm"));
    QTest::newRow("letter case differs") << frame << fileUrl(QStringLiteral("help/Content/Topic.htm"))
                                         << fileUrl(QStringLiteral("help/Content/Topic.htm"));
}

void NavigationTest::urlsOutsideFolder_handedToDesktop()
{
    QFETCH(QString, via);
    QFETCH(QUrl, url);
    QFETCH(QUrl, handedOver);

    const QString address = url.toString(QUrl::FullyEncoded);
    if (via == QLatin1String("host"))
        panel->showUrl(url);
    else if (via == QLatin1String("frame"))
        runJavaScript(page(), QStringLiteral("document.getElementById('topic').src = '%1'").arg(address));
    else
        QVERIFY(clickLink(address));
    QTRY_COMPARE_WITH_TIMEOUT(desktop->openedUrls.size(), 1, loadTimeout);
    QCOMPARE(desktop->openedUrls.first(), handedOver);
    QCOMPARE(page()->url(), defaultUrl);
    QCOMPARE(lastFrame(), fileUrl(QStringLiteral("Help/Content/Start.htm")));
    QCOMPARE(desktop->openedUrls.size(), 1);
}

void NavigationTest::programFiles_neitherShownNorHandedOn_data()
{
    QTest::addColumn<QString>("relativePath");
    QTest::newRow("execute bit") << QStringLiteral("Other/tool");
    QTest::newRow("desktop entry") << QStringLiteral("Other/launch.desktop");
    QTest::newRow("windows program") << QStringLiteral("Other/setup.exe");
}

void NavigationTest::programFiles_neitherShownNorHandedOn()
{
    QFETCH(QString, relativePath);
    const QUrl url = fileUrl(relativePath);

    QSignalSpy loads(panel->topicView(), &QWebEngineView::loadFinished);
    panel->showUrl(url);
    QVERIFY(loads.wait(loadTimeout));
    QCOMPARE(loads.first().first().toBool(), false);
    QCOMPARE(log->linesStartingWith(QStringLiteral("Debug: Refused")),
             QStringList{QStringLiteral("Debug: Refused to hand the URL to the desktop: QUrl(\"")
                         + url.toDisplayString() + QStringLiteral("\")")});
    QVERIFY(desktop->openedUrls.isEmpty());
    QCOMPARE(page()->url(), defaultUrl);
}

void NavigationTest::otherSchemesAndBadUrls_neverLoad_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("logged");

    const auto row = [](const char *name, const QUrl &url, const char *logged) {
        QTest::newRow(name) << url << QString::fromUtf8(logged);
    };
    row("empty", QUrl(), "QUrl(\"\")");
    row("invalid", QUrl(QStringLiteral("http://[::1")), "QUrl(\"\")");
    row("relative", QUrl(QStringLiteral("Content/Topic.htm")), "QUrl(\"Content/Topic.htm\")");
    row("about", QUrl(QStringLiteral("about:blank")), "QUrl(\"about:blank\")");
    row("javascript", QUrl(QStringLiteral("javascript:document.title='taken'")),
        "QUrl(\"javascript:document.title='taken'\")");
    row("data", QUrl(QStringLiteral("data:text/html,<title>taken</title>")),
        "QUrl(\"data:text/html,%3Ctitle%3Etaken%3C/title%3E\")");
    row("ftp", QUrl(QStringLiteral("ftp://example.invalid/x")), "QUrl(\"ftp://example.invalid/x\")");
    row("custom protocol", QUrl(QStringLiteral("veltrane:run?x=1")), "QUrl(\"veltrane:run?x=1\")");
}

void NavigationTest::otherSchemesAndBadUrls_neverLoad()
{
    QFETCH(QUrl, url);
    QFETCH(QString, logged);

    QSignalSpy starts(panel->topicView(), &QWebEngineView::loadStarted);
    QSignalSpy changes(panel->topicView(), &QWebEngineView::urlChanged);
    panel->showUrl(url);
    QCOMPARE(log->linesStartingWith(QStringLiteral("Debug: Refused")),
             QStringList{QStringLiteral("Debug: Refused to load the URL into the view: ") + logged});

    // A round trip through the page: anything the call had started would be under way by now.
    QCOMPARE(runJavaScript(page(), QStringLiteral("document.title")).toString(), QStringLiteral("Default"));
    QCOMPARE(starts.size(), 0);
    QCOMPARE(changes.size(), 0);
    QCOMPARE(page()->url(), defaultUrl);
    QVERIFY(desktop->openedUrls.isEmpty());
}

void NavigationTest::failedLoad_logsUnsuccessfully()
{
    const QUrl missing = fileUrl(QStringLiteral("Help/Content/Missing.htm"));
    QSignalSpy loads(panel->topicView(), &QWebEngineView::loadFinished);
    panel->showUrl(missing);
    QVERIFY(loads.wait(loadTimeout));
    QCOMPARE(loads.first().first().toBool(), false);
    QCOMPARE(log->linesStartingWith(QStringLiteral("Info: Loading of URL")).last(),
             loadLine(missing, " unsuccessfully"));
}

void NavigationTest::eightActions_hidden()
{
    const QWebEnginePage::WebAction hidden[] = {
        QWebEnginePage::ViewSource,          QWebEnginePage::SavePage,           QWebEnginePage::OpenLinkInThisWindow,
        QWebEnginePage::OpenLinkInNewWindow, QWebEnginePage::OpenLinkInNewTab,   QWebEnginePage::DownloadLinkToDisk,
        QWebEnginePage::DownloadImageToDisk, QWebEnginePage::DownloadMediaToDisk};
    for (const QWebEnginePage::WebAction action : hidden)
        QVERIFY2(!page()->action(action)->isVisible(), qPrintable(page()->action(action)->text()));
    for (const QWebEnginePage::WebAction action :
         {QWebEnginePage::Back, QWebEnginePage::Forward, QWebEnginePage::Copy, QWebEnginePage::CopyLinkToClipboard})
        QVERIFY2(page()->action(action)->isVisible(), qPrintable(page()->action(action)->text()));
}

HELPVIEWER_TEST_MAIN(NavigationTest)
#include "tst_navigation.moc"
