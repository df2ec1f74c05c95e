#include "LogSink.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <mutex>
#include <utility>
#include <vector>

namespace {

// Messages that arrive before the application object exists (or while a line is being written
// on the same thread) wait here and are written once the file is open.
constexpr std::size_t maxPendingMessages = 1000;

struct PendingMessages
{
    std::mutex mutex;
    std::vector<std::pair<QtMsgType, QString>> messages;
};

PendingMessages &pending()
{
    static PendingMessages instance;
    return instance;
}

thread_local bool writingOnThisThread = false;
// Messages from static destructors that run after the record is gone are dropped.
bool logFileDestroyed = false;

void writeLine(LogFile &log, QtMsgType type, const QString &message)
{
    log.stream << logPrefix(type) << message << '\n';
    log.stream.flush();
}

} // namespace

QString logPrefix(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return QStringLiteral("Debug: ");
    case QtWarningMsg:
        return QStringLiteral("Warning: ");
    case QtCriticalMsg:
        return QStringLiteral("Critical: ");
    case QtFatalMsg:
        return QStringLiteral("Fatal: ");
    case QtInfoMsg:
        return QStringLiteral("Info: ");
    }
    return QString();
}

LogFile::LogFile()
{
    const QString baseName = QFileInfo(QCoreApplication::applicationFilePath()).baseName();
    const QDir folder(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    folder.mkpath(folder.absolutePath());
    file.setFileName(folder.filePath(baseName + QStringLiteral(" Log.txt")));
    stream.setDevice(&file);
    file.open(QIODevice::WriteOnly);
}

LogFile::~LogFile()
{
    logFileDestroyed = true;
    if (stream.device() && stream.device()->isOpen()) {
        stream.flush();
        stream.device()->close();
    }
}

LogFile &logFile()
{
    static LogFile instance;
    return instance;
}

void logMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    Q_UNUSED(context)
    PendingMessages &queue = pending();

    // A message raised while this thread writes a line (for instance by opening the file) must not
    // re-enter the one-time creation of the record nor the lock this thread holds.
    if (writingOnThisThread) {
        if (queue.messages.size() < maxPendingMessages)
            queue.messages.emplace_back(type, message);
        return;
    }

    std::lock_guard<std::mutex> lock(queue.mutex);
    if (logFileDestroyed)
        return;
    if (queue.messages.size() < maxPendingMessages)
        queue.messages.emplace_back(type, message);
    if (!QCoreApplication::instance())
        return;

    writingOnThisThread = true;
    LogFile &log = logFile();
    if (log.file.handle() > 0) {
        // Index loop: writing may queue further messages behind the ones being written.
        for (std::size_t i = 0; i < queue.messages.size(); ++i)
            writeLine(log, queue.messages[i].first, queue.messages[i].second);
    }
    queue.messages.clear();
    writingOnThisThread = false;
}
