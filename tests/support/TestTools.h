#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

class QWebEnginePage;

// Writes a fixture file, making its folder; a test cannot go on without it, so failure is fatal.
void writeFile(const QString &path, const QByteArray &content);

// The lines of a text file without their line feeds; none when it cannot be read.
QStringList readLines(const QString &path);

// Runs a script in the page and waits for its answer (a null QVariant and a warning when none comes).
QVariant runJavaScript(QWebEnginePage *page, const QString &script, int timeoutMs = 30000);

// Runs xdotool on the test's display; true when it succeeded.
bool xdotool(const QStringList &arguments);
