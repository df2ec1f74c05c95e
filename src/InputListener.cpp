/*
 * Connects to the host as a TCP client and passes on what arrives as decoded text. Socket errors
 * are only logged.
 */
#include "InputListener.h"

#include <QDebug>

InputListener::InputListener(QObject *parent, const QHostAddress &address, quint16 port)
    : QObject(parent)
{
    connect(&socket, &QAbstractSocket::errorOccurred, this,
            [](QAbstractSocket::SocketError error) { qDebug() << "Tcp Socket Error " << error; });
    connect(&socket, &QIODevice::readyRead, this, &InputListener::receivedData);
    socket.connectToHost(address, port, QIODevice::ReadWrite);
}

InputListener::~InputListener()
{
    // Bytes still buffered at destruction are emitted first, so the last input is not lost when
    // the socket closes.
    if (socket.bytesAvailable() > 0)
        receivedData();
    socket.disconnectFromHost();
}

void InputListener::receivedData()
{
    if (!socket.isValid()) {
        qDebug() << "Received signal that data is ready to be read, but socket is invalid.";
        return;
    }
    emit inputReceived(decoder.decode(socket.readAll()));
}
