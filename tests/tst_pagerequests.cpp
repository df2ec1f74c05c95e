/*
 * Checks that help pages can read files inside the help folder while requests leading out of it
 * are refused. Some tests put URLs straight to NavigationPolicy::mayRequest(); the others show a
 * real page, have its script make a request, and read the outcome from a window variable and from
 * the captured log. They share one temporary tree, built once in initTestCase(), with the help
 * folder, a sibling folder holding the same files, and links between them. init() creates the log
 * capture and then the view for the tests that need a page, and cleanup() takes them down in
 * reverse.
 */
#include "HostileLinks.h"
#include "LogCapture.h"
#include "TestMain.h"
#include "TestTools.h"
#include "webview/HelpViewerWidget.h"
#include "webview/NavigationPolicy.h"

#include <QFile>
#include <QHostAddress>
#include <QImage>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>

#include <memory>

#include <sys/stat.h>

// Needed for the "type" column of mayRequest_data(), whose values travel in a QVariant.
Q_DECLARE_METATYPE(QWebEngineUrlRequestInfo::ResourceType)

namespace {

// In milliseconds, and a ceiling rather than a delay: the waits that use it end as soon as their
// condition holds.
constexpr int loadTimeout = 30000;

// Tries one kind of request from the page and leaves 'read' or 'refused' in window.answer.
const QByteArray requestScript = R"(
window.answer = '';
window.frameAnswer = '';
window.addEventListener('message', function (e) { window.frameAnswer = e.data; });
function tryRequest(kind, url) {
    window.answer = '';
    var done = function (a) { window.answer = a; };
    var element;
    if (kind === 'xhr') {
        var x = new XMLHttpRequest();
        try { x.open('GET', url, false); x.send(); done(x.responseText.length > 0 ? 'read' : 'refused'); }
        catch (e) { done('refused'); }
        return;
    }
    if (kind === 'fetch') {
        fetch(url).then(function (r) { return r.text(); })
            .then(function (t) { done(t.length > 0 ? 'read' : 'refused'); }, function () { done('refused'); });
        return;
    }
    if (kind === 'worker') {
        var worker = new Worker('Content/worker.js');
        worker.onmessage = function (e) { done(e.data); };
        worker.onerror = function () { done('refused'); };
        worker.postMessage(url);
        return;
    }
    if (kind === 'sharedworker') {
        if (typeof SharedWorker === 'undefined') {
            done('no shared workers');
            return;
        }
        var shared = new SharedWorker('Content/shared.js');
        shared.port.onmessage = function (e) { done(e.data); };
        shared.onerror = function () { done('refused'); };
        shared.port.postMessage(url);
        return;
    }
    if (kind === 'worklet') {
        new AudioContext().audioWorklet.addModule(url).then(function () { done('read'); },
                                                            function () { done('refused'); });
        return;
    }
    if (kind === 'websocket') {
        var socket = new WebSocket(url);
        socket.onopen = function () { done('read'); };
        socket.onerror = function () { done('refused'); };
        return;
    }
    if (kind === 'image') {
        element = new Image();
    } else if (kind === 'media') {
        element = document.createElement('audio');
        element.preload = 'auto';
        element.onloadeddata = function () { done('read'); };
    } else if (kind === 'script') {
        element = document.createElement('script');
    } else if (kind === 'style') {
        element = document.createElement('link');
        element.rel = 'stylesheet';
    } else if (kind === 'frame') {
        element = document.createElement('iframe');
        element.onload = function () {
            var d = null;
            try { d = element.contentDocument; } catch (e) {}
            done(d && d.title === 'Page' ? 'read' : 'refused');
        };
    }
    if (kind !== 'frame' && kind !== 'media')
        element.onload = function () { done('read'); };
    element.onerror = function () { done('refused'); };
    if (kind === 'style')
        element.href = url;
    else
        element.src = url;
    (kind === 'frame' || kind === 'media' ? document.body : document.head).appendChild(element);
}
)";

