#pragma once

#include <QFile>
#include <QTextStream>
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
