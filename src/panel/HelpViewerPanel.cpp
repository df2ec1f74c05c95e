#include "panel/HelpViewerPanel.h"

#include "panel/PointerPresence.h"

#include "app/Settings.h"
#include "webview/AddressWidget.h"
#include "webview/HelpViewerWidget.h"
#include "webview/SearchWidget.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageRanges>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "app/AppInfo.h"

namespace {

constexpr int toolRowHeight = 40;
constexpr int toolBarIconSize = 20;

QPageLayout outputPageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0.0, 0.5, 0.5, 0.5),
                       QPageLayout::Inch, QMarginsF(0, 0, 0, 0));
}

void configureAction(QAction *action, QToolBar *toolBar, QMenu *menu, const QString &iconPath, const QString &text,
                     const QString &toolTip, const QKeySequence &shortcut, bool checkable)
{
    if (!action) {
        qDebug() << "Attempting to configure a null action!";
        return;
    }
    if (!iconPath.isEmpty())
        action->setIcon(QIcon(iconPath));
    QString fullToolTip = toolTip;
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::ApplicationShortcut);
        fullToolTip += QStringLiteral("  (") + shortcut.toString(QKeySequence::NativeText) + QStringLiteral(")");
    }
    action->setToolTip(fullToolTip);
    action->setIconVisibleInMenu(false);
    action->setText(text);
    action->setStatusTip(toolTip);
    action->setCheckable(checkable);
    if (toolBar)
        toolBar->addAction(action);
    if (menu)
        menu->addAction(action);
}

// The folder of the page's local file. A page that is no file (an engine page such as about:blank) has no folder
// of its own; topics named in its fragment are taken from the help folder, the default page's.
QString pageFolder(const QUrl &url, const QUrl &defaultUrl)
{
    return QFileInfo((url.isLocalFile() ? url : defaultUrl).toLocalFile()).dir().path();
}

QUrl fileUnderContent(const QString &folder, const QString &relativePath)
{
    const QString joined = folder + QDir::separator() + QStringLiteral("Content") + QDir::separator() + relativePath;
    return QUrl::fromLocalFile(QDir::cleanPath(joined));
}

} // namespace

HelpViewerPanel::HelpViewerPanel(QWidget *parent, const QUrl &defaultPageUrl)
    : QWidget(parent)
    , idMapper(defaultPageUrl)
{
    dynamicUpdatesArePrevented = Settings::preventDynamicUpdates();

    setObjectName(QStringLiteral("HelpViewerPanel"));

    auto *mainLayout = new QVBoxLayout;
    mainLayout->setSpacing(0);
    mainLayout->setContentsMargins(0, 0, 0, 0);

    webView = new HelpViewerWidget(this, defaultPageUrl);

    setStyleSheet(QStringLiteral("QToolBar {border:none;}"));

    auto *toolRow = new QHBoxLayout;
    toolRow->setAlignment(Qt::AlignLeft);

    auto *toolBar = new QToolBar;
    toolBar->setWindowTitle(QStringLiteral("Help Viewer Tools"));
    toolBar->setMinimumSize(0, toolRowHeight);
    toolBar->setMaximumHeight(toolRowHeight);
    toolBar->setIconSize(QSize(toolBarIconSize, toolBarIconSize));
    toolBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    QMenu *actionMenu = nullptr;
    QMenu *helpMenu = nullptr;
    if (auto *mainWindow = qobject_cast<QMainWindow *>(parentWidget())) {
        if (QMenuBar *menuBar = mainWindow->menuBar()) {
            actionMenu = menuBar->addMenu(QStringLiteral("&Action"));
            helpMenu = menuBar->addMenu(QStringLiteral("&Help"));
        }
    }

    createActions(toolBar, actionMenu, helpMenu);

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
    // Where no global pointer position is to be had, the poller sees no leave: the windows' own events tell it.
    pointerPresence = new PointerPresence(this);
    connect(pointerPresence, &PointerPresence::presenceChanged, this, &HelpViewerPanel::handleMouseMoveReceived);

    MouseMoveDetector::instance().addListener(this);
}

HelpViewerPanel::~HelpViewerPanel()
{
    MouseMoveDetector::instance().removeListener(this);
}

