/*
 * Checks how InputListener, the viewer's end of the command channel, hands on the bytes it reads
 * from a TCP connection. Host plays the other side: it listens on loopback, starts a listener
 * against its own port and keeps the accepted socket to write through. Most tests watch
 * inputReceived directly and compare chunks of bytes, since the listener passes on what arrives
 * without joining it into lines; one test adds a CommandParser behind it to see that commands
 * survive a cut at different places. Because TCP may join two writes, a test that needs them apart
 * waits for the first to be received before it sends the second. The remaining tests cover a
 * closed connection, a refused one and the silence of the viewer's side.
 */
#include "LogCapture.h"
#include "TestMain.h"
#include "TestTools.h"
#include "channel/CommandParser.h"
#include "channel/InputListener.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <algorithm>
#include <memory>

namespace {

constexpr int connectTimeoutMs = 10000;
// How long a listener that wrongly reconnected would have had to show it.
constexpr int reconnectWindowMs = 500;

// The host's end of the channel: a real server on loopback and the viewer's connection to it.
class Host final
{
public:
    // Port 0 lets the system pick a free port, so tests that run side by side do not collide;
    // port() gives the number picked.
    Host() { server.listen(QHostAddress::LocalHost, 0); }

    quint16 port() const { return server.serverPort(); }

    // Starts a listener and waits until the server has accepted it.
    bool connectListener()
    {
        // The spy has to exist before the listener starts to connect, or the signal could pass
        // unseen.
        QSignalSpy accepted(&server, &QTcpServer::newConnection);
        listener = std::make_unique<InputListener>(nullptr, QHostAddress(QHostAddress::LocalHost), port());
        if (!accepted.wait(connectTimeoutMs))
            return false;
        // Taking the connection off the queue also matters later: hasPendingConnections() is then
        // true only for a further connection.
        peer = server.nextPendingConnection();
        return peer;
    }

    // flush() hands the bytes to the system at once as far as it takes them; the rest goes out
    // when the event loop runs. The peer must be connected, so connectListener() has to have
    // succeeded.
    void write(const QByteArray &bytes)
    {
        peer->write(bytes);
        peer->flush();
    }

    // Members are destroyed in reverse order, so the listener goes while the server still exists.
    // The accepted socket belongs to the server, and peer merely watches it.
    QTcpServer server;
    std::unique_ptr<InputListener> listener;
    QPointer<QTcpSocket> peer;
};


} // namespace

class InputListenerTest final : public QObject
{
    Q_OBJECT
private slots:
    void oneWriteWithTwoLines_oneInputReceived();
    void twoWrites_twoInputReceived();
    void largeWrite_readInBoundedSlices();
    void bytes_handedOnAsWritten_data();
    void bytes_handedOnAsWritten();
    void characterCutBetweenWrites_nextCommandCarriedOut_data();
    void characterCutBetweenWrites_nextCommandCarriedOut();
    void hostCloses_errorLoggedAndNoReconnect();
    void hostReceivesNoByte();
    void lineBuffered_handedOnWithNextBytesButNotAtDestruction_data();
    void lineBuffered_handedOnWithNextBytesButNotAtDestruction();
    void noServer_errorLogged_data();
    void noServer_errorLogged();
};

void InputListenerTest::oneWriteWithTwoLines_oneInputReceived()
{
    Host host;
    QVERIFY(host.connectListener());
    QSignalSpy received(host.listener.get(), &InputListener::inputReceived);

    host.write("{\"command\":{\"showWindow\":false}}\n{\"command\":{\"showWindow\":true}}\n");
    QVERIFY(received.wait());
    // A later write that arrives on its own shows that nothing of the first one came separately.
    host.write("marker");
    QTRY_COMPARE(received.count(), 2);
    QCOMPARE(received.at(0).at(0).toByteArray(),
             QByteArray("{\"command\":{\"showWindow\":false}}\n{\"command\":{\"showWindow\":true}}\n"));
    QCOMPARE(received.at(1).at(0).toByteArray(), QByteArray("marker"));
}