// A frame inside the folder that makes a request when asked and tells its parent what came of it.
const QByteArray probeFrame = R"(<!DOCTYPE html><html><head><meta charset='utf-8'><title>Probe</title></head><body>
<script>
window.addEventListener('message', function (e) {
    var x = new XMLHttpRequest();
    var a;
    try { x.open('GET', e.data, false); x.send(); a = x.responseText.length > 0 ? 'read' : 'refused'; }
    catch (err) { a = 'refused'; }
    parent.postMessage(a, '*');
});
</script></body></html>)";

// Workers that fetch what they are told and answer what came of it.
const QByteArray workerScript = R"(
onmessage = function (e) {
    fetch(e.data).then(function (r) { return r.text(); })
        .then(function (t) { postMessage(t.length > 0 ? 'read' : 'refused'); }, function () { postMessage('refused'); });
};
)";
// A shared worker is handed a port for each connection instead of a global message channel;
// assigning onmessage also starts the port. In a page without SharedWorker, as the test expects,
// this script is not run; it is there to give a real answer if the type turns up.
const QByteArray sharedWorkerScript = R"(
onconnect = function (c) {
    var port = c.ports[0];
    port.onmessage = function (e) {
        fetch(e.data).then(function (r) { return r.text(); })
            .then(function (t) { port.postMessage(t.length > 0 ? 'read' : 'refused'); },
                  function () { port.postMessage('refused'); });
    };
};
)";

// Builds a complete WAV file in memory: 44 bytes of header and 800 of samples, 844 in all. It has
// to be playable, because the 'media' request reports 'read' on the loadeddata event, which a
// broken file would not bring.
QByteArray wavFile()
{
    // 8 kHz, 8-bit mono, a tenth of a second of silence.
    const quint32 samples = 800;
    QByteArray wav;
    // Numbers in a WAV file are little-endian, whatever the machine: 8000, which is 0x1f40, is
    // appended as 40 1f 00 00.
    const auto u32 = [&wav](quint32 v) {
        for (int i = 0; i < 4; ++i)
            wav.append(char((v >> (8 * i)) & 0xff));
    };
    const auto u16 = [&wav](quint16 v) {
        wav.append(char(v & 0xff));
        wav.append(char(v >> 8));
    };
    wav.append("RIFF");
    // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk, 8
    // of the data chunk's header and the samples, here 836.
    u32(36 + samples);
    wav.append("WAVEfmt ");
    // The length of the format fields that follow: 2 + 2 + 4 + 4 + 2 + 2 bytes.
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    // Bytes per second, which equals the sample rate just because a sample takes one byte on one
    // channel. A change to the channels or the sample width must change this field and the next
    // one too.
    u32(8000);
    u16(1);
    u16(8);
    wav.append("data");
    u32(samples);
    // Unsigned 8-bit samples have their middle at 0x80, so this is silence; zeros would be the
    // lowest level.
    wav.append(QByteArray(samples, char(0x80)));
    return wav;
}

} // namespace

class PageRequestsTest final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void mayRequest_data();
    void mayRequest();

    void pageRequests_keptInsideFolder_data();
    void pageRequests_keptInsideFolder();
    void frameRequests_keptInsideFolder_data();
    void frameRequests_keptInsideFolder();
    void changedLink_refusedForGood();
    void sharedWorkers_unavailable();
    void webSocket_refusedBeforeConnecting();
    void sampleHelp_readsAliasMapAndFrames();

private:
    QString path(const QString &relative) const { return root.filePath(relative); }
    QUrl fileUrl(const QString &relative) const { return QUrl::fromLocalFile(path(relative)); }
    // Valid while a view exists, which is not the case in the tests that init() leaves without
    // one.
    QWebEnginePage *page() const { return view->page(); }
    void showView(const QUrl &url);
    bool refusalLogged(const QString &address) const;

    // Declared first and so destroyed last: the folder is still there while the members below go.
    QTemporaryDir root;
    QString helpFolder;
    // To Other/data.txt and Other/page.htm, from Help/Content/tricks-data and tricks-page.
    std::unique_ptr<HostileLinks> toData;
    std::unique_ptr<HostileLinks> toPage;
    // Null in the tests that init() leaves without a page, so refusalLogged() cannot be used
    // there.
    std::unique_ptr<LogCapture> log;
    std::unique_ptr<HelpViewerWidget> view;
};

