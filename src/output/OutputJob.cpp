#include "output/OutputJob.h"

#include "core/Settings.h"
#include "content/HelpFolder.h"
#include "content/TopicUrls.h"
#include "webview/HelpViewerWebEnginePage.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageRanges>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

namespace {

// Printers cut what lies closer to the paper's edge, on every side.
constexpr double pageMarginInches = 0.5;
constexpr QMarginsF pageMargins(pageMarginInches, pageMarginInches, pageMarginInches, pageMarginInches);
// The web engine prints the page without margins of its own on the printer's printable area, and then scales that
// to fit the whole paper: side margins on the printer would enlarge the print and push it off the paper's right
// edge. So the printer keeps the top and bottom margins, and the page itself keeps its distance from the sides.
constexpr QMarginsF printerMargins(0.0, pageMarginInches, 0.0, pageMarginInches);

QPageLayout layoutWithMargins(const QMarginsF &margins)
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, margins, QPageLayout::Inch,
                       QMarginsF(0, 0, 0, 0));
}

QWebEngineScript sideMarginsForPrint()
{
    QWebEngineScript script;
    script.setName(QStringLiteral("sideMarginsForPrint"));
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(QStringLiteral("(() => { const style = document.createElement('style');"
                                        " style.textContent = 'html { padding-left: %1in !important;"
                                        " padding-right: %1in !important; }';"
                                        " (document.head || document.documentElement).appendChild(style); })();")
                             .arg(pageMarginInches));
    return script;
}

OutputJob::RunObserver &runObserver()
{
    static OutputJob::RunObserver observer;
    return observer;
}

} // namespace

OutputJob::OutputJob() = default;

OutputJob::~OutputJob()
{
    // Ended early by whoever deleted it: nothing of the view is on the stack, so it can go at once.
    if (outputView) {
        QGuiApplication::restoreOverrideCursor();
        outputView.reset();
    }
    // Still drawn on by the view's printing thread, which outlives the view: the printer must outlive it too.
    if (printerInUse)
        static_cast<void>(printer.release());
}

void OutputJob::setRunObserver(RunObserver observer)
{
    runObserver() = std::move(observer);
}

QString OutputJob::outputFile() const
{
    if (!pdfFilePath.isEmpty())
        return pdfFilePath;
    return printer && printer->outputFormat() == QPrinter::PdfFormat ? printer->outputFileName() : QString();
}

void OutputJob::cancel()
{
    if (!outputView)
        return;
    qDebug() << "Cancelled a print or export that did not end in time.";
    QGuiApplication::restoreOverrideCursor();
    // Not inside the view's signals here, so the view can go at once and report nothing more.
    disconnect(outputView.get(), nullptr, this, nullptr);
    outputView.reset();
    if (printerInUse)
        static_cast<void>(printer.release());
    finishOutput(Outcome::Ended);
}

QPageLayout OutputJob::pageLayout()
{
    return layoutWithMargins(pageMargins);
}

bool OutputJob::printsToPdfFile(const QPrinter &printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
}

std::unique_ptr<QPrinter> OutputJob::createPrinter()
{
    auto created = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // Not a full page: the print starts below the printer's top margin.
    created->setPageLayout(layoutWithMargins(printerMargins));
    return created;
}

QString OutputJob::documentName(const QString &pageTitle)
{
    const QString name = QFileInfo(pageTitle).baseName();
    return name.isEmpty() ? tr("Exported Help") : name;
}

QString OutputJob::suggestedPdfFile(const QString &folder, const QString &pageTitle)
{
    return QDir(folder).filePath(documentName(pageTitle) + QStringLiteral(".pdf"));
}

