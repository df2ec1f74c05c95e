/*
 * Lists each output job from the run observer's report until it finishes or is destroyed, so that
 * the process can wait for the rest at its end. That wait is a second event loop, left when the
 * list is empty or when a single deadline timer has cancelled what remains.
 */
#include "app/OutputJobsAtExit.h"

#include "output/OutputJob.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QTimer>

#include <algorithm>

OutputJobsAtExit::OutputJobsAtExit()
{
    OutputJob::setRunObserver([this](OutputJob *job) { watch(job); });
}

OutputJobsAtExit::~OutputJobsAtExit()
{
    OutputJob::setRunObserver({});
}

void OutputJobsAtExit::watch(OutputJob *job)
{
    running.push_back(job);
    connect(job, &OutputJob::finished, this, [this, job] { forget(job); });
    // A job that finishes and is then destroyed comes here twice; the second call finds nothing to
    // erase. Only the pointer is compared, because the OutputJob part is already gone when
    // destroyed is emitted.
    connect(job, &QObject::destroyed, this, &OutputJobsAtExit::forget);
}

void OutputJobsAtExit::forget(QObject *job)
{
    running.erase(std::remove(running.begin(), running.end(), job), running.end());
}

bool OutputJobsAtExit::cancelRunningJobs()
{
    bool printerLeftDrawing = false;
    // The loop needs a copy: a job that ends during cancel() reaches forget, which erases from
    // running and would invalidate the iterators.
    const std::vector<QObject *> late = running;
    for (QObject *object : late) {
        auto *job = static_cast<OutputJob *>(object);
        printerLeftDrawing = printerLeftDrawing || job->isPrinterInUse();
        const QString file = job->outputFile();
        job->cancel();
        if (!file.isEmpty())
            cancelledFiles << file;
    }
    removeCancelledFiles();
    return printerLeftDrawing;
}

void OutputJobsAtExit::removeCancelledFiles() const
{
    for (const QString &file : cancelledFiles) {
        if (QFile::exists(file) && QFile::remove(file))
            qDebug() << "Removed the partly written output file" << file;
    }
}

bool OutputJobsAtExit::finishRunningJobs(std::chrono::milliseconds bound)
{
    if (running.empty())
        return true;
    qInfo() << "Waiting for" << running.size() << "print or export job(s) to end.";
    QTimer deadline;
    deadline.setSingleShot(true);
    bool printerLeftDrawing = false;
    connect(&deadline, &QTimer::timeout, &deadline, [this, &printerLeftDrawing] {
        printerLeftDrawing = cancelRunningJobs();
        QCoreApplication::quit();
    });
    for (QObject *job : running) {
        // Queued: the job reports its end before it has done all it does at its end.
        connect(
            static_cast<OutputJob *>(job), &OutputJob::finished, &deadline,
            [this] {
                // The list is already shorter here, as forget runs on the same signal before this
                // queued call. Of two jobs ending one after the other, the first leaves one
                // waiting and the second ends the loop.
                if (running.empty())
                    QCoreApplication::quit();
            },
            Qt::QueuedConnection);
    }
    deadline.start(bound);
    // The loop of the application once more: the one that ran the window has been left.
    QCoreApplication::exec();
    // A second pass, for files that were written after the deadline's own removal.
    removeCancelledFiles();
    return !printerLeftDrawing;
}