void InputListenerTest::twoWrites_twoInputReceived()
{
    Host host;
    QVERIFY(host.connectListener());
    QSignalSpy received(host.listener.get(), &InputListener::inputReceived);

    host.write("{\"command\":{\"sho");
    // Without this wait the two halves could reach the listener as a single read, and the count of
    // two would fail.
    QVERIFY(received.wait());
    host.write("wWindow\":true}}\n");
    QTRY_COMPARE(received.count(), 2);
    QCOMPARE(received.at(0).at(0).toByteArray(), QByteArray("{\"command\":{\"sho"));
    QCOMPARE(received.at(1).at(0).toByteArray(), QByteArray("wWindow\":true}}\n"));
}

void InputListenerTest::largeWrite_readInBoundedSlices()
{
    Host host;
    QVERIFY(host.connectListener());
    qsizetype total = 0;
    qsizetype largest = 0;
    // The slices are added up as they arrive and not collected in a spy, which would keep a copy
    // of the 8 MiB.
    QObject::connect(host.listener.get(), &InputListener::inputReceived, host.listener.get(),
                     [&](const QByteArray &input) {
                         total += input.size();
                         largest = std::max(largest, input.size());
                     });

    // 8 MiB are 8,388,608 bytes, so with slices of at most 65,536 bytes the listener has to emit
    // at least 128 times.
    constexpr qsizetype written = 8 * 1024 * 1024;
    host.write(QByteArray(written, 'x'));
    QTRY_COMPARE_WITH_TIMEOUT(total, written, 30000);
    QVERIFY2(largest <= 64 * 1024, qPrintable(QString::number(largest)));
}

// The host writes UTF-8 on every platform: the bytes reach the parser as they are, with no code page between.
void InputListenerTest::bytes_handedOnAsWritten_data()
{
    QTest::addColumn<QList<QByteArray>>("writes");

    QTest::newRow("ASCII") << QList<QByteArray>{"{\"command\":{\"showUrl\":\"file:///a b.htm\"}}\r\n"};
    // The 128 byte values with the top bit set, in rising order. As a whole they are not valid
    // UTF-8, so a detour through text would change them.
    QByteArray highBytes;
    for (int byte = 0x80; byte <= 0xFF; ++byte)
        highBytes.append(static_cast<char>(byte));
    QTest::newRow("bytes 0x80 to 0xFF") << QList<QByteArray>{highBytes};
    // The length is given because a QByteArray made from a plain literal would end at the first
    // NUL: a, NUL, b, NUL and the line feed make 5.
    QTest::newRow("NUL bytes") << QList<QByteArray>{QByteArray("a\0b\0\n", 5)};
    // "Wände" and a character of three bytes, each cut between its bytes.
    QTest::newRow("characters split across writes") << QList<QByteArray>{"W\xC3", "\xA4nde \xE2\x82", "\xAC\n"};
}

void InputListenerTest::bytes_handedOnAsWritten()
{
    QFETCH(QList<QByteArray>, writes);

    Host host;
    QVERIFY(host.connectListener());
    QSignalSpy received(host.listener.get(), &InputListener::inputReceived);
    QByteArray all;
    for (const QByteArray &bytes : writes) {
        // Each write has to produce exactly one signal, and the wait keeps it apart from the next
        // write.
        const qsizetype before = received.count();
        host.write(bytes);
        QVERIFY(received.wait());
        QCOMPARE(received.count(), before + 1);
        all += bytes;
    }
    QByteArray handedOn;
    for (const QList<QVariant> &arguments : std::as_const(received))
        handedOn += arguments.at(0).toByteArray();
    // Compares the joined bytes, so a byte lost, added or changed at a cut between two writes
    // shows up here.
    QCOMPARE(handedOn, all);
}

