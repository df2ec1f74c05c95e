#pragma once

#include <QHostAddress>
#include <QObject>
#include <QByteArray>
#include <QTcpSocket>

// The viewer's end of the host's command channel: reads what the host writes, never writes back. The bytes are handed
// on as they come: the host writes UTF-8 on every platform, and the parser frames the stream on its bytes before it
// decodes a line, so a character that the transport cuts in two is never split.
class InputListener final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InputListener)
public:
    InputListener(QObject *parent, const QHostAddress &address, quint16 port);
    ~InputListener() override;

    void receivedData();

signals:
    void inputReceived(QByteArray input);
    // The host closed the connection or went away.
    void connectionEnded();

private:
    QTcpSocket socket;
};
