#include "TestMain.h"
#include "TestTools.h"
#include "ViewerProcess.h"
#include "core/AppInfo.h"
#include "core/SettingsKeys.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <csignal>
#include <sys/stat.h>

#include <sys/stat.h>

namespace {

constexpr int exitTimeoutMs = 120000;
// How long the printed topic holds up its own load: far longer than the close takes to arrive.
constexpr int topicLoadMs = 5000;

const QByteArray hideWindow = R"({"command":{"showWindow":false}})"
                              "\n";

bool savedWindowRect(const ViewerProcess &viewer)
{
    const QSettings settings(viewer.settingsFilePath(), QSettings::IniFormat);
    return settings.contains(SettingsKeys::windowRectLeft()) && settings.contains(SettingsKeys::windowRectWidth())
        && settings.value(SettingsKeys::windowRectWidth()).toInt() > 0;
}

// Started, connected, shown; hidden again by the host when asked.
bool startViewer(ViewerProcess &viewer, const QStringList &arguments, bool hidden)
{
    viewer.start(arguments);
    if (!viewer.waitForConnection() || !viewer.waitForVisibleWindow())
        return false;
    if (!hidden)
        return true;
    viewer.send(hideWindow);
    return viewer.waitForNoVisibleWindow();
}

QString xdotoolOutput(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The search also matches other windows of the process, so each one's name is read back.
QString windowNamed(const ViewerProcess &viewer, const QString &name)
{
    QString found;
    waitUntil(
        [&] {
            const QStringList windows
                = xdotoolOutput({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                 QString::number(viewer.processId()), QStringLiteral("--name"), name})
                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            for (const QString &window : windows) {
                if (xdotoolOutput({QStringLiteral("getwindowname"), window}) == name)
                    found = window;
            }
            return !found.isEmpty();
        },
        60000);
    return found;
}

bool endedAsClose(const ViewerProcess &viewer)
{
    return !viewer.isRunning() && viewer.exitStatus() == QProcess::NormalExit && viewer.exitCode() == 0
        && savedWindowRect(viewer);
}

} // namespace

// The real executable ended by the system, by its host and by its window while it prints.
class ViewerLifetimeTest final : public QObject
{
    Q_OBJECT
private slots:
    void systemSignal_closesAsTheWindowWould_data();
    void systemSignal_closesAsTheWindowWould();
    void hostGone_endsOnlyAHiddenViewer_data();
    void hostGone_endsOnlyAHiddenViewer();
    void closedWhilePrinting_printFinishesThenProcessEnds();
    void pipeAsTopic_refusedAndCloseEnds();
};

void ViewerLifetimeTest::systemSignal_closesAsTheWindowWould_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<bool>("aliasMapFifo"); // the help's alias map a FIFO that no one writes

    for (const auto &[name, number] : {std::pair{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}}) {
        QTest::addRow("%s, visible", name) << number << false << false;
        QTest::addRow("%s, hidden", name) << number << true << false;
    }
    QTest::newRow("SIGTERM, visible, the alias map a FIFO") << SIGTERM << false << true;
}

