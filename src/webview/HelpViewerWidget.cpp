#include "webview/HelpViewerWidget.h"

#include "content/TopicUrls.h"
#include "core/LogSink.h"
#include "core/Settings.h"
#include "platform/ProcessEnd.h"
#include "webview/HelpNotFoundPage.h"
#include "webview/HelpViewerWebEnginePage.h"
#include "webview/LinkTarget.h"
#include "webview/NavigationPolicy.h"
#include "webview/ViewOverlay.h"

#include <QAction>
#include <QChildEvent>
#include <QContextMenuEvent>
#include <QDebug>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QMenu>
#include <QOpenGLWidget>
#include <QPointer>
#include <QTimer>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineFindTextResult>
#include <QWebEngineScript>
#include <QWheelEvent>

#include <utility>

HelpViewerWidget::HelpViewerWidget(QWidget *parent, const QUrl &defaultUrl)
    : QWebEngineView(parent)
    , defaultUrl(defaultUrl)
    , helpIdUrlBuilder(defaultUrl)
{
    connect(this, &QWebEngineView::loadFinished, this, [this](bool) { applyStoredZoom(); });
    setPage(new HelpViewerWebEnginePage(defaultUrl, this));
    setAccessibleName(tr("Help topic"));
    setAccessibleDescription(tr("The help page shown"));
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        child->installEventFilter(this);

    linkTargetOverlay = new ViewOverlay(this, ViewOverlay::Corner::BottomLeft);
    linkTargetOverlay->setObjectName(QStringLiteral("linkTargetOverlay"));
    zoomLevelOverlay = new ViewOverlay(this, ViewOverlay::Corner::TopRight);
    zoomLevelOverlay->setObjectName(QStringLiteral("zoomLevelOverlay"));
    // The reader who cannot see the badge hears the level when it changes.
    zoomLevelOverlay->setAnnounced(true);
    zoomLevelTimer = new QTimer(this);
    zoomLevelTimer->setObjectName(QStringLiteral("zoomLevelTimer"));
    zoomLevelTimer->setSingleShot(true);
    zoomLevelTimer->setInterval(zoomLevelLingerMs);
    connect(zoomLevelTimer, &QTimer::timeout, this, &HelpViewerWidget::handleZoomLevelLingered);
    connect(page(), &QWebEnginePage::linkHovered, this, &HelpViewerWidget::handleLinkHovered);
    if (auto *helpPage = qobject_cast<HelpViewerWebEnginePage *>(page())) {
        connect(helpPage, &HelpViewerWebEnginePage::missingFileRequested, this, &HelpViewerWidget::showHelpNotFound);
        connect(helpPage, &HelpViewerWebEnginePage::mainFrameNavigationAccepted, this,
                &HelpViewerWidget::hideHelpNotFound);
    }
    // Another topic asked for, by the host, the reader's history or the help's own pages.
    connect(this, &QWebEngineView::urlChanged, this, &HelpViewerWidget::hideHelpNotFound);
    connect(page(), &QWebEnginePage::renderProcessTerminated, this, &HelpViewerWidget::handleRenderProcessTerminated);
    // A finished load, even a failed one, is an answer of the renderer.
    connect(this, &QWebEngineView::loadFinished, this, [this] { unansweredLoad.reset(); });
    // A new page under a resting pointer reports its own link, if any; the old target is gone.
    connect(this, &QWebEngineView::loadStarted, this, [this] { handleLinkHovered(QString()); });
    // The engine draws into a child that renders through OpenGL, made when the first page starts. A window shown
    // before it has such a child is destroyed and made anew on the screen; a hidden OpenGL child, there from the
    // start, gives the window that drawing surface at once.
    auto *drawingSurfaceHolder = new QOpenGLWidget(this);
    drawingSurfaceHolder->hide();
    connect(this, &QWebEngineView::loadFinished, drawingSurfaceHolder, &QObject::deleteLater,
            Qt::SingleShotConnection);
    // The first load starts the engine's renderer, which would hold back the window's first frame by a good share
    // of start-up: it waits for the event loop. A request made until then takes the default page's place.
    firstRequest.emplace();
    loadIfLoadable(defaultUrl);
    QTimer::singleShot(0, this, &HelpViewerWidget::loadFirstRequest);
}

