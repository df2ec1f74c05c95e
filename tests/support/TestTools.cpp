/*
 * Helpers for fixture files, log lines, ports, manifests, waiting and xdotool. Failures come back
 * as values, such as false, an empty list or port 0, so callers have to check them. waitUntil()
 * handles the calling thread's events while it waits, so slots may run during the call.
 */
#include "TestTools.h"

#include "core/AppInfo.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

// How long one wait for events may block before the condition and the clock are looked at again.
constexpr qint64 eventWaitMs = 50;

} // namespace

bool writeFile(const QString &path, const QByteArray &content, QFileDevice::Permissions extra)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as a failure. The extra permissions are added to those the file already
    // has.
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size()
        && (extra == QFileDevice::Permissions() || file.setPermissions(file.permissions() | extra));
    if (!written)
        qWarning("cannot write %s", qPrintable(path));
    return written;
}

QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // "a\nb\n" splits into "a", "b" and "", and the last is dropped; an empty file gives no lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString viewerLogFilePath(const QString &dataHome)
{
    return QDir(dataHome).filePath(AppInfo::applicationName() + QLatin1Char('/') + AppInfo::applicationName()
                                   + QStringLiteral(" Log.txt"));
}

QUrl sampleDefaultPage()
{
    return QUrl::fromLocalFile(QStringLiteral(HELPVIEWER_SAMPLE_HELP_DIR "/Default.htm"));
}

quint16 unusedLocalPort()
{
    QTcpServer probe;
    // Port 0 lets the system choose. The probe closes on return, so the port is free but not
    // reserved.
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

QString manifestExecutionLevel(const QByteArray &manifest)
{
    QXmlStreamReader xml(manifest);
    QString level;
    while (!xml.atEnd()) {
        // The last such element wins; without one the level stays empty.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("requestedExecutionLevel"))
            level = xml.attributes().value(QLatin1String("level")).toString();
    }
    return xml.hasError() ? QStringLiteral("error: ") + xml.errorString() : level;
}

bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    // Checked before the clock, so a condition that already holds succeeds even with a timeout of
    // 0.
    while (!condition()) {
        const qint64 left = timeoutMs - elapsed.elapsed();
        if (left <= 0)
            return false;
        QEventLoop loop;
        // Wakes the blocking wait below when no other event comes, after 50 ms or, with 20 ms
        // left, after 20.
        QTimer::singleShot(std::min(left, eventWaitMs), &loop, &QEventLoop::quit);
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

bool xdotool(const QStringList &arguments)
{
    // A program that cannot start or crashes gives a negative code, hence false.
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}
