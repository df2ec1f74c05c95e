// In-process measurements that need the viewer's own classes, each printed as one JSON object per line.
//
//   helpviewer_bench latency PAGE_URL COUNT [GAP_MS]
//       A MainWindow with a loopback host of its own. COUNT pairs of help ids, in alternating order: one written by
//       the host as a showId line, one loaded directly with load() on the same view; each timed from the write
//       (or the call) to the view's urlChanged.
//   helpviewer_bench pdf PAGE_URL HELP_ID OUTPUT_DIR COUNT
//       Shows the help id, then exports its topic COUNT times through the panel's own export slot, answering the
//       save dialog; each timed from the chosen file to the written PDF being handed to the desktop, and from the
//       hidden view's creation (the floor's span) to the same point.
//   helpviewer_bench aliasmap-generate HELP_DIR ENTRIES
//       Writes HELP_DIR/Data/Alias.xml with ENTRIES entries (ids in scrambled order, some links with fragments).
//   helpviewer_bench aliasmap HELP_DIR REPETITIONS
//       Alternates a bare QXmlStreamReader token scan of the file, the viewer's CSHIdMapper and a plain
//       std::map<int, QUrl> reader; wall time of each, and heap bytes each map keeps (glibc's mallinfo2).
//   helpviewer_bench aliasmap-once HELP_DIR scan|mapper|plainmap
//       One run of one of them, inside a function of its own, for callgrind --toggle-collect=helpviewerBench*.

#include "DesktopRecorder.h"
#include "TestTools.h"
#include "core/AppInfo.h"
#include "app/MainWindow.h"
#include "content/CSHIdMapper.h"
#include "output/OutputJob.h"
#include "panel/HelpViewerPanel.h"
#include "webview/HelpViewerWidget.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QXmlStreamReader>

#include <malloc.h>

#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace {

constexpr int startTimeoutMs = 60000;
constexpr int commandTimeoutMs = 10000;
constexpr int exportTimeoutMs = 60000;
constexpr int settleMs = 1000;
constexpr int modalPollMs = 1;
constexpr int defaultGapMs = 10;
// The sample help's alias map holds these ids.
constexpr int firstSampleId = 1001;
constexpr int sampleIdCount = 15;