// A character, or a byte-order mark, cut between two writes at every byte: the command on the next line is carried
// out whole, whatever the transport did with the cut.
void InputListenerTest::characterCutBetweenWrites_nextCommandCarriedOut_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("expected");

    const QByteArray urlLine = "{\"command\":{\"showUrl\":\"file:///W\xC3\xA4nde \xF0\x9F\x98\x80.htm\"}}\n";
    // The expected text is the encoded form of the URL: the bytes C3 A4 become %C3%A4 and the
    // space becomes %20.
    const QString url = QStringLiteral("showUrl file:///W%C3%A4nde%20%F0%9F%98%80.htm");
    const QByteArray hideLine = "{\"command\":{\"showWindow\":false}}\n";
    // Beginnings of UTF-8 sequences that the line feed breaks off: E9 and E5 announce three bytes,
    // C3 two, and F0 9F is half of four. A decoder that took the line feed for a continuation byte
    // would join the broken line to the command behind it.
    for (const char *lone : {"\xE9", "\xE5", "\xC3", "\xF0\x9F"}) {
        QTest::addRow("a lone %s, then a command line", QByteArray(lone).toHex(' ').constData())
            << (QByteArray(lone) + "\n" + hideLine) << QStringList{"showWindow false"};
    }
    QTest::newRow("letters of two and four bytes") << (urlLine + hideLine) << QStringList{url, "showWindow false"};
    QTest::newRow("a byte-order mark before every line")
        << ("\xEF\xBB\xBF" + urlLine + "\xEF\xBB\xBF" + hideLine) << QStringList{url, "showWindow false"};
}

void InputListenerTest::characterCutBetweenWrites_nextCommandCarriedOut()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, expected);

    Host host;
    QVERIFY(host.connectListener());
    CommandParser parser;
    connect(host.listener.get(), &InputListener::inputReceived, &parser, &CommandParser::handleInputReceived);
    // Collects both kinds of command in one list, so the comparison covers their order as well as
    // their values.
    QStringList carriedOut;
    connect(&parser, &CommandParser::showUrl, this,
            [&](const QUrl &url) { carriedOut << QStringLiteral("showUrl ") + QString::fromLatin1(url.toEncoded()); });
    connect(&parser, &CommandParser::showWindow, this,
            [&](bool show) { carriedOut << QStringLiteral("showWindow ") + QLatin1String(show ? "true" : "false"); });
    QSignalSpy received(host.listener.get(), &InputListener::inputReceived);
    // Each text ends with a line break, so one connection serves every cut.
    for (qsizetype cut = 1; cut < text.size(); ++cut) {
        carriedOut.clear();
        received.clear();
        host.write(text.left(cut));
        // The parser must have the first part before the second is sent; otherwise both could
        // arrive together and nothing would have been cut.
        QVERIFY(received.wait());
        host.write(text.mid(cut));
        // Waits for the number of commands first; the next check then compares their content and
        // names the cut that failed.
        QTRY_COMPARE(carriedOut.size(), expected.size());
        QVERIFY2(carriedOut == expected, qPrintable(QStringLiteral("cut at %1: ").arg(cut) + carriedOut.join(u',')));
    }
}

void InputListenerTest::hostCloses_errorLoggedAndNoReconnect()
{
    Host host;
    QVERIFY(host.connectListener());
    QSignalSpy received(host.listener.get(), &InputListener::inputReceived);
    LogCapture log;

    host.write("{\"command\":{\"showWindow\":true}}\n");
    // disconnectFromHost() still sends what is waiting to be written before it closes, so the
    // command arrives ahead of the close.
    host.peer->disconnectFromHost();
    QTRY_COMPARE(log.lines(), QStringList{"Debug: Tcp Socket Error  QAbstractSocket::RemoteHostClosedError"});
    QCOMPARE(received.count(), 1);

    QTest::qWait(reconnectWindowMs);
    // The first connection was taken off the queue by connectListener(), so a pending one here
    // could only be a new attempt.
    QVERIFY(!host.server.hasPendingConnections());
    QCOMPARE(log.lines().size(), 1);
}

