/*
 * Settles what becomes of navigations, script dialogs and print requests in a help view, with
 * NavigationPolicy judging URLs against the folder of the start URL. An application-wide event
 * filter notes the reader's input in readerGesture, timed by clock; a page's own link to the
 * desktop or print request goes through only if that gesture allows it. Loads started by the
 * viewer take handOverUnlessShown() instead and need no gesture. A refused main-frame navigation
 * sets a flag by which handleLoadFinished() tells the engine's failure report from a real failure.
 * Dialogs are answered without being shown, and a count per load limits their log lines.
 */
#include "webview/HelpViewerWebEnginePage.h"

#include "content/HelpFolder.h"
#include "content/TopicUrls.h"
#include "core/LogSink.h"
#include "webview/EngineLockdown.h"
#include "webview/NavigationPolicy.h"
#include "webview/PageRequestInterceptor.h"

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QFileInfo>
#include <QKeyEvent>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <utility>

namespace {

// A file the folder's rule could not vouch for is named as such: it is no document to hand on either.
void logBlocked(const QString &helpFolderPath, const QUrl &url)
{
    const HelpFolder::Verdict verdict = HelpFolder(helpFolderPath).judge(TopicUrls::localFileUrl(url));
    if (verdict == HelpFolder::Verdict::Unresolvable || verdict == HelpFolder::Verdict::NotAFile)
        qDebug().nospace() << "Refused to show the URL, " << HelpFolder::describe(verdict) << ": " << LoggedUrl{url};
    else
        qDebug() << "Refused to hand the URL to the desktop:" << LoggedUrl{url};
}

// A lone press of one of these is not taken as the reader asking for something, so it does not
// count as a gesture.
bool isModifierOrEscape(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Escape:
        return true;
    default:
        return false;
    }
}

// The physical key where the system tells it, so that a key held through a change of modifiers is still one key.
int physicalKey(const QKeyEvent *event)
{
    // Shift+1 may arrive as '!' and, with Shift let go first, be released as '1': key() differs,
    // the scan code does not. A scan code of 0 means the system gave none.
    return event->nativeScanCode() != 0 ? int(event->nativeScanCode()) : event->key();
}

} // namespace

HelpViewerWebEnginePage::HelpViewerWebEnginePage(const QUrl &startUrl, QObject *parent)
    : QWebEnginePage(parent)
{
    helpFolderPath = HelpFolder::ofDefaultPage(startUrl).path();
    requestInterceptor = new PageRequestInterceptor(helpFolderPath, this);
    setUrlRequestInterceptor(requestInterceptor);
    scripts().insert(EngineLockdown::peerConnectionRemoval());
    connect(this, &QWebEnginePage::loadFinished, this, &HelpViewerWebEnginePage::handleLoadFinished);
    connect(this, &QWebEnginePage::loadStarted, this, &HelpViewerWebEnginePage::handleLoadStarted);
    connect(this, &QWebEnginePage::printRequested, this, &HelpViewerWebEnginePage::handlePrintRequested);

    const WebAction hiddenActions[] = {ViewSource,       SavePage,           OpenLinkInThisWindow, OpenLinkInNewWindow,
                                       OpenLinkInNewTab, DownloadLinkToDisk, DownloadImageToDisk,  DownloadMediaToDisk};
    for (const WebAction webAction : hiddenActions) {
        if (QAction *hidden = action(webAction))
            hidden->setVisible(false);
    }

    // Started before the filter goes in, since the filter reads elapsed(), which is undefined on a
    // timer not started.
    clock.start();
    // The engine draws into child widgets that it replaces when the renderer changes; watching the application
    // sees the reader's input wherever in the view it lands.
    qApp->installEventFilter(this);
}

HelpViewerWebEnginePage::~HelpViewerWebEnginePage()
{
    // Taken off while readerGesture and clock, which the filter uses, still exist.
    qApp->removeEventFilter(this);
}

void HelpViewerWebEnginePage::handToDesktop(const QUrl &url)
{
    const QUrl handed = NavigationPolicy::urlForDesktop(url);
    if (!QDesktopServices::openUrl(handed)) {
        qInfo() << "The desktop could not open the URL:" << LoggedUrl{handed};
        emit desktopCouldNotOpen(handed);
    }
}