void printJson(const QJsonObject &object)
{
    std::printf("%s\n", QJsonDocument(object).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}

int fail(const char *what)
{
    std::fprintf(stderr, "helpviewer_bench: %s\n", what);
    return 1;
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QUrl helpIdUrl(const QUrl &page, int id)
{
    QUrl url = page;
    url.setFragment(QStringLiteral("cshid=%1").arg(id));
    return url;
}

// The viewer as main() builds it, with the bench as its host.
class Viewer final
{
public:
    explicit Viewer(const QString &page)
    {
        server.listen(QHostAddress::LocalHost, 0);
        window = std::make_unique<MainWindow>(QHostAddress(QHostAddress::LocalHost), server.serverPort(), page,
                                              std::nullopt);
        view = window->helpPanel()->getWebView();
        QObject::connect(view, &QWebEngineView::loadFinished, view, [this] { loaded = true; });
        window->show();
    }

    bool start()
    {
        if (!waitUntil([this] { return server.hasPendingConnections() && loaded; }, startTimeoutMs))
            return false;
        host = server.nextPendingConnection();
        // Outside the window, so help ids are shown at once.
        QCursor::setPos(0, 0);
        runFor(settleMs);
        return true;
    }

    QTcpServer server;
    std::unique_ptr<MainWindow> window;
    HelpViewerWidget *view = nullptr;
    QTcpSocket *host = nullptr;
    bool loaded = false;
};

int runLatency(const QStringList &arguments)
{
    if (arguments.size() < 2)
        return fail("latency PAGE_URL COUNT [GAP_MS]");
    const QString page = arguments.at(0);
    const int count = arguments.at(1).toInt();
    const int gapMs = arguments.size() > 2 ? arguments.at(2).toInt() : defaultGapMs;
    Viewer viewer(page);
    if (!viewer.start())
        return fail("the viewer did not connect and load");
    const QUrl pageUrl(page, QUrl::TolerantMode);

    QElapsedTimer clock;
    clock.start();
    QString expectedFragment;
    qint64 changedAt = -1;
    QObject::connect(viewer.view, &QWebEngineView::urlChanged, viewer.view, [&](const QUrl &url) {
        if (changedAt < 0 && url.fragment() == expectedFragment)
            changedAt = clock.nsecsElapsed();
    });

    int nextId = 0;
    const auto takeId = [&nextId] { return firstSampleId + (nextId++ % sampleIdCount); };
    const auto measure = [&](const std::function<void(int)> &send) -> double {
        const int id = takeId();
        expectedFragment = QStringLiteral("cshid=%1").arg(id);
        changedAt = -1;
        const qint64 sentAt = clock.nsecsElapsed();
        send(id);
        if (!waitUntil([&] { return changedAt >= 0; }, commandTimeoutMs))
            return -1;
        const double ms = double(changedAt - sentAt) / 1e6;
        runFor(gapMs);
        return ms;
    };
    const std::function<void(int)> throughChannel = [&](int id) {
        viewer.host->write(QStringLiteral("{\"command\":{\"showId\":{\"id\":%1,\"force\":false}}}\n").arg(id).toUtf8());
        viewer.host->flush();
    };
    const std::function<void(int)> direct = [&](int id) { viewer.view->load(helpIdUrl(pageUrl, id)); };

    QJsonArray channelMs;
    QJsonArray directMs;
    int lost = 0;
    for (int i = 0; i < count; ++i) {
        const bool channelFirst = i % 2 == 0;
        const double first = measure(channelFirst ? throughChannel : direct);
        const double second = measure(channelFirst ? direct : throughChannel);
        const double channel = channelFirst ? first : second;
        const double load = channelFirst ? second : first;
        if (channel < 0 || load < 0) {
            ++lost;
            continue;
        }
        channelMs.append(channel);
        directMs.append(load);
    }
    printJson(
        {{QStringLiteral("channel"), channelMs}, {QStringLiteral("direct"), directMs}, {QStringLiteral("lost"), lost}});
    return 0;
}

int runPdf(const QStringList &arguments)
{
    if (arguments.size() < 4)
        return fail("pdf PAGE_URL HELP_ID OUTPUT_DIR COUNT");
    const QString page = arguments.at(0);
    const int helpId = arguments.at(1).toInt();
    const QDir outputDir(arguments.at(2));
    const int count = arguments.at(3).toInt();
    Viewer viewer(page);
    if (!viewer.start())
        return fail("the viewer did not connect and load");
    HelpViewerPanel *panel = viewer.window->helpPanel();
    panel->showId(helpId, true);
    if (!waitUntil([&] { return viewer.view->url().fragment() == QStringLiteral("cshid=%1").arg(helpId); },
                   commandTimeoutMs))
        return fail("the help id was not shown");
    runFor(settleMs);

    QElapsedTimer clock;
    clock.start();
    // Stands in for the desktop's PDF handler, which the panel calls once the file is written.
    DesktopRecorder desktop;
    qint64 openedAt = -1;
    desktop.onOpened = [&](const QUrl &) { openedAt = clock.nsecsElapsed(); };
    // The job reports its hidden view as it makes it: where the floor's span begins too.
    qint64 viewMadeAt = -1;
    OutputJob::setRunObserver([&](OutputJob *) { viewMadeAt = clock.nsecsElapsed(); });

    for (int i = 0; i < count; ++i) {
        const QString path = outputDir.filePath(QStringLiteral("viewer-%1.pdf").arg(i));
        QFile::remove(path);
        desktop.openedUrls.clear();
        qint64 chosenAt = -1;
        bool failed = false;
        QTimer modal;
        QObject::connect(&modal, &QTimer::timeout, &modal, [&] {
            QWidget *widget = QApplication::activeModalWidget();
            if (auto *dialog = qobject_cast<QFileDialog *>(widget)) {
                dialog->selectFile(path);
                chosenAt = clock.nsecsElapsed();
                viewMadeAt = -1;
                // QFileDialog hides accept(); through the base it is the same call a click on Save makes.
                static_cast<QDialog *>(dialog)->accept();
            } else if (auto *box = qobject_cast<QMessageBox *>(widget)) {
                failed = true;
                box->done(QMessageBox::Ok);
            }
        });
        modal.start(modalPollMs);
        QMetaObject::invokeMethod(panel, "exportPdf", Qt::QueuedConnection);
        const bool done = waitUntil([&] { return !desktop.openedUrls.isEmpty() || failed; }, exportTimeoutMs);
        modal.stop();
        if (!done || failed || chosenAt < 0 || QFileInfo(path).size() == 0)
            return fail("the export did not write its PDF");
        if (viewMadeAt < 0)
            return fail("the export reported no hidden view");
        // From the chosen file, and from the hidden view's creation (what the floor times).
        std::printf("pdf ok %.3f ms %.3f ms\n", double(openedAt - chosenAt) / 1e6,
                    double(openedAt - viewMadeAt) / 1e6);
        std::fflush(stdout);
        runFor(settleMs / 4);
    }
    OutputJob::setRunObserver({});
    return 0;
}

QString aliasFilePath(const QString &helpDir)
{
    return QDir(helpDir).filePath(QStringLiteral("Data/Alias.xml"));
}

QUrl defaultPageOf(const QString &helpDir)
{
    return QUrl::fromLocalFile(QDir(helpDir).absoluteFilePath(QStringLiteral("Default.htm")));
}

int runGenerate(const QStringList &arguments)
{
    if (arguments.size() < 2)
        return fail("aliasmap-generate HELP_DIR ENTRIES");
    const QString helpDir = arguments.at(0);
    const quint32 entries = arguments.at(1).toUInt();
    QDir().mkpath(QDir(helpDir).filePath(QStringLiteral("Data")));
    QFile file(aliasFilePath(helpDir));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail("cannot write the alias file");
    file.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- generated for the benchmark -->\n<HelpAliases>\n");
    QByteArray chunk;
    for (quint32 i = 0; i < entries; ++i) {
        // A multiplicative scramble: unique ids, in no order, as real files list them by topic rather than id.
        const auto id = qint32(i * 2654435761u);
        chunk += "  <Map Link=\"Chapter_" + QByteArray::number(i / 100) + "/Topic_" + QByteArray::number(i) + ".htm";
        if (i % 8 == 0)
            chunk += "#Section_2";
        chunk += "\" ResolvedId=\"" + QByteArray::number(id) + "\"/>\n";
        if (chunk.size() > (1 << 20)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    chunk += "</HelpAliases>\n";
    file.write(chunk);
    return 0;
}

std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

} // namespace

// Not inlined and not mangled, so callgrind can count exactly these.
extern "C" __attribute__((noinline)) int helpviewerBenchScan(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    QXmlStreamReader reader(&file);
    int starts = 0;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            ++starts;
    }
    return starts;
}

extern "C" __attribute__((noinline)) CSHIdMapper *helpviewerBenchMapper(const QUrl &defaultPage)
{
    auto *mapper = new CSHIdMapper(defaultPage);
    // The file is read on a thread of the mapper's own: until the map can answer.
    mapper->size();
    return mapper;
}

// The obvious reader, for scale: every entry a node of its own holding a full QUrl.
extern "C" __attribute__((noinline)) std::map<int, QUrl> *helpviewerBenchPlainMap(const QString &helpDir)
{
    auto *map = new std::map<int, QUrl>;
    QFile file(aliasFilePath(helpDir));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return map;
    const QString prefix = QUrl::fromLocalFile(QDir(helpDir).absoluteFilePath(QStringLiteral("Content/"))).toString();
    QXmlStreamReader reader(&file);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1String("Map"))
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        if (!attributes.hasAttribute(QLatin1String("Link")) || !attributes.hasAttribute(QLatin1String("ResolvedId")))
            continue;
        (*map)[attributes.value(QLatin1String("ResolvedId")).toInt()]
            = QUrl(prefix + attributes.value(QLatin1String("Link")).toString(), QUrl::TolerantMode);
    }
    return map;
}

