#pragma once

#include <QHostAddress>
#include <QObject>
#include <QStringDecoder>
#include <QTcpSocket>

// The viewer's end of the host's command channel: reads what the host writes, never writes back.
class InputListener final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InputListener)
public:
    InputListener(QObject *parent, const QHostAddress &address, quint16 port);
    ~InputListener() override;

    void receivedData();

signals:
    void inputReceived(QString input);
    // The host closed the connection or went away.
    void connectionEnded();

private:
    QTcpSocket socket;
    // Stateful, so a character whose bytes arrive in two reads is decoded whole.
    QStringDecoder decoder{QStringDecoder::System};
};
