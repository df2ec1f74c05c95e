#include "platform/SystemCloseRequests.h"

#include <QDebug>
#include <QSocketNotifier>

#ifdef Q_OS_WIN
#include <QGuiApplication>
#include <QSessionManager>
#else
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

#ifdef Q_OS_WIN

SystemCloseRequests::SystemCloseRequests(QObject *parent)
    : QObject(parent)
{
    // Asked before the session ends: the window state is saved as a close would save it.
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) {
            qInfo() << "The session is ending: closing.";
            emit closeRequested();
        });
    }
}

SystemCloseRequests::~SystemCloseRequests() = default;

void SystemCloseRequests::handleSignalPipeReadable() { }

#else

namespace {

constexpr int handledSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The self-pipe: the handler may only write to it; the event loop reads it.
int signalPipe[2] = {-1, -1};

extern "C" void writeToSignalPipe(int)
{
    const int savedErrno = errno;
    const char byte = 1;
    // A full pipe already holds a request, so a failed write loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

void setHandler(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : handledSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

} // namespace

SystemCloseRequests::SystemCloseRequests(QObject *parent)
    : QObject(parent)
{
    if (signalPipe[0] >= 0 || ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qDebug() << "Could not watch for termination signals.";
        return;
    }
    signalNotifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    connect(signalNotifier.get(), &QSocketNotifier::activated, this, &SystemCloseRequests::handleSignalPipeReadable);
    setHandler(writeToSignalPipe);
}

SystemCloseRequests::~SystemCloseRequests()
{
    if (!signalNotifier)
        return;
    setHandler(SIG_DFL);
    signalNotifier.reset();
    for (int &end : signalPipe) {
        ::close(end);
        end = -1;
    }
}

void SystemCloseRequests::handleSignalPipeReadable()
{
    char bytes[64];
    bool received = false;
    while (::read(signalPipe[0], bytes, sizeof bytes) > 0)
        received = true;
    if (!received)
        return;
    qInfo() << "Asked by the system to end: closing.";
    emit closeRequested();
}

#endif