void HelpViewerPanel::createActions(QToolBar *toolBar, QMenu *actionMenu, QMenu *helpMenu)
{
    auto *stickyAction = new QAction(this);
    stickyAction->setObjectName(QStringLiteral("stickyModeAction"));
    configureAction(stickyAction, toolBar, actionMenu, QStringLiteral(":/images/sticky_mode.png"),
                    QStringLiteral("Prevent &Dynamic Updates"),
                    QStringLiteral("Prevent Help From Updating Dynamically"),
                    QKeySequence(QStringLiteral("Ctrl+1"), QKeySequence::NativeText), true);
    if (stickyAction->isCheckable())
        stickyAction->setChecked(dynamicUpdatesArePrevented);
    connect(stickyAction, &QAction::triggered, this, &HelpViewerPanel::setDynamicUpdatesArePrevented);

    if (QWebEnginePage *page = webView ? webView->page() : nullptr) {
        page->action(QWebEnginePage::Back)->setObjectName(QStringLiteral("backAction"));
        page->action(QWebEnginePage::Forward)->setObjectName(QStringLiteral("forwardAction"));
        configureAction(page->action(QWebEnginePage::Back), toolBar, actionMenu, QStringLiteral(":/images/back.png"),
                        QStringLiteral("&Back"), QStringLiteral("Move Back In History"),
                        QKeySequence(QKeySequence::Back), false);
        configureAction(page->action(QWebEnginePage::Forward), toolBar, actionMenu,
                        QStringLiteral(":/images/forward.png"), QStringLiteral("&Forward"),
                        QStringLiteral("Move Forward In History"), QKeySequence(QKeySequence::Forward), false);
        connect(page, &QWebEnginePage::printRequested, this, &HelpViewerPanel::print);
    }

    auto *homeAction = new QAction(this);
    homeAction->setObjectName(QStringLiteral("homeTopicAction"));
    configureAction(homeAction, toolBar, actionMenu, QStringLiteral(":/images/home_topic.png"),
                    QStringLiteral("Home &Topic"), QStringLiteral("Show Default Help Topic"),
                    QKeySequence(QKeySequence::MoveToStartOfDocument), false);
    connect(homeAction, &QAction::triggered, this, &HelpViewerPanel::showDefaultTopic);

    printAction = new QAction(this);
    printAction->setObjectName(QStringLiteral("printAction"));
    configureAction(printAction, toolBar, actionMenu, QStringLiteral(":/images/print.png"), QStringLiteral("&Print"),
                    QStringLiteral("Print"), QKeySequence(QKeySequence::Print), false);
    connect(printAction, &QAction::triggered, this, &HelpViewerPanel::print);

    exportPdfAction = new QAction(this);
    exportPdfAction->setObjectName(QStringLiteral("exportPdfAction"));
    configureAction(exportPdfAction, toolBar, actionMenu, QStringLiteral(":/images/export_pdf.png"),
                    QStringLiteral("&Export PDF"), QStringLiteral("Export PDF"),
                    QKeySequence(QStringLiteral("Ctrl+Shift+p"), QKeySequence::NativeText), false);
    connect(exportPdfAction, &QAction::triggered, this, &HelpViewerPanel::exportPdf);

    auto *resetZoomAction = new QAction(this);
    resetZoomAction->setObjectName(QStringLiteral("resetZoomAction"));
    configureAction(resetZoomAction, toolBar, actionMenu, QStringLiteral(":/images/reset_zoom.png"),
                    QStringLiteral("&Reset Zoom"), QStringLiteral("Reset Zoom"),
                    QKeySequence(QStringLiteral("Ctrl+2"), QKeySequence::NativeText), false);
    connect(resetZoomAction, &QAction::triggered, this, &HelpViewerPanel::resetZoom);

    auto *zoomInAction = new QAction(this);
    zoomInAction->setObjectName(QStringLiteral("zoomInAction"));
    configureAction(zoomInAction, toolBar, actionMenu, QStringLiteral(":/images/zoom_in.png"),
                    QStringLiteral("Zoom &In"), QStringLiteral("Zoom In"), QKeySequence(QKeySequence::ZoomIn), false);
    connect(zoomInAction, &QAction::triggered, this, &HelpViewerPanel::zoomIn);

    auto *zoomOutAction = new QAction(this);
    zoomOutAction->setObjectName(QStringLiteral("zoomOutAction"));
    configureAction(zoomOutAction, toolBar, actionMenu, QStringLiteral(":/images/zoom_out.png"),
                    QStringLiteral("Zoom &Out"), QStringLiteral("Zoom Out"), QKeySequence(QKeySequence::ZoomOut),
                    false);
    connect(zoomOutAction, &QAction::triggered, this, &HelpViewerPanel::zoomOut);

    auto *findAction = new QAction(this);
    findAction->setObjectName(QStringLiteral("findInPageAction"));
    configureAction(findAction, toolBar, actionMenu, QStringLiteral(":/images/search_text.png"),
                    QStringLiteral("&Find In Page"), QStringLiteral("Find In Page"), QKeySequence(QKeySequence::Find),
                    true);
    connect(findAction, &QAction::triggered, this, &HelpViewerPanel::toggleFindInFiles);
    if (findAction->isCheckable())
        findAction->setChecked(false);

    if (actionMenu)
        actionMenu->addSeparator();

    auto *showAddressAction = new QAction(this);
    showAddressAction->setObjectName(QStringLiteral("showAddressAction"));
    configureAction(showAddressAction, nullptr, actionMenu, QString(), QStringLiteral("&Show Address"),
                    QStringLiteral("Show Address"), QKeySequence(QStringLiteral("Ctrl+3"), QKeySequence::NativeText),
                    true);
    connect(showAddressAction, &QAction::triggered, this, &HelpViewerPanel::toggleShowAddressWidget);
    if (showAddressAction->isCheckable())
        showAddressAction->setChecked(Settings::showAddressWidget());

    auto *aboutAction = new QAction(this);
    aboutAction->setObjectName(QStringLiteral("aboutAction"));
    configureAction(aboutAction, nullptr, helpMenu, QString(), QStringLiteral("&About..."), QStringLiteral("About..."),
                    QKeySequence(), false);
    connect(aboutAction, &QAction::triggered, this, [this] {
        const QString name = QGuiApplication::applicationDisplayName();
        QMessageBox::about(this, QStringLiteral("About ") + name,
                           name + QLatin1Char(' ') + QCoreApplication::applicationVersion() + QLatin1Char('\n')
                               + AppInfo::copyrightNotice());
    });
}

