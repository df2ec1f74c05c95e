#include "panel/HelpViewerPanel.h"

#include "content/TopicUrls.h"
#include "core/Settings.h"
#include "output/OutputController.h"
#include "panel/HelpViewerActions.h"
#include "panel/HiddenBars.h"
#include "panel/PointerPresence.h"
#include "panel/WaitingTopicPresenter.h"
#include "webview/AddressWidget.h"
#include "webview/HelpViewerWebEnginePage.h"
#include "webview/HelpViewerWidget.h"
#include "webview/SearchWidget.h"

#include <QApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWebEnginePage>

namespace {

constexpr int toolBarIconSize = 20;

} // namespace

HelpViewerPanel::HelpViewerPanel(QWidget *parent, const QUrl &defaultPageUrl)
    : QWidget(parent)
    , idMapper(defaultPageUrl)
{
    displayPolicy.setStickyMode(Settings::preventDynamicUpdates());

    setObjectName(QStringLiteral("HelpViewerPanel"));

    auto *mainLayout = new QVBoxLayout;
    mainLayout->setSpacing(0);
    mainLayout->setContentsMargins(0, 0, 0, 0);

    webView = new HelpViewerWidget(this, defaultPageUrl);
    webView->setObjectName(QStringLiteral("webView"));

    toolRow = new QHBoxLayout;
    toolRow->setAlignment(Qt::AlignLeft);

    toolBar = new QToolBar;
    toolBar->setObjectName(QStringLiteral("toolBar"));
    // The icon size first: setting it resets the minimum size.
    toolBar->setIconSize(QSize(toolBarIconSize, toolBarIconSize));
    toolBar->setMinimumSize(0, HiddenBars::toolRowHeight);
    toolBar->setMaximumHeight(HiddenBars::toolRowHeight);
    toolBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // On the toolbar alone: a style sheet on the panel would give every widget below it a style sheet style to
    // polish, the view included.
    toolBar->setStyleSheet(QStringLiteral("QToolBar {border:none;}"));

    viewerActions
        = new HelpViewerActions(this, webView->page(), {displayPolicy.stickyMode(), Settings::showAddressWidget()});
    viewerActions->setUpToolBar(toolBar);
    // Asked after the job's dialog, which the panel may not survive; without a panel the job fails as a load would.
    const auto topicUrl
        = [panel = QPointer<HelpViewerPanel>(this)] { return panel ? panel->getCurrentTopicUrl() : QUrl(); };
    outputController
        = new OutputController(this, webView, topicUrl, viewerActions->printAction(), viewerActions->exportPdfAction());

    toolRow->addWidget(toolBar);
    mainLayout->addLayout(toolRow);
    mainLayout->addWidget(webView);
    setLayout(mainLayout);
    // A hidden bar is no part of the first frame nor of the first page: the find and address bars are built once
    // that page has loaded, or earlier when the reader asks for them; the waiting-topic bar and the export notice when
    // they first have something to say.
    hiddenBars = new HiddenBars(this, webView, toolRow, viewerActions);
    if (AddressWidget *bar = Settings::showAddressWidget() ? hiddenBars->ensureAddressWidget() : nullptr)
        bar->setVisible(true);
    connect(webView, &QWebEngineView::loadFinished, hiddenBars, &HiddenBars::buildHiddenBars,
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    waitingTopic = std::make_unique<WaitingTopicPresenter>(webView, displayPolicy, idMapper);

    if (auto *helpPage = qobject_cast<HelpViewerWebEnginePage *>(webView->page())) {
        connect(helpPage, &HelpViewerWebEnginePage::desktopCouldNotOpen, outputController,
                &OutputController::showLinkNotOpened);
    }

    connect(this, &HelpViewerPanel::mouseMoveReceived, this, &HelpViewerPanel::handleMouseMoveReceived);
    // Where no global pointer position is to be had, the poller sees no leave: the windows' own events tell it.
    pointerPresence = new PointerPresence(this);
    connect(pointerPresence, &PointerPresence::presenceChanged, this, &HelpViewerPanel::followPointer);

    MouseMoveDetector::instance().addListener(this);
}

HelpViewerPanel::~HelpViewerPanel()
{
    MouseMoveDetector::instance().removeListener(this);
}

void HelpViewerPanel::followApplicationPalette()
{
    if (toolBar)
        toolBar->setStyleSheet(toolBar->styleSheet());
}

HelpViewerWidget *HelpViewerPanel::getWebView() const
{
    return webView;
}

HelpViewerActions *HelpViewerPanel::getViewerActions() const
{
    return viewerActions;
}

void HelpViewerPanel::mouseMoved()
{
    emit mouseMoveReceived();
}

void HelpViewerPanel::showUrl(const QUrl &url)
{
    if (webView)
        webView->loadUrl(url);
}

void HelpViewerPanel::showId(int id, bool force)
{
    // Without a view the id is dropped, not held back.
    if (!webView)
        return;
    if (const std::optional<int> shown = displayPolicy.showId(id, force))
        waitingTopic->showTopicOfId(*shown);
    waitingTopic->updateWaitingTopic();
}

void HelpViewerPanel::handleMouseMoveReceived()
{
    followPointer();
}

void HelpViewerPanel::followPointer()
{
    // A panel outside any window has no pointer over it to follow.
    if (!parentWidget())
        return;
    const bool inside = pointerPresence->isPointerOverWindow();
    if (const std::optional<int> due = displayPolicy.pointerMoved(inside))
        waitingTopic->showTopicOfId(*due);
    waitingTopic->updateWaitingTopic();
}

void HelpViewerPanel::setDynamicUpdatesArePrevented(bool prevented)
{
    Settings::setPreventDynamicUpdates(prevented);
    displayPolicy.setStickyMode(prevented);
}

void HelpViewerPanel::showDefaultTopic()
{
    if (webView)
        webView->loadDefaultTopic();
}

void HelpViewerPanel::resetZoom()
{
    if (webView)
        webView->resetZoom();
}

void HelpViewerPanel::zoomIn()
{
    if (webView)
        webView->zoomIn();
}

void HelpViewerPanel::zoomOut()
{
    if (webView)
        webView->zoomOut();
}

void HelpViewerPanel::toggleFindInFiles(bool state)
{
    SearchWidget *bar = state ? hiddenBars->ensureSearchWidget() : hiddenBars->getSearchWidget();
    if (!bar)
        return;
    // A hidden bar with the focus in it passes the focus on as Tab does, and the page takes a Tab as a move to its
    // first link: it would scroll there and ring it. Given back first, the focus leaves the page where it is.
    if (!state && webView && bar->isAncestorOf(QApplication::focusWidget()))
        webView->setFocus(Qt::OtherFocusReason);
    bar->setVisible(state);
}

void HelpViewerPanel::toggleShowAddressWidget(bool show)
{
    Settings::setShowAddressWidget(show);
    if (AddressWidget *bar = show ? hiddenBars->ensureAddressWidget() : hiddenBars->getAddressWidget())
        bar->setVisible(show);
}

void HelpViewerPanel::showAbout()
{
    HelpViewerActions::showAboutBox(this);
}

void HelpViewerPanel::print()
{
    if (outputController)
        outputController->print();
}

void HelpViewerPanel::exportPdf()
{
    if (outputController)
        outputController->exportPdf();
}

QUrl HelpViewerPanel::getCurrentTopicUrl() const
{
    const QWebEnginePage *page = webView ? webView->page() : nullptr;
    if (!page) {
        qDebug() << "Couldn't obtain the URL for the current page: current page does not exist.";
        return QUrl();
    }
    return TopicUrls::currentTopicUrl(page->url(), webView->getDefaultUrl(), idMapper);
}
