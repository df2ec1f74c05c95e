#include "TestMain.h"
#include "panel/CursorPositionReader.h"
#include "panel/MouseMoveDetector.h"

#include <QCursor>
#include <QGuiApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int callTimeoutMs = 5000;
// Polls as fast as the tests can count them; the fake cursor's reads are the tests' clock.
constexpr std::chrono::milliseconds fastInterval{1};
constexpr int enoughPolls = 20;
const char *const childVariable = "HELPVIEWER_DETECTOR_CHILD";

using Clock = std::chrono::steady_clock;

// A pointer that the test moves. Its reads are counted, so a test waits for polls rather than for time.
class FakeCursor final
{
public:
    // For the detector: each start gets a source of its own.
    MouseMoveDetector::CursorSourceMaker maker()
    {
        return [this] {
            const int start = ++startCount;
            return [this, start] { return read(start); };
        };
    }

    // The positions that the next reads give, one each; the last stays.
    void setScript(std::initializer_list<std::optional<QPoint>> positions)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        script.assign(positions.begin(), positions.end());
    }

    // Somewhere the pointer has not been before.
    void move()
    {
        ++step;
        setScript({QPoint(step, -step)});
    }

    // From now on every read somewhere new: a pointer that never rests.
    void keepMoving()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        moving = true;
        readsBeforeMoving = readCount.load();
    }

    // The pointer rests where it last was.
    void stopMoving()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        moving = false;
        movingReads = readCount.load() - readsBeforeMoving;
        script.assign({QPoint(step, step)});
    }

    // The reads between keepMoving() and stopMoving().
    int readsWhileMoving() const
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return movingReads;
    }

    int reads() const { return readCount.load(); }
    int starts() const { return startCount.load(); }
    // Reads by the source of an earlier start: a poller that outlived its stop.
    int staleReads() const { return staleCount.load(); }
    std::vector<Clock::time_point> readTimes() const
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return times;
    }

    // Waits until the poller has read the pointer count more times. A poll's notifications are over once the
    // next read has begun, so waiting for two reads after a move covers the poll that saw it.
    bool waitForReads(int count) const
    {
        const int target = reads() + count;
        return QTest::qWaitFor([this, target] { return reads() >= target; }, callTimeoutMs);
    }

private:
    std::optional<QPoint> read(int start)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        ++readCount;
        if (start != startCount.load())
            ++staleCount;
        times.push_back(Clock::now());
        if (moving) {
            ++step;
            return QPoint(step, step);
        }
        const std::optional<QPoint> position = script.front();
        if (script.size() > 1)
            script.pop_front();
        return position;
    }

    mutable std::mutex mutex;
    std::deque<std::optional<QPoint>> script{QPoint(0, 0)};
    std::vector<Clock::time_point> times;
    std::atomic<int> step{0};
    bool moving = false;
    int readsBeforeMoving = 0;
    int movingReads = 0;
    std::atomic<int> readCount{0};
    std::atomic<int> startCount{0};
    std::atomic<int> staleCount{0};
};

class CountingListener final : public MouseMoveListener
{
public:
    void mouseMoved() override
    {
        if (removed.load())
            callsAfterRemoval.fetch_add(1);
        calls.fetch_add(1);
        std::unique_lock<std::mutex> lock(gateMutex);
        if (!gateClosed)
            return;
        inCall.store(true);
        // Stands for a listener that takes its time, so that a removal lands in the middle of a round.
        gateOpened.wait(lock, [this] { return !gateClosed; });
    }

    void closeGate()
    {
        const std::lock_guard<std::mutex> lock(gateMutex);
        gateClosed = true;
    }

    void openGate()
    {
        {
            const std::lock_guard<std::mutex> lock(gateMutex);
            gateClosed = false;
        }
        gateOpened.notify_all();
    }

    std::atomic<int> calls{0};
    std::atomic<int> callsAfterRemoval{0};
    std::atomic<bool> removed{false};
    std::atomic<bool> inCall{false};

private:
    std::mutex gateMutex;
    std::condition_variable gateOpened;
    bool gateClosed = false;
};

void removeAndMark(MouseMoveDetector &detector, CountingListener &listener)
{
    detector.removeListener(&listener);
    listener.removed.store(true);
}

