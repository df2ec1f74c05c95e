#pragma once

#include <QPoint>

#include <chrono>
#include <future>
#include <mutex>
#include <vector>

// Told by the detector, on the poller's thread, that the cursor has moved.
class MouseMoveListener
{
public:
    virtual void mouseMoved() = 0;

protected:
    ~MouseMoveListener() = default;
};

// Watches the global cursor position on a background task while listeners are registered.
class MouseMoveDetector final
{
public:
    static MouseMoveDetector &instance();

    void addListener(MouseMoveListener *listener);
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
