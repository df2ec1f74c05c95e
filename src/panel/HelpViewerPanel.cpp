#include "panel/HelpViewerPanel.h"

#include "core/Settings.h"
#include "content/TopicTitle.h"
#include "content/TopicUrls.h"
#include "output/ExportNotice.h"
#include "output/OutputJob.h"
#include "panel/HelpViewerActions.h"
#include "panel/PointerPresence.h"
#include "panel/WaitingTopicBar.h"
#include "webview/AddressWidget.h"
#include "webview/HelpViewerWebEnginePage.h"
#include "webview/HelpViewerWidget.h"
#include "webview/SearchWidget.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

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

    auto *toolRow = new QHBoxLayout;
    toolRow->setAlignment(Qt::AlignLeft);

    toolBar = new QToolBar;
    // The icon size first: setting it resets the minimum size.
    toolBar->setIconSize(QSize(toolBarIconSize, toolBarIconSize));
    toolBar->setMinimumSize(0, toolRowHeight);
    toolBar->setMaximumHeight(toolRowHeight);
    toolBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // On the toolbar alone: a style sheet on the panel would give every widget below it a style sheet style to
    // polish, the view included.
    toolBar->setStyleSheet(QStringLiteral("QToolBar {border:none;}"));

    actionSet = new HelpViewerActions(this, webView ? webView->page() : nullptr,
                                      {displayPolicy.stickyMode(), Settings::showAddressWidget()});
    actionSet->setUpToolBar(toolBar);
    connectActions();

    toolRow->addWidget(toolBar);

    addressRow = toolRow;
    mainLayout->addLayout(toolRow);
    mainLayout->addWidget(webView);
    setLayout(mainLayout);
    // A hidden bar is no part of the first frame nor of the first page: the find and address bars are built once
    // that page has loaded, or earlier when they are asked for; the waiting-topic bar and the export notice when
    // they first have something to say.
    if (AddressWidget *bar = Settings::showAddressWidget() ? addressBar() : nullptr)
        bar->setVisible(true);
    connect(webView, &QWebEngineView::loadFinished, this, &HelpViewerPanel::buildHiddenBars,
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));

    if (auto *helpPage = qobject_cast<HelpViewerWebEnginePage *>(webView->page())) {
        connect(helpPage, &HelpViewerWebEnginePage::desktopCouldNotOpen, this,
                [this](const QUrl &url) { exportBar()->showLinkNotOpened(url); });
    }
    // Nothing to put out while the view says the help is not there.
    connect(webView, &HelpViewerWidget::helpNotFoundShown, this,
            [this] { setOutputActionsEnabled(!(outputJob && outputJob->isRunning())); });

    connect(this, &HelpViewerPanel::mouseMoveReceived, this, &HelpViewerPanel::handleMouseMoveReceived);
    // Where no global pointer position is to be had, the poller sees no leave: the windows' own events tell it.
    pointerPresence = new PointerPresence(this);
    connect(pointerPresence, &PointerPresence::presenceChanged, this, &HelpViewerPanel::handleMouseMoveReceived);

    MouseMoveDetector::instance().addListener(this);
}

HelpViewerPanel::~HelpViewerPanel()
{
    MouseMoveDetector::instance().removeListener(this);
    // A running job outlives the window: it owns its printer and view, and the process waits for it.
}

void HelpViewerPanel::connectActions()
{
    using A = HelpViewerActions;
    connect(actionSet->action(A::StickyMode), &QAction::triggered, this,
            &HelpViewerPanel::setDynamicUpdatesArePrevented);
    if (QWebEnginePage *page = webView ? webView->page() : nullptr)
        connect(page, &QWebEnginePage::printRequested, this, &HelpViewerPanel::handlePagePrintRequested);
    connect(actionSet->action(A::HomeTopic), &QAction::triggered, this, &HelpViewerPanel::showDefaultTopic);
    printAction = actionSet->action(A::Print);
    connect(printAction, &QAction::triggered, this, &HelpViewerPanel::print);
    exportPdfAction = actionSet->action(A::ExportPdf);
    connect(exportPdfAction, &QAction::triggered, this, &HelpViewerPanel::exportPdf);
    connect(actionSet->action(A::ResetZoom), &QAction::triggered, this, &HelpViewerPanel::resetZoom);
    connect(actionSet->action(A::ZoomIn), &QAction::triggered, this, &HelpViewerPanel::zoomIn);
    connect(actionSet->action(A::ZoomOut), &QAction::triggered, this, &HelpViewerPanel::zoomOut);
    connect(actionSet->action(A::FindInPage), &QAction::triggered, this, &HelpViewerPanel::toggleFindInFiles);
    connect(actionSet->action(A::ShowAddress), &QAction::triggered, this, &HelpViewerPanel::toggleShowAddressWidget);
    connect(actionSet->action(A::About), &QAction::triggered, this, [this] { HelpViewerActions::showAboutBox(this); });
}

