/*
 * Swaps Qt's message handler for one that appends each prefixed message to a list, and puts the
 * former handler back on destruction. The list belongs to the file, not the instance, and a mutex
 * guards it because messages can come from several threads.
 */
#include "LogCapture.h"

#include "core/LogSink.h"

#include <QMutex>

namespace {

QMutex captureMutex;
QStringList capturedLines;

void captureHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    const QMutexLocker locker(&captureMutex);
    capturedLines.append(logPrefix(type) + message);
}

} // namespace

LogCapture::LogCapture()
{
    // Lines of an earlier instance outlive it.
    clear();
    previous = qInstallMessageHandler(captureHandler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previous);
}

QStringList LogCapture::lines() const
{
    const QMutexLocker locker(&captureMutex);
    return capturedLines;
}

QStringList LogCapture::linesStartingWith(const QString &prefix) const
{
    QStringList result;
    // lines() returns a copy, so the mutex is free while filtering.
    for (const QString &line : lines()) {
        if (line.startsWith(prefix))
            result.append(line);
    }
    return result;
}

void LogCapture::clear()
{
    const QMutexLocker locker(&captureMutex);
    capturedLines.clear();
}
