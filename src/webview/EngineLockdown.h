#pragma once

#include <QByteArray>
#include <QWebEngineScript>

// What help pages are kept from because it would reach past the request rules: a page's peer-to-peer connections
// and WebTransport open sockets, send STUN and TURN and look names up without asking the page or its interceptor.
namespace EngineLockdown {

// The engine's switches joined into flags given before it starts (the value of QTWEBENGINE_CHROMIUM_FLAGS): the
// engine keeps only the last of repeated switches, so a list that is there already gets the features added.
// proxyPort: a loopback port that takes no connection, for the engine's proxy.
QByteArray withLockdownSwitches(const QByteArray &flags, quint16 proxyPort);

// Runs in every document of every frame before the page's own scripts, and removes the interfaces that open
// peer connections or WebTransport sessions.
QWebEngineScript peerConnectionRemoval();

} // namespace EngineLockdown
