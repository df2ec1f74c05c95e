#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

// Turns the host's JSON command lines into the viewer's three commands.
class CommandParser final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CommandParser)
public:
    CommandParser() = default;
    ~CommandParser() override = default;

    void handleInputReceived(const QString &input);

signals:
    void showUrl(QUrl url) const;
    void showId(int id, bool force) const;
    void showWindow(bool show) const;
};