// The real pointer, each move somewhere new, so the poller cannot miss it by a return to the same spot.
void movePointer()
{
    static int step = 0;
    ++step;
    QCursor::setPos(200 + (step % 400), 200 + (step % 300));
}

} // namespace

class MouseMoveDetectorTest final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void readerFollowsThePointer();
    void realPointer_movesAreHeard();
    void listenerAddedTwice_registeredOnceAndOneRemovalStops();
    void stillPointer_noCalls();
    void unreadablePointer_noCalls();
    void movingPointer_oneCallPerListenerPerPoll();
    void defaultInterval_pollsAnIntervalApart();
    void restartAfterStop_newSourceAndOldPollerGone();
    void stop_doesNotWaitOutTheInterval();
    void unknownRemoval_changesNothing();
    void removedListenerBesideAnother_hearsNothingMore();
    void listenersChangingWhilePolling_steadyListenerKeepsHearing();
    void exitWithListenerRegistered_doesNotHang();
    void childKeepsListenerAtExit();
};

void MouseMoveDetectorTest::initTestCase()
{
    // The window system's pointer: over a display connection of the poller's own on X11, GetCursorPos() on the
    // poller's thread on Windows (in Wine's desktop, as scripts/windows-test runs it).
#ifdef Q_OS_WIN
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("windows"));
#else
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
#endif
    movePointer();
}

void MouseMoveDetectorTest::readerFollowsThePointer()
{
    const CursorPositionReader reader;
    QVERIFY(reader.readsWindowSystem());
    QCursor::setPos(321, 234);
    QTRY_COMPARE_WITH_TIMEOUT(reader.position().value_or(QPoint(-1, -1)), QPoint(321, 234), callTimeoutMs);
    QCursor::setPos(17, 900);
    QTRY_COMPARE_WITH_TIMEOUT(reader.position().value_or(QPoint(-1, -1)), QPoint(17, 900), callTimeoutMs);
}

void MouseMoveDetectorTest::realPointer_movesAreHeard()
{
    // The process's own detector, as the panel uses it: the window system's pointer at the product's pace.
    for (int round = 0; round < 2; ++round) {
        CountingListener listener;
        MouseMoveDetector::instance().addListener(&listener);
        movePointer();
        QTRY_VERIFY_WITH_TIMEOUT(listener.calls.load() >= 1, callTimeoutMs);
        const int before = listener.calls.load();
        movePointer();
        QTRY_VERIFY_WITH_TIMEOUT(listener.calls.load() > before, callTimeoutMs);
        removeAndMark(MouseMoveDetector::instance(), listener);
    }
}

void MouseMoveDetectorTest::listenerAddedTwice_registeredOnceAndOneRemovalStops()
{
    FakeCursor cursor;
    MouseMoveDetector detector(cursor.maker(), fastInterval);
    CountingListener listener;
    detector.addListener(&listener);
    detector.addListener(&listener);
    QCOMPARE(cursor.starts(), 1);
    cursor.move();
    QVERIFY(cursor.waitForReads(2));
    // One move, one poll that sees it: a listener held twice would hear it twice.
    QCOMPARE(listener.calls.load(), 1);

    removeAndMark(detector, listener);
    // Stopped, so the next listener starts the poller anew.
    CountingListener next;
    detector.addListener(&next);
    QCOMPARE(cursor.starts(), 2);
    cursor.move();
    QVERIFY(cursor.waitForReads(2));
    removeAndMark(detector, next);
    QCOMPARE(next.calls.load(), 1);
    QCOMPARE(listener.callsAfterRemoval.load(), 0);
    QCOMPARE(cursor.staleReads(), 0);
}

void MouseMoveDetectorTest::stillPointer_noCalls()
{
    FakeCursor cursor;
    MouseMoveDetector detector(cursor.maker(), fastInterval);
    CountingListener listener;
    // The first poll compares with the position read at the start.
    detector.addListener(&listener);
    QVERIFY(cursor.waitForReads(enoughPolls));
    removeAndMark(detector, listener);
    QCOMPARE(listener.calls.load(), 0);
}