HelpViewerWidget::~HelpViewerWidget() = default;

void HelpViewerWidget::loadDefaultTopic()
{
    loadIfLoadable(defaultUrl);
}

void HelpViewerWidget::loadUrl(const QUrl &url)
{
    // Only the host asks for these; the view has nothing to show of them.
    if (NavigationPolicy::isHostLinkForDesktop(url)) {
        if (auto *helpPage = qobject_cast<HelpViewerWebEnginePage *>(page()))
            helpPage->handToDesktop(url);
        return;
    }
    loadIfLoadable(url);
}

void HelpViewerWidget::loadTopicForId(int helpId)
{
    loadIfLoadable(helpIdUrlBuilder.getUrlForId(helpId));
}

// The engine runs some schemes without asking the page (about:, javascript:), so only what the page's policy can
// judge gets that far.
void HelpViewerWidget::loadIfLoadable(const QUrl &url)
{
    if (!NavigationPolicy::isLoadable(url)) {
        qDebug() << "Refused to load the URL into the view:" << url;
        return;
    }
    if (firstRequest) {
        firstRequest = url;
        return;
    }
    handOverOrLoad(url);
}

void HelpViewerWidget::loadFirstRequest()
{
    if (const std::optional<QUrl> url = std::exchange(firstRequest, std::nullopt); url && !url->isEmpty())
        handOverOrLoad(*url);
}

void HelpViewerWidget::handOverOrLoad(const QUrl &url)
{
    // These loads come from the host or the reader, so what the view does not show may go to the desktop at once.
    if (auto *helpPage = qobject_cast<HelpViewerWebEnginePage *>(page());
        helpPage && helpPage->handOverUnlessShown(url))
        return;
    if (showIfMissing(url))
        return;
    // Before the first load no page's script can hold the renderer. A probe then would only run in the empty
    // first document, which costs the renderer a burst of work seconds later.
    const bool pageWasAsked = !this->url().isEmpty();
    load(url);
    if (pageWasAsked)
        watchForStuckPage(url);
}

// A script that never ends holds the renderer, and with it every later load of the page: the host's topics would
// never show. The page is asked for an answer; without one in time, its renderer is ended and the load made in a
// fresh one.
void HelpViewerWidget::watchForStuckPage(const QUrl &url)
{
    const bool probing = unansweredLoad.has_value();
    unansweredLoad = url;
    if (probing)
        return;
    const quint64 probe = ++loadProbe;
    page()->runJavaScript(QStringLiteral("0"), QWebEngineScript::ApplicationWorld,
                          [view = QPointer<HelpViewerWidget>(this), probe](const QVariant &) {
                              if (view && view->loadProbe == probe)
                                  view->unansweredLoad.reset();
                          });
    QTimer::singleShot(unresponsivePageMs, this, [this, probe] { handleStuckPage(probe); });
}

void HelpViewerWidget::handleStuckPage(quint64 probe)
{
    if (probe != loadProbe || !unansweredLoad)
        return;
    loadAfterRestart = std::exchange(unansweredLoad, std::nullopt);
    ++loadProbe;
    qInfo() << "The page did not answer within" << unresponsivePageMs << "ms; its renderer is ended to load"
            << LoggedUrl{*loadAfterRestart};
    if (!endProcessAtOnce(page()->renderProcessPid())) {
        load(*std::exchange(loadAfterRestart, std::nullopt));
    }
}

void HelpViewerWidget::handleRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status,
                                                     int exitCode)
{
    qInfo() << "The page's renderer ended, status" << int(status) << "exit code" << exitCode;
    // Loading from within the engine's report is not supported: the load follows on the event loop.
    if (loadAfterRestart)
        QTimer::singleShot(0, this, [this] {
            if (const std::optional<QUrl> url = std::exchange(loadAfterRestart, std::nullopt))
                load(*url);
        });
}

bool HelpViewerWidget::showIfMissing(const QUrl &url)
{
    if (!HelpViewerWebEnginePage::isMissingFile(url))
        return false;
    qInfo() << "The help file does not exist:" << TopicUrls::localFileUrl(url).toLocalFile();
    showHelpNotFound(url);
    return true;
}

