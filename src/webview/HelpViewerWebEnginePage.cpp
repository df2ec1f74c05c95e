#include "webview/HelpViewerWebEnginePage.h"

#include "core/LogSink.h"
#include "webview/NavigationPolicy.h"
#include "webview/PageRequestInterceptor.h"

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QFileInfo>
#include <QKeyEvent>
#include <QWebEngineView>

namespace {

void handToDesktop(const QUrl &url)
{
    QDesktopServices::openUrl(NavigationPolicy::urlForDesktop(url));
}

void logBlocked(const QUrl &url)
{
    qDebug() << "Refused to hand the URL to the desktop:" << LoggedUrl{url};
}

bool isGestureEvent(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::KeyPress: {
        const auto *key = static_cast<const QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Meta:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Escape:
            return false;
        default:
            return !key->isAutoRepeat();
        }
    }
    default:
        return false;
    }
}

// The engine asks neither the page nor its profile about a shared worker's requests, so a help page could read any
// file through one; help has no use for them. Set before the engine starts, which is after the application object.
void disableSharedWorkers()
{
    // The engine keeps only the last of repeated switches, so join a list that is there already.
    const QByteArray switchName = "--disable-blink-features=";
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    const qsizetype existing = flags.lastIndexOf(switchName);
    if (existing >= 0)
        flags.insert(existing + switchName.size(), "SharedWorker,");
    else
        flags += (flags.isEmpty() ? QByteArray() : QByteArray(" ")) + switchName + "SharedWorker";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(disableSharedWorkers)

HelpViewerWebEnginePage::HelpViewerWebEnginePage(const QUrl &startUrl, QObject *parent)
    : QWebEnginePage(parent)
{
    if (startUrl.isLocalFile())
        helpFolderPath = QFileInfo(startUrl.toLocalFile()).absolutePath();
    requestInterceptor = new PageRequestInterceptor(helpFolderPath, this);
    setUrlRequestInterceptor(requestInterceptor);
    connect(this, &QWebEnginePage::loadFinished, this, &HelpViewerWebEnginePage::handleLoadFinished);

    const WebAction hiddenActions[] = {ViewSource,       SavePage,           OpenLinkInThisWindow, OpenLinkInNewWindow,
                                       OpenLinkInNewTab, DownloadLinkToDisk, DownloadImageToDisk,  DownloadMediaToDisk};
    for (const WebAction webAction : hiddenActions) {
        if (QAction *hidden = action(webAction))
            hidden->setVisible(false);
    }

    clock.start();
    // The engine draws into child widgets that it replaces when the renderer changes; watching the application
    // sees the reader's input wherever in the view it lands.
    qApp->installEventFilter(this);
}

HelpViewerWebEnginePage::~HelpViewerWebEnginePage()
{
    qApp->removeEventFilter(this);
}

bool HelpViewerWebEnginePage::handOverUnlessShown(const QUrl &url)
{
    if (!NavigationPolicy::isLoadable(url))
        return false;
    switch (NavigationPolicy::decide(helpFolderPath, url, NavigationTypeTyped, true)) {
    case NavigationPolicy::Decision::Accept:
        return false;
    case NavigationPolicy::Decision::OpenOnDesktop:
        handToDesktop(url);
        return true;
    case NavigationPolicy::Decision::Ignore:
    case NavigationPolicy::Decision::Block:
        logBlocked(url);
        return true;
    }
    return true;
}

bool HelpViewerWebEnginePage::acceptNavigationRequest(const QUrl &url, QWebEnginePage::NavigationType type,
                                                      bool isMainFrame)
{
    switch (NavigationPolicy::decide(helpFolderPath, url, type, isMainFrame)) {
    case NavigationPolicy::Decision::Accept:
        return true;
    case NavigationPolicy::Decision::Ignore:
        return false;
    case NavigationPolicy::Decision::OpenOnDesktop:
        if (readerGesture.take(clock.elapsed()))
            handToDesktop(url);
        else
            qDebug() << "Refused to hand the URL to the desktop without a click or key press of the reader:"
                     << LoggedUrl{url};
        return false;
    case NavigationPolicy::Decision::Block:
        logBlocked(url);
        return false;
    }
    return false;
}

bool HelpViewerWebEnginePage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->spontaneous() && isGestureEvent(event))
        noteReaderGesture(watched, event);
    return QWebEnginePage::eventFilter(watched, event);
}

void HelpViewerWebEnginePage::noteReaderGesture(QObject *watched, const QEvent *event)
{
    const auto *widget = qobject_cast<const QWidget *>(watched);
    const QWebEngineView *view = QWebEngineView::forPage(this);
    if (!widget || !view || (widget != view && !view->isAncestorOf(widget)))
        return;
    readerGesture.note(static_cast<const QInputEvent *>(event)->timestamp(), clock.elapsed());
}

void HelpViewerWebEnginePage::handleLoadFinished(bool pageLoadedSuccessfully)
{
    qInfo() << "Loading of URL '" << LoggedUrl{url()} << "' finished "
            << (pageLoadedSuccessfully ? "successfully." : "unsuccessfully");
}

// The page's words go to the log only under the page's own category, which the sink keeps on one line each and
// within the pages' share; the console's plain chatter (log, info) stays out, as it always has.
void HelpViewerWebEnginePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                                       int lineNumber, const QString &sourceID)
{
    const auto where = [&]() -> QString { return sourceID + QLatin1Char(':') + QString::number(lineNumber); };
    switch (level) {
    case InfoMessageLevel:
        return;
    case WarningMessageLevel:
        qCWarning(pageConsoleLog).noquote().nospace() << "Page console (warning, " << where() << "): " << message;
        return;
    case ErrorMessageLevel:
        qCCritical(pageConsoleLog).noquote().nospace() << "Page console (error, " << where() << "): " << message;
        return;
    }
}
