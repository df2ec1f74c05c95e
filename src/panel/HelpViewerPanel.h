#pragma once

#include "content/CSHIdMapper.h"
#include "panel/DisplayPolicy.h"
#include "panel/MouseMoveDetector.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <optional>

class AddressWidget;
class HelpViewerActions;
class HelpViewerWidget;
class OutputController;
class PointerPresence;
class QHBoxLayout;
class QToolBar;
class SearchWidget;
class WaitingTopicBar;

// The central widget: toolbar and address bar, find bar and topic view, and the policy that keeps help ids
// from replacing the page while the reader's pointer is on the window. Its children have object names (webView,
// searchWidget, addressWidget, toolBar, waitingTopicBar, exportNotice, outputController), by which tests find them.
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

    HelpViewerWidget *getWebView() const;
    // The window that owns the menu bar fills it from these.
    HelpViewerActions *getViewerActions() const;
    std::optional<int> getPendingHelpId() const { return displayPolicy.getPendingHelpId(); }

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
    void showAbout();

private:
    // Its table names the slot each action runs.
    friend class HelpViewerActions;

    // Reads where the pointer is now and shows a held id that has become due.
    void followPointer();
    void updateWaitingTopic();
    void noteUnmappedId(int id);
    void showTopicOfId(int id);
    void handleViewUrlChanged(const QUrl &url);
    static QString waitingTopicName(const QUrl &topicUrl, const QUrl &defaultPageUrl);
    // The bars are built when first needed; null without a view.
    SearchWidget *ensureSearchWidget();
    AddressWidget *ensureAddressWidget();
    WaitingTopicBar *ensureWaitingTopicBar();
    void buildHiddenBars();
    void giveActionsPrecedenceIn(QWidget *bar);

    QPointer<HelpViewerWidget> webView;
    QPointer<SearchWidget> searchWidget;
    QPointer<AddressWidget> addressWidget;
    QPointer<QToolBar> toolBar;
    QPointer<WaitingTopicBar> waitingTopicBar;
    // The row of the toolbar, where the address bar goes beside it.
    QPointer<QHBoxLayout> toolRow;
    QPointer<HelpViewerActions> viewerActions;
    QPointer<OutputController> outputController;
    PointerPresence *pointerPresence = nullptr;
    DisplayPolicy displayPolicy;
    // The id whose topic the view was last asked for, while the view is still at that id's URL: the waiting bar
    // names no topic that is on screen already.
    std::optional<int> shownHelpId;
    CSHIdMapper idMapper;
};
