#pragma once

#include <QObject>
#include <QStringList>

#include <chrono>
#include <vector>

class OutputJob;

// The prints and exports that outlive the window: the process waits for them after its event loop has ended, within
// a bound, and cancels those still running then. It watches every job started while it exists.
class OutputJobsAtExit final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OutputJobsAtExit)
public:
    OutputJobsAtExit();
    ~OutputJobsAtExit() override;

    // Jobs whose hidden view exists.
    int runningCount() const { return int(running.size()); }
    // Runs the application's loop again until every running job has ended; cancels those still running after the
    // bound and removes the files they had begun. False when a cancelled print is still being drawn by the
    // printer's thread, which nothing can stop: the process must then end without tearing down what it uses.
    bool finishRunningJobs(std::chrono::milliseconds bound);

private:
    void watch(OutputJob *job);
    void forget(QObject *job);
    // Cancels the jobs still running; true when one of them left its printer being drawn on.
    bool cancelRunningJobs();
    void removeCancelledFiles() const;

    std::vector<QObject *> running;
    // Files of cancelled jobs: the engine may still finish writing one after its view has gone.
    QStringList cancelledFiles;
};
