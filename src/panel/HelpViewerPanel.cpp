#include "panel/HelpViewerPanel.h"

#include "app/Settings.h"
#include "content/TopicTitle.h"
#include "content/TopicUrls.h"
#include "panel/HelpViewerActions.h"
#include "panel/WaitingTopicBar.h"
#include "webview/AddressWidget.h"
#include "webview/HelpViewerWidget.h"
#include "webview/SearchWidget.h"

#include <QAction>
#include <QCursor>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageRanges>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

constexpr int toolRowHeight = 40;
constexpr int toolBarIconSize = 20;

QPageLayout outputPageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0.0, 0.5, 0.5, 0.5),
                       QPageLayout::Inch, QMarginsF(0, 0, 0, 0));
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

    setStyleSheet(QStringLiteral("QToolBar {border:none;}"));

    auto *toolRow = new QHBoxLayout;
    toolRow->setAlignment(Qt::AlignLeft);

    auto *toolBar = new QToolBar;
    toolBar->setMinimumSize(0, toolRowHeight);
    toolBar->setMaximumHeight(toolRowHeight);
    toolBar->setIconSize(QSize(toolBarIconSize, toolBarIconSize));
    toolBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    actionSet = new HelpViewerActions(this, webView ? webView->page() : nullptr,
                                      {displayPolicy.stickyMode(), Settings::showAddressWidget()});
    actionSet->setUpToolBar(toolBar);
    connectActions();

    toolRow->addWidget(toolBar);

    addressWidget = new AddressWidget(nullptr);
    addressWidget->setMinimumSize(0, toolRowHeight);
    addressWidget->setMaximumHeight(toolRowHeight);
    addressWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    addressWidget->setText(defaultPageUrl.toDisplayString());
    toolRow->addWidget(addressWidget);
    mainLayout->addLayout(toolRow);

    searchWidget = new SearchWidget(nullptr);
    mainLayout->addWidget(searchWidget);
    searchWidget->setMinimumSize(0, toolRowHeight);
    searchWidget->setMaximumHeight(toolRowHeight);
    searchWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    searchWidget->hide();

    mainLayout->addWidget(webView);
    setLayout(mainLayout);
    waitingTopicBar = new WaitingTopicBar(webView);
    connect(waitingTopicBar, &WaitingTopicBar::showRequested, this, [this](int id) { showId(id, true); });
    // Only now is the address bar the panel's child: shown before, it would open as a window of its own.
    addressWidget->setVisible(Settings::showAddressWidget());

    connect(searchWidget, &SearchWidget::searchForTerm, webView, &HelpViewerWidget::onSearchTermUpdated);
    connect(webView, &HelpViewerWidget::findTextFinished, searchWidget, &SearchWidget::onFindTextFinished);
    // The guard is the lambda's own: the panel's members go before its child view does.
    connect(webView, &QWebEngineView::urlChanged, webView, [bar = addressWidget](const QUrl &url) {
        if (bar)
            bar->setText(url.toDisplayString());
    });
    connect(this, &HelpViewerPanel::mouseMoveReceived, this, &HelpViewerPanel::handleMouseMoveReceived);

    MouseMoveDetector::instance().addListener(this);
}

HelpViewerPanel::~HelpViewerPanel()
{
    MouseMoveDetector::instance().removeListener(this);
}

void HelpViewerPanel::connectActions()
{
    using A = HelpViewerActions;
    connect(actionSet->action(A::StickyMode), &QAction::triggered, this,
            &HelpViewerPanel::setDynamicUpdatesArePrevented);
    if (QWebEnginePage *page = webView ? webView->page() : nullptr)
        connect(page, &QWebEnginePage::printRequested, this, &HelpViewerPanel::print);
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
    if (!waitingTopicBar)
        return;
    const std::optional<int> held = displayPolicy.heldId();
    if (!held) {
        waitingTopicBar->clearWaitingTopic();
        return;
    }
    // Named once per id: the file is read only when the id held changes.
    if (waitingTopicBar->waitingHelpId() != held && webView)
        waitingTopicBar->setWaitingTopic(*held,
                                         TopicTitle::topicName(idMapper.getTopicUrl(*held), webView->getDefaultUrl()));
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
        if (waitingTopicBar)
            waitingTopicBar->topicShown(*shown);
    }
    updateWaitingTopic();
}

void HelpViewerPanel::handleMouseMoveReceived()
{
    QWidget *window = parentWidget();
    if (!window)
        return;
    // The frame geometry's own contains() counts the right and bottom edges as inside, as a reader expects.
    const bool inside = window->frameGeometry().contains(QCursor::pos());
    const std::optional<int> due = displayPolicy.pointerMoved(inside);
    if (due && webView)
        webView->loadTopicForId(*due);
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
    if (searchWidget)
        searchWidget->setVisible(state);
}

void HelpViewerPanel::toggleShowAddressWidget(bool show)
{
    Settings::setShowAddressWidget(show);
    if (addressWidget)
        addressWidget->setVisible(show);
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
    QMessageBox::information(this, tr("Wait For Print or Export To Finish"),
                             tr("Another print or export operation is already active. Please wait until that "
                                "operation completes before starting another."),
                             QMessageBox::Ok, QMessageBox::NoButton);
}

