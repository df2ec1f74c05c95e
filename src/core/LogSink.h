#pragma once

#include <QDebug>
#include <QFile>
#include <QLoggingCategory>
#include <QTextStream>
#include <QUrl>
#include <QtGlobal>

// The one per-process log record: the file under the per-user application-data folder and its stream.
struct LogFile final
{
    LogFile();
    ~LogFile();
    Q_DISABLE_COPY_MOVE(LogFile)

    QFile file;
    QTextStream stream;
};

// Returns the single log record, creating and opening the file on the first call.
// Needs the application object: call it only once QCoreApplication exists.
LogFile &logFile();

// Installed with qInstallMessageHandler as the first step of start-up.
void logMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);

// The line prefix for a message type; empty for a type that is none of Qt's five.
QString logPrefix(QtMsgType type);

// What one run may write, so that no page can fill the disk: a longer message is cut, and once the file holds
// maxLogBytes, one line says so and later messages are dropped (a fatal one, which ends the run, still gets in).
constexpr qsizetype maxLogMessageLength = 8000;
constexpr qint64 maxLogBytes = 10 * 1024 * 1024;

// The message text as one line of the log carries it.
QString boundedLogMessage(const QString &message);

// What help pages write to their console. Their text is the page's, so the sink writes each such message as one
// line, its control characters escaped (escapedLogText), and lets pages fill at most maxPageLogBytes of the log:
// a page can neither forge the viewer's own lines nor crowd them out.
Q_DECLARE_LOGGING_CATEGORY(pageConsoleLog)
constexpr qint64 maxPageLogBytes = maxLogBytes / 4;

// The text on one line, unambiguously: a backslash, line breaks, tabs and other control and format characters
// become backslash escapes.
QString escapedLogText(const QString &text);

// A URL as a log line shows it, streamed like a QUrl but cut after maxLoggedUrlLength characters, with its full
// length noted: page-made URLs (data: above all) can be megabytes long.
constexpr qsizetype maxLoggedUrlLength = 2000;
struct LoggedUrl
{
    const QUrl &url;
};
QDebug operator<<(QDebug debug, const LoggedUrl &logged);
