#pragma once

#include "content/HelpIdUrlBuilder.h"

#include <QPointer>
#include <QUrl>
#include <QWebEngineView>

#include <optional>

class HelpNotFoundPage;
class QMenu;
class QTimer;
class QWheelEvent;
class ViewOverlay;

// The topic view: the help page with zoom kept across pages and runs, and find in page.
class HelpViewerWidget final : public QWebEngineView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HelpViewerWidget)
public:
    HelpViewerWidget(QWidget *parent, const QUrl &defaultUrl);
    ~HelpViewerWidget() override;

    static constexpr double minimumZoom = 0.25;
    static constexpr double maximumZoom = 5.0;
    static constexpr double resetZoomFactor = 1.0;
    static constexpr double zoomInStep = 1.1;
    static constexpr double zoomOutStep = 1.0 / 1.1;
    // How long the zoom level stays in view after a change back to 100 %.
    static constexpr int zoomLevelLingerMs = 1500;
    // How long the page may take to answer, once the host or the reader has asked for a load, before its renderer
    // counts as stuck (a script that never ends) and is replaced.
    static constexpr int unresponsivePageMs = 3000;

    const QUrl &getDefaultUrl() const { return defaultUrl; }
    void loadDefaultTopic();
    // The host's showUrl: a scheme of the host's own goes to the desktop, anything else is judged as the view's loads.
    void loadUrl(const QUrl &url);
    void loadTopicForId(int helpId);
    void setZoom(double zoomFactor);
    void zoomIn();
    void zoomOut();
    void resetZoom();
    // A bar floating over the top of the view: the zoom level stays clear of it.
    void keepZoomLevelClearOf(QWidget *bar);

    static QWebEnginePage::FindFlags findFlags(bool caseSensitive, bool searchForward);

    // The viewer's own page that says the help or a topic of it is not there covers the view: there is nothing to
    // print or export.
    bool isShowingHelpNotFound() const;

    // The engine's context menu, with a web or mail link's own entry to open it in its program.
    QMenu *createContextMenu();

public slots:
    void onSearchTermUpdated(const QString &newSearchString, bool caseSensitive, bool searchForward);

signals:
    void findTextFinished(bool textFound);
    // The engine's count for the same answer; activeMatch is 1-based, 0 when nothing matches.
    void matchesCounted(int activeMatch, int numberOfMatches);
    void helpNotFoundShown(bool shown);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void childEvent(QChildEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadIfLoadable(const QUrl &url);
    void loadFirstRequest();
    void handOverOrLoad(const QUrl &url);
    void applyStoredZoom();
    void applyZoom(double zoomFactor, bool showEvenIfUnchanged);
    void showZoomLevel(bool changed);
    void handleZoomLevelLingered();
    void handleLinkHovered(const QString &url);
    // True when the URL names a help file that is not there; the view then says so instead of loading it.
    bool showIfMissing(const QUrl &url);
    void showHelpNotFound(const QUrl &url);
    void hideHelpNotFound();
    void watchForStuckPage(const QUrl &url);
    void handleStuckPage(quint64 probe);
    void handleRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode);

    QUrl defaultUrl;
    // Engaged until the first load is made: the URL it will load, empty when nothing is to be loaded.
    std::optional<QUrl> firstRequest;
    HelpIdUrlBuilder helpIdUrlBuilder;
    QString lastSearchText;
    bool lastSearchWasCaseSensitive = false;
    QPointer<ViewOverlay> linkTargetOverlay;
    QPointer<ViewOverlay> zoomLevelOverlay;
    QPointer<QTimer> zoomLevelTimer;
    // Made when first needed.
    QPointer<HelpNotFoundPage> notFoundPage;
    // The newest load asked for, while the page has not yet shown that it answers; its probe's number.
    std::optional<QUrl> unansweredLoad;
    quint64 loadProbe = 0;
    // The load to make in the fresh renderer, once the stuck one has gone.
    std::optional<QUrl> loadAfterRestart;
};
