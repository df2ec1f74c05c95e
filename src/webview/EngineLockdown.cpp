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
        locked
            += " --proxy-server=http://127.0.0.1:" + QByteArray::number(proxyPort) + " --proxy-bypass-list=<-loopback>";
    return locked;
}

QWebEngineScript peerConnectionRemoval()
{
    // The interface objects are configurable properties of each window; once removed, a page has no way back to
    // them in that window. A TURN server's name would still be looked up, past any proxy, so the proxy alone is not
    // enough.
    // A frame's first, empty document runs no script of the viewer's, and its parent could reach the interfaces
    // in it. Its load event fires while the frame is inserted, before the parent's script has the frame in hand:
    // the document's handler, registered before any of the page's, clears the frame's window then and watches its
    // document in turn (a load event of an element does not reach the window).
    static const QString source = QStringLiteral(R"((function () {
    var names = /^(webkit)?RTC|^WebTransport/;
    var frameWindows = [HTMLIFrameElement, HTMLFrameElement, HTMLObjectElement].map(function (type) {
        return Object.getOwnPropertyDescriptor(type.prototype, 'contentWindow').get;
    });
    var getOwnPropertyNames = Object.getOwnPropertyNames;
    var test = RegExp.prototype.test;
    var call = Function.prototype.call;
    var apply = Function.prototype.apply;
    var readyState = Object.getOwnPropertyDescriptor(Document.prototype, 'readyState').get;
    var watchedPrototypes = new WeakSet();
    var isWatched = WeakSet.prototype.has;
    var watch = WeakSet.prototype.add;
    function childWindow(element) {
        // The element may come from another window of the page: the getters check what it is, not its prototype.
        for (var i = 0; i < frameWindows.length; ++i) {
            try {
                return call.call(frameWindows[i], element);
            } catch (e) {
            }
        }
        return null;
    }
    function onLoad(event) {
        var w = childWindow(event.target);
        if (w)
            clear(w);
    }
    // Opening a document anew drops its event handlers: the handler goes back on, and frames made meanwhile are
    // cleared.
    function watchDocument(doc) {
        doc.addEventListener('load', onLoad, true);
        var w = doc.defaultView;
        for (var i = 0; w && i < w.length; ++i)
            clear(w[i]);
    }
    function keepWatchThroughOpen(w) {
        var prototype = w.Document.prototype;
        if (call.call(isWatched, watchedPrototypes, prototype))
            return;
        call.call(watch, watchedPrototypes, prototype);
        var open = prototype.open;
        ['open', 'write', 'writeln'].forEach(function (name) {
            var original = prototype[name];
            prototype[name] = function () {
                // Writing to a document that is no longer being parsed opens it first, inside the call, and any
                // script in what is written would run before the handler is back: the document is opened here.
                if (name !== 'open' && call.call(readyState, this) !== 'loading') {
                    try {
                        call.call(open, this);
                        watchDocument(this);
                    } catch (e) {
                    }
                }
                var result = call.call(apply, original, this, arguments);
                try {
                    watchDocument(this);
                } catch (e) {
                }
                return result;
            };
        });
    }
    function clear(w) {
        try {
            var own = getOwnPropertyNames(w);
            for (var i = 0; i < own.length; ++i) {
                if (call.call(test, names, own[i]))
                    delete w[own[i]];
            }
            keepWatchThroughOpen(w);
            watchDocument(w.document);
        } catch (e) {
            // Another origin's window: its own documents run this script.
        }
    }
    clear(window);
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
