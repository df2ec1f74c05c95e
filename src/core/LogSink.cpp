#include "core/LogSink.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>
#include <mutex>
#include <vector>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

Q_LOGGING_CATEGORY(pageConsoleLog, "helpviewer.page")

namespace {

// Messages that arrive before the application object exists (or while a line is being written
// on the same thread) wait here and are written once the file is open.
constexpr std::size_t maxPendingMessages = 1000;

struct PendingMessage
{
    QtMsgType type = QtDebugMsg;
    QString text;
    bool fromPage = false;
};

struct SinkState
{
    std::mutex mutex;
    std::vector<PendingMessage> pending;
    // Once the record exists, messages are written even after the application object is gone.
    bool recordCreated = false;
    // Messages from static destructors that run after the record is gone are dropped.
    bool recordDestroyed = false;
    // What this run has written, and how much of it came from pages.
    qint64 written = 0;
    qint64 writtenByPages = 0;
    // The file has reached its bound for this run, or the pages their share of it.
    bool full = false;
    bool pagesFull = false;
};

SinkState &sinkState()
{
    static SinkState instance;
    return instance;
}

thread_local bool writingOnThisThread = false;

void writeBytes(LogFile &log, SinkState &state, const QByteArray &line)
{
    log.file.write(line);
    log.file.flush();
    state.written += line.size();
}

QByteArray noticeLine(const QString &notice)
{
    return (logPrefix(QtInfoMsg) + notice + QLatin1Char('\n')).toUtf8();
}

void writeLine(LogFile &log, SinkState &state, const PendingMessage &message)
{
    const QtMsgType type = message.type;
    if ((state.full && type != QtFatalMsg) || (message.fromPage && state.pagesFull))
        return;
    const QString text = message.fromPage ? escapedLogText(message.text) : message.text;
    // Written as bytes so that the bounds count what reaches the disk.
    const QByteArray line = (logPrefix(type) + boundedLogMessage(text) + QLatin1Char('\n')).toUtf8();
    if (!state.full && type != QtFatalMsg && state.written + line.size() > maxLogBytes) {
        state.full = true;
        writeBytes(log, state,
                   noticeLine(QStringLiteral("The log has reached %1 bytes; the rest of this run's messages are "
                                             "dropped.")
                                  .arg(maxLogBytes)));
        return;
    }
    if (message.fromPage) {
        if (state.writtenByPages + line.size() > maxPageLogBytes) {
            state.pagesFull = true;
            writeBytes(log, state,
                       noticeLine(QStringLiteral("Pages have written %1 bytes to the log; their further console "
                                                 "messages are dropped.")
                                      .arg(state.writtenByPages)));
            return;
        }
        state.writtenByPages += line.size();
    }
    writeBytes(log, state, line);
}

enum class LogOpen
{
    Opened,
    NotRegularFile,
    Failed
};

// Only a regular file of its own may take the log: opening a FIFO would wait for a reader for ever, and writing
// through a symbolic link would empty whatever it points at.
LogOpen openLogFile(QFile &file)
{
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(file.fileName());
    struct stat status = {};
    if (::lstat(path.constData(), &status) == 0 && !S_ISREG(status.st_mode))
        return LogOpen::NotRegularFile;
    // Checked again on what was opened, in case the name was replaced in between; a FIFO without a reader fails
    // at once instead of blocking.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno == ELOOP || errno == ENXIO ? LogOpen::NotRegularFile : LogOpen::Failed;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return LogOpen::NotRegularFile;
    }
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 || ::ftruncate(fd, 0) != 0
        || !file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return LogOpen::Failed;
    }
    return LogOpen::Opened;
#else
    return file.open(QIODevice::WriteOnly) ? LogOpen::Opened : LogOpen::Failed;
#endif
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

QString escapedLogText(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\':
            escaped += QStringLiteral("\\\\");
            continue;
        case u'\n':
            escaped += QStringLiteral("\\n");
            continue;
        case u'\r':
            escaped += QStringLiteral("\\r");
            continue;
        case u'\t':
            escaped += QStringLiteral("\\t");
            continue;
        default:
            break;
        }
        switch (c.category()) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            escaped += QStringLiteral("\\u{%1}").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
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
    if (openLogFile(file) == LogOpen::NotRegularFile) {
        // The one place left to say why this run has no log.
        std::fprintf(stderr, "%s: the log file \"%s\" is not a regular file; this run writes no log.\n",
                     qPrintable(baseName), QFile::encodeName(file.fileName()).constData());
    }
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
    SinkState &state = sinkState();

    // A message raised while this thread writes a line (for instance by opening the file) must not
    // re-enter the one-time creation of the record nor the lock this thread holds.
    const bool fromPage = context.category && qstrcmp(context.category, pageConsoleLog().categoryName()) == 0;
    if (writingOnThisThread) {
        if (state.pending.size() < maxPendingMessages)
            state.pending.push_back({type, message, fromPage});
        return;
    }

    const std::lock_guard<std::mutex> lock(state.mutex);
    if (state.recordDestroyed)
        return;
    if (state.pending.size() < maxPendingMessages)
        state.pending.push_back({type, message, fromPage});
    if (!state.recordCreated && !QCoreApplication::instance())
        return;

    writingOnThisThread = true;
    LogFile &log = logFile();
    state.recordCreated = true;
    if (log.file.handle() > 0) {
        // Index loop: writing may queue further messages behind the ones being written.
        for (std::size_t i = 0; i < state.pending.size(); ++i)
            writeLine(log, state, state.pending[i]);
    }
    state.pending.clear();
    writingOnThisThread = false;
}
