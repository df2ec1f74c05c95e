/*
 * Shows help topics in a web view and keeps one zoom factor across pages and sessions. The default
 * page, a given URL and a help id turned into a URL all end in the same load call. Zoom changes
 * pass through setZoom, which limits, stores and applies the factor, and each finished load
 * applies the stored one again.
 */
#include "HelpViewerWidget.h"

#include "HelpViewerWebEnginePage.h"
#include "SettingsKeys.h"

#include <QGuiApplication>
#include <QPointer>
#include <QSettings>
#include <QWebEngineFindTextResult>
#include <QWheelEvent>

HelpViewerWidget::HelpViewerWidget(QWidget *parent, const QUrl &defaultUrl)
    : QWebEngineView(parent)
    , defaultUrl(defaultUrl)
    , helpIdUrlBuilder(defaultUrl)
{
    // Connected before the first load, so that load gets the stored zoom too. The success flag is
    // ignored: a failed load is zoomed the same way.
    connect(this, &QWebEngineView::loadFinished, this, [this](bool) { applyStoredZoom(); });
    // The page must be in place before load, which acts on the view's current page.
    setPage(new HelpViewerWebEnginePage(defaultUrl, this));
    load(defaultUrl);
}

HelpViewerWidget::~HelpViewerWidget() = default;

void HelpViewerWidget::loadDefaultTopic()
{
    load(defaultUrl);
}

void HelpViewerWidget::loadUrl(const QUrl &url)
{
    load(url);
}

void HelpViewerWidget::loadTopicForId(int helpId)
{
    load(helpIdUrlBuilder.getUrlForId(helpId));
}

void HelpViewerWidget::setZoom(double zoomFactor)
{
    // The factor is limited before it is stored, so the settings receive the same value the view
    // is given.
    const double value = zoomFactor > maximumZoom ? maximumZoom : (zoomFactor < minimumZoom ? minimumZoom : zoomFactor);
    QSettings().setValue(SettingsKeys::zoom(), value);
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
    const QVariant stored = QSettings().value(SettingsKeys::zoom(), QVariant());
    // With nothing stored yet, the view keeps its current factor and the settings stay untouched.
    if (stored.isNull())
        return;
    // Going through setZoom also writes the limited value back, so an out-of-range entry in the
    // settings is replaced.
    setZoom(stored.toDouble());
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
    // The search answers asynchronously; findTextFinished carries true from one match upwards and
    // false for none.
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