void ViewerLifetimeTest::systemSignal_closesAsTheWindowWould()
{
    QFETCH(int, signalNumber);
    QFETCH(bool, hidden);
    QFETCH(bool, aliasMapFifo);

    ViewerProcess viewer;
    QTemporaryDir fifoHelp;
    QString defaultPage = sampleDefaultPage().toString();
    if (aliasMapFifo) {
        QVERIFY(writeFile(fifoHelp.filePath(QStringLiteral("Default.htm")), "<title>Piped</title>"));
        QVERIFY(QDir(fifoHelp.path()).mkpath(QStringLiteral("Data")));
        QCOMPARE(::mkfifo(QFile::encodeName(fifoHelp.filePath(QStringLiteral("Data/Alias.xml"))).constData(), 0600),
                 0);
        defaultPage = QUrl::fromLocalFile(fifoHelp.filePath(QStringLiteral("Default.htm"))).toString();
    }
    QVERIFY(startViewer(viewer, viewer.hostArguments(defaultPage), hidden));
    // The map is read on a thread that the exit waits for: a FIFO it opened would keep the process alive.
    if (aliasMapFifo)
        QVERIFY(viewer.waitForLogLine(QStringLiteral("is not a regular file")));
    QVERIFY(!QFile::exists(viewer.settingsFilePath()) || !savedWindowRect(viewer));
    QCOMPARE(::kill(pid_t(viewer.processId()), signalNumber), 0);
    QVERIFY(viewer.waitForExit(exitTimeoutMs));
    QVERIFY2(endedAsClose(viewer), qPrintable(viewer.describe()));
    QVERIFY(viewer.logLines().contains(QStringLiteral("Info: Asked by the system to end: closing.")));
}

void ViewerLifetimeTest::hostGone_endsOnlyAHiddenViewer_data()
{
    QTest::addColumn<bool>("hidden");

    QTest::newRow("hidden: ends") << true;
    QTest::newRow("visible: stays for the reader") << false;
}

void ViewerLifetimeTest::hostGone_endsOnlyAHiddenViewer()
{
    QFETCH(bool, hidden);

    ViewerProcess viewer;
    QVERIFY(startViewer(viewer, viewer.hostArguments(), hidden));
    viewer.connection()->disconnectFromHost();
    if (hidden) {
        QVERIFY(viewer.waitForExit(exitTimeoutMs));
        QVERIFY(endedAsClose(viewer));
        QVERIFY(viewer.logLines().contains(
            QStringLiteral("Info: The host's connection ended while the window was hidden: closing.")));
        return;
    }
    // The viewer has seen the connection end when it logs the socket's error.
    QVERIFY(viewer.waitForLogLine(QStringLiteral("RemoteHostClosedError")));
    QVERIFY(viewer.isRunning());
    QVERIFY(viewer.waitForVisibleWindow(0));
    QVERIFY(viewer.requestClose());
    QVERIFY(viewer.waitForExit(exitTimeoutMs));
    QVERIFY(endedAsClose(viewer));
}

