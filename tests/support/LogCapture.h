#pragma once

#include <QStringList>
#include <QtGlobal>

// Records the lines the viewer's log would receive ("Debug: ..."), while it lives.
class LogCapture final
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const;
    QStringList linesStartingWith(const QString &prefix) const;
    void clear();

private:
    QtMessageHandler previous = nullptr;
};