bool HelpViewerWebEnginePage::openWebOrMailLink(const QUrl &url)
{
    if (!isWebOrMailLink(url))
        return false;
    handToDesktop(url);
    return true;
}

bool HelpViewerWebEnginePage::isWebOrMailLink(const QUrl &url)
{
    // QUrl keeps the scheme in lower case, so a link written with HTTP: matches as well.
    const QString scheme = url.scheme();
    return url.isValid()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"))
        && NavigationPolicy::mayOpenOnDesktop(url, NavigationPolicy::nativeProgramRules());
}

bool HelpViewerWebEnginePage::handOverUnlessShown(const QUrl &url)
{
    if (!NavigationPolicy::isLoadable(url))
        return false;
    // Judged like an address typed for the main frame, so no reader gesture is consulted. True
    // means the caller has nothing left to load, which covers refused URLs as well as those handed
    // over.
    switch (NavigationPolicy::decide(helpFolderPath, url, NavigationTypeTyped, true)) {
    case NavigationPolicy::Decision::Accept:
        return false;
    case NavigationPolicy::Decision::OpenOnDesktop:
        handToDesktop(url);
        return true;
    case NavigationPolicy::Decision::Ignore:
    case NavigationPolicy::Decision::Block:
        logBlocked(helpFolderPath, url);
        return true;
    }
    return true;
}

// The engine asks here before it navigates, and false stops it. Each verdict also settles the
// reader's gesture: only a URL for the desktop asks take() for it, the others spend it, so that
// the click which opened a help page does not also stand for what that page does by itself.
bool HelpViewerWebEnginePage::acceptNavigationRequest(const QUrl &url, QWebEnginePage::NavigationType type,
                                                      bool isMainFrame)
{
    switch (NavigationPolicy::decide(helpFolderPath, url, type, isMainFrame)) {
    case NavigationPolicy::Decision::Accept:
        // The reader's click or key led here; the page it opens acts on its own.
        readerGesture.spend();
        // Checked before mainFrameNavigationAccepted is emitted: the view hides its not-found page
        // on that signal, and would do so for a file that cannot be shown.
        if (isMissingFile(url)) {
            qInfo() << "The help file does not exist:" << LoggedUrl{url};
            emit missingFileRequested(url);
            return refuseMainFrameNavigation(isMainFrame);
        }
        if (isMainFrame) {
            // A failure reported after this belongs to the new load and must be logged.
            mainFrameNavigationRefused = false;
            emit mainFrameNavigationAccepted();
        }
        return true;
    case NavigationPolicy::Decision::Ignore:
        readerGesture.spend();
        qDebug() << "Refused a link click in the main frame, which does not follow links:" << LoggedUrl{url};
        return refuseMainFrameNavigation(isMainFrame);
    case NavigationPolicy::Decision::OpenOnDesktop:
        if (readerGesture.take(clock.elapsed()))
            handToDesktop(url);
        else
            qDebug() << "Refused to hand the URL to the desktop without a click or key press of the reader:"
                     << LoggedUrl{url};
        return refuseMainFrameNavigation(isMainFrame);
    case NavigationPolicy::Decision::Block:
        readerGesture.spend();
        logBlocked(helpFolderPath, url);
        return refuseMainFrameNavigation(isMainFrame);
    }
    return false;
}

bool HelpViewerWebEnginePage::isMissingFile(const QUrl &url)
{
    // file://localhost/ names this machine as well.
    return url.isLocalFile() && !QFileInfo(TopicUrls::localFileUrl(url).toLocalFile()).isFile();
}

bool HelpViewerWebEnginePage::refuseMainFrameNavigation(bool isMainFrame)
{
    // A refusal in a frame leaves the flag alone, or the next real failure of the main page would
    // go unlogged.
    if (isMainFrame)
        mainFrameNavigationRefused = true;
    return false;
}

bool HelpViewerWebEnginePage::eventFilter(QObject *watched, QEvent *event)
{
    // Once another program has the keyboard, the release of a held key may never arrive here.
    if (event->type() == QEvent::ApplicationDeactivate)
        readerGesture.forgetKeys();
    else if (event->spontaneous())
        noteReaderInput(watched, event);
    return QWebEnginePage::eventFilter(watched, event);
}

