#include "IdLoggingHelp.h"
#include "TestMain.h"
#include "TestTools.h"
#include "ViewerProcess.h"

#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace IdLoggingHelp;

namespace {

constexpr int startTimeoutMs = 60000;
// Generous: these are correctness checks on a shared 2-core machine; bench/ measures how fast.
constexpr int effectTimeoutMs = 20000;
constexpr int floodTimeoutMs = 120000;
constexpr int floodIds = 10000;
constexpr int floodBatches = 100;
constexpr int floodSpreadMs = 1000;
constexpr int firstFloodId = 20001;
constexpr qint64 floodBytes = 50 * 1024 * 1024;
constexpr qint64 floodChunk = 1024 * 1024;
constexpr qint64 memoryBound = 30 * 1024 * 1024;

// Bytes that arrived at the viewer's end of the connection and that it has not read yet, from /proc (Linux, IPv4);
// -1 when the line is not found.
qint64 unreadByViewer(const QTcpSocket *host)
{
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return -1;
    const QString viewerEnd = QStringLiteral(":%1").arg(host->peerPort(), 4, 16, QLatin1Char('0')).toUpper();
    const QString hostEnd = QStringLiteral(":%1").arg(host->localPort(), 4, 16, QLatin1Char('0')).toUpper();
    const QStringList lines = QString::fromLatin1(table.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // sl local_address rem_address st tx_queue:rx_queue ...
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        if (fields.size() > 4 && fields.at(1).endsWith(viewerEnd) && fields.at(2).endsWith(hostEnd))
            return fields.at(4).section(QLatin1Char(':'), 1).toLongLong(nullptr, 16);
    }
    return -1;
}

// Resident memory of one process, from /proc (Linux).
qint64 residentBytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression rss(QStringLiteral(R"(^VmRSS:\s+(\d+) kB)"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = rss.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() * 1024 : -1;
}

} // namespace

class StressTest final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void floodOfIds_showWindowTakesEffectAndLastIdShown();
    void hostClosesMidLine_viewerStaysUsable_data();
    void hostClosesMidLine_viewerStaysUsable();
    void fiftyMebibytesWithoutLineBreak_memoryBounded();

private:
    // Starts the viewer on the stress page, shown, loaded, pointer outside its window, ids shown at once.
    bool startViewer(ViewerProcess &viewer);

    QTemporaryDir helpDir;
    QString pageUrl;
};

void StressTest::initTestCase()
{
    QVERIFY(helpDir.isValid());
    QVERIFY(IdLoggingHelp::write(helpDir.path()));
    pageUrl = QUrl::fromLocalFile(helpDir.filePath(QStringLiteral("Default.htm"))).toString();
}

bool StressTest::startViewer(ViewerProcess &viewer)
{
    viewer.start(viewer.hostArguments(pageUrl));
    if (!viewer.waitForConnection(startTimeoutMs)
        || !viewer.waitForLogLine(QStringLiteral("Default.htm\""), startTimeoutMs))
        return false;
    if (!viewer.waitForVisibleWindow(startTimeoutMs))
        return false;
    QCursor::setPos(0, 0);
    // A first id proves the viewer shows ids at once: the pointer is known to be outside.
    viewer.send(showIdLine(1));
    return viewer.waitForLogLine(shownFragment(1), startTimeoutMs);
}

void StressTest::floodOfIds_showWindowTakesEffectAndLastIdShown()
{
    ViewerProcess viewer;
    QVERIFY(startViewer(viewer));
    viewer.send(showWindowLine(false));
    QTRY_VERIFY_WITH_TIMEOUT(!viewer.waitForVisibleWindow(0), effectTimeoutMs);

    // 10,000 lines spread over one second, in writes of a hundred lines each.
    const int idsPerBatch = floodIds / floodBatches;
    QElapsedTimer clock;
    clock.start();
    int nextId = firstFloodId;
    for (int batch = 0; batch < floodBatches; ++batch) {
        while (clock.elapsed() < qint64(batch) * floodSpreadMs / floodBatches)
            QTest::qWait(1);
        QByteArray lines;
        for (int i = 0; i < idsPerBatch; ++i)
            lines += showIdLine(nextId++);
        viewer.send(lines);
    }
    const int lastId = nextId - 1;
    viewer.send(showWindowLine(true));
    const qint64 sentAt = clock.elapsed();
    QVERIFY(viewer.waitForVisibleWindow(effectTimeoutMs));
    qInfo("flood sent in %lld ms; window shown %lld ms after its command", sentAt, clock.elapsed() - sentAt);

    QVERIFY(viewer.waitForLogLine(shownFragment(lastId), floodTimeoutMs));
    qInfo("last id shown %lld ms after the flood", clock.elapsed() - sentAt);
    // Nothing older overtook it.
    QStringList shownLines = viewer.logLines().filter(QStringLiteral("Shown.htm?id="));
    QVERIFY(shownLines.last().contains(shownFragment(lastId)));
    QVERIFY(viewer.isRunning());
}

