#include "TestMain.h"
#include "ViewerProcess.h"

#include <QDir>
#include <QProcess>
#include <QTest>
#include <QUrl>

namespace {

constexpr int loadTimeoutMs = 60000;
constexpr int windowTimeoutMs = 15000;

QString loadLineOf(const QUrl &url)
{
    return QStringLiteral("Loading of URL ' QUrl(\"") + url.toString()
        + QStringLiteral("\") ' finished  successfully.");
}

// Whether the process has a mapped, viewable top-level window on the test's X server.
bool hasVisibleWindow(qint64 pid)
{
    QProcess xdotool;
    // No name pattern: with one, the search also matches the root window.
    xdotool.start(
        QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--onlyvisible")});
    if (!xdotool.waitForFinished())
        return false;
    return !xdotool.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace

class ChannelEndToEndTest final : public QObject
{
    Q_OBJECT
private slots:
    void hostCommands_takeEffectInTheViewer();
};

void ChannelEndToEndTest::hostCommands_takeEffectInTheViewer()
{
    const QString helpDir = QStringLiteral(HELPVIEWER_SAMPLE_HELP_DIR);
    const QUrl defaultPage = QUrl::fromLocalFile(QDir(helpDir).filePath(QStringLiteral("Default.htm")));
    const QUrl topic = QUrl::fromLocalFile(QDir(helpDir).filePath(QStringLiteral("Content/Walls/Wall_Tools.htm")));

    ViewerProcess viewer;
    viewer.start(viewer.hostArguments(defaultPage.toString()));
    QVERIFY(viewer.waitForConnection());
    QVERIFY2(viewer.waitForLogLine(loadLineOf(defaultPage), loadTimeoutMs),
             qPrintable(viewer.logLines().join(QLatin1Char('\n'))));
    QTRY_VERIFY_WITH_TIMEOUT(hasVisibleWindow(viewer.processId()), windowTimeoutMs);

    // A showUrl first, so the help id that follows loads the default page anew rather than only its fragment.
    viewer.send("{\"command\":{\"showUrl\":\"" + topic.toEncoded() + "\"}}\r\n");
    QVERIFY2(viewer.waitForLogLine(loadLineOf(topic), loadTimeoutMs),
             qPrintable(viewer.logLines().join(QLatin1Char('\n'))));

    // Forced, because the pointer may rest over the window; cut in two writes and ended by CRLF.
    viewer.send("{\"command\":{\"showId\":{\"id\":1002,");
    viewer.send("\"force\":true}}}\r\n");
    QUrl helpIdUrl = defaultPage;
    helpIdUrl.setFragment(QStringLiteral("cshid=1002"));
    QVERIFY2(viewer.waitForLogLine(loadLineOf(helpIdUrl), loadTimeoutMs),
             qPrintable(viewer.logLines().join(QLatin1Char('\n'))));

    viewer.send("{\"command\":{\"showWindow\":false}}\n");
    QTRY_VERIFY_WITH_TIMEOUT(!hasVisibleWindow(viewer.processId()), windowTimeoutMs);
    viewer.send("{\"command\":{\"showWindow\":true}}\n");
    QTRY_VERIFY_WITH_TIMEOUT(hasVisibleWindow(viewer.processId()), windowTimeoutMs);

    QCOMPARE(viewer.bytesFromViewer(), QByteArray());

    // The host going away leaves a window the user can go on reading.
    viewer.connection()->disconnectFromHost();
    QVERIFY(viewer.waitForLogLine(QStringLiteral("Debug: Tcp Socket Error  QAbstractSocket::RemoteHostClosedError"),
                                  windowTimeoutMs));
    QVERIFY(viewer.isRunning());
    QVERIFY(hasVisibleWindow(viewer.processId()));
}

HELPVIEWER_TEST_MAIN(ChannelEndToEndTest)
#include "tst_channel_e2e.moc"
