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
class HelpViewerActions;
class HelpViewerWidget;
class OutputJob;
class QAction;
class QHBoxLayout;
class SearchWidget;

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
    void zoomOut();
    void zoomIn();
    void resetZoom();
    void showDefaultTopic();
    void toggleFindInFiles(bool state);
    void setDynamicUpdatesArePrevented(bool prevented);
    void toggleShowAddressWidget(bool show);

private:
    void connectActions();
    void showOutputBusyMessage();
    void setOutputActionsEnabled(bool enabled);
    // A new job watched by the panel, or null (after the busy box) while another one is active.
    OutputJob *startOutputJob();
    std::function<QUrl()> topicUrlForOutput();
    void showExportFailedMessage();
    void buildHiddenBars();

    QPointer<HelpViewerWidget> webView;
    QPointer<SearchWidget> searchWidget;
    QPointer<AddressWidget> addressWidget;
    // The row beside the toolbar where the address bar goes.
    QPointer<QHBoxLayout> addressRow;
    QPointer<HelpViewerActions> actionSet;
    QPointer<QAction> printAction;
    QPointer<QAction> exportPdfAction;
    DisplayPolicy displayPolicy;
    // The job deletes itself when it has ended.
    QPointer<OutputJob> outputJob;
    CSHIdMapper idMapper;
};