QString OutputJob::existingFolderOrHome(const QString &folder)
{
    // The stored folder may have been removed or renamed since, and the download folder need not exist at all.
    return QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

bool OutputJob::isInHelpFolder(const QString &helpFolder, const QUrl &topicUrl)
{
    // The view's own boundary, so that what may be put out and what may be shown never differ.
    return HelpFolder(helpFolder).contains(topicUrl);
}

bool OutputJob::claim()
{
    if (claimed)
        return false;
    claimed = true;
    return true;
}

void OutputJob::print(const QString &pageTitle, const TopicUrlSource &topicUrl)
{
    if (!claim())
        return;
    printer = createPrinter();
    // Names the job in the print queue, and the file when the user prints to one. An output file name would do
    // the latter too, but it also turns the dialog to printing into a file.
    printer->setDocName(documentName(pageTitle));
    int result = QDialog::Rejected;
    {
        // The dialog refers to the printer until it is destroyed, so it goes before the printer may.
        QPrintDialog dialog(printer.get());
        dialogOpen = true;
        result = dialog.exec();
        dialogOpen = false;
    }
    if (result == QDialog::Accepted)
        loadTopicForOutput(topicUrl(), false);
    else
        finishOutput(Outcome::Ended);
}

void OutputJob::exportPdf(const QString &pageTitle, const TopicUrlSource &topicUrl)
{
    if (!claim())
        return;
    const QString suggested = suggestedPdfFile(existingFolderOrHome(Settings::exportPdfDirectory()), pageTitle);
    // Kept by the job until its end: a file dialog stores its own state as it is destroyed, which the reader
    // should not wait for before the export begins.
    saveDialog = std::make_unique<QFileDialog>(nullptr, tr("Export PDF"), suggested, tr("PDF Files (*.pdf)"));
    saveDialog->setAcceptMode(QFileDialog::AcceptSave);
    saveDialog->setFileMode(QFileDialog::AnyFile);
    dialogOpen = true;
    if (saveDialog->exec() == QDialog::Accepted)
        pdfFilePath = saveDialog->selectedFiles().value(0);
    dialogOpen = false;
    if (pdfFilePath.isEmpty()) {
        // Cancelling is the user's choice, not a failure: back to idle without a message.
        finishOutput(Outcome::Ended);
        return;
    }
    const QString folder = QFileInfo(pdfFilePath).absoluteDir().path();
    loadTopicForOutput(topicUrl(), true);
    Settings::setExportPdfDirectory(folder);
}

void OutputJob::printTopic(const QUrl &topicUrl, std::unique_ptr<QPrinter> targetPrinter)
{
    if (!claim())
        return;
    printer = std::move(targetPrinter);
    loadTopicForOutput(topicUrl, false);
}

void OutputJob::exportTopic(const QUrl &topicUrl, const QString &filePath)
{
    if (!claim())
        return;
    pdfFilePath = filePath;
    loadTopicForOutput(topicUrl, true);
}

void OutputJob::loadTopicForOutput(const QUrl &topicUrl, bool forPdf)
{
    if (!forPdf && printer && printsToPdfFile(*printer)) {
        // The paper and the pages the reader chose, with the export's margins.
        printingToFile = true;
        forPdf = true;
        pdfFilePath = printer->outputFileName();
        const QPageLayout chosen = printer->pageLayout();
        pdfLayout = QPageLayout(chosen.pageSize(), chosen.orientation(), pageMargins, QPageLayout::Inch,
                                QMarginsF(0, 0, 0, 0));
        pdfPages = printer->pageRanges();
    }
    // No parent widget: the view belongs to the job, which may outlive the window that started it.
    outputView = std::make_unique<QWebEngineView>();
    if (const RunObserver &observer = runObserver())
        observer(this);
    outputView->setObjectName(QStringLiteral("outputView"));
    outputView->hide();
    QWebEngineView *view = outputView.get();
    auto *page = new HelpViewerWebEnginePage(TopicUrls::localFileUrl(defaultPage), view);
    view->setPage(page);
    const bool outside = !topicUrl.isEmpty() && !isInHelpFolder(page->helpFolder(), topicUrl);
    if (outside)
        qDebug() << "Refused to put out a topic outside the help folder:" << topicUrl;
    // Only the first finished load counts: a page that navigates again while it is being printed must not end
    // the job under the printer's feet or start a second one.
    if (forPdf) {
        connect(view, &QWebEngineView::pdfPrintingFinished, this, &OutputJob::onPdfExportFinished);
        connect(view, &QWebEngineView::loadFinished, this, &OutputJob::onLoadPageForPdfExportFinished,
                Qt::SingleShotConnection);
    } else {
        view->page()->scripts().insert(sideMarginsForPrint());
        connect(view, &QWebEngineView::printFinished, this, &OutputJob::onPrintingFinished);
        connect(view, &QWebEngineView::loadFinished, this, &OutputJob::onLoadPageForPrintingFinished,
                Qt::SingleShotConnection);
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    emit started();
    if (topicUrl.isEmpty() || outside) {
        // An empty URL loads a blank page successfully, which would print or export nothing the user asked for:
        // fail the load instead, later, as a real load would. A topic outside the help folder is never loaded.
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

void OutputJob::onLoadPageForPdfExportFinished(bool success)
{
    if (success && outputView && !pdfFilePath.isEmpty()) {
        outputView->printToPdf(pdfFilePath, pdfLayout, pdfPages);
        return;
    }
    finishOutput(printingToFile ? Outcome::Ended : Outcome::ExportFailed);
}

void OutputJob::onPdfExportFinished(const QString &filePath, bool success)
{
    if (printingToFile) {
        if (!success)
            qDebug() << "Could not print to the file" << filePath;
        finishOutput(Outcome::Ended);
        return;
    }
    finishOutput(success ? Outcome::PdfWritten : Outcome::ExportFailed, filePath);
}

void OutputJob::onLoadPageForPrintingFinished(bool success)
{
    if (success && outputView && printer) {
        printerInUse = true;
        outputView->print(printer.get());
        return;
    }
    finishOutput(Outcome::Ended);
}

void OutputJob::onPrintingFinished(bool success)
{
    Q_UNUSED(success)
    printerInUse = false;
    finishOutput(Outcome::Ended);
}

void OutputJob::releaseView()
{
    if (!outputView)
        return;
    // The wait cursor is set exactly while the hidden view exists; restoring it otherwise would pop a cursor that
    // someone else set.
    QGuiApplication::restoreOverrideCursor();
    // Called from the hidden view's own signals: it must outlive their delivery and hear nothing more.
    QWebEngineView *view = outputView.release();
    disconnect(view, nullptr, this, nullptr);
    view->deleteLater();
}

void OutputJob::finishOutput(Outcome outcome, const QString &writtenFile)
{
    releaseView();
    if (printerInUse)
        static_cast<void>(printer.release());
    printer.reset();
    pdfFilePath.clear();
    // Deferred: this runs inside the hidden view's signals and under the callers of the dialogs. A nested event
    // loop opened by a receiver below (a message box) does not delete the job either.
    deleteLater();
    emit finished();
    if (outcome == Outcome::PdfWritten) {
        const bool opened = QDesktopServices::openUrl(QUrl::fromLocalFile(writtenFile));
        emit pdfExported(writtenFile, opened);
    } else if (outcome == Outcome::ExportFailed) {
        emit exportFailed();
    }
}
