#pragma once

#include "content/CSHIdMapper.h"
#include "panel/MouseMoveDetector.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class AddressWidget;
class HelpViewerWidget;
class OutputJob;
class QAction;
class QMenu;
class QToolBar;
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

    // For tests and diagnostics.
    HelpViewerWidget *topicView() const;
    std::optional<int> heldHelpId() const { return pendingHelpId; }
    bool isOutputRunning() const;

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
    void createActions(QToolBar *toolBar, QMenu *actionMenu, QMenu *helpMenu);
    void showOutputBusyMessage();
    void setOutputActionsEnabled(bool enabled);
    // A new job watched by the panel, or null (after the busy box) while another one is active.
    OutputJob *startOutputJob();
    std::function<QUrl()> topicUrlForOutput();
    void showExportFailedMessage();

    QPointer<HelpViewerWidget> webView;
    QPointer<SearchWidget> searchWidget;
    QPointer<AddressWidget> addressWidget;
    QPointer<QAction> printAction;
    QPointer<QAction> exportPdfAction;
    bool mouseIsOverWindow = false;
    bool dynamicUpdatesArePrevented = false;
    std::optional<int> pendingHelpId;
    // The job deletes itself when it has ended.
    QPointer<OutputJob> outputJob;
    CSHIdMapper idMapper;
};
