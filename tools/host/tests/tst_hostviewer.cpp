// The real host driving the real viewer, as an integrator runs them.
#include "HostProcess.h"
#include "TestMain.h"
#include "TestTools.h"

#include <QUrl>
#include <algorithm>

namespace {

// The viewer starts Qt WebEngine on a virtual X server; give it time.
constexpr int kViewerTimeoutMs = 60000;

// The test's HOME is inherited by the host and from it by the viewer, so the viewer logs there.
bool waitForLogLine(const QString &part1, const QString &part2)
{
    return QTest::qWaitFor(
        [&] {
            const QStringList lines = readLines(viewerLogFilePath(qEnvironmentVariable("XDG_DATA_HOME")));
            return std::any_of(lines.cbegin(), lines.cend(),
                               [&](const QString &line) { return line.contains(part1) && line.contains(part2); });
        },
        kViewerTimeoutMs);
}

} // namespace

class TestHostViewer final : public QObject
{
    Q_OBJECT
private slots:
    void startsViewerNextToIt_quitEndsIt();
};

void TestHostViewer::startsViewerNextToIt_quitEndsIt()
{
    // Default port (a free one), viewer (next to the host) and help folder.
    HostProcess host({QStringLiteral("--id"), QStringLiteral("1001")});
    const quint16 port = host.listeningPort();
    QVERIFY(port != 0);
    QVERIFY2(host.waitForStderr("viewer connected", kViewerTimeoutMs), host.stderrText().constData());

    const QString page = sampleDefaultPage().toString();
    QVERIFY(waitForLogLine(QStringLiteral("Application args:"),
                           QStringLiteral("\"127.0.0.1\", \"%1\", \"%2\", \"-id\", \"1001\")").arg(port).arg(page)));
    QVERIFY(waitForLogLine(page + QStringLiteral("#cshid=1001"), QStringLiteral(" successfully.")));

    host.process.write("show\nquit\n");
    QCOMPARE(host.nextLine(), R"(sent: {"command":{"showWindow":true}})");
    // Asked to end by SIGTERM, the viewer closes as its window would.
    QCOMPARE(host.nextLine(kViewerTimeoutMs), "viewer exited with code 0");
    QVERIFY(host.waitForStderr("note: default page " + page.toUtf8()));
    QVERIFY(host.waitForExit());
    QCOMPARE(host.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(host.process.exitCode(), 0);
}

HELPVIEWER_TEST_GUILESS_MAIN(TestHostViewer)
#include "tst_hostviewer.moc"