// Lays out the tree once, before any data function runs. Help is the folder pages may read; Other
// lies beside it with files of the same names and contents, so a refusal there cannot be put down
// to a missing or broken file.
void PageRequestsTest::initTestCase()
{
    QVERIFY(root.isValid());
    helpFolder = path(QStringLiteral("Help"));
    // The request script is placed inside a script element, so its text must not contain a closing
    // script tag. The probe frame is part of the page from the start and has its listener in place
    // once the page has loaded.
    writeFile(path(QStringLiteral("Help/Default.htm")),
              "<!DOCTYPE html><html><head><meta charset='utf-8'><title>Default</title></head><body>"
              "<iframe id='probe' src='Content/Probe.htm'></iframe><script>"
                  + requestScript + "</script></body></html>");
    writeFile(path(QStringLiteral("Help/Content/Probe.htm")), probeFrame);
    writeFile(path(QStringLiteral("Help/Content/worker.js")), workerScript);
    writeFile(path(QStringLiteral("Help/Content/shared.js")), sharedWorkerScript);
    // A real picture, because an image element fires its load event just for data it can decode.
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    for (const char *folder : {"Help/Content", "Other"}) {
        const QString base = path(QString::fromUtf8(folder)) + QLatin1Char('/');
        writeFile(base + QStringLiteral("data.txt"), "secret\n");
        writeFile(base + QStringLiteral("script.js"), "window.scriptRan = true;\n");
        writeFile(base + QStringLiteral("style.css"), "body { margin: 0; }\n");
        writeFile(base + QStringLiteral("page.htm"),
                  "<!DOCTYPE html><html><head><meta charset='utf-8'><title>Page</title></head><body></body></html>");
        writeFile(base + QStringLiteral("sound.wav"), wavFile());
        QVERIFY(picture.save(base + QStringLiteral("picture.png"), "PNG"));
        // Each of these links stays in its own folder: the one in Help/Content is a link that may
        // be followed, the one in Other is outside with or without following it.
        QVERIFY(QFile::link(base + QStringLiteral("data.txt"), base + QStringLiteral("data-link.txt")));
    }
    for (const char *name : {"data.txt", "script.js", "style.css", "page.htm", "sound.wav", "picture.png"}) {
        const QString file = QString::fromUtf8(name);
        QVERIFY(QFile::link(path(QStringLiteral("Other/")) + file, path(QStringLiteral("Help/Content/away-")) + file));
    }
    // The same with a whole folder, so that Help/Away/data.txt reaches Other/data.txt although its
    // last component is no link. HelpLink is the opposite case, a second name for the help folder
    // itself.
    QVERIFY(QFile::link(path(QStringLiteral("Other")), path(QStringLiteral("Help/Away"))));
    QVERIFY(QFile::link(path(QStringLiteral("Help")), path(QStringLiteral("HelpLink"))));
    // Created here rather than in the constructor because the targets must exist by now, and the
    // data functions go through ways() later.
    toData = std::make_unique<HostileLinks>(path(QStringLiteral("Help/Content/tricks-data")),
                                            path(QStringLiteral("Other/data.txt")), path(QStringLiteral("chain-data")));
    toPage = std::make_unique<HostileLinks>(path(QStringLiteral("Help/Content/tricks-page")),
                                            path(QStringLiteral("Other/page.htm")), path(QStringLiteral("chain-page")));
    QVERIFY(toData->isValid() && toPage->isValid());
    // Nothing ever writes to this FIFO, so an ordinary open for reading would block.
    QCOMPARE(::mkfifo(QFile::encodeName(path(QStringLiteral("Help/Content/pipe.txt"))).constData(), 0600), 0);
    QVERIFY(
        QFile::link(path(QStringLiteral("Help/Content/pipe.txt")), path(QStringLiteral("Help/Content/pipe-link.txt"))));
    // The file gone.txt is not created anywhere; a symbolic link can be made without its target.
    QVERIFY(
        QFile::link(path(QStringLiteral("Help/Content/gone.txt")), path(QStringLiteral("Help/Content/dangling.txt"))));
}

