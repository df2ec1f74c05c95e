#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

// The real help-host binary, started with its own sandbox choice: the test's QTWEBENGINE_DISABLE_SANDBOX is
// not passed on to it.
class HostProcess final
{
public:
    static constexpr int defaultTimeoutMs = 10000;

    explicit HostProcess(const QStringList &arguments);
    ~HostProcess();
    HostProcess(const HostProcess &) = delete;
    HostProcess &operator=(const HostProcess &) = delete;

    // The next line the host wrote on stdout, without its line feed; empty on time-out.
    QByteArray nextLine(int timeoutMs = defaultTimeoutMs);
    // Reads the first stdout line, which names the port the host listens on; 0 if it does not.
    quint16 listeningPort();
    bool waitForStderr(const QByteArray &part, int timeoutMs = defaultTimeoutMs);
    // Everything the host wrote on stderr so far.
    QByteArray stderrText();
    bool waitForExit(int timeoutMs = defaultTimeoutMs);

    QProcess process;

private:
    QByteArray out;
    QByteArray err;
};
