/*
 * Runs the host as a child process and lets a test wait for its output without blocking the event
 * loop. Output is gathered in two buffers: nextLine() takes lines out of the first, while
 * stderrText() keeps everything in the second, so an earlier message can be searched for again.
 * The waits also end when the process is no longer running.
 */
#include "HostProcess.h"

#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>

HostProcess::HostProcess(const QStringList &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(HELP_HOST_EXECUTABLE), arguments);
}

HostProcess::~HostProcess()
{
    // Kills a host that a failed check left running, so that it does not outlive its test.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(defaultTimeoutMs);
    }
}

QByteArray HostProcess::nextLine(int timeoutMs)
{
    // A host that has ended writes no more; do not wait for it.
    [[maybe_unused]] const bool settled = QTest::qWaitFor(
        [this] {
            out += process.readAllStandardOutput();
            return out.contains('\n') || process.state() == QProcess::NotRunning;
        },
        timeoutMs);
    // Picks up what arrived after the last check in the wait.
    out += process.readAllStandardOutput();
    // Without a line feed the partial text stays in the buffer for the next call.
    const qsizetype end = out.indexOf('\n');
    if (end < 0)
        return {};
    QByteArray line = out.left(end);
    out.remove(0, end + 1);
    // Standard output in text mode ends lines with CR LF on Windows.
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

quint16 HostProcess::listeningPort()
{
    // Anchored at both ends, so extra text on the line gives 0.
    const QRegularExpression pattern(QStringLiteral("^listening on 127\\.0\\.0\\.1:(\\d+)$"));
    const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(nextLine()));
    return match.hasMatch() ? match.captured(1).toUShort() : 0;
}

bool HostProcess::waitForStderr(const QByteArray &part, int timeoutMs)
{
    [[maybe_unused]] const bool settled = QTest::qWaitFor(
        [this, &part] { return stderrText().contains(part) || process.state() == QProcess::NotRunning; }, timeoutMs);
    return stderrText().contains(part);
}

QByteArray HostProcess::stderrText()
{
    err += process.readAllStandardError();
    return err;
}

bool HostProcess::waitForExit(int timeoutMs)
{
    return QTest::qWaitFor([this] { return process.state() == QProcess::NotRunning; }, timeoutMs);
}