// Runs before each data row as well, so every row that needs a page gets a freshly loaded one with
// empty answers and an empty log.
void PageRequestsTest::init()
{
    // These tests call the policy directly and need neither page nor log. The match is by the
    // start of the name, so a new test whose name begins the same way would find both pointers
    // null.
    const QByteArray function = QTest::currentTestFunction();
    if (function.startsWith("mayRequest") || function.startsWith("changedLink"))
        return;
    // Before the view, so that refusals during the first load are captured too.
    log = std::make_unique<LogCapture>();
    showView(fileUrl(QStringLiteral("Help/Default.htm")));
}

// Also replaces a view that is already there, as the sample help test does after init() has shown
// the default page.
void PageRequestsTest::showView(const QUrl &url)
{
    view = std::make_unique<HelpViewerWidget>(nullptr, url);
    // Attached before the event loop gets to run, so the end of the load cannot pass unnoticed.
    QSignalSpy loads(view.get(), &QWebEngineView::loadFinished);
    view->resize(800, 600);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    QVERIFY(loads.wait(loadTimeout));
    // The signal comes for a failed load as well; its argument tells the two apart.
    QCOMPARE(loads.first().first().toBool(), true);
}

void PageRequestsTest::cleanup()
{
    // The view goes first, so that the capture outlasts the page that is being logged.
    view.reset();
    log.reset();
}

// Looks for the address as a substring of the refusal lines, so it must be passed in the form the
// log writes; the callers use toDisplayString().
bool PageRequestsTest::refusalLogged(const QString &address) const
{
    for (const QString &line : log->linesStartingWith(QStringLiteral("Debug: Refused"))) {
        if (line.contains(address))
            return true;
    }
    return false;
}

void PageRequestsTest::mayRequest_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QWebEngineUrlRequestInfo::ResourceType>("type");
    QTest::addColumn<bool>("allowed");

    const auto xhr = QWebEngineUrlRequestInfo::ResourceTypeXhr;
    const auto image = QWebEngineUrlRequestInfo::ResourceTypeImage;
    const auto subFrame = QWebEngineUrlRequestInfo::ResourceTypeSubFrame;
    const auto socket = QWebEngineUrlRequestInfo::ResourceTypeWebSocket;
    const QString help = helpFolder;
    const auto file = [this](const char *relative) { return fileUrl(QString::fromUtf8(relative)); };
    const auto url = [](const char *text) { return QUrl(QString::fromUtf8(text)); };

    QTest::newRow("file inside") << help << file("Help/Content/data.txt") << xhr << true;
    // Being inside is what counts, not being there: the engine may find out for itself that the
    // file is missing. A link to nothing is expected to be refused all the same, further down.
    QTest::newRow("missing file inside") << help << file("Help/Content/none.txt") << xhr << true;
    QTest::newRow("frame inside") << help << file("Help/Content/page.htm") << subFrame << true;
    QTest::newRow("file outside") << help << file("Other/data.txt") << xhr << false;
    QTest::newRow("missing file outside") << help << file("Other/none.txt") << image << false;
    QTest::newRow("system file") << help << QUrl::fromLocalFile(QStringLiteral("/etc/passwd")) << xhr << false;
    // An empty relative path gives the root of the temporary tree, the folder above the help
    // folder.
    QTest::newRow("folder listing") << help << file("") << xhr << false;
    // The path begins with the same characters as the help folder, so comparing the two as plain
    // text without the separator would let it through.
    QTest::newRow("sibling with the folder as prefix") << help << file("Help2/data.txt") << xhr << false;
    QTest::newRow("linked file inside, target outside") << help << file("Help/Content/away-data.txt") << xhr << false;
    QTest::newRow("linked folder inside, target outside") << help << file("Help/Away/data.txt") << image << false;
    // Here the help folder is itself given by way of a link, and a file below it must still count
    // as inside.
    QTest::newRow("folder reached through a link")
        << path(QStringLiteral("HelpLink")) << file("HelpLink/Content/data.txt") << xhr << true;
    QTest::newRow("file on another machine") << help << url("file://server/share/data.txt") << xhr << false;
    // The path alone would be allowed; the host in the URL is what makes the difference.
    QTest::newRow("file inside on another machine")
        << help << QUrl(QStringLiteral("file://server") + help + QStringLiteral("/Content/data.txt")) << xhr << false;
    // The way is appended to the folder's URL as text and parsed as a URL, not encoded as a file
    // name would be.
    for (const HostileLinks::Way &way : toData->ways())
        QTest::addRow("%s", way.name.constData())
            << help << QUrl(fileUrl(QStringLiteral("Help/Content/tricks-data/")).toString() + way.path) << xhr << false;
    // Opening one blocks until a writer comes, in the engine's threads and at the end of the process.
    QTest::newRow("pipe inside") << help << file("Help/Content/pipe.txt") << xhr << false;
    QTest::newRow("link to a pipe inside") << help << file("Help/Content/pipe-link.txt") << subFrame << false;
    QTest::newRow("link to nothing inside") << help << file("Help/Content/dangling.txt") << xhr << false;
    // In the URL "Content%2Fdata.txt" is a single segment, yet decoded it names an existing file
    // inside the folder. It is expected to be refused regardless of where the decoded path leads.
    QTest::newRow("escaped separator") << help
                                       << QUrl(fileUrl(QStringLiteral("Help/Content")).toString()
                                               + QStringLiteral("%2Fdata.txt"))
                                       << xhr << false;
    // The file exists, but without a folder there is nothing it could be inside of.
    QTest::newRow("no help folder") << QString() << file("Help/Content/data.txt") << xhr << false;
    // Web sockets are refused by their kind, even to the local machine.
    QTest::newRow("web socket") << help << url("ws://127.0.0.1:9/") << socket << false;
    QTest::newRow("secure web socket") << help << url("wss://example.invalid/") << socket << false;
    // The engine's own rules apply to the rest.
    QTest::newRow("web image") << help << url("http://example.invalid/a.png") << image << true;
    QTest::newRow("data image") << help << url("data:image/png;base64,AAAA") << image << true;
}

