#include "webview/EngineLockdown.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpSocket>

namespace EngineLockdown {

namespace {

// The engine asks neither the page nor its profile about a shared worker's requests, so a help page could read any
// file through one; WebTransport reaches servers the same way. Help has no use for either.
const QByteArray blinkFeaturesOff = "SharedWorker,WebTransport";

QByteArray withBlinkFeaturesOff(QByteArray flags)
{
    const QByteArray switchName = "--disable-blink-features=";
    const qsizetype existing = flags.lastIndexOf(switchName);
    if (existing < 0)
        return flags + (flags.isEmpty() ? QByteArray() : QByteArray(" ")) + switchName + blinkFeaturesOff;
    // A viewer started by another one inherits its flags.
    const qsizetype listStart = existing + switchName.size();
    const qsizetype listEnd = flags.indexOf(' ', listStart);
    if (flags.mid(listStart, listEnd < 0 ? -1 : listEnd - listStart).startsWith(blinkFeaturesOff))
        return flags;
    return flags.insert(listStart, blinkFeaturesOff + ',');
}

} // namespace

QByteArray withLockdownSwitches(const QByteArray &flags, quint16 proxyPort)
{
    QByteArray locked = withBlinkFeaturesOff(flags);
    // Peer connections would still send UDP to any address and TCP to their TURN servers. The first switch keeps
    // them to the proxy; the proxy takes no connection, and without the bypass rule loopback would go around it.
    // Help pages load files, which no proxy sees.
    locked += " --force-webrtc-ip-handling-policy=disable_non_proxied_udp";
    if (proxyPort != 0)
        locked += " --proxy-server=http://127.0.0.1:" + QByteArray::number(proxyPort) + " --proxy-bypass-list=<-loopback>";
    return locked;
}

QWebEngineScript peerConnectionRemoval()
{
    // The interface objects are configurable properties of each window; once removed, a page has no way back to
    // them in that window. A TURN server's name would still be looked up, past any proxy, so the proxy alone is not
    // enough.
    static const QString source = QStringLiteral(R"((function () {
    var names = Object.getOwnPropertyNames(window);
    for (var i = 0; i < names.length; ++i) {
        if (/^(webkit)?RTC|^WebTransport/.test(names[i]))
            delete window[names[i]];
    }
})();)");
    QWebEngineScript script;
    script.setName(QStringLiteral("peerConnectionRemoval"));
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    return script;
}

} // namespace EngineLockdown

namespace {

// A loopback port held bound and never listened on, so a connection to it is refused and no other program can
// take it: the engine's proxy. Held for the life of the process.
quint16 refusingLoopbackPort()
{
    auto *holder = new QTcpSocket(QCoreApplication::instance());
    if (!holder->bind(QHostAddress(QHostAddress::LocalHost), 0, QAbstractSocket::DontShareAddress))
        return 0;
    return holder->localPort();
}

void lockDownBeforeEngineStarts()
{
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            EngineLockdown::withLockdownSwitches(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), refusingLoopbackPort()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(lockDownBeforeEngineStarts)