HelpViewerWidget *HelpViewerPanel::topicView() const
{
    return webView;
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
    if (!webView)
        return;
    if (force || (!mouseIsOverWindow && !dynamicUpdatesArePrevented))
        webView->loadTopicForId(id);
    else
        pendingHelpId = id;
}

void HelpViewerPanel::handleMouseMoveReceived()
{
    QWidget *window = parentWidget();
    if (!window)
        return;
    const bool inside = pointerPresence->isPointerOverWindow();
    if (!inside && mouseIsOverWindow && pendingHelpId && !dynamicUpdatesArePrevented) {
        if (webView)
            webView->loadTopicForId(*pendingHelpId);
        pendingHelpId.reset();
    }
    mouseIsOverWindow = inside;
}

void HelpViewerPanel::setDynamicUpdatesArePrevented(bool prevented)
{
    Settings::setPreventDynamicUpdates(prevented);
    dynamicUpdatesArePrevented = prevented;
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
    const QUrl currentUrl = page->url();
    const QString folder = pageFolder(currentUrl, webView->getDefaultUrl());

    if (currentUrl.hasFragment()) {
        // Decoded fully: a topic path handed over as URL text arrives with its anchor's '#' (and any '%') escaped.
        const QString head
            = currentUrl.fragment(QUrl::FullyDecoded).split(QLatin1Char('?'), Qt::KeepEmptyParts).first();
        static const QRegularExpression helpIdPattern(QStringLiteral("^cshid=([0-9]+)$"));
        const QRegularExpressionMatch match = helpIdPattern.match(head);
        if (match.hasMatch())
            return idMapper.getTopicUrl(match.captured(1).toInt(nullptr, 10));
        const QString topicPath = head.split(QLatin1Char('#'), Qt::KeepEmptyParts).first();
        return fileUnderContent(folder, topicPath);
    }
    if (!webView)
        return currentUrl;
    if (currentUrl == webView->getDefaultUrl())
        return fileUnderContent(folder, QStringLiteral("_TitlePage.htm"));
    return currentUrl;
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
