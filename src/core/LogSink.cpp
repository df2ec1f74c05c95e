#include "core/LogSink.h"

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

struct SinkState
{
    std::mutex mutex;
    std::vector<std::pair<QtMsgType, QString>> pending;
    // Once the record exists, messages are written even after the application object is gone.
    bool recordCreated = false;
    // Messages from static destructors that run after the record is gone are dropped.
    bool recordDestroyed = false;
    // The file has reached its bound for this run.
    bool full = false;
};

SinkState &sinkState()
{
    static SinkState instance;
    return instance;
}

thread_local bool writingOnThisThread = false;

void writeLine(LogFile &log, SinkState &state, QtMsgType type, const QString &message)
{
    if (state.full && type != QtFatalMsg)
        return;
    const QByteArray line = (logPrefix(type) + boundedLogMessage(message) + QLatin1Char('\n')).toUtf8();
    if (!state.full && type != QtFatalMsg && log.file.pos() + line.size() > maxLogBytes) {
        state.full = true;
        const QString notice
            = QStringLiteral("The log has reached %1 bytes; the rest of this run's messages are dropped.")
                  .arg(maxLogBytes);
        log.file.write((logPrefix(QtInfoMsg) + notice + QLatin1Char('\n')).toUtf8());
        log.file.flush();
        return;
    }
    // Written as bytes so that the bound counts what reaches the disk.
    log.file.write(line);
    log.file.flush();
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

QString boundedLogMessage(const QString &message)
{
    if (message.size() <= maxLogMessageLength)
        return message;
    // Never half a surrogate pair, which would reach the file as a replacement character.
    const qsizetype kept
        = message.at(maxLogMessageLength - 1).isHighSurrogate() ? maxLogMessageLength - 1 : maxLogMessageLength;
    return message.left(kept) + QStringLiteral("... [cut: %1 characters in all]").arg(message.size());
}

QDebug operator<<(QDebug debug, const LoggedUrl &logged)
{
    const QString text = logged.url.toDisplayString();
    if (text.size() <= maxLoggedUrlLength)
        return debug << logged.url;
    const QDebugStateSaver saver(debug);
    debug.nospace() << "QUrl(" << text.left(maxLoggedUrlLength) << "...) (" << text.size() << " characters)";
    return debug;
}

LogFile::LogFile()
{
    // The sink's state must outlive the record, whose destructor still uses it.
    sinkState();
    const QString baseName = QFileInfo(QCoreApplication::applicationFilePath()).baseName();
    const QDir folder(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    folder.mkpath(folder.absolutePath());
    file.setFileName(folder.filePath(baseName + QStringLiteral(" Log.txt")));
    stream.setDevice(&file);
    file.open(QIODevice::WriteOnly);
}

LogFile::~LogFile()
{
    {
        SinkState &state = sinkState();
        const std::lock_guard<std::mutex> lock(state.mutex);
        state.recordDestroyed = true;
    }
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
    SinkState &state = sinkState();

    // A message raised while this thread writes a line (for instance by opening the file) must not
    // re-enter the one-time creation of the record nor the lock this thread holds.
    if (writingOnThisThread) {
        if (state.pending.size() < maxPendingMessages)
            state.pending.emplace_back(type, message);
        return;
    }

    const std::lock_guard<std::mutex> lock(state.mutex);
    if (state.recordDestroyed)
        return;
    if (state.pending.size() < maxPendingMessages)
        state.pending.emplace_back(type, message);
    if (!state.recordCreated && !QCoreApplication::instance())
        return;

    writingOnThisThread = true;
    LogFile &log = logFile();
    state.recordCreated = true;
    if (log.file.handle() > 0) {
        // Index loop: writing may queue further messages behind the ones being written.
        for (std::size_t i = 0; i < state.pending.size(); ++i)
            writeLine(log, state, state.pending[i].first, state.pending[i].second);
    }
    state.pending.clear();
    writingOnThisThread = false;
}
