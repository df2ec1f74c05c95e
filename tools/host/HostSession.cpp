#include "HostSession.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QProcessEnvironment>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <cerrno>
#include <cstdio>
#include <utility>

#ifdef Q_OS_WIN
#include <windows.h>

#include <thread>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

constexpr int kViewerStartTimeoutMs = 10000;
// How long the viewer may take to end after it was asked to, before it is killed: beyond the minute the viewer
// itself gives a print or export that is still running.
constexpr int kViewerTerminateGraceMs = 75000;
// How long quitting waits for the last bytes to leave the socket.
constexpr int kSocketDrainTimeoutMs = 2000;
constexpr qsizetype kStdinChunkSize = 4096;
const char kPrompt[] = "> ";

void printLine(FILE *stream, const QByteArray &text)
{
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stream);
    std::fputc('\n', stream);
    // Tests and scripts read these lines through pipes; do not let them sit in a buffer.
    std::fflush(stream);
}

void printNote(const QString &text)
{
    printLine(stderr, QByteArrayLiteral("note: ") + text.toUtf8());
}

#ifdef Q_OS_WIN
// Ctrl+Z at the start of a line, which ends a console's input.
constexpr wchar_t kConsoleEndOfInput = 0x1A;

// Windows has no notifier for a console or a pipe: a thread of its own blocks in the reads and hands each chunk to
// the session's thread, an empty one at the end. The relay outlives every session, as nothing can wake a read that
// blocks to end the thread.
class StdinRelay final : public QObject
{
    Q_OBJECT
signals:
    void received(const QByteArray &chunk);
};

StdinRelay *startStdinThread()
{
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (input == nullptr || input == INVALID_HANDLE_VALUE)
        return nullptr;
    DWORD consoleMode = 0;
    const bool console = GetConsoleMode(input, &consoleMode);
    auto *relay = new StdinRelay;
    std::thread([relay, input, console] {
        DWORD count = 0;
        if (console) {
            // ReadFile would hand typed text over in the console's code page; the lines are UTF-8 everywhere else.
            wchar_t units[kStdinChunkSize];
            while (ReadConsoleW(input, units, DWORD(kStdinChunkSize), &count, nullptr) && count > 0
                   && units[0] != kConsoleEndOfInput)
                emit relay->received(QString::fromWCharArray(units, int(count)).toUtf8());
        } else {
            char chunk[kStdinChunkSize];
            while (ReadFile(input, chunk, DWORD(kStdinChunkSize), &count, nullptr) && count > 0)
                emit relay->received(QByteArray(chunk, qsizetype(count)));
        }
        emit relay->received(QByteArray());
    }).detach();
    return relay;
}
#endif

// Qt WebEngine will not start as root with its sandbox on; Windows has no such user.
bool runningAsRoot()
{
#ifdef Q_OS_WIN
    return false;
#else
    return ::geteuid() == 0;
#endif
}

QByteArray listeningLine(quint16 port)
{
    return QByteArrayLiteral("listening on ") + QHostAddress(QHostAddress::LocalHost).toString().toUtf8() + ':'
        + QByteArray::number(port);
}

} // namespace

HostSession::HostSession(HostOptions sessionOptions, QObject *parent)
    : QObject(parent)
    , options(std::move(sessionOptions))
{
    waitTimer.setSingleShot(true);
    killTimer.setSingleShot(true);
    quitTimer.setSingleShot(true);
    connect(&server, &QTcpServer::newConnection, this, &HostSession::handleNewConnection);
    connect(&waitTimer, &QTimer::timeout, this, &HostSession::runPending);
    connect(&killTimer, &QTimer::timeout, this, [this] {
        printNote(QStringLiteral("the viewer did not end in time; killing it"));
        viewerProcess.kill();
    });
    connect(&quitTimer, &QTimer::timeout, this, [this] {
        if (viewerSocket)
            viewerSocket->abort();
        finishQuitIfDone();
    });
    connect(&viewerProcess, &QProcess::finished, this, &HostSession::handleViewerFinished);
}

HostSession::~HostSession()
{
    // The process member outlives this object's own part; it must not call back into it.
    disconnect(&viewerProcess, nullptr, this, nullptr);
    if (viewerProcess.state() != QProcess::NotRunning) {
        viewerProcess.kill();
        viewerProcess.waitForFinished();
    }
}