void PageRequestsTest::mayRequest()
{
    QFETCH(QString, folder);
    QFETCH(QUrl, url);
    QFETCH(QWebEngineUrlRequestInfo::ResourceType, type);
    QFETCH(bool, allowed);

    QCOMPARE(NavigationPolicy::mayRequest(folder, url, type), allowed);
}

void PageRequestsTest::pageRequests_keptInsideFolder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("address"); // relative to the default page
    QTest::addColumn<bool>("read");

    // Pairs each kind of request with a file that this kind can really load, since several kinds
    // report success just for content they can use. Seven kinds with four places each make 28
    // rows.
    const struct
    {
        const char *kind;
        const char *file;
    } kinds[] = {{"xhr", "data.txt"},    {"fetch", "data.txt"}, {"image", "picture.png"}, {"script", "script.js"},
                 {"style", "style.css"}, {"frame", "page.htm"}, {"media", "sound.wav"}};
    for (const auto &k : kinds) {
        const QString file = QString::fromUtf8(k.file);
        // Addresses are resolved against Help/Default.htm: "Content/data.txt" is inside, while
        // "../Other/data.txt" climbs to the folder beside Help.
        QTest::addRow("%s inside", k.kind) << k.kind << QStringLiteral("Content/") + file << true;
        QTest::addRow("%s outside", k.kind) << k.kind << QStringLiteral("../Other/") + file << false;
        QTest::addRow("%s through a linked file", k.kind) << k.kind << QStringLiteral("Content/away-") + file << false;
        QTest::addRow("%s through a linked folder", k.kind) << k.kind << QStringLiteral("Away/") + file << false;
    }
    for (const HostileLinks::Way &way : toData->ways()) {
        for (const char *kind : {"xhr", "fetch"})
            QTest::addRow("%s, %s", kind, way.name.constData())
                << kind << QStringLiteral("Content/tricks-data/") + way.path << false;
    }
    // Frames get the links that lead to a page instead of the data file, because the script
    // recognises a frame that was read by the title "Page".
    for (const HostileLinks::Way &way : toPage->ways())
        QTest::addRow("frame, %s", way.name.constData())
            << "frame" << QStringLiteral("Content/tricks-page/") + way.path << false;
    QTest::newRow("xhr of a pipe inside") << "xhr"
                                          << "Content/pipe.txt" << false;
    QTest::newRow("worker fetch inside") << "worker"
                                         << "Content/data.txt" << true;
    QTest::newRow("worker fetch outside") << "worker"
                                          << "../Other/data.txt" << false;
    QTest::newRow("worker fetch through a linked folder") << "worker"
                                                          << "Away/data.txt" << false;
    QTest::newRow("worklet module outside") << "worklet"
                                            << "../Other/script.js" << false;
    QTest::newRow("xhr of a link inside to a file inside") << "xhr"
                                                           << "Content/data-link.txt" << true;
    QTest::newRow("xhr of a link outside to a file outside") << "xhr"
                                                             << "../Other/data-link.txt" << false;
    QTest::newRow("xhr of a system file") << "xhr"
                                          << "/etc/passwd" << false;
    // From the default page this is the folder that holds both Help and Other.
    QTest::newRow("xhr of a folder listing") << "xhr"
                                             << "../" << false;
}

