#include "channel/InputListener.h"

#include <QDebug>

namespace {

// A host may write far more than a command line at once, and the kernel's receive buffer can hold tens of MiB;
// reading it in slices keeps what the viewer holds at any moment small.
constexpr qint64 readSliceBytes = 64 * 1024;

} // namespace

InputListener::InputListener(QObject *parent, const QHostAddress &address, quint16 port)
    : QObject(parent)
{
    connect(&socket, &QAbstractSocket::errorOccurred, this,
            [](QAbstractSocket::SocketError error) { qDebug() << "Tcp Socket Error " << error; });
    connect(&socket, &QIODevice::readyRead, this, &InputListener::receivedData);
    connect(&socket, &QAbstractSocket::disconnected, this, &InputListener::connectionEnded);
    socket.setReadBufferSize(readSliceBytes);
    socket.connectToHost(address, port, QIODevice::ReadWrite);
}

InputListener::~InputListener()
{
    // What is still unread is dropped: whoever would carry it out goes first (the window's parser is declared
    // after the listener, so it is destroyed before it), and a signal sent from here would reach receivers in
    // the middle of their own owner's destruction. Nor is the end of the connection news to anyone now.
    disconnect(&socket, nullptr, this, nullptr);
    socket.disconnectFromHost();
}

void InputListener::receivedData()
{
    if (!socket.isValid()) {
        qDebug() << "Received signal that data is ready to be read, but socket is invalid.";
        return;
    }
    emit inputReceived(socket.readAll());
}
