#include "panel/HelpViewerPanel.h"

#include "content/HelpFolder.h"
#include "content/TopicTitle.h"
#include "content/TopicUrls.h"
#include "core/Settings.h"
#include "output/OutputController.h"
#include "panel/HelpViewerActions.h"
#include "panel/PointerPresence.h"
#include "panel/WaitingTopicBar.h"
#include "webview/AddressWidget.h"
#include "webview/HelpViewerWebEnginePage.h"
#include "webview/HelpViewerWidget.h"
#include "webview/SearchWidget.h"

#include <QApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWebEnginePage>

namespace {

constexpr int toolRowHeight = 40;
constexpr int toolBarIconSize = 20;
// How often an id waits for the alias map to be read before it is looked up there.
constexpr int aliasMapRetryMs = 100;

// A bar of one tool row's height, hidden before it joins the layout: a shown panel would show a bar that was never
// hidden on purpose.
void prepareRowBar(QWidget *bar)
{
    bar->hide();
    bar->setMinimumSize(0, toolRowHeight);
    bar->setMaximumHeight(toolRowHeight);
    bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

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
    toolBar->setMinimumSize(0, toolRowHeight);
    toolBar->setMaximumHeight(toolRowHeight);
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
    if (AddressWidget *bar = Settings::showAddressWidget() ? ensureAddressWidget() : nullptr)
        bar->setVisible(true);
    connect(webView, &QWebEngineView::loadFinished, this, &HelpViewerPanel::buildHiddenBars,
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    connect(webView, &QWebEngineView::urlChanged, this, &HelpViewerPanel::handleViewUrlChanged);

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

void HelpViewerPanel::updateWaitingTopic()
{
    const std::optional<int> held = displayPolicy.getPendingHelpId();
    if (!held || held == shownHelpId) {
        if (waitingTopicBar)
            waitingTopicBar->clearWaitingTopic();
        return;
    }
    WaitingTopicBar *bar = ensureWaitingTopicBar();
    if (!bar || !webView)
        return;
    const WaitingTopicBar::Wording wording = displayPolicy.heldIdIsOlderThanShown()
        ? WaitingTopicBar::Wording::EarlierTopic
        : WaitingTopicBar::Wording::CurrentContext;
    // Named once per id: the file is read only when the id held changes.
    if (bar->waitingHelpId() != held)
        bar->setWaitingTopic(*held, waitingTopicName(idMapper.getTopicUrl(*held), webView->getDefaultUrl()),
                             wording);
    else
        bar->setWording(wording);
}

void HelpViewerPanel::showTopicOfId(int id)
{
    if (!webView)
        return;
    shownHelpId = id;
    webView->loadTopicForId(id);
    noteUnmappedId(id);
}

void HelpViewerPanel::handleViewUrlChanged(const QUrl &url)
{
    // Another page is on screen now: a held id of the topic that was there is worth naming again.
    if (!shownHelpId || TopicUrls::helpIdInUrl(url) == shownHelpId)
        return;
    shownHelpId.reset();
    updateWaitingTopic();
}

QString HelpViewerPanel::waitingTopicName(const QUrl &topicUrl, const QUrl &defaultPageUrl)
{
    // A file outside the help folder is not read, not even for its title: it is named by what the alias map says.
    if (topicUrl.isLocalFile() && !HelpFolder::ofDefaultPage(defaultPageUrl).contains(topicUrl))
        return topicUrl.fileName();
    return TopicTitle::topicName(topicUrl, defaultPageUrl);
}

WaitingTopicBar *HelpViewerPanel::ensureWaitingTopicBar()
{
    if (waitingTopicBar || !webView)
        return waitingTopicBar;
    waitingTopicBar = new WaitingTopicBar(webView);
    webView->keepZoomLevelClearOf(waitingTopicBar);
    connect(waitingTopicBar, &WaitingTopicBar::showRequested, this, [this] {
        if (const std::optional<int> held = displayPolicy.showHeld())
            showTopicOfId(*held);
        updateWaitingTopic();
    });
    return waitingTopicBar;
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
        showTopicOfId(*shown);
    updateWaitingTopic();
}

void HelpViewerPanel::noteUnmappedId(int id)
{
    // The help's pages show their title page for an id they do not know, as designed; support should still learn
    // of it. Asked only once the map has been read, so that showing an id never waits for the file.
    if (!idMapper.isLoaded()) {
        QTimer::singleShot(aliasMapRetryMs, this, [this, id] { noteUnmappedId(id); });
        return;
    }
    if (!idMapper.contains(id))
        qInfo() << "Help id" << id << "is not in the alias map; the help shows its title page.";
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
        showTopicOfId(*due);
    updateWaitingTopic();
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
    SearchWidget *bar = state ? ensureSearchWidget() : searchWidget.data();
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
    if (AddressWidget *bar = show ? ensureAddressWidget() : addressWidget.data())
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

SearchWidget *HelpViewerPanel::ensureSearchWidget()
{
    if (searchWidget || !webView)
        return searchWidget;
    searchWidget = new SearchWidget(this);
    searchWidget->setObjectName(QStringLiteral("searchWidget"));
    prepareRowBar(searchWidget);
    if (auto *mainLayout = qobject_cast<QBoxLayout *>(layout()))
        mainLayout->insertWidget(mainLayout->indexOf(webView), searchWidget);
    connect(searchWidget, &SearchWidget::searchForTerm, webView, &HelpViewerWidget::onSearchTermUpdated);
    connect(webView, &HelpViewerWidget::findTextFinished, searchWidget, &SearchWidget::onFindTextFinished);
    connect(webView, &HelpViewerWidget::matchesCounted, searchWidget, &SearchWidget::onMatchesCounted);
    searchWidget->setFindAction(viewerActions ? viewerActions->findInPageAction() : nullptr);
    connect(searchWidget, &SearchWidget::closeRequested, webView, qOverload<>(&QWidget::setFocus));
    giveActionsPrecedenceIn(searchWidget);
    return searchWidget;
}

AddressWidget *HelpViewerPanel::ensureAddressWidget()
{
    if (addressWidget || !webView)
        return addressWidget;
    // A child from the start: shown as a window of its own, it would open beside the viewer.
    addressWidget = new AddressWidget(this);
    addressWidget->setObjectName(QStringLiteral("addressWidget"));
    prepareRowBar(addressWidget);
    const QUrl shown = webView->url();
    addressWidget->setText((shown.isEmpty() ? webView->getDefaultUrl() : shown).toDisplayString());
    if (toolRow)
        toolRow->addWidget(addressWidget);
    // With the bar as the context, whichever of the two goes first, no call reaches a bar that is gone.
    connect(webView, &QWebEngineView::urlChanged, addressWidget,
            [bar = addressWidget.data()](const QUrl &url) { bar->setText(url.toDisplayString()); });
    giveActionsPrecedenceIn(addressWidget);
    return addressWidget;
}

void HelpViewerPanel::giveActionsPrecedenceIn(QWidget *bar)
{
    // A line edit would take keys such as Ctrl+Home for itself.
    if (!viewerActions)
        return;
    for (QLineEdit *lineEdit : bar->findChildren<QLineEdit *>())
        viewerActions->giveShortcutsPrecedenceIn(lineEdit);
}

void HelpViewerPanel::buildHiddenBars()
{
    // In the order they had in the focus chain when they were built with the panel.
    ensureAddressWidget();
    ensureSearchWidget();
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
