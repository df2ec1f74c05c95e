#include "panel/MouseMoveDetector.h"

#include "panel/CursorPositionReader.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

MouseMoveDetector &MouseMoveDetector::instance()
{
    static MouseMoveDetector detector;
    return detector;
}

MouseMoveDetector::MouseMoveDetector(CursorSourceMaker makeSource, std::chrono::milliseconds interval)
    : makeSource(std::move(makeSource))
    , interval(interval)
{ }

MouseMoveDetector::CursorSource MouseMoveDetector::windowSystemCursor()
{
    // Shared only because a std::function must be copyable; the poller is its one user.
    auto reader = std::make_shared<const CursorPositionReader>();
    return [reader] { return reader->position(); };
}

MouseMoveDetector::~MouseMoveDetector()
{
    // A listener left registered at exit would otherwise keep the task alive, and the future's destructor
    // would wait for it for ever.
    stop();
}

void MouseMoveDetector::addListener(MouseMoveListener *listener)
{
    if (!listener)
        return;
    bool wasEmpty = false;
    {
        const std::lock_guard<std::mutex> lock(listenersMutex);
        if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end())
            return;
        wasEmpty = listeners.empty();
        listeners.push_back(listener);
    }
    if (wasEmpty)
        start();
}

void MouseMoveDetector::removeListener(MouseMoveListener *listener)
{
    bool becameEmpty = false;
    {
        // Waits for a round of notifications under way, so the listener may be destroyed once this returns.
        const std::lock_guard<std::mutex> lock(listenersMutex);
        const bool wasEmpty = listeners.empty();
        listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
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
    CursorSource readCursor = makeSource();
    lastCursorPos = readCursor().value_or(QPoint());
    stopPromise = std::promise<void>();
    stopFuture = stopPromise.get_future();
    pollTask = std::async(std::launch::async, [this, readCursor = std::move(readCursor)] {
        while (stopFuture.wait_for(interval) == std::future_status::timeout) {
            const std::optional<QPoint> position = readCursor();
            if (!position || *position == lastCursorPos)
                continue;
            lastCursorPos = *position;
            // Notifying under the lock, not from a copy, is what lets removeListener() promise silence.
            const std::lock_guard<std::mutex> lock(listenersMutex);
            for (MouseMoveListener *listener : listeners) {
                if (listener)
                    listener->mouseMoved();
            }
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