namespace {

int runAliasMap(const QStringList &arguments)
{
    if (arguments.size() < 2)
        return fail("aliasmap HELP_DIR REPETITIONS");
    const QString helpDir = arguments.at(0);
    const int repetitions = arguments.at(1).toInt();
    const QString path = aliasFilePath(helpDir);
    const QUrl page = defaultPageOf(helpDir);
    const int entries = helpviewerBenchScan(path) - 1; // less the root element

    QJsonArray scanMs;
    QJsonArray mapperMs;
    QJsonArray plainMs;
    qint64 mapperHeap = -1;
    qint64 plainHeap = -1;
    QElapsedTimer timer;
    for (int i = 0; i < repetitions; ++i) {
        timer.start();
        const int starts = helpviewerBenchScan(path);
        scanMs.append(double(timer.nsecsElapsed()) / 1e6);
        if (starts != entries + 1)
            return fail("the scan changed its mind");

        const std::size_t beforeMapper = heapInUse();
        timer.start();
        std::unique_ptr<CSHIdMapper> mapper(helpviewerBenchMapper(page));
        mapperMs.append(double(timer.nsecsElapsed()) / 1e6);
        mapperHeap = qint64(heapInUse()) - qint64(beforeMapper);
        if (entries > 0 && mapper->getTopicUrl(0) == page)
            return fail("the mapper lacks the first entry");
        mapper.reset();

        const std::size_t beforePlain = heapInUse();
        timer.start();
        std::unique_ptr<std::map<int, QUrl>> plain(helpviewerBenchPlainMap(helpDir));
        plainMs.append(double(timer.nsecsElapsed()) / 1e6);
        plainHeap = qint64(heapInUse()) - qint64(beforePlain);
        if (plain->size() != std::size_t(entries))
            return fail("the plain map lost entries");
    }
    printJson({{QStringLiteral("entries"), entries},
               {QStringLiteral("scanMs"), scanMs},
               {QStringLiteral("mapperMs"), mapperMs},
               {QStringLiteral("plainMapMs"), plainMs},
               {QStringLiteral("mapperHeapBytes"), mapperHeap},
               {QStringLiteral("plainMapHeapBytes"), plainHeap}});
    return 0;
}

int runAliasMapOnce(const QStringList &arguments)
{
    if (arguments.size() < 2)
        return fail("aliasmap-once HELP_DIR scan|mapper|plainmap");
    const QString helpDir = arguments.at(0);
    const QString kind = arguments.at(1);
    if (kind == QLatin1String("scan"))
        return helpviewerBenchScan(aliasFilePath(helpDir)) > 0 ? 0 : 1;
    if (kind == QLatin1String("mapper")) {
        delete helpviewerBenchMapper(defaultPageOf(helpDir));
        return 0;
    }
    if (kind == QLatin1String("plainmap")) {
        delete helpviewerBenchPlainMap(helpDir);
        return 0;
    }
    return fail("unknown kind");
}

// Where start-up time goes inside the process: the viewer's window against a bare view, one of them per process.
int runConstruct(int argc, char *argv[])
{
    QElapsedTimer clock;
    clock.start();
    QApplication application(argc, argv);
    const double applicationMs = double(clock.nsecsElapsed()) / 1e6;
    const QStringList arguments = QCoreApplication::arguments().mid(2);
    if (arguments.size() < 2)
        return fail("construct viewer|floor PAGE_URL");
    const bool viewer = arguments.at(0) == QLatin1String("viewer");
    const QString page = arguments.at(1);
    QCoreApplication::setOrganizationName(AppInfo::organizationName());
    QCoreApplication::setApplicationName(AppInfo::applicationName());

    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    std::unique_ptr<QWidget> window;
    QWebEngineView *view = nullptr;
    qint64 constructStart = clock.nsecsElapsed();
    if (viewer) {
        auto *mainWindow
            = new MainWindow(QHostAddress(QHostAddress::LocalHost), server.serverPort(), page, std::nullopt);
        view = mainWindow->helpPanel()->getWebView();
        window.reset(mainWindow);
    } else {
        auto *bare = new QWebEngineView;
        bare->load(QUrl(page, QUrl::TolerantMode));
        view = bare;
        window.reset(bare);
    }
    const double constructMs = double(clock.nsecsElapsed() - constructStart) / 1e6;
    const qint64 showStart = clock.nsecsElapsed();
    window->show();
    const double showMs = double(clock.nsecsElapsed() - showStart) / 1e6;
    qint64 loadedAt = -1;
    QObject::connect(view, &QWebEngineView::loadFinished, view, [&] {
        if (loadedAt < 0)
            loadedAt = clock.nsecsElapsed();
    });
    waitUntil([&] { return loadedAt >= 0; }, startTimeoutMs);
    printJson({{QStringLiteral("application"), applicationMs},
               {QStringLiteral("construct"), constructMs},
               {QStringLiteral("show"), showMs},
               {QStringLiteral("loaded"), double(loadedAt) / 1e6}});
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2)
        return fail("latency | pdf | aliasmap-generate | aliasmap | aliasmap-once, see the source");
    const QString mode = QString::fromLocal8Bit(argv[1]);
    if (mode.startsWith(QLatin1String("aliasmap"))) {
        QCoreApplication application(argc, argv);
        const QStringList arguments = QCoreApplication::arguments().mid(2);
        if (mode == QLatin1String("aliasmap-generate"))
            return runGenerate(arguments);
        if (mode == QLatin1String("aliasmap"))
            return runAliasMap(arguments);
        if (mode == QLatin1String("aliasmap-once"))
            return runAliasMapOnce(arguments);
        return fail("unknown mode");
    }

    if (mode == QLatin1String("construct"))
        return runConstruct(argc, argv);

    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(AppInfo::organizationName());
    QCoreApplication::setOrganizationDomain(AppInfo::organizationDomain());
    QCoreApplication::setApplicationName(AppInfo::applicationName());
    const QStringList arguments = QCoreApplication::arguments().mid(2);
    if (mode == QLatin1String("latency"))
        return runLatency(arguments);
    if (mode == QLatin1String("pdf"))
        return runPdf(arguments);
    return fail("unknown mode");
}