bool HostSession::start(QString *error)
{
    QByteArray script;
    if (!options.scriptPath.isEmpty()) {
        QFile file(options.scriptPath);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read script \"") + options.scriptPath + QStringLiteral("\": ")
                + file.errorString();
            return false;
        }
        script = file.readAll();
    }

    if (!server.listen(QHostAddress::LocalHost, options.port)) {
        *error = QStringLiteral("cannot listen on ") + QHostAddress(QHostAddress::LocalHost).toString()
            + QLatin1Char(':') + QString::number(options.port) + QStringLiteral(": ") + server.errorString();
        return false;
    }
    printLine(stdout, listeningLine(server.serverPort()));
    if (options.startViewer)
        printNote(QStringLiteral("default page ") + options.defaultPageUrl);

    if (options.startViewer && !startViewer(error)) {
        server.close();
        return false;
    }

    if (!options.scriptPath.isEmpty()) {
        // Fed from the event loop, so that a quit in the script can end it.
        QTimer::singleShot(0, this, [this, script] {
            for (const QByteArray &line : script.split('\n')) {
                if (quitting)
                    break;
                feedLine(line);
            }
        });
    } else {
#ifdef Q_OS_WIN
        if (const StdinRelay *relay = startStdinThread())
            connect(relay, &StdinRelay::received, this, &HostSession::takeStdin);
#else
        if (::fcntl(STDIN_FILENO, F_GETFD) != -1) {
            stdinNotifier = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
            connect(stdinNotifier.get(), &QSocketNotifier::activated, this, &HostSession::handleStdinReadable);
            interactive = ::isatty(STDIN_FILENO) != 0;
            if (interactive)
                printLine(stdout, QByteArrayLiteral("type help for the commands"));
            printPrompt();
        }
#endif
    }
    return true;
}

bool HostSession::startViewer(QString *error)
{
    QStringList arguments{QHostAddress(QHostAddress::LocalHost).toString(), QString::number(server.serverPort()),
                          options.defaultPageUrl};
    if (options.initialId)
        arguments << QStringLiteral("-id") << QString::number(*options.initialId);
    viewerProcess.setProgram(options.viewerPath);
    viewerProcess.setArguments(arguments);
    viewerProcess.setProcessChannelMode(QProcess::ForwardedChannels);
    if (runningAsRoot()) {
        // Qt WebEngine refuses to start as root with its sandbox on; the host itself has no sandbox to lose.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        viewerProcess.setProcessEnvironment(environment);
        printNote(QStringLiteral("running as root: the viewer gets QTWEBENGINE_DISABLE_SANDBOX=1"));
    }
    viewerProcess.start();
    if (!viewerProcess.waitForStarted(kViewerStartTimeoutMs)) {
        *error = QStringLiteral("cannot start the viewer \"") + options.viewerPath + QStringLiteral("\": ")
            + viewerProcess.errorString();
        return false;
    }
    return true;
}

void HostSession::handleNewConnection()
{
    while (QTcpSocket *socket = server.nextPendingConnection()) {
        const QPointer<QTcpSocket> previous = viewerSocket;
        viewerSocket = socket;
        // The viewer never writes; drop anything that arrives so it cannot pile up.
        connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (socket == viewerSocket && !quitting)
                printNote(QStringLiteral("the viewer disconnected"));
            socket->deleteLater();
            finishQuitIfDone();
        });
        printNote(QStringLiteral("viewer connected from port ") + QString::number(socket->peerPort()));
        if (previous) {
            printNote(QStringLiteral("the new connection replaces the previous one"));
            previous->disconnectFromHost();
        }
    }
    runPending();
}

