#include "output/OutputController.h"

#include "output/ExportNotice.h"
#include "webview/HelpViewerWebEnginePage.h"
#include "webview/HelpViewerWidget.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QDebug>
#include <QMessageBox>
#include <QWebEnginePage>

OutputController::OutputController(QWidget *panel, HelpViewerWidget *view, OutputJob::TopicUrlSource topicUrl,
                                   QAction *printAction, QAction *exportPdfAction)
    : QObject(panel)
    , panel(panel)
    , webView(view)
    , topicUrl(std::move(topicUrl))
    , printAction(printAction)
    , exportPdfAction(exportPdfAction)
{
    setObjectName(QStringLiteral("outputController"));
    // A page prints only in answer to the reader's click or key; its other requests end at the page.
    if (auto *page = view ? qobject_cast<HelpViewerWebEnginePage *>(view->page()) : nullptr)
        connect(page, &HelpViewerWebEnginePage::printRequestedByReader, this,
                &OutputController::handlePagePrintRequested);
    // Nothing to put out while the view says the help is not there.
    if (view)
        connect(view, &HelpViewerWidget::helpNotFoundShown, this, [this] { setActionsEnabled(!isRunning()); });
}

// A running job outlives the window: it owns its printer and view, and the process waits for it.
OutputController::~OutputController() = default;

void OutputController::print()
{
    if (OutputJob *started = startJob())
        started->print(pageTitle(), topicUrl);
}

void OutputController::exportPdf()
{
    if (OutputJob *started = startJob())
        started->exportPdf(pageTitle(), topicUrl);
}

bool OutputController::isRunning() const
{
    return job && job->isRunning();
}

QString OutputController::pageTitle() const
{
    return (webView && webView->page()) ? webView->page()->title() : QString();
}

OutputJob *OutputController::startJob()
{
    // An open dialog works on the job's printer or file, so a second request must leave that job alone.
    if (job && job->isActive()) {
        showBusyMessage();
        return nullptr;
    }
    job = new OutputJob;
    connect(job, &OutputJob::started, this, [this] {
        setActionsEnabled(false);
        // What it reports is of an earlier output.
        if (exportNotice)
            exportNotice->hide();
    });
    connect(job, &OutputJob::finished, this, [this] {
        setActionsEnabled(true);
        pagePrintRequestLogged = false;
    });
    if (webView)
        job->setDefaultPage(webView->getDefaultUrl());
    connect(job, &OutputJob::exportFailed, this, &OutputController::showExportFailedMessage);
    connect(job, &OutputJob::pdfExported, this, [this](const QString &filePath, bool opened) {
        if (ExportNotice *notice = ensureExportNotice())
            notice->showExported(filePath, opened);
    });
    return job;
}

void OutputController::handlePagePrintRequested()
{
    // A page can ask in a loop (window.print() on a timer): while an output, its dialog or any box is open, it
    // gets no answer, so nothing piles up.
    if (busyBoxOpen || (job && job->isActive()) || QApplication::activeModalWidget()) {
        if (!pagePrintRequestLogged)
            qDebug() << "Ignored a page's print request while a print, an export or a dialog was open.";
        pagePrintRequestLogged = true;
        return;
    }
    pagePrintRequestLogged = false;
    print();
}

void OutputController::showBusyMessage()
{
    if (busyBoxOpen)
        return;
    busyBoxOpen = true;
    // The box runs a nested loop, which the panel and this may not survive.
    const QPointer<OutputController> self(this);
    QMessageBox::information(panel, tr("Wait For Print or Export To Finish"),
                             tr("Another print or export operation is already active. Please wait until that "
                                "operation completes before starting another."),
                             QMessageBox::Ok, QMessageBox::NoButton);
    if (self)
        busyBoxOpen = false;
}

void OutputController::showExportFailedMessage()
{
    QMessageBox::warning(panel, tr("Export to PDF Failed"), tr("Could not export the current page."), QMessageBox::Ok,
                         QMessageBox::NoButton);
}

void OutputController::showLinkNotOpened(const QUrl &url)
{
    if (ExportNotice *notice = ensureExportNotice())
        notice->showLinkNotOpened(url);
}

void OutputController::setActionsEnabled(bool enabled)
{
    enabled = enabled && !(webView && webView->isShowingHelpNotFound());
    if (exportPdfAction)
        exportPdfAction->setEnabled(enabled);
    if (printAction)
        printAction->setEnabled(enabled);
}

ExportNotice *OutputController::ensureExportNotice()
{
    if (exportNotice || !panel)
        return exportNotice;
    exportNotice = new ExportNotice(panel);
    if (auto *panelLayout = qobject_cast<QBoxLayout *>(panel->layout()))
        panelLayout->addWidget(exportNotice);
    return exportNotice;
}
