#pragma once

#include "TestEnvironment.h"
#include "TestTools.h"

#include <QByteArray>
#include <QEventLoop>
#include <QPointer>
#include <QProcess>
#include <QSize>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <optional>

// The real viewer executable in a temporary HOME, on the test's X server, with a loopback host of the test's own.
class ViewerProcess final : public QObject
{
    Q_OBJECT
public:
    explicit ViewerProcess(QObject *parent = nullptr);
    ~ViewerProcess() override;

    const TestEnvironment &environment() const { return env; }
    quint16 hostPort() const { return server.serverPort(); }

    // 127.0.0.1, the host port, the page and "-id N" when given.
    QStringList hostArguments(const QString &defaultPage = sampleDefaultPage().toString(),
                              std::optional<int> id = {}) const;
    void start(const QStringList &arguments);
    bool waitForConnection(int timeoutMs = 60000);
    QTcpSocket *connection() const { return peer; }
    void send(const QByteArray &bytes);
    QByteArray bytesFromViewer();

    bool waitForExit(int timeoutMs = 30000);
    int exitCode() const { return process.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return process.exitStatus(); }
    bool isRunning() const { return process.state() != QProcess::NotRunning; }
    qint64 processId() const { return process.processId(); }
    void kill();
    // Asks the viewer's top-level window to close, as a window manager's close button does.
    bool requestClose();
    // Whether one of the viewer's top-level windows is mapped and viewable, waiting up to the timeout.
    bool waitForVisibleWindow(int timeoutMs = 30000) const;
    // Whether none of them is viewable (any more), waiting up to the timeout.
    bool waitForNoVisibleWindow(int timeoutMs = 30000) const;

    // The sizes of the icon pictures that the viewer's windows give the desktop.
    QList<QSize> windowIconSizes() const;

    // Whether the viewer runs or how it ended, then its log: for a failure's message.
    QString describe() const;

    QString logFilePath() const;
    QStringList logLines() const;
    bool waitForLogLine(const QString &fragment, int timeoutMs = 60000) const;
    QString settingsFilePath() const;

private:
    // Runs the loop until the viewer ends, something else quits the loop, or the time is up.
    void runUntilEndOrTimeout(QEventLoop &loop, int timeoutMs);
    bool waitForWindowVisibility(bool wanted, int timeoutMs) const;

    TestEnvironment env;
    QTcpServer server;
    QPointer<QTcpSocket> peer;
    QByteArray received;
    QProcess process;
};