void HelpViewerPanel::showExportFailedMessage()
{
    QMessageBox::warning(this, tr("Export to PDF Failed"), tr("Could not export the current page."), QMessageBox::Ok,
                         QMessageBox::NoButton);
}

void HelpViewerPanel::setOutputActionsEnabled(bool enabled)
{
    if (exportPdfAction)
        exportPdfAction->setEnabled(enabled);
    if (printAction)
        printAction->setEnabled(enabled);
}

void HelpViewerPanel::exportPdf()
{
    if (outputView || outputDialogOpen) {
        showOutputBusyMessage();
        return;
    }
    const QString folder = Settings::exportPdfDirectory();
    const QString title = (webView && webView->page()) ? webView->page()->title() : QString();
    QString fileName = QFileInfo(title).baseName();
    if (fileName.isEmpty())
        fileName = QStringLiteral("Exported Help");
    fileName += QStringLiteral(".pdf");
    const QString suggested = QDir(folder).filePath(fileName);

    outputDialogOpen = true;
    pdfFilePath = QFileDialog::getSaveFileName(nullptr, QStringLiteral("Export PDF"), suggested,
                                               QStringLiteral("PDF Files (*.pdf)"));
    outputDialogOpen = false;
    if (pdfFilePath.isEmpty()) {
        // Cancelling is the user's choice, not a failure: back to idle without a message.
        finishOutput();
        return;
    }
    Settings::setExportPdfDirectory(QFileInfo(pdfFilePath).absoluteDir().path());
    loadTopicForOutput(true);
}

void HelpViewerPanel::print()
{
    // The open dialog works on the current printer, so a second request must leave it alone.
    if (outputView || outputDialogOpen) {
        showOutputBusyMessage();
        return;
    }
    printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setFullPage(true);
    printer->setPageLayout(outputPageLayout());

    int result = QDialog::Rejected;
    {
        // The dialog refers to the printer until it is destroyed, so it goes before the printer may.
        QPrintDialog dialog(printer.get());
        outputDialogOpen = true;
        result = dialog.exec();
        outputDialogOpen = false;
    }
    if (result == QDialog::Accepted)
        loadTopicForOutput(false);
    else
        finishOutput();
}

void HelpViewerPanel::loadTopicForOutput(bool forPdf)
{
    setOutputActionsEnabled(false);
    const QUrl topicUrl = getCurrentTopicUrl();
    outputView = std::make_unique<QWebEngineView>(this);
    outputView->hide();
    QWebEngineView *view = outputView.get();
    // Only the first finished load counts: a page that navigates again while it is being printed must not end
    // the job under the printer's feet or start a second one.
    if (forPdf) {
        connect(view, &QWebEngineView::pdfPrintingFinished, this, &HelpViewerPanel::onPdfExportFinished);
        connect(view, &QWebEngineView::loadFinished, this, &HelpViewerPanel::onLoadPageForPdfExportFinished,
                Qt::SingleShotConnection);
    } else {
        connect(view, &QWebEngineView::printFinished, this, &HelpViewerPanel::onPrintingFinished);
        connect(view, &QWebEngineView::loadFinished, this, &HelpViewerPanel::onLoadPageForPrintingFinished,
                Qt::SingleShotConnection);
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    if (topicUrl.isEmpty()) {
        // An empty URL loads a blank page successfully, which would print or export nothing the user asked for:
        // fail the load instead, later, as a real load would.
        QTimer::singleShot(0, view, [this, forPdf] {
            if (forPdf)
                onLoadPageForPdfExportFinished(false);
            else
                onLoadPageForPrintingFinished(false);
        });
        return;
    }
    view->load(topicUrl);
}

void HelpViewerPanel::onLoadPageForPdfExportFinished(bool success)
{
    if (success && outputView && !pdfFilePath.isEmpty()) {
        outputView->printToPdf(pdfFilePath, outputPageLayout(), QPageRanges());
        return;
    }
    finishOutput();
    showExportFailedMessage();
}

void HelpViewerPanel::onPdfExportFinished(QString filePath, bool success)
{
    finishOutput();
    if (success)
        QDesktopServices::openUrl(QUrl::fromLocalFile(filePath));
    else
        showExportFailedMessage();
}

void HelpViewerPanel::onLoadPageForPrintingFinished(bool success)
{
    if (success && outputView && printer) {
        outputView->print(printer.get());
        return;
    }
    finishOutput();
}

void HelpViewerPanel::onPrintingFinished(bool success)
{
    Q_UNUSED(success)
    finishOutput();
}

void HelpViewerPanel::finishOutput()
{
    setOutputActionsEnabled(true);
    if (outputView) {
        // The wait cursor is set exactly while the hidden view exists; restoring it otherwise would pop a cursor
        // that someone else set.
        QGuiApplication::restoreOverrideCursor();
        // Called from the hidden view's own signals: it must outlive their delivery and hear nothing more.
        QWebEngineView *view = outputView.release();
        disconnect(view, nullptr, this, nullptr);
        view->deleteLater();
    }
    printer.reset();
    pdfFilePath.clear();
}