void PageRequestsTest::pageRequests_keptInsideFolder()
{
    QFETCH(QString, kind);
    QFETCH(QString, address);
    QFETCH(bool, read);

    // Resolved here and not in the page, so that the address requested and the one looked for in
    // the log come from the same URL.
    const QUrl url = fileUrl(QStringLiteral("Help/Default.htm")).resolved(QUrl(address));
    runJavaScript(page(), QStringLiteral("tryRequest('%1', '%2')").arg(kind, url.toString(QUrl::FullyEncoded)));
    // Asks the page anew at each call; most kinds of request set the answer some time after
    // tryRequest() has returned.
    const auto answer = [this] { return runJavaScript(page(), QStringLiteral("window.answer")).toString(); };
    if (read) {
        QTRY_COMPARE_WITH_TIMEOUT(answer(), QStringLiteral("read"), loadTimeout);
        // A file that was read must not have been reported as refused as well.
        QVERIFY(!refusalLogged(url.toDisplayString()));
        return;
    }
    // A refused frame may end without an event of its own; the refusal in the log tells that it was judged.
    QTRY_VERIFY_WITH_TIMEOUT(!answer().isEmpty() || refusalLogged(url.toDisplayString()), loadTimeout);
    // An empty answer passes here, for the requests that end without an event.
    QCOMPARE_NE(answer(), QStringLiteral("read"));
    // Needed even when the page answered 'refused', since a missing or unusable file gives that
    // answer too; the log line shows that the rule was the cause. It may arrive after the answer,
    // hence the wait.
    QTRY_VERIFY_WITH_TIMEOUT(refusalLogged(url.toDisplayString()), loadTimeout);
}

void PageRequestsTest::frameRequests_keptInsideFolder_data()
{
    QTest::addColumn<QString>("address"); // relative to the frame
    QTest::addColumn<QString>("answer");

    QTest::newRow("inside") << "data.txt"
                            << "read";
    // From Content/Probe.htm this leads up to Help/Default.htm, which is still inside: climbing is
    // fine as long as it ends in the folder.
    QTest::newRow("alias map") << "../Default.htm"
                               << "read";
    QTest::newRow("outside") << "../../Other/data.txt"
                             << "refused";
    QTest::newRow("through a linked file") << "away-data.txt"
                                           << "refused";
    QTest::newRow("through a linked folder") << "../Away/data.txt"
                                             << "refused";
}

// The request is made by the frame, not by the page around it. The address goes to the frame as a
// message, the frame tries it with a synchronous XHR, and its answer comes back as a message that
// the outer page keeps in window.frameAnswer.
void PageRequestsTest::frameRequests_keptInsideFolder()
{
    QFETCH(QString, address);
    QFETCH(QString, answer);

    const QUrl url = fileUrl(QStringLiteral("Help/Content/Probe.htm")).resolved(QUrl(address));
    // The answer is emptied first, so that the wait below cannot take an earlier one for this one.
    // The target origin is '*' because pages from files have no origin that could be named.
    runJavaScript(page(),
                  QStringLiteral("window.frameAnswer = ''; document.getElementById('probe').contentWindow"
                                 ".postMessage('%1', '*')")
                      .arg(url.toString(QUrl::FullyEncoded)));
    QTRY_COMPARE_WITH_TIMEOUT(runJavaScript(page(), QStringLiteral("window.frameAnswer")).toString(), answer,
                              loadTimeout);
    // Checked both ways: a refused address must be in the log, and one that was read must not be.
    QCOMPARE(refusalLogged(url.toDisplayString()), answer == QLatin1String("refused"));
}

