#pragma once

#include "content/CSHIdMapper.h"
#include "panel/DisplayPolicy.h"
#include "panel/MouseMoveDetector.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <optional>

class AddressWidget;
class HelpViewerActions;
class HelpViewerWidget;
class QAction;
class QPrinter;
class QWebEngineView;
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

    // The window that owns the menu bar fills it from these.
    HelpViewerActions *viewerActions() const;

    // For tests and diagnostics.
    HelpViewerWidget *topicView() const;
    std::optional<int> heldHelpId() const { return displayPolicy.heldId(); }
    bool isOutputRunning() const { return outputView != nullptr; }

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
    void onLoadPageForPdfExportFinished(bool success);
    void onPdfExportFinished(QString filePath, bool success);
    void onLoadPageForPrintingFinished(bool success);
    void onPrintingFinished(bool success);

private:
    void updateWaitingTopic();
    void connectActions();
    void showOutputBusyMessage();
    void setOutputActionsEnabled(bool enabled);
    void loadTopicForOutput(bool forPdf);
    void finishOutput();
    void showExportFailedMessage();

    QPointer<HelpViewerWidget> webView;
    QPointer<SearchWidget> searchWidget;
    QPointer<AddressWidget> addressWidget;
    QPointer<WaitingTopicBar> waitingTopicBar;
    QPointer<HelpViewerActions> actionSet;
    QPointer<QAction> printAction;
    QPointer<QAction> exportPdfAction;
    DisplayPolicy displayPolicy;
    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<QWebEngineView> outputView;
    QString pdfFilePath;
    // A print or save dialog is open in a nested event loop; a page's print request must not start another.
    bool outputDialogOpen = false;
    CSHIdMapper idMapper;
};
