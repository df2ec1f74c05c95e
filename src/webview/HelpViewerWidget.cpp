#include "webview/HelpViewerWidget.h"

#include "webview/HelpViewerWebEnginePage.h"
#include "webview/NavigationPolicy.h"
#include "app/Settings.h"

#include <QChildEvent>
#include <QDebug>
#include <QGuiApplication>
#include <QPointer>
#include <QWebEngineFindTextResult>
#include <QWheelEvent>

HelpViewerWidget::HelpViewerWidget(QWidget *parent, const QUrl &defaultUrl)
    : QWebEngineView(parent)
    , defaultUrl(defaultUrl)
    , helpIdUrlBuilder(defaultUrl)
{
    connect(this, &QWebEngineView::loadFinished, this, [this](bool) { applyStoredZoom(); });
    setPage(new HelpViewerWebEnginePage(defaultUrl, this));
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        child->installEventFilter(this);
    loadIfLoadable(defaultUrl);
}

HelpViewerWidget::~HelpViewerWidget() = default;

void HelpViewerWidget::loadDefaultTopic()
{
    loadIfLoadable(defaultUrl);
}

void HelpViewerWidget::loadUrl(const QUrl &url)
{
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
    // These loads come from the host or the reader, so what the view does not show may go to the desktop at once.
    if (auto *helpPage = qobject_cast<HelpViewerWebEnginePage *>(page());
        helpPage && helpPage->handOverUnlessShown(url))
        return;
    load(url);
}

void HelpViewerWidget::setZoom(double zoomFactor)
{
    // Written so that a NaN, which compares false with everything, ends at the lower limit like other junk.
    double value = minimumZoom;
    if (zoomFactor > maximumZoom)
        value = maximumZoom;
    else if (zoomFactor >= minimumZoom)
        value = zoomFactor;
    Settings::setZoom(value);
    setZoomFactor(value);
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
        setZoom(*stored);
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
                          [view = QPointer<HelpViewerWidget>(this)](const QWebEngineFindTextResult &result) {
                              // The page may answer while the view is being torn down.
                              if (view)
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

void HelpViewerWidget::childEvent(QChildEvent *event)
{
    // The engine draws into a child widget of its own, made anew when the page's renderer changes; wheel events
    // go to that child, not to the view.
    if (event->added() && event->child()->isWidgetType())
        event->child()->installEventFilter(this);
    QWebEngineView::childEvent(event);
}

bool HelpViewerWidget::eventFilter(QObject *watched, QEvent *event)
{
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
