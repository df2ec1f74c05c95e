#include "InputListener.h"

InputListener::InputListener(QObject *parent, const QHostAddress &address, quint16 port)
    : QObject(parent)
{
    connect(&socket, &QIODevice::readyRead, this, &InputListener::receivedData);
    socket.connectToHost(address, port, QIODevice::ReadWrite);
}

InputListener::~InputListener()
{
    if (socket.bytesAvailable() > 0)
        receivedData();
    socket.disconnectFromHost();
}

void InputListener::receivedData()
{
    emit inputReceived(QString::fromLocal8Bit(socket.readAll()));
}
