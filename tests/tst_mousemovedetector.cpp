#include "panel/CursorPositionReader.h"
#include "panel/MouseMoveDetector.h"
#include "TestMain.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

constexpr int callTimeoutMs = 5000;
// Long enough for several polls: a call that was going to come has come by then.
constexpr int quietPeriodMs = 4 * int(MouseMoveDetector::pollInterval.count());
constexpr int movePeriodMs = 10;
constexpr int moveDurationMs = 1000;
constexpr int maximumCallsWhileMoving = moveDurationMs / int(MouseMoveDetector::pollInterval.count()) + 1;
constexpr int minimumCallsWhileMoving = 3;
constexpr int slowListenerMs = 300;
const char *const childVariable = "HELPVIEWER_DETECTOR_CHILD";

class CountingListener final : public MouseMoveListener
{
public:
    void mouseMoved() override
    {
        if (removed.load())
            callsAfterRemoval.fetch_add(1);
        calls.fetch_add(1);
        if (slow.load()) {
            inCall.store(true);
            // Stands for a listener that takes its time, so that a removal lands in the middle of a round.
            std::this_thread::sleep_for(std::chrono::milliseconds(slowListenerMs));
        }
    }

    std::atomic<int> calls{0};
    std::atomic<int> callsAfterRemoval{0};
    std::atomic<bool> removed{false};
    std::atomic<bool> slow{false};
    std::atomic<bool> inCall{false};
};

// Each move lands somewhere new, so the poller cannot miss it by a return to the same spot.
void movePointer()
{
    static int step = 0;
    ++step;
    QCursor::setPos(200 + (step % 400), 200 + (step % 300));
}

void removeAndMark(CountingListener &listener)
{
    MouseMoveDetector::instance().removeListener(&listener);
    listener.removed.store(true);
}

} // namespace

class MouseMoveDetectorTest final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void readerFollowsThePointer();
    void listenerAddedTwice_registeredOnceAndOneRemovalStops();
    void stillPointer_noCalls();
    void movingPointer_atMostOneCallPerInterval();
    void restartAfterStop_works();
    void unknownRemoval_changesNothing();
    void removedListenerBesideAnother_hearsNothingMore();
    void listenersChangingWhilePolling_steadyListenerKeepsHearing();
    void exitWithListenerRegistered_doesNotHang();
    void childKeepsListenerAtExit();
};

void MouseMoveDetectorTest::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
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

void MouseMoveDetectorTest::listenerAddedTwice_registeredOnceAndOneRemovalStops()
{
    CountingListener listener;
    MouseMoveDetector::instance().addListener(&listener);
    MouseMoveDetector::instance().addListener(&listener);
    movePointer();
    QTRY_VERIFY_WITH_TIMEOUT(listener.calls.load() >= 1, callTimeoutMs);
    // One move, one poll that sees it: a listener held twice would hear it twice.
    QTest::qWait(quietPeriodMs);
    QCOMPARE(listener.calls.load(), 1);

    removeAndMark(listener);
    for (int i = 0; i < 5; ++i) {
        movePointer();
        QTest::qWait(quietPeriodMs / 4);
    }
    QCOMPARE(listener.callsAfterRemoval.load(), 0);
}

void MouseMoveDetectorTest::stillPointer_noCalls()
{
    CountingListener listener;
    MouseMoveDetector::instance().addListener(&listener);
    QTest::qWait(quietPeriodMs * 2);
    QCOMPARE(listener.calls.load(), 0);
    removeAndMark(listener);
}

void MouseMoveDetectorTest::movingPointer_atMostOneCallPerInterval()
{
    CountingListener listener;
    MouseMoveDetector::instance().addListener(&listener);
    QTimer mover;
    connect(&mover, &QTimer::timeout, this, &movePointer);
    QElapsedTimer elapsed;
    mover.start(movePeriodMs);
    elapsed.start();
    QTRY_VERIFY_WITH_TIMEOUT(elapsed.elapsed() >= moveDurationMs, 2 * moveDurationMs);
    // The count is read before the removal: a poll after the window would only blur it.
    const int calls = listener.calls.load();
    mover.stop();
    removeAndMark(listener);
    QVERIFY2(calls <= maximumCallsWhileMoving, qPrintable(QString::number(calls)));
    // A pointer that never rests is still reported, poll after poll.
    QVERIFY2(calls >= minimumCallsWhileMoving, qPrintable(QString::number(calls)));
}

void MouseMoveDetectorTest::restartAfterStop_works()
{
    for (int round = 0; round < 3; ++round) {
        CountingListener listener;
        MouseMoveDetector::instance().addListener(&listener);
        movePointer();
        QTRY_VERIFY_WITH_TIMEOUT(listener.calls.load() >= 1, callTimeoutMs);
        removeAndMark(listener);
    }
}

void MouseMoveDetectorTest::unknownRemoval_changesNothing()
{
    CountingListener stranger;
    // From an empty list: nothing to stop, and nothing hangs.
    MouseMoveDetector::instance().removeListener(&stranger);

    CountingListener listener;
    MouseMoveDetector::instance().addListener(&listener);
    MouseMoveDetector::instance().removeListener(&stranger);
    MouseMoveDetector::instance().removeListener(nullptr);
    movePointer();
    QTRY_VERIFY_WITH_TIMEOUT(listener.calls.load() >= 1, callTimeoutMs);
    const int before = listener.calls.load();
    movePointer();
    QTRY_VERIFY_WITH_TIMEOUT(listener.calls.load() > before, callTimeoutMs);
    removeAndMark(listener);
    QCOMPARE(stranger.calls.load(), 0);
}

void MouseMoveDetectorTest::removedListenerBesideAnother_hearsNothingMore()
{
    // The first listener is slow, so the removal of the second arrives while a round is under way; the poller
    // keeps running for the first, so only the lock can keep the second from being called after it is gone.
    CountingListener first;
    CountingListener second;
    first.slow.store(true);
    MouseMoveDetector::instance().addListener(&first);
    MouseMoveDetector::instance().addListener(&second);
    movePointer();
    QTRY_VERIFY_WITH_TIMEOUT(first.inCall.load(), callTimeoutMs);
    removeAndMark(second);
    first.slow.store(false);
    movePointer();
    const int before = first.calls.load();
    QTRY_VERIFY_WITH_TIMEOUT(first.calls.load() > before, callTimeoutMs);
    removeAndMark(first);
    QCOMPARE(second.callsAfterRemoval.load(), 0);
}

void MouseMoveDetectorTest::listenersChangingWhilePolling_steadyListenerKeepsHearing()
{
    // Mostly for the sanitizer build: registrations on this thread while the poller reads the list.
    CountingListener steady;
    MouseMoveDetector::instance().addListener(&steady);
    CountingListener visitors[3];
    int churns = 0;
    QTimer mover;
    connect(&mover, &QTimer::timeout, this, &movePointer);
    QTimer churner;
    connect(&churner, &QTimer::timeout, this, [&visitors, &churns] {
        CountingListener &visitor = visitors[churns % 3];
        if (churns % 2 == 0)
            MouseMoveDetector::instance().addListener(&visitor);
        else
            MouseMoveDetector::instance().removeListener(&visitor);
        ++churns;
    });
    mover.start(movePeriodMs);
    churner.start(1);
    QTRY_VERIFY_WITH_TIMEOUT(steady.calls.load() >= minimumCallsWhileMoving, callTimeoutMs);
    churner.stop();
    mover.stop();
    for (CountingListener &visitor : visitors)
        removeAndMark(visitor);
    removeAndMark(steady);
    QVERIFY(churns > 0);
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
