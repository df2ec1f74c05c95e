#pragma once

#include <QObject>
#include <QPageLayout>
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

    // Shows the print dialog, then prints the topic.
    void print(const TopicUrlSource &topicUrl);
    // Shows the save dialog with a file named after the page title, then writes the topic to the chosen file.
    void exportPdf(const QString &pageTitle, const TopicUrlSource &topicUrl);

    // What follows the dialogs, for a caller that has its printer or file already.
    void printTopic(const QUrl &topicUrl, std::unique_ptr<QPrinter> targetPrinter);
    void exportTopic(const QUrl &topicUrl, const QString &filePath);

    // A dialog of the job is open or its hidden view exists: another job must not start.
    bool isActive() const { return dialogOpen || isRunning(); }
    // The hidden view exists.
    bool isRunning() const { return outputView != nullptr; }
    // For tests: the hidden view while the job runs.
    QWebEngineView *hiddenView() const { return outputView.get(); }

    static QPageLayout pageLayout();
    // A printer set up for the job's page layout, as the print dialog gets it.
    static std::unique_ptr<QPrinter> createPrinter();
    // The file the save dialog suggests: the page title's base name, or "Exported Help", in the given folder.
    static QString suggestedPdfFile(const QString &folder, const QString &pageTitle);

signals:
    // The hidden view exists: the topic is loading.
    void started();
    // Every end, cancelled or not, after the wait cursor, the hidden view and the printer have gone.
    void finished();
    // Reported after finished() when an export wrote no file; a print that fails ends silently.
    void exportFailed();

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

    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<QWebEngineView> outputView;
    // The answered save dialog, destroyed with the job.
    std::unique_ptr<QFileDialog> saveDialog;
    QString pdfFilePath;
    // A print or save dialog is open in a nested event loop.
    bool dialogOpen = false;
    bool claimed = false;
};