void StressTest::hostClosesMidLine_viewerStaysUsable_data()
{
    QTest::addColumn<QByteArray>("last");
    QTest::newRow("inside a command line") << QByteArray(R"({"command":{"showId":{"id":)");
    QTest::newRow("inside a UTF-8 character") << QByteArray("{\"command\":{\"showUrl\":\"file:///\xC3");
    QTest::newRow("after a command line and part of the next") << (showIdLine(7) + R"({"command":{"show)");
}

void StressTest::hostClosesMidLine_viewerStaysUsable()
{
    QFETCH(QByteArray, last);

    ViewerProcess viewer;
    QVERIFY(startViewer(viewer));
    viewer.send(last);
    viewer.connection()->disconnectFromHost();
    QVERIFY(viewer.waitForLogLine(QStringLiteral("Tcp Socket Error"), effectTimeoutMs));
    if (last.startsWith(showIdLine(7)))
        QVERIFY(viewer.waitForLogLine(shownFragment(7), effectTimeoutMs));

    // Still running, its window still there, and it still answers: a close request ends it cleanly.
    QVERIFY(viewer.isRunning());
    QVERIFY(viewer.waitForVisibleWindow(0));
    QVERIFY(viewer.requestClose());
    QVERIFY(viewer.waitForExit(effectTimeoutMs));
    QCOMPARE(viewer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(viewer.exitCode(), 0);
}

void StressTest::fiftyMebibytesWithoutLineBreak_memoryBounded()
{
    ViewerProcess viewer;
    QVERIFY(startViewer(viewer));
    const qint64 pid = viewer.processId();
    const qint64 before = residentBytes(pid);
    QVERIFY(before > 0);

    // An open document: the text could still become a command line, until the parser's bound says no.
    viewer.send(R"({"command":{"showUrl":")");
    const QByteArray chunk(floodChunk, 'a');
    qint64 peak = before;
    // Each chunk is read before the next goes out: what counts is what the viewer keeps, not how much the kernel
    // lets pile up for one read (its receive buffer may grow to tens of MiB, and the listener reads it all at once).
    for (qint64 sent = 0; sent < floodBytes; sent += chunk.size()) {
        viewer.send(chunk);
        // Waited for once: QTRY asks again after success, and the kernel's table, read while other connections
        // come and go, can miss the line for a moment.
        QVERIFY(QTest::qWaitFor(
            [&viewer] {
                return viewer.connection()->bytesToWrite() == 0 && unreadByViewer(viewer.connection()) == 0;
            },
            floodTimeoutMs));
        peak = std::max(peak, residentBytes(pid));
    }
    // The next line works, which also shows every byte before it has been read.
    viewer.send("\n" + showIdLine(2));
    QVERIFY(viewer.waitForLogLine(shownFragment(2), floodTimeoutMs));
    const qint64 after = residentBytes(pid);
    qInfo("resident: %lld MiB before, %lld MiB at most while flooded, %lld MiB after", before >> 20, peak >> 20,
          after >> 20);
    QVERIFY2(peak - before < memoryBound, qPrintable(QStringLiteral("grew %1 MiB").arg((peak - before) >> 20)));
    QVERIFY2(after - before < memoryBound, qPrintable(QStringLiteral("grew %1 MiB").arg((after - before) >> 20)));
    QVERIFY(viewer.isRunning());
}

HELPVIEWER_TEST_MAIN(StressTest)
#include "tst_stress.moc"