void HelpViewerPanel::followApplicationPalette()
{
    if (toolBar)
        toolBar->setStyleSheet(toolBar->styleSheet());
}

HelpViewerActions *HelpViewerPanel::viewerActions() const
{
    return actionSet;
}

HelpViewerWidget *HelpViewerPanel::topicView() const
{
    return webView;
}

void HelpViewerPanel::updateWaitingTopic()
{
    const std::optional<int> held = displayPolicy.heldId();
    if (!held) {
        if (waitingTopicBar)
            waitingTopicBar->clearWaitingTopic();
        return;
    }
    // Named once per id: the file is read only when the id held changes.
    WaitingTopicBar *bar = waitingBar();
    if (bar && webView && bar->waitingHelpId() != held)
        bar->setWaitingTopic(*held, TopicTitle::topicName(idMapper.getTopicUrl(*held), webView->getDefaultUrl()));
}

WaitingTopicBar *HelpViewerPanel::waitingBar()
{
    if (waitingTopicBar || !webView)
        return waitingTopicBar;
    waitingTopicBar = new WaitingTopicBar(webView);
    webView->keepZoomLevelClearOf(waitingTopicBar);
    connect(waitingTopicBar, &WaitingTopicBar::showRequested, this, [this](int id) { showId(id, true); });
    return waitingTopicBar;
}

ExportNotice *HelpViewerPanel::exportBar()
{
    if (exportNotice)
        return exportNotice;
    exportNotice = new ExportNotice(this);
    if (auto *mainLayout = qobject_cast<QBoxLayout *>(layout()))
        mainLayout->addWidget(exportNotice);
    return exportNotice;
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
    if (const std::optional<int> shown = displayPolicy.showId(id, force)) {
        webView->loadTopicForId(*shown);
        noteUnmappedId(*shown);
        if (waitingTopicBar)
            waitingTopicBar->topicShown(*shown);
    }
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
    // A panel outside any window has no pointer over it to follow.
    if (!parentWidget())
        return;
    const bool inside = pointerPresence->isPointerOverWindow();
    const std::optional<int> due = displayPolicy.pointerMoved(inside);
    if (due && webView) {
        webView->loadTopicForId(*due);
        noteUnmappedId(*due);
    }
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
    SearchWidget *bar = state ? findBar() : searchWidget.data();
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
    if (AddressWidget *bar = show ? addressBar() : addressWidget.data())
        bar->setVisible(show);
}

SearchWidget *HelpViewerPanel::findBar()
{
    if (searchWidget || !webView)
        return searchWidget;
    searchWidget = new SearchWidget(this);
    prepareRowBar(searchWidget);
    if (auto *mainLayout = qobject_cast<QBoxLayout *>(layout()))
        mainLayout->insertWidget(mainLayout->indexOf(webView), searchWidget);
    connect(searchWidget, &SearchWidget::searchForTerm, webView, &HelpViewerWidget::onSearchTermUpdated);
    connect(webView, &HelpViewerWidget::findTextFinished, searchWidget, &SearchWidget::onFindTextFinished);
    connect(webView, &HelpViewerWidget::matchesCounted, searchWidget, &SearchWidget::onMatchesCounted);
    searchWidget->setFindAction(actionSet ? actionSet->action(HelpViewerActions::FindInPage) : nullptr);
    connect(searchWidget, &SearchWidget::closeRequested, webView, qOverload<>(&QWidget::setFocus));
    giveActionsPrecedenceIn(searchWidget);
    return searchWidget;
}

AddressWidget *HelpViewerPanel::addressBar()
{
    if (addressWidget || !webView)
        return addressWidget;
    // A child from the start: shown as a window of its own, it would open beside the viewer.
    addressWidget = new AddressWidget(this);
    prepareRowBar(addressWidget);
    const QUrl shown = webView->url();
    addressWidget->setText((shown.isEmpty() ? webView->getDefaultUrl() : shown).toDisplayString());
    if (addressRow)
        addressRow->addWidget(addressWidget);
    // With the bar as the context, whichever of the two goes first, no call reaches a bar that is gone.
    connect(webView, &QWebEngineView::urlChanged, addressWidget,
            [bar = addressWidget.data()](const QUrl &url) { bar->setText(url.toDisplayString()); });
    giveActionsPrecedenceIn(addressWidget);
    return addressWidget;
}