void HelpViewerWebEnginePage::noteReaderInput(QObject *watched, const QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // The event's own timestamp and the page's clock are both passed: the first says when the
        // press was made, the second when it was seen here.
        if (isInView(watched))
            readerGesture.note(static_cast<const QInputEvent *>(event)->timestamp(), clock.elapsed());
        return;
    case QEvent::KeyPress: {
        const auto *key = static_cast<const QKeyEvent *>(event);
        if (!isModifierOrEscape(key->key()) && isInView(watched))
            readerGesture.noteKeyPress(physicalKey(key), key->isAutoRepeat(), key->timestamp(), clock.elapsed());
        return;
    }
    case QEvent::KeyRelease: {
        // Wherever it lands: a key pressed in the view may be let go elsewhere in the viewer.
        const auto *key = static_cast<const QKeyEvent *>(event);
        readerGesture.noteKeyRelease(physicalKey(key), key->isAutoRepeat(), key->timestamp());
        return;
    }
    default:
        return;
    }
}

bool HelpViewerWebEnginePage::isInView(QObject *watched) const
{
    // Qt also sends input to window objects, which are no QWidget and fail this cast. A page shown
    // in no view has no reader, so nothing counts for it.
    const auto *widget = qobject_cast<const QWidget *>(watched);
    const QWebEngineView *view = QWebEngineView::forPage(this);
    return widget && view && (widget == view || view->isAncestorOf(widget));
}

void HelpViewerWebEnginePage::javaScriptAlert(const QUrl &securityOrigin, const QString &)
{
    logRefused("Did not show an alert of the page", securityOrigin);
}

bool HelpViewerWebEnginePage::javaScriptConfirm(const QUrl &securityOrigin, const QString &msg)
{
    // The engine asks its question before a page with a beforeunload handler is left through this call too, in
    // words of its own: the answer lets the viewer's navigation go on. A page's own confirm() is answered Cancel.
    const bool leavingPage
        = msg
        == QCoreApplication::translate(
              "QWebEnginePage", "Are you sure you want to leave this page? Changes that you made may not be saved.");
    logRefused(leavingPage ? "Left the page without the question it asks before it is left"
                           : "Did not show a confirmation of the page",
               securityOrigin);
    // True leaves the page, false keeps it. The text must match the translation the engine uses:
    // were it different, the question would be answered Cancel and the navigation would stop.
    return leavingPage;
}

bool HelpViewerWebEnginePage::javaScriptPrompt(const QUrl &securityOrigin, const QString &, const QString &, QString *)
{
    logRefused("Did not show a prompt of the page", securityOrigin);
    return false;
}

void HelpViewerWebEnginePage::handlePrintRequested()
{
    if (readerGesture.take(clock.elapsed()))
        emit printRequestedByReader();
    else
        logRefused("Did not print for the page without a click or key press of the reader", url());
}

void HelpViewerWebEnginePage::logRefused(const char *message, const QUrl &securityOrigin)
{
    // The count goes up even when nothing is logged; handleLoadStarted() needs the total.
    if (refusedSinceLoad++ == 0)
        qDebug() << message << LoggedUrl{securityOrigin};
}

void HelpViewerWebEnginePage::handleLoadStarted()
{
    // Five requests in one load leave the count at 5: the first was logged at once, so 4 more are
    // reported. A count of 1 has nothing to add.
    if (refusedSinceLoad > 1)
        qDebug() << "Did not show" << refusedSinceLoad - 1 << "more dialogs or print requests of the page";
    refusedSinceLoad = 0;
}

void HelpViewerWebEnginePage::handleLoadFinished(bool pageLoadedSuccessfully)
{
    // The flag is read and cleared only on failure, so one refusal silences one failure report and
    // a later one is logged.
    if (!pageLoadedSuccessfully && std::exchange(mainFrameNavigationRefused, false))
        return;
    qInfo() << "Loading of URL '" << LoggedUrl{url()} << "' finished "
            << (pageLoadedSuccessfully ? "successfully." : "unsuccessfully");
}

// The page's words go to the log only under the page's own category, which the sink keeps on one line each and
// within the pages' share; the console's plain chatter (log, info) stays out, as it always has.
void HelpViewerWebEnginePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                                       int lineNumber, const QString &sourceID)
{
    // Called only for the levels that are logged, so the text is not built for the others.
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