void HelpViewerWidget::showHelpNotFound(const QUrl &url)
{
    if (!notFoundPage)
        notFoundPage = new HelpNotFoundPage(this);
    const bool defaultPageMissing = url.adjusted(QUrl::RemoveFragment | QUrl::RemoveQuery)
        == defaultUrl.adjusted(QUrl::RemoveFragment | QUrl::RemoveQuery);
    const bool wasShown = !notFoundPage->isHidden();
    notFoundPage->showMissing(defaultPageMissing ? HelpNotFoundPage::Missing::Help : HelpNotFoundPage::Missing::Topic,
                              TopicUrls::localFileUrl(url).toLocalFile());
    if (!wasShown)
        emit helpNotFoundShown(true);
}

void HelpViewerWidget::hideHelpNotFound()
{
    if (!notFoundPage || notFoundPage->isHidden())
        return;
    notFoundPage->hide();
    emit helpNotFoundShown(false);
}

bool HelpViewerWidget::isShowingHelpNotFound() const
{
    return notFoundPage && !notFoundPage->isHidden();
}

void HelpViewerWidget::setZoom(double zoomFactor)
{
    applyZoom(zoomFactor, true);
}

void HelpViewerWidget::applyZoom(double zoomFactor, bool showEvenIfUnchanged)
{
    // Written so that a NaN, which compares false with everything, ends at the lower limit like other junk.
    double value = minimumZoom;
    if (zoomFactor > maximumZoom)
        value = maximumZoom;
    else if (zoomFactor >= minimumZoom)
        value = zoomFactor;
    const bool changed = value != this->zoomFactor();
    Settings::setZoom(value);
    setZoomFactor(value);
    showZoomLevel(changed || showEvenIfUnchanged);
}

// The level stays in view, in short, while it is not 100 %, so that a zoom kept from an earlier run does not go
// unnoticed; after a change it is spelled out for a moment, also when back at 100 %.
void HelpViewerWidget::showZoomLevel(bool changed)
{
    if (!zoomLevelOverlay || !zoomLevelTimer)
        return;
    if (changed)
        zoomLevelTimer->start();
    constexpr double percentPerFactor = 100.0;
    const int percent = qRound(zoomFactor() * percentPerFactor);
    const QString level = QLocale().toString(percent);
    if (zoomLevelTimer->isActive())
        zoomLevelOverlay->showMessage(tr("Zoom %1 %").arg(level));
    else if (percent != qRound(resetZoomFactor * percentPerFactor))
        zoomLevelOverlay->showMessage(tr("%1 %", "zoom level").arg(level));
    else
        zoomLevelOverlay->showMessage(QString());
}

void HelpViewerWidget::keepZoomLevelClearOf(QWidget *bar)
{
    if (zoomLevelOverlay)
        zoomLevelOverlay->keepClearOf(bar);
}

void HelpViewerWidget::handleZoomLevelLingered()
{
    showZoomLevel(false);
}

void HelpViewerWidget::handleLinkHovered(const QString &url)
{
    if (!linkTargetOverlay)
        return;
    const auto *helpPage = qobject_cast<HelpViewerWebEnginePage *>(page());
    const QString helpFolder = helpPage ? helpPage->helpFolder() : QString();
    linkTargetOverlay->showMessage(LinkTarget::describe(helpFolder, QUrl(url)));
}

void HelpViewerWidget::zoomIn()
{
    setZoom(zoomFactor() * zoomInStep);
}

void HelpViewerWidget::zoomOut()
{
    setZoom(zoomFactor() * zoomOutStep);
}

void HelpViewerWidget::resetZoom()
{
    setZoom(resetZoomFactor);
}

void HelpViewerWidget::applyStoredZoom()
{
    if (const std::optional<double> stored = Settings::zoom())
        applyZoom(*stored, false);
}

QWebEnginePage::FindFlags HelpViewerWidget::findFlags(bool caseSensitive, bool searchForward)
{
    QWebEnginePage::FindFlags flags;
    if (caseSensitive)
        flags |= QWebEnginePage::FindCaseSensitively;
    if (!searchForward)
        flags |= QWebEnginePage::FindBackward;
    return flags;
}

