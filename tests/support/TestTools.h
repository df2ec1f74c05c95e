#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <functional>

class QWebEnginePage;

// Writes a fixture file, making its folder, and adds the given permissions; false (and a warning) when it cannot.
bool writeFile(const QString &path, const QByteArray &content, QFileDevice::Permissions extra = {});

// The lines of a text file without their line feeds; none when it cannot be read.
QStringList readLines(const QString &path);

// The viewer's log file in the given data folder (XDG_DATA_HOME), where the log sink writes it.
QString viewerLogFilePath(const QString &dataHome);

// The default page of the sample help under examples/help.
QUrl sampleDefaultPage();

// A loopback port that nothing listens on: one the system just handed out and took back. 0 when none was had.
quint16 unusedLocalPort();

// The execution level that a Windows manifest requests ("asInvoker"), or the XML reader's error text prefixed by
// "error: " when the manifest is no well-formed XML.
QString manifestExecutionLevel(const QByteArray &manifest);

// Runs the event loop until the condition holds, checked after every batch of events, or the time is up; returns
// the condition. QTest's waits sleep between rounds of events, and the web engine, which does much of its work on
// this thread, then takes seconds instead of milliseconds.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs);

// Runs a script in the page and waits for its answer (a null QVariant and a warning when none comes). With the
// engine only (PageTools.cpp).
QVariant runJavaScript(QWebEnginePage *page, const QString &script, int timeoutMs = 30000);

// Runs xdotool on the test's display; true when it succeeded.
bool xdotool(const QStringList &arguments);

// A child by its object name, waited for: the panel builds its find and address bars once its first page has
// loaded. Null when none came in time.
template<typename T> T *waitForChild(const QObject *parent, const char *objectName, int timeoutMs = 30000)
{
    T *child = nullptr;
    waitUntil([&] { return (child = parent->findChild<T *>(QLatin1String(objectName))) != nullptr; }, timeoutMs);
    return child;
}
