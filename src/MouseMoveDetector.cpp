/*
 * Polls the cursor position on a background task and tells the registered listeners when it has
 * changed. The first listener added starts the task and removing the last one stops it, so nothing
 * polls without listeners.
 */
#include "MouseMoveDetector.h"

#include <QCursor>

#include <algorithm>

MouseMoveDetector &MouseMoveDetector::instance()
{
    static MouseMoveDetector detector;
    return detector;
}

MouseMoveDetector::~MouseMoveDetector()
{
    stop();
}

void MouseMoveDetector::addListener(MouseMoveListener *listener)
{
    bool wasEmpty = false;
    {
        std::lock_guard<std::mutex> lock(listenersMutex);
        if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end())
            return;
        wasEmpty = listeners.empty();
        listeners.push_back(listener);
    }
    // Called after the lock is released, as is stop in removeListener: stop waits for the task,
    // which takes listenersMutex itself, so holding it there could deadlock.
    if (wasEmpty)
        start();
}

void MouseMoveDetector::removeListener(MouseMoveListener *listener)
{
    bool becameEmpty = false;
    {
        std::lock_guard<std::mutex> lock(listenersMutex);
        const bool wasEmpty = listeners.empty();
        listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
        // Removing a listener from an already empty list must not count as becoming empty.
        becameEmpty = !wasEmpty && listeners.empty();
    }
    if (becameEmpty)
        stop();
}

void MouseMoveDetector::start()
{
    if (isRunning)
        return;
    isRunning = true;
    lastCursorPos = QCursor::pos();
    // A promise can be fulfilled only once, so each run needs a new one.
    stopPromise = std::promise<void>();
    stopFuture = stopPromise.get_future();
    pollTask = std::async(std::launch::async, [this] {
        // The wait is both the poll interval and the stop signal: a timeout after 100 ms means
        // poll again, while set_value ends it at once.
        while (stopFuture.wait_for(pollInterval) == std::future_status::timeout) {
            const QPoint position = QCursor::pos();
            if (position != lastCursorPos) {
                std::vector<MouseMoveListener *> toNotify;
                {
                    std::lock_guard<std::mutex> lock(listenersMutex);
                    toNotify = listeners;
                }
                for (MouseMoveListener *listener : toNotify) {
                    if (listener)
                        listener->mouseMoved();
                }
            }
            lastCursorPos = position;
        }
    });
}

void MouseMoveDetector::stop()
{
    if (!isRunning)
        return;
    stopPromise.set_value();
    pollTask.wait();
    isRunning = false;
}