void HelpViewerWidget::onSearchTermUpdated(const QString &newSearchString, bool caseSensitive, bool searchForward)
{
    QWebEnginePage *currentPage = page();
    if (!currentPage)
        return;
    // The engine takes the text it searched last as a step to the next match, and when only the case rule has
    // changed and nothing matches any more it never answers. Ending the earlier search makes this a new one.
    if (!newSearchString.isEmpty() && newSearchString == lastSearchText && caseSensitive != lastSearchWasCaseSensitive)
        currentPage->findText(QString());
    lastSearchText = newSearchString;
    lastSearchWasCaseSensitive = caseSensitive;
    currentPage->findText(newSearchString, findFlags(caseSensitive, searchForward),
                          [view = QPointer<HelpViewerWidget>(this),
                           counted = !newSearchString.isEmpty()](const QWebEngineFindTextResult &result) {
                              // The page may answer while the view is being torn down.
                              if (!view)
                                  return;
                              // Clearing the highlighting counts nothing; its answer would read as a miss.
                              if (counted)
                                  emit view->matchesCounted(result.activeMatch(), result.numberOfMatches());
                              emit view->findTextFinished(result.numberOfMatches() > 0);
                          });
}

void HelpViewerWidget::wheelEvent(QWheelEvent *event)
{
    if (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) {
        if (event->angleDelta().y() > 0)
            zoomIn();
        else
            zoomOut();
    }
    QWidget::wheelEvent(event);
}

QMenu *HelpViewerWidget::createContextMenu()
{
    QMenu *menu = createStandardContextMenu();
    auto *helpPage = qobject_cast<HelpViewerWebEnginePage *>(page());
    const QWebEngineContextMenuRequest *request = lastContextMenuRequest();
    const QUrl link = request ? request->linkUrl() : QUrl();
    if (!helpPage || !HelpViewerWebEnginePage::isWebOrMailLink(link))
        return menu;
    auto *open = new QAction(link.scheme() == QLatin1String("mailto") ? tr("Open Link in &Mail Program")
                                                                      : tr("Open Link in Web &Browser"),
                             menu);
    open->setObjectName(QStringLiteral("openLinkOnDesktopAction"));
    connect(open, &QAction::triggered, helpPage, [helpPage, link] { helpPage->openWebOrMailLink(link); });
    // Beside Copy Link Address, before it, as browsers put opening first.
    QAction *copy = page()->action(QWebEnginePage::CopyLinkToClipboard);
    menu->insertAction(menu->actions().contains(copy) ? copy : nullptr, open);
    return menu;
}

void HelpViewerWidget::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void HelpViewerWidget::childEvent(QChildEvent *event)
{
    // The engine draws into a child widget of its own, made anew when the page's renderer changes; wheel events
    // go to that child, not to the view.
    if (event->added() && event->child()->isWidgetType()) {
        event->child()->installEventFilter(this);
        // A new drawing surface would cover the page of the viewer's own and the overlays that are showing.
        QTimer::singleShot(0, this, [this] {
            for (QWidget *above :
                 {static_cast<QWidget *>(notFoundPage.data()), static_cast<QWidget *>(linkTargetOverlay.data()),
                  static_cast<QWidget *>(zoomLevelOverlay.data())}) {
                if (above && !above->isHidden())
                    above->raise();
            }
        });
    }
    QWebEngineView::childEvent(event);
}

bool HelpViewerWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The engine does not always report leaving a link when the pointer leaves the view over it.
    if (event->type() == QEvent::Leave && watched->parent() == this)
        handleLinkHovered(QString());
    if (event->type() == QEvent::Wheel && watched->parent() == this) {
        // The engine zooms on its own when it sees Ctrl with the wheel, by its own steps and without storing the
        // factor. Keep such events from it; ignored, Qt passes them on to the view's wheelEvent.
        const auto *wheel = static_cast<QWheelEvent *>(event);
        if ((QGuiApplication::keyboardModifiers() | wheel->modifiers()) & Qt::ControlModifier) {
            event->ignore();
            return true;
        }
    }
    return QWebEngineView::eventFilter(watched, event);
}