// The topic takes seconds to load (a script of its own holds it up), so the close arrives while the print to a file
// is still running.
void ViewerLifetimeTest::closedWhilePrinting_printFinishesThenProcessEnds()
{
    QTemporaryDir help;
    QVERIFY(help.isValid());
    QVERIFY(writeFile(help.filePath(QStringLiteral("Default.htm")),
                      "<html><head><title>Long Topic</title></head><body>"
                      "<button style='position:fixed; left:0; top:0; width:100%; height:100%'"
                      " onclick='window.print()'>Print</button></body></html>"));
    QByteArray topic = "<html><body><h1>Title page</h1>";
    for (int i = 0; i < 300; ++i)
        topic += "<p>Walls, doors and windows of the model are drawn in layers: paragraph " + QByteArray::number(i)
            + ".</p>";
    topic += "<script>const until = Date.now() + " + QByteArray::number(topicLoadMs)
        + "; while (Date.now() < until) {}</script>";
    QVERIFY(writeFile(help.filePath(QStringLiteral("Content/_TitlePage.htm")), topic + "</body></html>"));

    ViewerProcess viewer;
    viewer.start(viewer.hostArguments(QUrl::fromLocalFile(help.filePath(QStringLiteral("Default.htm"))).toString()));
    QVERIFY(viewer.waitForConnection());
    // A page prints only at the reader's click: one on the page, which is a button all over.
    QVERIFY(viewer.waitForLogLine(QStringLiteral("Default.htm\") ' finished  successfully.")));
    const QString mainWindow = windowNamed(viewer, AppInfo::applicationName());
    QVERIFY(!mainWindow.isEmpty());
    constexpr int inPage = 300;
    QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), mainWindow, QStringLiteral("--sync"),
                     QString::number(inPage), QString::number(inPage)}));
    QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    // The print dialog, answered with its default: print to a PDF file in HOME, named after the page.
    const QString dialog = windowNamed(viewer, QStringLiteral("Print"));
    QVERIFY2(!dialog.isEmpty(), "no print dialog");
    const QString printed = QDir(viewer.environment().home()).filePath(QStringLiteral("Long Topic.pdf"));
    // A key that arrives before the dialog has taken the focus is lost, so it is pressed again while no print
    // has begun.
    constexpr int attempts = 10;
    const auto dialogShown = [&] {
        return xdotoolOutput({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                              QString::number(viewer.processId()), QStringLiteral("--name"), QStringLiteral("Print")})
            .contains(dialog);
    };
    for (int attempt = 0; attempt < attempts && dialogShown(); ++attempt) {
        if (!xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog}))
            continue;
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        waitUntil([&] { return QFile::exists(printed) || !dialogShown(); }, 3000);
    }
    // The dialog has gone: the job loads the topic, which holds it up for a good while.
    QVERIFY(!dialogShown());
    QVERIFY(!QFile::exists(printed));

    QVERIFY(viewer.requestClose());
    // The window goes at once; the process stays until the print is done.
    QVERIFY(viewer.waitForNoVisibleWindow(5000));
    QVERIFY(viewer.waitForExit(exitTimeoutMs));
    QVERIFY2(endedAsClose(viewer), qPrintable(viewer.describe()));
    QVERIFY(viewer.logLines().contains(QStringLiteral("Info: Waiting for 1 print or export job(s) to end.")));
    QVERIFY(QFile::exists(printed));
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {printed});
    QVERIFY(pdfinfo.waitForFinished(30000));
    QCOMPARE(pdfinfo.exitCode(), 0);
    QVERIFY(pdfinfo.readAllStandardOutput().contains("Pages:"));
}

// Opening a pipe blocks until a writer comes: as a topic or a frame of the help it would hold the engine's threads,
// and the process past its close.
void ViewerLifetimeTest::pipeAsTopic_refusedAndCloseEnds()
{
    QTemporaryDir help;
    QVERIFY(help.isValid());
    QVERIFY(writeFile(help.filePath(QStringLiteral("Default.htm")),
                      "<html><head><title>Default</title></head><body><iframe src='Content/pipe.htm'></iframe>"
                      "</body></html>"));
    const QString pipe = help.filePath(QStringLiteral("Content/pipe.htm"));
    QVERIFY(QDir(help.path()).mkpath(QStringLiteral("Content")));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    ViewerProcess viewer;
    QVERIFY(startViewer(
        viewer, viewer.hostArguments(QUrl::fromLocalFile(help.filePath(QStringLiteral("Default.htm"))).toString()),
        false));
    const auto refusals = [&viewer] {
        return viewer.logLines().filter(QStringLiteral("Refused to show the URL, not a regular file")).size();
    };
    // The frame first, then the host's topic.
    QVERIFY2(waitUntil([&] { return refusals() == 1; }, exitTimeoutMs),
             qPrintable(viewer.logLines().join(QLatin1Char('\n'))));
    const QString url = QUrl::fromLocalFile(pipe).toString(QUrl::FullyEncoded);
    viewer.send(R"({"command":{"showUrl":")" + url.toUtf8() + "\"}}\n");
    QVERIFY2(waitUntil([&] { return refusals() == 2; }, exitTimeoutMs),
             qPrintable(viewer.logLines().join(QLatin1Char('\n'))));
    QVERIFY(viewer.requestClose());
    QVERIFY(viewer.waitForExit(exitTimeoutMs));
    QVERIFY2(endedAsClose(viewer), qPrintable(viewer.logLines().join(QLatin1Char('\n'))));
}

HELPVIEWER_TEST_MAIN(ViewerLifetimeTest)
#include "tst_viewerlifetime.moc"