#ifndef Q_OS_WIN
void HostSession::handleStdinReadable()
{
    char chunk[kStdinChunkSize];
    const ssize_t count = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (count < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (count <= 0)
        stdinNotifier->setEnabled(false);
    takeStdin(QByteArray(chunk, count > 0 ? qsizetype(count) : 0));
}
#endif

void HostSession::takeStdin(const QByteArray &chunk)
{
    if (chunk.isEmpty()) {
        // End of input: the session goes on until the viewer ends or a quit already read takes effect.
        if (!stdinBuffer.isEmpty())
            feedLine(std::exchange(stdinBuffer, {}));
        return;
    }
    stdinBuffer.append(chunk);
    qsizetype lineEnd = 0;
    while (!quitting && (lineEnd = stdinBuffer.indexOf('\n')) >= 0) {
        const QByteArray line = stdinBuffer.left(lineEnd);
        stdinBuffer.remove(0, lineEnd + 1);
        feedLine(line);
    }
    if (!quitting)
        printPrompt();
}

void HostSession::printPrompt() const
{
    // Only for a person at a terminal: scripts and pipes read the host's lines as they are.
    if (!interactive)
        return;
    std::fputs(kPrompt, stdout);
    std::fflush(stdout);
}

void HostSession::feedLine(const QByteArray &line)
{
    ++lineNumber;
    QString text = QString::fromUtf8(line);
    if (text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    HostCommand command = hostCommandFor(text);
    switch (command.kind) {
    case HostCommand::Kind::Nothing:
        return;
    case HostCommand::Kind::Help:
        printLine(stdout, hostCommandList().toUtf8());
        return;
    case HostCommand::Kind::Invalid: {
        const QString where = options.scriptPath.isEmpty()
            ? QString()
            : options.scriptPath + QLatin1Char(':') + QString::number(lineNumber) + QStringLiteral(": ");
        printLine(stderr, QByteArrayLiteral("error: ") + where.toUtf8() + command.error.toUtf8());
        return;
    }
    case HostCommand::Kind::Send:
    case HostCommand::Kind::Wait:
    case HostCommand::Kind::Quit:
        pending.push_back(std::move(command));
        runPending();
        return;
    }
}

void HostSession::runPending()
{
    while (!pending.empty() && !waitTimer.isActive() && !quitting) {
        const HostCommand next = pending.front();
        switch (next.kind) {
        case HostCommand::Kind::Send:
            // Held back until a viewer is there; order is kept.
            if (!viewerConnected())
                return;
            pending.pop_front();
            send(next.payload);
            break;
        case HostCommand::Kind::Wait:
            pending.pop_front();
            waitTimer.start(next.waitMs);
            return;
        case HostCommand::Kind::Quit:
            pending.pop_front();
            beginQuit();
            return;
        case HostCommand::Kind::Nothing:
        case HostCommand::Kind::Help:
        case HostCommand::Kind::Invalid:
            pending.pop_front();
            break;
        }
    }
}

void HostSession::send(const QByteArray &payload)
{
    viewerSocket->write(payload + '\n');
    printLine(stdout, QByteArrayLiteral("sent: ") + payload);
}

bool HostSession::viewerConnected() const
{
    return viewerSocket && viewerSocket->state() == QAbstractSocket::ConnectedState;
}

void HostSession::beginQuit()
{
    quitting = true;
    pending.clear();
    waitTimer.stop();
    if (stdinNotifier)
        stdinNotifier->setEnabled(false);
    server.close();
    if (viewerSocket)
        viewerSocket->disconnectFromHost();
    if (viewerProcess.state() != QProcess::NotRunning) {
        viewerProcess.terminate();
        killTimer.start(kViewerTerminateGraceMs);
    }
    quitTimer.start(kSocketDrainTimeoutMs);
    finishQuitIfDone();
}

void HostSession::finishQuitIfDone()
{
    if (!quitting || viewerProcess.state() != QProcess::NotRunning)
        return;
    if (viewerSocket && viewerSocket->state() != QAbstractSocket::UnconnectedState)
        return;
    QCoreApplication::exit(0);
}

void HostSession::handleViewerFinished(int exitCode, QProcess::ExitStatus status)
{
    killTimer.stop();
    if (status == QProcess::NormalExit)
        printLine(stdout, QByteArrayLiteral("viewer exited with code ") + QByteArray::number(exitCode));
    else
        printLine(stdout, quitting ? QByteArrayLiteral("viewer terminated") : QByteArrayLiteral("viewer crashed"));
    QCoreApplication::exit(0);
}

#include "HostSession.moc"
