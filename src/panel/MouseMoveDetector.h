#pragma once

#include <QPoint>
#include <chrono>
#include <future>
#include <mutex>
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
    static MouseMoveDetector &instance();

    void addListener(MouseMoveListener *listener);
    // Once this returns, the listener hears nothing more; removing the last one stops the poller first.
    void removeListener(MouseMoveListener *listener);

    MouseMoveDetector(const MouseMoveDetector &) = delete;
    MouseMoveDetector &operator=(const MouseMoveDetector &) = delete;

    static constexpr std::chrono::milliseconds pollInterval{100};

private:
    MouseMoveDetector() = default;
    ~MouseMoveDetector();

    void start();
    void stop();

    std::mutex listenersMutex;
    std::vector<MouseMoveListener *> listeners;
    bool isRunning = false;
    std::promise<void> stopPromise;
    std::future<void> stopFuture;
    std::future<void> pollTask;
    QPoint lastCursorPos;
};