void MouseMoveDetectorTest::unreadablePointer_noCalls()
{
    // A pointer that cannot be told for a while is no movement, neither then nor when it reads again.
    FakeCursor cursor;
    MouseMoveDetector detector(cursor.maker(), fastInterval);
    CountingListener listener;
    cursor.setScript({QPoint(5, 5), std::nullopt, std::nullopt, QPoint(5, 5)});
    detector.addListener(&listener);
    QVERIFY(cursor.waitForReads(enoughPolls));
    QCOMPARE(listener.calls.load(), 0);
    cursor.setScript({std::nullopt, QPoint(6, 5)});
    QVERIFY(cursor.waitForReads(3));
    removeAndMark(detector, listener);
    QCOMPARE(listener.calls.load(), 1);
}

void MouseMoveDetectorTest::movingPointer_oneCallPerListenerPerPoll()
{
    FakeCursor cursor;
    MouseMoveDetector detector(cursor.maker(), fastInterval);
    CountingListener first;
    CountingListener second;
    detector.addListener(&first);
    detector.addListener(&second);
    cursor.keepMoving();
    QVERIFY(cursor.waitForReads(enoughPolls));
    cursor.stopMoving();
    QVERIFY(cursor.waitForReads(2));
    removeAndMark(detector, first);
    removeAndMark(detector, second);
    // Each poll while the pointer moved saw a new position: one call to each listener, no more.
    const int polls = cursor.readsWhileMoving();
    QVERIFY(polls >= enoughPolls);
    QCOMPARE(first.calls.load(), polls);
    QCOMPARE(second.calls.load(), polls);
}

void MouseMoveDetectorTest::defaultInterval_pollsAnIntervalApart()
{
    FakeCursor cursor;
    MouseMoveDetector detector(cursor.maker());
    CountingListener listener;
    cursor.keepMoving();
    detector.addListener(&listener);
    QVERIFY(cursor.waitForReads(4));
    cursor.stopMoving();
    // A removal between a read and its calls rightly drops them; resting first lets the last move's poll finish.
    QVERIFY(cursor.waitForReads(2));
    removeAndMark(detector, listener);

    // The wait between two reads is the interval at least; it may be longer on a busy machine, never shorter.
    const std::vector<Clock::time_point> times = cursor.readTimes();
    for (std::size_t i = 1; i < times.size(); ++i)
        QVERIFY2(times[i] - times[i - 1] >= MouseMoveDetector::pollInterval, qPrintable(QString::number(i)));
    // Every read while moving saw a new position, but the first, at the start, is only what the polls compare with.
    QCOMPARE(listener.calls.load(), cursor.readsWhileMoving() - 1);
}

void MouseMoveDetectorTest::restartAfterStop_newSourceAndOldPollerGone()
{
    FakeCursor cursor;
    MouseMoveDetector detector(cursor.maker(), fastInterval);
    std::vector<std::unique_ptr<CountingListener>> earlier;
    for (int round = 1; round <= 3; ++round) {
        auto listener = std::make_unique<CountingListener>();
        detector.addListener(listener.get());
        QCOMPARE(cursor.starts(), round);
        cursor.move();
        QTRY_VERIFY_WITH_TIMEOUT(listener->calls.load() >= 1, callTimeoutMs);
        // A poller of an earlier round still at work would read its own source by now.
        QVERIFY(cursor.waitForReads(enoughPolls));
        removeAndMark(detector, *listener);
        earlier.push_back(std::move(listener));
    }
    QCOMPARE(cursor.staleReads(), 0);
    for (const auto &listener : earlier)
        QCOMPARE(listener->callsAfterRemoval.load(), 0);
}

void MouseMoveDetectorTest::stop_doesNotWaitOutTheInterval()
{
    FakeCursor cursor;
    MouseMoveDetector detector(cursor.maker(), std::chrono::hours(1));
    CountingListener listener;
    detector.addListener(&listener);
    // A stop that waited for the next poll would hang here for the hour.
    removeAndMark(detector, listener);
    QCOMPARE(cursor.reads(), 1);
}

