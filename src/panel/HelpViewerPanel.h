#pragma once

#include "content/CSHIdMapper.h"
#include "panel/DisplayPolicy.h"
#include "panel/MouseMoveDetector.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class AddressWidget;
class ExportNotice;
class HelpViewerActions;
class HelpViewerWidget;
class OutputJob;
class PointerPresence;
class QAction;
class QHBoxLayout;
class QToolBar;
class SearchWidget;
class WaitingTopicBar;

// The central widget: toolbar and address bar, find bar and topic view, and the policy that keeps help ids
// from replacing the page while the reader's pointer is on the window.
class HelpViewerPanel final : public QWidget, public MouseMoveListener
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HelpViewerPanel)
public:
    HelpViewerPanel(QWidget *parent, const QUrl &defaultPageUrl);
    ~HelpViewerPanel() override;

    void showUrl(const QUrl &url);
    void showId(int id, bool force);
    QUrl getCurrentTopicUrl() const;

    void mouseMoved() override;

    // A widget with a style sheet keeps the palette it was polished with: the toolbar would stay light when the
    // desktop turns dark while the viewer runs.
    void followApplicationPalette();

    // The window that owns the menu bar fills it from these.
    HelpViewerActions *viewerActions() const;

    // For tests and diagnostics.
    HelpViewerWidget *topicView() const;
    std::optional<int> heldHelpId() const { return displayPolicy.heldId(); }
    bool isOutputRunning() const;
    // The find bar and the address bar, built here if they are asked for before the first page has loaded.
    SearchWidget *findBar();
    AddressWidget *addressBar();

signals:
    void mouseMoveReceived();

private slots:
    void handleMouseMoveReceived();
    void exportPdf();
    void print();
    void handlePagePrintRequested();
    void zoomOut();
    void zoomIn();
    void resetZoom();
    void showDefaultTopic();
    void toggleFindInFiles(bool state);
    void setDynamicUpdatesArePrevented(bool prevented);
    void toggleShowAddressWidget(bool show);

private:
    void updateWaitingTopic();
    void noteUnmappedId(int id);
    void connectActions();
    void showOutputBusyMessage();
    void setOutputActionsEnabled(bool enabled);
    // A new job watched by the panel, or null (after the busy box) while another one is active.
    OutputJob *startOutputJob();
    std::function<QUrl()> topicUrlForOutput();
    void showExportFailedMessage();
    QString pageTitle() const;
    void buildHiddenBars();
    WaitingTopicBar *waitingBar();
    ExportNotice *exportBar();
    void giveActionsPrecedenceIn(QWidget *bar);

    QPointer<HelpViewerWidget> webView;
    QPointer<SearchWidget> searchWidget;
    QPointer<AddressWidget> addressWidget;
    QPointer<QToolBar> toolBar;
    QPointer<WaitingTopicBar> waitingTopicBar;
    QPointer<ExportNotice> exportNotice;
    // The row beside the toolbar where the address bar goes.
    QPointer<QHBoxLayout> addressRow;
    QPointer<HelpViewerActions> actionSet;
    QPointer<QAction> printAction;
    QPointer<QAction> exportPdfAction;
    PointerPresence *pointerPresence = nullptr;
    DisplayPolicy displayPolicy;
    // The job deletes itself when it has ended.
    QPointer<OutputJob> outputJob;
    bool outputBusyBoxOpen = false;
    // One log line for the page's print requests ignored while an output is active.
    bool pagePrintRequestLogged = false;
    CSHIdMapper idMapper;
};
