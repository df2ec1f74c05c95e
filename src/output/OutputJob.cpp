#include "output/OutputJob.h"

#include "app/Settings.h"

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
#include <QWebEngineView>

namespace {

// In inches, left, top, right, bottom: no margin on the left.
constexpr QMarginsF pageMargins(0.0, 0.5, 0.5, 0.5);

} // namespace

OutputJob::OutputJob() = default;

OutputJob::~OutputJob()
{
    // Ended early by whoever deleted it: nothing of the view is on the stack, so it can go at once.
    if (outputView) {
        QGuiApplication::restoreOverrideCursor();
        outputView.reset();
    }
}

QPageLayout OutputJob::pageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, pageMargins, QPageLayout::Inch,
                       QMarginsF(0, 0, 0, 0));
}

std::unique_ptr<QPrinter> OutputJob::createPrinter()
{
    auto created = std::make_unique<QPrinter>(QPrinter::HighResolution);
    created->setFullPage(true);
    created->setPageLayout(pageLayout());
    return created;
}

QString OutputJob::suggestedPdfFile(const QString &folder, const QString &pageTitle)
{
    QString fileName = QFileInfo(pageTitle).baseName();
    if (fileName.isEmpty())
        fileName = QStringLiteral("Exported Help");
    return QDir(folder).filePath(fileName + QStringLiteral(".pdf"));
}

bool OutputJob::claim()
{
    if (claimed)
        return false;
    claimed = true;
    return true;
}

void OutputJob::print(const TopicUrlSource &topicUrl)
{
    if (!claim())
        return;
    printer = createPrinter();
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
    const QString suggested = suggestedPdfFile(Settings::exportPdfDirectory(), pageTitle);
    // Kept by the job until its end: a file dialog stores its own state as it is destroyed, which the reader
    // should not wait for before the export begins.
    saveDialog = std::make_unique<QFileDialog>(nullptr, QStringLiteral("Export PDF"), suggested,
                                               QStringLiteral("PDF Files (*.pdf)"));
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
    // No parent widget: the view belongs to the job, which may outlive the window that started it.
    outputView = std::make_unique<QWebEngineView>();
    outputView->setObjectName(QStringLiteral("outputView"));
    outputView->hide();
    QWebEngineView *view = outputView.get();
    // Only the first finished load counts: a page that navigates again while it is being printed must not end
    // the job under the printer's feet or start a second one.
    if (forPdf) {
        connect(view, &QWebEngineView::pdfPrintingFinished, this, &OutputJob::onPdfExportFinished);
        connect(view, &QWebEngineView::loadFinished, this, &OutputJob::onLoadPageForPdfExportFinished,
                Qt::SingleShotConnection);
    } else {
        connect(view, &QWebEngineView::printFinished, this, &OutputJob::onPrintingFinished);
        connect(view, &QWebEngineView::loadFinished, this, &OutputJob::onLoadPageForPrintingFinished,
                Qt::SingleShotConnection);
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    emit started();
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

void OutputJob::onLoadPageForPdfExportFinished(bool success)
{
    if (success && outputView && !pdfFilePath.isEmpty()) {
        outputView->printToPdf(pdfFilePath, pageLayout(), QPageRanges());
        return;
    }
    finishOutput(Outcome::ExportFailed);
}

void OutputJob::onPdfExportFinished(const QString &filePath, bool success)
{
    finishOutput(success ? Outcome::PdfWritten : Outcome::ExportFailed, filePath);
}

void OutputJob::onLoadPageForPrintingFinished(bool success)
{
    if (success && outputView && printer) {
        outputView->print(printer.get());
        return;
    }
    finishOutput(Outcome::Ended);
}

void OutputJob::onPrintingFinished(bool success)
{
    Q_UNUSED(success)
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
    printer.reset();
    pdfFilePath.clear();
    // Deferred: this runs inside the hidden view's signals and under the callers of the dialogs. A nested event
    // loop opened by a receiver below (a message box) does not delete the job either.
    deleteLater();
    emit finished();
    if (outcome == Outcome::PdfWritten)
        QDesktopServices::openUrl(QUrl::fromLocalFile(writtenFile));
    else if (outcome == Outcome::ExportFailed)
        emit exportFailed();
}
