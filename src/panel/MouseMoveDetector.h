#pragma once

#include <QPoint>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <vector>

// Told by the detector, on the poller's thread, that the cursor has moved. An implementation must be quick,
// must not wait for the GUI thread and must not call back into the detector: it runs while the detector
// holds the lock that addListener() and removeListener() take.
class MouseMoveListener
{
public:
    virtual void mouseMoved() = 0;

protected:
    ~MouseMoveListener() = default;
};

// Watches the global cursor position on a background task while listeners are registered.
// addListener() and removeListener() are for the GUI thread.
class MouseMoveDetector final
{
public:
    // Reads the pointer, empty when it cannot be told right now. Called on the GUI thread once at each start and
    // then only on the poller's thread.
    using CursorSource = std::function<std::optional<QPoint>()>;
    // Makes a fresh source at each start, on the GUI thread; the source goes when its poller is replaced or the
    // detector goes.
    using CursorSourceMaker = std::function<CursorSource()>;

    static constexpr std::chrono::milliseconds pollInterval{100};

    // The process's detector: the window system's pointer, polled every pollInterval.
    static MouseMoveDetector &instance();
    // A detector of its own, for whoever needs another pointer or pace (tests).
    explicit MouseMoveDetector(CursorSourceMaker makeSource = windowSystemCursor,
                               std::chrono::milliseconds interval = pollInterval);
    ~MouseMoveDetector();

    void addListener(MouseMoveListener *listener);
    // Once this returns, the listener hears nothing more; removing the last one stops the poller first.
    void removeListener(MouseMoveListener *listener);

    MouseMoveDetector(const MouseMoveDetector &) = delete;
    MouseMoveDetector &operator=(const MouseMoveDetector &) = delete;
    MouseMoveDetector(MouseMoveDetector &&) = delete;
    MouseMoveDetector &operator=(MouseMoveDetector &&) = delete;

    static CursorSource windowSystemCursor();

private:
    void start();
    void stop();

    const CursorSourceMaker makeSource;
    const std::chrono::milliseconds interval;
    std::mutex listenersMutex;
    std::vector<MouseMoveListener *> listeners;
    bool isRunning = false;
    std::promise<void> stopPromise;
    std::future<void> stopFuture;
    std::future<void> pollTask;
    QPoint lastCursorPos;
};