void HelpViewerPanel::giveActionsPrecedenceIn(QWidget *bar)
{
    // A line edit would take keys such as Ctrl+Home for itself.
    if (!actionSet)
        return;
    for (QLineEdit *lineEdit : bar->findChildren<QLineEdit *>())
        actionSet->giveShortcutsPrecedenceIn(lineEdit);
}

void HelpViewerPanel::buildHiddenBars()
{
    // In the order they had in the focus chain when they were built with the panel.
    addressBar();
    findBar();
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

void HelpViewerPanel::showOutputBusyMessage()
{
    if (outputBusyBoxOpen)
        return;
    outputBusyBoxOpen = true;
    // The box runs a nested loop, which the panel may not survive.
    const QPointer<HelpViewerPanel> self(this);
    QMessageBox::information(this, tr("Wait For Print or Export To Finish"),
                             tr("Another print or export operation is already active. Please wait until that "
                                "operation completes before starting another."),
                             QMessageBox::Ok, QMessageBox::NoButton);
    if (self)
        outputBusyBoxOpen = false;
}

void HelpViewerPanel::handlePagePrintRequested()
{
    // A page can ask in a loop (window.print() on a timer): while an output, its dialog or any box is open, it
    // gets no answer, so nothing piles up.
    if (outputBusyBoxOpen || (outputJob && outputJob->isActive()) || QApplication::activeModalWidget()) {
        if (!pagePrintRequestLogged)
            qDebug() << "Ignored a page's print request while a print, an export or a dialog was open.";
        pagePrintRequestLogged = true;
        return;
    }
    pagePrintRequestLogged = false;
    print();
}

void HelpViewerPanel::showExportFailedMessage()
{
    QMessageBox::warning(this, tr("Export to PDF Failed"), tr("Could not export the current page."), QMessageBox::Ok,
                         QMessageBox::NoButton);
}

void HelpViewerPanel::setOutputActionsEnabled(bool enabled)
{
    enabled = enabled && !(webView && webView->isShowingHelpNotFound());
    if (exportPdfAction)
        exportPdfAction->setEnabled(enabled);
    if (printAction)
        printAction->setEnabled(enabled);
}

void HelpViewerPanel::exportPdf()
{
    OutputJob *job = startOutputJob();
    if (!job)
        return;
    job->exportPdf(pageTitle(), topicUrlForOutput());
}

void HelpViewerPanel::print()
{
    OutputJob *job = startOutputJob();
    if (!job)
        return;
    job->print(pageTitle(), topicUrlForOutput());
}

QString HelpViewerPanel::pageTitle() const
{
    return (webView && webView->page()) ? webView->page()->title() : QString();
}

OutputJob *HelpViewerPanel::startOutputJob()
{
    // An open dialog works on the job's printer or file, so a second request must leave that job alone.
    if (outputJob && outputJob->isActive()) {
        showOutputBusyMessage();
        return nullptr;
    }
    outputJob = new OutputJob;
    connect(outputJob, &OutputJob::started, this, [this] {
        setOutputActionsEnabled(false);
        // What it reports is of an earlier output.
        if (exportNotice)
            exportNotice->hide();
    });
    connect(outputJob, &OutputJob::finished, this, [this] {
        setOutputActionsEnabled(true);
        pagePrintRequestLogged = false;
    });
    if (webView)
        outputJob->setDefaultPage(webView->getDefaultUrl());
    connect(outputJob, &OutputJob::exportFailed, this, &HelpViewerPanel::showExportFailedMessage);
    connect(outputJob, &OutputJob::pdfExported, this,
            [this](const QString &filePath, bool opened) { exportBar()->showExported(filePath, opened); });
    return outputJob;
}

OutputJob::TopicUrlSource HelpViewerPanel::topicUrlForOutput()
{
    // Asked after the job's dialog, which the panel may not survive; without a panel the job fails as a load would.
    return [panel = QPointer<HelpViewerPanel>(this)] { return panel ? panel->getCurrentTopicUrl() : QUrl(); };
}

bool HelpViewerPanel::isOutputRunning() const
{
    return outputJob && outputJob->isRunning();
}
