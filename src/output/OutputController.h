#pragma once

#include "output/OutputJob.h"

#include <QObject>
#include <QPointer>

class ExportNotice;
class HelpViewerWidget;
class QAction;
class QUrl;
class QWidget;

// The panel's print and export: one job at a time, the boxes and the notice that tell the reader how it went, and
// the Print and Export PDF actions disabled while a job runs. The view's page title names the file, its default
// page bounds what is put out, and its page's own print requests are answered here.
class OutputController final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OutputController)
public:
    // The panel is the parent of the boxes, and the export notice goes at the foot of its layout. The topic URL is
    // asked once the job's dialog has been answered.
    OutputController(QWidget *panel, HelpViewerWidget *view, OutputJob::TopicUrlSource topicUrl, QAction *printAction,
                     QAction *exportPdfAction);
    ~OutputController() override;

    void print();
    void exportPdf();
    // A job's hidden view exists.
    bool isRunning() const;
    // The notice at the foot of the panel also tells of a link that the desktop had no program for.
    void showLinkNotOpened(const QUrl &url);

private:
    // A new job watched here, or null (after the busy box) while another one is active.
    OutputJob *startJob();
    QString pageTitle() const;
    void handlePagePrintRequested();
    void showBusyMessage();
    void showExportFailedMessage();
    void setActionsEnabled(bool enabled);
    ExportNotice *ensureExportNotice();

    QPointer<QWidget> panel;
    QPointer<HelpViewerWidget> webView;
    OutputJob::TopicUrlSource topicUrl;
    QPointer<QAction> printAction;
    QPointer<QAction> exportPdfAction;
    QPointer<ExportNotice> exportNotice;
    // The job deletes itself when it has ended.
    QPointer<OutputJob> job;
    bool busyBoxOpen = false;
    // One log line for the page's print requests ignored while an output is active.
    bool pagePrintRequestLogged = false;
};