void InputListenerTest::hostReceivesNoByte()
{
    Host host;
    QVERIFY(host.connectListener());
    QSignalSpy received(host.listener.get(), &InputListener::inputReceived);
    // Set up before the listener goes, so that the end of the connection is caught by the wait
    // below.
    QSignalSpy closed(host.peer.data(), &QTcpSocket::disconnected);
    QByteArray fromViewer;
    connect(host.peer.data(), &QIODevice::readyRead, this, [&] { fromViewer += host.peer->readAll(); });

    host.write("{\"command\":{\"showId\":{\"id\":1001}}}\n{\"command\":{\"showWindow\":false}}\n");
    QVERIFY(received.wait());
    host.write("{\"command\":{\"showUrl\":\"file:///x.htm\"}}\n");
    QTRY_COMPARE(received.count(), 2);
    host.listener.reset();
    QVERIFY(closed.wait());
    // With the connection closed no byte can follow, so an empty result is final. This read picks
    // up what readyRead may not have announced.
    fromViewer += host.peer->readAll();
    QCOMPARE(fromViewer, QByteArray());
}

void InputListenerTest::lineBuffered_handedOnWithNextBytesButNotAtDestruction_data()
{
    QTest::addColumn<bool>("destroy");

    QTest::newRow("more bytes arrive") << false;
    QTest::newRow("listener destroyed") << true;
}

void InputListenerTest::lineBuffered_handedOnWithNextBytesButNotAtDestruction()
{
    QFETCH(bool, destroy);

    const QByteArray first = "{\"command\":{\"showWindow\":true}}\n";
    const QByteArray second = "{\"command\":{\"showWindow\":false}}\n";
    const QByteArray third = "{\"command\":{\"showUrl\":\"file:///x.htm\"}}\n";
    Host host;
    QVERIFY(host.connectListener());
    QList<QByteArray> received;
    // Makes the slot below write the second line once; later calls just record their input.
    bool secondWritten = false;
    // The socket announces no bytes that arrive while its announcement is being handled, so a line that comes
    // then stays in the listener's buffer until more bytes follow.
    connect(host.listener.get(), &InputListener::inputReceived, this, [&](const QByteArray &input) {
        received << input;
        if (secondWritten)
            return;
        secondWritten = true;
        host.write(second);
        host.peer->waitForBytesWritten(connectTimeoutMs);
        // Running the event loop inside the slot lets the second line reach the viewer's socket
        // while the listener is still handling the first.
        constexpr int rounds = 10;
        for (int round = 0; round < rounds; ++round)
            QCoreApplication::processEvents();
    });

    host.write(first);
    QTRY_VERIFY(secondWritten);
    // The second line has been sent by now but not handed on: it waits in the buffer.
    QCOMPARE(received, QList<QByteArray>{first});
    if (destroy) {
        // Nobody is left to carry out a command then: the window and its panel are going.
        host.listener.reset();
        QCOMPARE(received, QList<QByteArray>{first});
    } else {
        host.write(third);
        // The held line and the new one come as one chunk, in the order they were written. The
        // extra parentheses keep the commas in the braces from splitting the macro's arguments.
        QTRY_COMPARE(received, (QList<QByteArray>{first, second + third}));
    }
}

void InputListenerTest::noServer_errorLogged_data()
{
    QTest::addColumn<QHostAddress>("address");
    QTest::addColumn<QString>("expected");

    QTest::newRow("nothing listening") << QHostAddress(QHostAddress::LocalHost)
                                       << QStringLiteral("Debug: Tcp Socket Error  "
                                                         "QAbstractSocket::ConnectionRefusedError");
    QTest::newRow("null address") << QHostAddress()
                                  << QStringLiteral("Debug: Tcp Socket Error  "
                                                    "QAbstractSocket::HostNotFoundError");
}

void InputListenerTest::noServer_errorLogged()
{
    QFETCH(QHostAddress, address);
    QFETCH(QString, expected);

    // A port of 0 means that none was found, and the test stops there.
    const quint16 closedPort = unusedLocalPort();
    QVERIFY(closedPort);
    // The capture has to be in place before the listener is made, because constructing it starts
    // the connection whose failure is logged.
    LogCapture log;
    InputListener listener(nullptr, address, closedPort);
    QSignalSpy received(&listener, &InputListener::inputReceived);
    QTRY_COMPARE(log.lines(), QStringList{expected});
    QCOMPARE(received.count(), 0);
}

HELPVIEWER_TEST_GUILESS_MAIN(InputListenerTest)
#include "tst_inputlistener.moc"
