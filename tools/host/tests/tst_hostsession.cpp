// Runs the real help-host binary; a QTcpSocket in the test plays the viewer.
#include "HostProcess.h"
#include "TestMain.h"
#include "TestTools.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <algorithm>

namespace {

// Upper limit for one wait. The waits end as soon as their condition holds, so a passing test
// seldom comes near it.
constexpr int kTimeoutMs = HostProcess::defaultTimeoutMs;

// A command line as it goes over the wire.
QByteArray wire(const char *json)
{
    // The line feed ends a command on the connection; the JSON itself holds none.
    return QByteArray(json) + '\n';
}

const QByteArray kShowId7 = wire(R"({"command":{"showId":{"id":7,"force":false}}})");
const QByteArray kShow = wire(R"({"command":{"showWindow":true}})");
const QByteArray kHide = wire(R"({"command":{"showWindow":false}})");

// The viewer's end of the connection. It sends nothing and collects what the host writes, so a
// test can compare the exact bytes.
class Viewer final
{
public:
    // Only begins to connect. The connection is completed while a later wait runs the event loop.
    explicit Viewer(quint16 port) { socket.connectToHost(QHostAddress::LocalHost, port); }

    // Everything received so far, once it is at least as long as expected or the time is up.
    QByteArray receive(qsizetype expectedSize)
    {
        [[maybe_unused]] const bool enough = QTest::qWaitFor(
            [this, expectedSize] {
                // Data may arrive in several pieces, so they are joined until the expected size is
                // reached.
                received += socket.readAll();
                return received.size() >= expectedSize;
            },
            kTimeoutMs);
        // Empties the buffer, so the next call counts from zero. Bytes beyond the expected size
        // are returned too and make the caller's comparison fail.
        return std::exchange(received, {});
    }

    bool waitForDisconnected()
    {
        return QTest::qWaitFor([this] { return socket.state() == QAbstractSocket::UnconnectedState; }, kTimeoutMs);
    }

    QTcpSocket socket;
    QByteArray received;
};

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // An unreadable file gives an empty array, which then fails the comparison with the expected
    // content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList noViewer()
{
    // Port 0 lets the system choose, so tests do not collide over a port; the number is then read
    // from the host's first output line.
    return {QStringLiteral("--no-viewer"), QStringLiteral("--port"), QStringLiteral("0")};
}

} // namespace

// Each test starts a host of its own, so no queue or connection carries over from one test to the
// next.
class TestHostSession final : public QObject
{
    Q_OBJECT
private slots:
    void queuedCommandsGoOutOnConnect_badOnesAreSkipped();
    void laterConnectionReplacesEarlierOne();
    void help_listsTheCommands();
    void endOfInput_sendsLastLineAndKeepsRunning();
    void script_reportsLineOfErrorAndKeepsRunning();
    void startsViewer_withArgumentsAndExitsWithIt();
    void quit_terminatesStartedViewer();
    void badCommandLine_exitsWithError_data();
    void badCommandLine_exitsWithError();
};

