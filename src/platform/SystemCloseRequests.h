#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

// What the system sends to end the viewer, turned into a close request on the event loop: SIGTERM, SIGINT and
// SIGHUP on Unix, the end of the session on Windows. One per process; make it once the web engine has started,
// since the engine resets the signal handlers when it starts.
class SystemCloseRequests final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SystemCloseRequests)
public:
    explicit SystemCloseRequests(QObject *parent = nullptr);
    ~SystemCloseRequests() override;

signals:
    void closeRequested();

private:
    void handleSignalPipeReadable();

    std::unique_ptr<QSocketNotifier> signalNotifier;
};
