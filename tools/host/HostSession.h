#pragma once

#include "HostCommand.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QTcpServer>
#include <QTimer>
#include <deque>
#include <memory>
#include <optional>

class QSocketNotifier;
class QTcpSocket;

struct HostOptions
{
    quint16 port = 0;
    QString viewerPath;
    QString defaultPageUrl;
    std::optional<int> initialId;
    QString scriptPath; // empty: read standard input
    bool startViewer = true;
};

// Serves one viewer connection, feeds it the commands read from standard input or a script, and
// lives as long as the viewer it started.
class HostSession final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HostSession)
public:
    explicit HostSession(HostOptions sessionOptions, QObject *parent = nullptr);
    ~HostSession() override;

    // Listens, starts the viewer and begins reading commands; on failure nothing is left running.
    bool start(QString *error);

private:
    void handleNewConnection();
    void handleStdinReadable();
    // A chunk of the standard input; an empty one at its end.
    void takeStdin(const QByteArray &chunk);
    void handleViewerFinished(int exitCode, QProcess::ExitStatus status);
    void feedLine(const QByteArray &line);
    void printPrompt() const;
    void runPending();
    void send(const QByteArray &payload);
    void beginQuit();
    void finishQuitIfDone();
    bool viewerConnected() const;
    bool startViewer(QString *error);

    HostOptions options;
    QTcpServer server;
    QPointer<QTcpSocket> viewerSocket;
    QProcess viewerProcess;
    std::unique_ptr<QSocketNotifier> stdinNotifier;
    QByteArray stdinBuffer;
    int lineNumber = 0;
    std::deque<HostCommand> pending;
    QTimer waitTimer;
    QTimer killTimer;
    QTimer quitTimer;
    bool quitting = false;
    // Standard input is a terminal: a person types the commands.
    bool interactive = false;
};