// Covers commands typed before and after the viewer connects, with a bad line among each batch,
// and then an orderly quit.
void TestHostSession::queuedCommandsGoOutOnConnect_badOnesAreSkipped()
{
    HostProcess host(noViewer());
    const quint16 port = host.listeningPort();
    QVERIFY(port != 0);

    // No viewer is connected yet, so the valid command has to wait in the queue.
    host.process.write("id 7\nbogus 1\n");
    // The error for the second line shows that the first one has been read and queued.
    QVERIFY(host.waitForStderr("error: unknown command \"bogus\""));

    Viewer viewer(port);
    QCOMPARE(viewer.receive(kShowId7.size()), kShowId7);
    // The host echoes the payload without its line feed, hence chopped(1).
    QCOMPARE(host.nextLine(), "sent: " + kShowId7.chopped(1));

    host.process.write("id 99999999999\n"
                       "url file:///a b\"c\\\n"
                       "hide\n");
    QVERIFY(host.waitForStderr("error: id: \"99999999999\" is not a 32-bit integer"));
    const QByteArray url = wire(R"({"command":{"showUrl":"file:///a b\"c\\"}})");
    // One comparison over both commands also checks their order and that nothing was sent for the
    // bad line.
    QCOMPARE(viewer.receive(url.size() + kHide.size()), url + kHide);

    host.process.write("quit\n");
    QVERIFY(viewer.waitForDisconnected());
    QVERIFY(host.waitForExit());
    QCOMPARE(host.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(host.process.exitCode(), 0);
    // Quitting closes the connection without sending the viewer anything more.
    QCOMPARE(viewer.socket.readAll(), QByteArray());
}

void TestHostSession::help_listsTheCommands()
{
    HostProcess host(noViewer());
    QVERIFY(host.listeningPort() != 0);
    host.process.write("help\n");
    QByteArrayList listed;
    // An empty line, which nextLine() also gives on a time-out, ends the loop, so a host that
    // prints too little fails the comparison below rather than hanging the test.
    for (QByteArray line = host.nextLine(); !line.isEmpty(); line = host.nextLine()) {
        // Keeps the first word of the line, the command name; simplified() removes the indentation
        // before it.
        listed << line.simplified().split(' ').value(0);
        // Stops at the last command, as waiting for another line would use up the whole time-out.
        if (listed.constLast() == "quit")
            break;
    }
    QCOMPARE(listed, (QByteArrayList{"id", "id!", "url", "show", "hide", "raw", "wait", "help", "quit"}));
    // Shows that help was taken as a command and not listed as a reaction to an unknown one.
    QVERIFY(!host.stderrText().contains("unknown command"));
    host.process.write("quit\n");
    QVERIFY(host.waitForExit());
}

// The host serves one viewer at a time: a second connection closes the first and gets the commands
// from then on.
void TestHostSession::laterConnectionReplacesEarlierOne()
{
    HostProcess host(noViewer());
    const quint16 port = host.listeningPort();
    QVERIFY(port != 0);

    Viewer first(port);
    // Waiting here fixes the order of the two connections; otherwise it would not be certain which
    // one the host saw first.
    QVERIFY(host.waitForStderr("viewer connected"));
    Viewer second(port);
    QVERIFY(host.waitForStderr("replaces the previous one"));
    QVERIFY(first.waitForDisconnected());

    host.process.write("show\n");
    QCOMPARE(second.receive(kShow.size()), kShow);
    // Joins what was already collected with what is still in the socket, so a command sent to the
    // wrong viewer cannot go unnoticed.
    QCOMPARE(first.received + first.socket.readAll(), QByteArray());
}

// The end of standard input must complete an unfinished last line, but must not end the host.
void TestHostSession::endOfInput_sendsLastLineAndKeepsRunning()
{
    HostProcess host(noViewer());
    const quint16 port = host.listeningPort();
    QVERIFY(port != 0);

    // The last command has no line feed, so it can be recognised only once the channel is closed.
    // The wait before it also checks that a wait of zero lets the queue go on.
    host.process.write("wait 0\nid! 5");
    host.process.closeWriteChannel();

    Viewer viewer(port);
    const QByteArray forced = wire(R"({"command":{"showId":{"id":5,"force":true}}})");
    QCOMPARE(viewer.receive(forced.size()), forced);

    // Still serving after its input ended: it takes a new viewer.
    Viewer next(port);
    QVERIFY(host.waitForStderr("replaces the previous one"));
    // The message on standard error proves that the host handled the new connection, so this is
    // not just a host that has yet to notice the end of its input.
    QCOMPARE(host.process.state(), QProcess::Running);
}

// Errors in a script name the file and the line, and the commands around the bad one still run.
void TestHostSession::script_reportsLineOfErrorAndKeepsRunning()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString script = dir.filePath(QStringLiteral("commands.txt"));
    QVERIFY(writeFile(script, "# try it\r\nshow\r\nnonsense\r\nwait 10\r\nid 7\r\n"));

    HostProcess host(noViewer() << QStringLiteral("--script") << script);
    const quint16 port = host.listeningPort();
    QVERIFY(port != 0);
    // The error is reported before a viewer connects, so reading the script does not depend on a
    // connection.
    QVERIFY(host.waitForStderr("error: " + script.toUtf8() + ":3: unknown command \"nonsense\""));

    Viewer viewer(port);
    // Both valid commands arrive in script order, with the wait of 10 ms between them.
    QCOMPARE(viewer.receive(kShow.size() + kShowId7.size()), kShow + kShowId7);

    Viewer next(port);
    QVERIFY(host.waitForStderr("replaces the previous one"));
    QCOMPARE(host.process.state(), QProcess::Running);
}

// Follows a started viewer through its whole life: its arguments, its environment, the command it
// receives and its exit, which ends the host too.
void TestHostSession::startsViewer_withArgumentsAndExitsWithIt()
{
#ifdef Q_OS_WIN
    QSKIP("the stand-in viewer is a bash script");
#endif
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The blank in the folder name checks that the page URL reaches the viewer as one argument.
    const QString helpDir = dir.filePath(QStringLiteral("help folder"));
    QVERIFY(QDir().mkpath(helpDir));
    QVERIFY(writeFile(helpDir + QStringLiteral("/Default.htm"), "<html></html>"));
    const QString script = dir.filePath(QStringLiteral("commands.txt"));
    QVERIFY(writeFile(script, "id! 9\n"));

    // Stands in for the viewer: records how it was started, reads one command line, and exits with 3.
    const QString viewerPath = dir.filePath(QStringLiteral("viewer.sh"));
    const QByteArray record = QFile::encodeName(dir.path());
    // Bash opens /dev/tcp/HOST/PORT as a TCP connection, here as descriptor 3 for reading and
    // writing. ${NAME-unset} prints "unset" when the variable does not exist, which tells that
    // case from an empty value. The owner's execute permission lets the host start the script.
    QVERIFY(writeFile(viewerPath,
                      "#!/bin/bash\n"
                      "printf '%s\\n' \"$@\" > '"
                          + record
                          + "/args'\n"
                            "printf '%s\\n' \"${QTWEBENGINE_DISABLE_SANDBOX-unset}\" > '"
                          + record
                          + "/sandbox'\n"
                            "exec 3<>\"/dev/tcp/$1/$2\"\n"
                            "IFS= read -r line <&3\n"
                            "printf '%s\\n' \"$line\" > '"
                          + record
                          + "/received'\n"
                            "exit 3\n",
                      QFileDevice::ExeOwner));

    HostProcess host({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--viewer"), viewerPath,
                      QStringLiteral("--help-dir"), helpDir, QStringLiteral("--id"), QStringLiteral("42"),
                      QStringLiteral("--script"), script});
    const quint16 port = host.listeningPort();
    QVERIFY(port != 0);
    // The script reads this command before it exits, so the two output lines have a fixed order.
    QCOMPARE(host.nextLine(), R"(sent: {"command":{"showId":{"id":9,"force":true}}})");
    QCOMPARE(host.nextLine(), "viewer exited with code 3");
    QVERIFY(host.waitForExit());
    // The viewer's code 3 is reported in the output but does not become the host's own exit code.
    QCOMPARE(host.process.exitCode(), 0);

    const QString page = QUrl::fromLocalFile(helpDir + QStringLiteral("/Default.htm")).toString();
    // One argument per line: address, port, page URL, then -id and its value. The port must be the
    // one actually chosen, not the 0 from the command line.
    QCOMPARE(readFile(dir.filePath(QStringLiteral("args"))),
             "127.0.0.1\n" + QByteArray::number(port) + '\n' + page.toUtf8() + "\n-id\n42\n");
    QCOMPARE(readFile(dir.filePath(QStringLiteral("received"))),
             wire(R"({"command":{"showId":{"id":9,"force":true}}})"));
    // Only a root host switches the sandbox off, and only for the viewer.
    QCOMPARE(readFile(dir.filePath(QStringLiteral("sandbox"))), TestEnvironment::runningAsRoot() ? "1\n" : "unset\n");
}

// A quit command must also end a viewer that does not react to the closed connection.
void TestHostSession::quit_terminatesStartedViewer()
{
#ifdef Q_OS_WIN
    QSKIP("the stand-in viewer is a bash script");
#endif
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString script = dir.filePath(QStringLiteral("commands.txt"));
    QVERIFY(writeFile(script, "show\nquit\n"));
    // Connects and then blocks until it is terminated.
    const QString viewerPath = dir.filePath(QStringLiteral("viewer.sh"));
    // The second exec replaces the shell with sleep under the same process id, so the host's
    // signal reaches the sleeping process directly. Descriptor 3 is inherited, which keeps the
    // connection open meanwhile.
    QVERIFY(writeFile(viewerPath,
                      "#!/bin/bash\n"
                      "exec 3<>\"/dev/tcp/$1/$2\"\n"
                      "exec sleep 600\n",
                      QFileDevice::ExeOwner));

    // With --page the help folder plays no part, and the page need not exist because this viewer
    // does not load it.
    HostProcess host({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--viewer"), viewerPath,
                      QStringLiteral("--page"), QStringLiteral("file:///nowhere/Default.htm"),
                      QStringLiteral("--script"), script});
    QVERIFY(host.listeningPort() != 0);
    // The command queued before quit must still be delivered; quitting does not drop it.
    QCOMPARE(host.nextLine(), "sent: " + kShow.chopped(1));
    QCOMPARE(host.nextLine(), "viewer terminated");
    QVERIFY(host.waitForExit());
    QCOMPARE(host.process.exitCode(), 0);
}

// Rows up to "stray argument" fail while the command line is read; the last two pass that stage
// and fail when the session starts.
void TestHostSession::badCommandLine_exitsWithError_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("errorPart");

    // 65536 is the first number beyond the port range; as a 16-bit value it would turn into 0 and
    // be accepted.
    QTest::newRow("port out of range") << QStringList{QStringLiteral("--no-viewer"), QStringLiteral("--port"),
                                                      QStringLiteral("65536")}
                                       << QByteArray("\"65536\" is not a port number");
    QTest::newRow("port not a number") << QStringList{QStringLiteral("--no-viewer"), QStringLiteral("--port"),
                                                      QStringLiteral("x")}
                                       << QByteArray("\"x\" is not a port number");
    QTest::newRow("initial id not a number")
        << QStringList{QStringLiteral("--no-viewer"), QStringLiteral("--id"), QStringLiteral("abc")}
        << QByteArray("\"abc\" is not a 32-bit integer");
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--bogus")} << QByteArray("bogus");
    QTest::newRow("stray argument") << QStringList{QStringLiteral("--no-viewer"), QStringLiteral("extra")}
                                    << QByteArray("unexpected argument \"extra\"");
    // Uses --no-viewer, so the script is the one thing that can stop the start.
    QTest::newRow("missing script") << QStringList{QStringLiteral("--no-viewer"), QStringLiteral("--script"),
                                                   QStringLiteral("/nonexistent/commands.txt")}
                                    << QByteArray("cannot read script");
    QTest::newRow("missing viewer") << QStringList{QStringLiteral("--port"), QStringLiteral("0"),
                                                   QStringLiteral("--viewer"), QStringLiteral("/nonexistent/viewer")}
                                    << QByteArray("cannot start the viewer \"/nonexistent/viewer\"");
}

// Both kinds of failure must look alike from outside: a normal exit with code 1 and a line that
// begins with "error: ".
void TestHostSession::badCommandLine_exitsWithError()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, errorPart);

    HostProcess host(arguments);
    QVERIFY(host.waitForExit());
    // A crash could also leave a nonzero code, so the way the process ended is checked first.
    QCOMPARE(host.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(host.process.exitCode(), 1);
    const QByteArray diagnostics = host.stderrText();
    const QList<QByteArray> lines = diagnostics.split('\n');
    // The lines are searched one by one, because other output, such as the warning about a missing
    // page, may stand before the error. The prefix and the expected text must be on the same line.
    QVERIFY2(
        std::any_of(lines.cbegin(), lines.cend(),
                    [&](const QByteArray &line) { return line.startsWith("error: ") && line.contains(errorPart); }),
        diagnostics.constData());
}

HELPVIEWER_TEST_GUILESS_MAIN(TestHostSession)
#include "tst_hostsession.moc"