void MouseMoveDetectorTest::unknownRemoval_changesNothing()
{
    FakeCursor cursor;
    MouseMoveDetector detector(cursor.maker(), fastInterval);
    CountingListener stranger;
    // From an empty list: nothing to stop, and nothing hangs.
    detector.removeListener(&stranger);

    CountingListener listener;
    detector.addListener(&listener);
    detector.removeListener(&stranger);
    detector.removeListener(nullptr);
    cursor.move();
    QVERIFY(cursor.waitForReads(2));
    cursor.move();
    QVERIFY(cursor.waitForReads(2));
    removeAndMark(detector, listener);
    QCOMPARE(listener.calls.load(), 2);
    QCOMPARE(cursor.starts(), 1);
    QCOMPARE(stranger.calls.load(), 0);
}

void MouseMoveDetectorTest::removedListenerBesideAnother_hearsNothingMore()
{
    // The first listener holds a round open, so the removal of the second arrives while the round is under way;
    // the poller keeps running for the first, so only the lock can keep the second from being called after its
    // removal has returned.
    FakeCursor cursor;
    MouseMoveDetector detector(cursor.maker(), fastInterval);
    CountingListener first;
    CountingListener second;
    first.closeGate();
    detector.addListener(&first);
    detector.addListener(&second);
    cursor.move();
    QTRY_VERIFY_WITH_TIMEOUT(first.inCall.load(), callTimeoutMs);

    // The removal comes from a thread of its own: this one opens the gate once the removal is on its way.
    std::atomic<bool> removing{false};
    std::thread remover([&] {
        removing.store(true);
        removeAndMark(detector, second);
    });
    // A failed check must not leave the poller stuck in the round, nor the thread unjoined.
    const auto release = qScopeGuard([&] {
        first.openGate();
        if (remover.joinable())
            remover.join();
    });
    QTRY_VERIFY_WITH_TIMEOUT(removing.load(), callTimeoutMs);
    first.openGate();
    remover.join();

    cursor.move();
    QVERIFY(cursor.waitForReads(enoughPolls));
    removeAndMark(detector, first);
    QCOMPARE(first.calls.load(), 2);
    QCOMPARE(second.callsAfterRemoval.load(), 0);
}

void MouseMoveDetectorTest::listenersChangingWhilePolling_steadyListenerKeepsHearing()
{
    // Mostly for the sanitizer build: registrations on this thread while the poller reads the list.
    FakeCursor cursor;
    MouseMoveDetector detector(cursor.maker(), fastInterval);
    cursor.keepMoving();
    CountingListener steady;
    detector.addListener(&steady);
    CountingListener visitors[3];
    int churns = 0;
    QTimer churner;
    connect(&churner, &QTimer::timeout, this, [&detector, &visitors, &churns] {
        CountingListener &visitor = visitors[churns % 3];
        if (churns % 2 == 0)
            detector.addListener(&visitor);
        else
            detector.removeListener(&visitor);
        ++churns;
    });
    churner.start(1);
    QTRY_VERIFY_WITH_TIMEOUT(steady.calls.load() >= 5 * enoughPolls && churns >= enoughPolls, callTimeoutMs);
    churner.stop();
    for (CountingListener &visitor : visitors)
        removeAndMark(detector, visitor);
    removeAndMark(detector, steady);
    QCOMPARE(cursor.starts(), 1);
}

void MouseMoveDetectorTest::exitWithListenerRegistered_doesNotHang()
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(childVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("childKeepsListenerAtExit")});
    QVERIFY(child.waitForStarted());
    const bool finished = child.waitForFinished(30000);
    if (!finished)
        child.kill();
    QVERIFY2(finished, "a process that ends with a listener registered hangs at exit");
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
}

void MouseMoveDetectorTest::childKeepsListenerAtExit()
{
    if (!qEnvironmentVariableIsSet(childVariable))
        QSKIP("run by exitWithListenerRegistered_doesNotHang in a process of its own");
    // Never removed and never destroyed: the process ends while the poller runs for it.
    static CountingListener *const listener = new CountingListener;
    MouseMoveDetector::instance().addListener(listener);
    movePointer();
    QTRY_VERIFY_WITH_TIMEOUT(listener->calls.load() >= 1, callTimeoutMs);
}

HELPVIEWER_TEST_MAIN(MouseMoveDetectorTest)
#include "tst_mousemovedetector.moc"
