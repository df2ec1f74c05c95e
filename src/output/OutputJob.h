#pragma once

#include <QObject>
#include <QPageLayout>
#include <QPageRanges>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QFileDialog;
class QPrinter;
class QWebEngineView;

// One print or PDF export of a help topic: the dialog that asks where it goes, a hidden view that loads the bare
// topic file, and the output made from that view once it has loaded. A job runs once. It has no parent and deletes
// itself after it has reported its end, so whoever starts it only watches it, and it can outlive its starter.
class OutputJob final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OutputJob)
public:
    // Asked only once the dialog has been answered: the page on screen at that moment is the one put out.
    using TopicUrlSource = std::function<QUrl()>;

    OutputJob();
    ~OutputJob() override;

    // Shows the print dialog, with a print to file named after the page title, then prints the topic.
    void print(const QString &pageTitle, const TopicUrlSource &topicUrl);
    // Shows the save dialog with a file named after the page title, then writes the topic to the chosen file.
    void exportPdf(const QString &pageTitle, const TopicUrlSource &topicUrl);

    // The help's default page: its folder is the help folder, the only place a topic is put out from, and the
    // hidden view's page keeps to it as the view on screen does. Without one, no topic is put out.
    void setDefaultPage(const QUrl &defaultPageUrl) { defaultPage = defaultPageUrl; }

    // What follows the dialogs, for a caller that has its printer or file already.
    void printTopic(const QUrl &topicUrl, std::unique_ptr<QPrinter> targetPrinter);
    void exportTopic(const QUrl &topicUrl, const QString &filePath);

    // A dialog of the job is open or its hidden view exists: another job must not start.
    bool isActive() const { return dialogOpen || isRunning(); }
    // The hidden view exists.
    bool isRunning() const { return outputView != nullptr; }
    // For tests: the hidden view while the job runs.
    QWebEngineView *hiddenView() const { return outputView.get(); }

    // The printer has been handed to the hidden view, whose thread draws on it until the print has finished.
    bool isPrinterInUse() const { return printerInUse; }
    // The file the job writes: the export's, or a print's to a file; empty for a print on paper.
    QString outputFile() const;

    // Ends a running job now, as a cancelled one: nothing more is put out. A file it had begun is the caller's to
    // remove; the engine may still write to it after the view has gone.
    void cancel();

    // Told of each job as its hidden view is made, wherever the job was started, so that the end of the process
    // can wait for it. One observer at a time; an empty one stops the reports.
    using RunObserver = std::function<void(OutputJob *job)>;
    static void setRunObserver(RunObserver observer);

    // The exported page: A4, half an inch from every edge.
    static QPageLayout pageLayout();
    // True when the printer writes a PDF file (the dialog's print to file): the job then writes it as an export
    // does, with text and links, instead of printing page images into it.
    static bool printsToPdfFile(const QPrinter &printer);
    // A printer set up for the same page, as the print dialog gets it. It holds only the top and bottom margins;
    // the page being printed keeps its own distance from the sides.
    static std::unique_ptr<QPrinter> createPrinter();
    // The name a file of the topic gets: the page title's base name, or "Exported Help".
    static QString documentName(const QString &pageTitle);
    // The file the save dialog suggests: the document name with ".pdf", in the given folder.
    static QString suggestedPdfFile(const QString &folder, const QString &pageTitle);
    // The folder the save dialog starts in: the given one, or the home folder where that one does not exist.
    static QString existingFolderOrHome(const QString &folder);
    // True when the topic is a local file in the help folder, symbolic links resolved; a file that does not exist
    // is judged by its path with its existing folders resolved, and fails as a load.
    static bool isInHelpFolder(const QString &helpFolder, const QUrl &topicUrl);

signals:
    // The hidden view exists: the topic is loading.
    void started();
    // Every end, cancelled or not, after the wait cursor, the hidden view and the printer have gone.
    void finished();
    // Reported after finished() when an export wrote no file; a print that fails ends silently.
    void exportFailed();
    // Reported after finished() when an export wrote its file; opened tells whether the desktop took it to show.
    void pdfExported(const QString &filePath, bool opened);

private slots:
    void onLoadPageForPdfExportFinished(bool success);
    void onPdfExportFinished(const QString &filePath, bool success);
    void onLoadPageForPrintingFinished(bool success);
    void onPrintingFinished(bool success);

private:
    enum class Outcome
    {
        Ended,
        PdfWritten,
        ExportFailed
    };

    // A job runs once; false when it has been asked before.
    bool claim();
    void loadTopicForOutput(const QUrl &topicUrl, bool forPdf);
    void finishOutput(Outcome outcome, const QString &writtenFile = QString());
    void releaseView();

    QUrl defaultPage;
    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<QWebEngineView> outputView;
    // The answered save dialog, destroyed with the job.
    std::unique_ptr<QFileDialog> saveDialog;
    QString pdfFilePath;
    // A print to a PDF file, written as an export is; it ends as a print does, without a message.
    bool printingToFile = false;
    // The layout of the PDF being written.
    QPageLayout pdfLayout = pageLayout();
    QPageRanges pdfPages;
    // A print or save dialog is open in a nested event loop.
    bool dialogOpen = false;
    // The printer has been handed to the view, whose thread draws on it until printFinished.
    bool printerInUse = false;
    bool claimed = false;
};