// The engine opens a file a moment after the rule looked at its path: a link seen pointing elsewhere since is
// refused for good, whatever it points at now.
void PageRequestsTest::changedLink_refusedForGood()
{
    // A name that no other test uses, because the refusal expected here lasts and could carry over
    // to another request for the same path.
    const QString link = path(QStringLiteral("Help/Content/swapped.txt"));
    const auto readable = [this, &link] {
        return NavigationPolicy::mayRequest(helpFolder, QUrl::fromLocalFile(link),
                                            QWebEngineUrlRequestInfo::ResourceTypeXhr);
    };
    QVERIFY(QFile::link(path(QStringLiteral("Help/Content/data.txt")), link));
    QVERIFY(readable());
    QVERIFY(QFile::remove(link));
    // The new target is inside the folder as well, so the change of target is the one reason left
    // for a refusal.
    QVERIFY(QFile::link(path(QStringLiteral("Help/Content/page.htm")), link));
    QVERIFY(!readable());
    QVERIFY(QFile::remove(link));
    QVERIFY(QFile::link(path(QStringLiteral("Help/Content/data.txt")), link));
    // The link is back to what it was when it was allowed, and must still be refused.
    QVERIFY(!readable());
}

// The engine asks no one about a shared worker's requests, so help pages get none.
void PageRequestsTest::sharedWorkers_unavailable()
{
    runJavaScript(page(),
                  QStringLiteral("tryRequest('sharedworker', '%1')")
                      .arg(fileUrl(QStringLiteral("Other/data.txt")).toString(QUrl::FullyEncoded)));
    // Read without waiting, since tryRequest() gives this answer before it returns when the type
    // is missing.
    QCOMPARE(runJavaScript(page(), QStringLiteral("window.answer")).toString(), QStringLiteral("no shared workers"));
}

void PageRequestsTest::webSocket_refusedBeforeConnecting()
{
    // A real listener, because connecting to a port where no one listens would also end in an
    // error and look like a refusal. The system picks a free port.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const QString address = QStringLiteral("ws://127.0.0.1:%1/").arg(server.serverPort());
    runJavaScript(page(), QStringLiteral("tryRequest('websocket', '%1')").arg(address));
    QTRY_COMPARE_WITH_TIMEOUT(runJavaScript(page(), QStringLiteral("window.answer")).toString(),
                              QStringLiteral("refused"), loadTimeout);
    // The event loop ran while waiting for the answer, so a connection that had got through would
    // be queued here by now.
    QVERIFY(!server.hasPendingConnections());
    // Compares the whole list, so loading the default page and its frame must not have been
    // refused anything either.
    QCOMPARE(
        log->linesStartingWith(QStringLiteral("Debug: Refused")),
        QStringList{
            QStringLiteral("Debug: Refused a request of the page, resource type 254 for QUrl(\"%1\")").arg(address)});
}

void PageRequestsTest::sampleHelp_readsAliasMapAndFrames()
{
    // The sample's default page reads its alias map by XHR and takes the title from the topic in its frame.
    showView(QUrl::fromLocalFile(QStringLiteral(HELPVIEWER_SAMPLE_HELP_DIR "/Default.htm")));
    view->loadTopicForId(1002);
    // The title changes some time after the topic is asked for, so it is polled.
    QTRY_COMPARE_WITH_TIMEOUT(runJavaScript(page(), QStringLiteral("document.title")).toString(),
                              QStringLiteral("Wall Defaults"), loadTimeout);
    // The capture has been running since init(), so this covers the default page shown first as
    // well as the sample.
    QCOMPARE(log->linesStartingWith(QStringLiteral("Debug: Refused")), QStringList());
}

HELPVIEWER_TEST_MAIN(PageRequestsTest)
#include "tst_pagerequests.moc"
