#include "platform/ForegroundActivation.h"
#include "platform/ForegroundAlgorithm.h"
#include "TestMain.h"

#include <QEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

using ForegroundActivation::ForegroundWindowApi;

namespace {

// Answers as the platform would in one situation and writes down every call, arguments included.
class RecordingApi final : public ForegroundWindowApi
{
public:
    // These four values are the platform's answers and have to be set before the call under test.
    // The log beneath them only grows, so each run needs a fresh object.
    ThreadId ownThread = 0;
    WindowHandle foreground = 0;
    ThreadId foregroundThread = 0;
    bool attachSucceeds = false;
    QStringList calls;

    ThreadId currentThreadId() override
    {
        calls << QStringLiteral("currentThreadId");
        return ownThread;
    }
    WindowHandle foregroundWindow() override
    {
        calls << QStringLiteral("foregroundWindow");
        return foreground;
    }
    ThreadId windowThreadId(WindowHandle window) override
    {
        calls << QStringLiteral("windowThreadId(%1)").arg(handleText(window));
        // The answer is the same for any window. Which window was asked about shows only in the
        // log.
        return foregroundThread;
    }
    bool attachThreadInput(ThreadId thread, ThreadId toThread, bool attach) override
    {
        calls << QStringLiteral("attachThreadInput(%1, %2, %3)")
                     .arg(thread)
                     .arg(toThread)
                     .arg(attach ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        // Only attaching can be made to fail; detaching reports success whatever attachSucceeds
        // says.
        return attach ? attachSucceeds : true;
    }
    void setWindowPos(WindowHandle window, std::intptr_t insertAfter, int x, int y, int width, int height,
                      unsigned int flags) override
    {
        // The insertAfter value is logged as a signed decimal, so the special values appear as -1
        // and -2. The flags are padded to four hexadecimal digits, so 0x203 reads 0x0203 in the
        // expected lists.
        calls << QStringLiteral("setWindowPos(%1, %2, %3, %4, %5, %6, 0x%7)")
                     .arg(handleText(window))
                     .arg(insertAfter)
                     .arg(x)
                     .arg(y)
                     .arg(width)
                     .arg(height)
                     .arg(flags, 4, 16, QLatin1Char('0'));
    }
    void setForegroundWindow(WindowHandle window) override
    {
        calls << QStringLiteral("setForegroundWindow(%1)").arg(handleText(window));
    }
    void setFocus(WindowHandle window) override { calls << QStringLiteral("setFocus(%1)").arg(handleText(window)); }

private:
    static QString handleText(WindowHandle window) { return QStringLiteral("0x%1").arg(window, 0, 16); }
};

// Handles above 32 bits show that nothing on the way narrows them.
constexpr ForegroundWindowApi::WindowHandle ourWindow = 0x7f0000001234;
constexpr ForegroundWindowApi::WindowHandle otherWindow = 0x7f0000005678;
// The two ids differ, so swapped arguments in an attach call would show in the log.
constexpr ForegroundWindowApi::ThreadId ourThread = 3100;
constexpr ForegroundWindowApi::ThreadId otherThread = 4200;

// Calls ForegroundActivation::takeForeground from the window's own activation event, as the main window does.
class ActivationFilter final : public QObject
{
public:
    explicit ActivationFilter(QWidget *window)
        : QObject(window)
        , window(window)
    {
        // The filter is also a child of the window it watches, so it is deleted with the window
        // and needs no owner in the test.
        window->installEventFilter(this);
    }

    // Counted so that a test can tell one activation from several, for instance when the handler
    // itself sets off another.
    int activations = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == window && event->type() == QEvent::WindowActivate) {
            ++activations;
            ForegroundActivation::takeForeground(window);
        }
        // The base class returns false, so the window still handles its activation in the usual
        // way.
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *window = nullptr;
};

} // namespace

class ForegroundTest final : public QObject
{
    Q_OBJECT
private slots:
    void bringToForeground_followsDecisionTable_data();
    void bringToForeground_followsDecisionTable();
    void takeForeground_raisesAndFocusesActivatedWindow();
};

void ForegroundTest::bringToForeground_followsDecisionTable_data()
{
    QTest::addColumn<ForegroundWindowApi::WindowHandle>("foreground");
    QTest::addColumn<ForegroundWindowApi::ThreadId>("foregroundThread");
    QTest::addColumn<bool>("attachSucceeds");
    QTest::addColumn<QStringList>("expectedCalls");

    const QString own = QString::number(ourThread);
    const QString other = QString::number(otherThread);
    // Every row begins with these two calls, since each decision needs our own thread and the
    // current foreground window.
    const QStringList start{QStringLiteral("currentThreadId"), QStringLiteral("foregroundWindow")};
    const QString askThread = QStringLiteral("windowThreadId(0x7f0000005678)");
    const QStringList takeForeground{QStringLiteral("setForegroundWindow(0x7f0000001234)"),
                                     QStringLiteral("setFocus(0x7f0000001234)")};

    // With the ids above the log reads attachThreadInput(4200, 3100, TRUE), the two setWindowPos
    // calls, the foreground and focus calls, then attachThreadInput(4200, 3100, FALSE). The detach
    // must come last, as the calls before it are to run while the threads are attached.
    QTest::newRow("other thread, attach succeeds: topmost round trip inside the attachment")
        << otherWindow << otherThread << true
        << start
            + QStringList{askThread, QStringLiteral("attachThreadInput(%1, %2, TRUE)").arg(other, own),
                          QStringLiteral("setWindowPos(0x7f0000001234, -1, 0, 0, 0, 0, 0x0203)"),
                          QStringLiteral("setWindowPos(0x7f0000001234, -2, 0, 0, 0, 0, 0x0203)")}
            + takeForeground + QStringList{QStringLiteral("attachThreadInput(%1, %2, FALSE)").arg(other, own)};
    // A failed attach leaves nothing to undo, so a detach here would be wrong. The foreground and
    // focus calls are still made.
    QTest::newRow("other thread, attach fails: no z-order change, no detach")
        << otherWindow << otherThread << false
        << start + QStringList{askThread, QStringLiteral("attachThreadInput(%1, %2, TRUE)").arg(other, own)}
            + takeForeground;
    // The other answers would allow an attach, so the missing window alone must prevent it. Its
    // thread is not even asked for.
    QTest::newRow("no foreground window")
        << ForegroundWindowApi::WindowHandle(0) << otherThread << true << start + takeForeground;
    // The thread is asked for, but a thread needs no attaching to itself. As attachSucceeds is
    // true, a needless attempt would also bring the z-order calls into the log.
    QTest::newRow("foreground thread is ours")
        << otherWindow << ourThread << true << start + QStringList{askThread} + takeForeground;
    // An id of 0 names no thread to attach to, so the steps are the same as for our own thread.
    QTest::newRow("foreground thread id 0")
        << otherWindow << ForegroundWindowApi::ThreadId(0) << true << start + QStringList{askThread} + takeForeground;
}

void ForegroundTest::bringToForeground_followsDecisionTable()
{
    QFETCH(ForegroundWindowApi::WindowHandle, foreground);
    QFETCH(ForegroundWindowApi::ThreadId, foregroundThread);
    QFETCH(bool, attachSucceeds);
    QFETCH(QStringList, expectedCalls);

    RecordingApi api;
    api.ownThread = ourThread;
    api.foreground = foreground;
    api.foregroundThread = foregroundThread;
    api.attachSucceeds = attachSucceeds;
    ForegroundActivation::bringToForeground(api, ourWindow);
    // Comparing whole lists catches a missing, an extra or a misplaced call, and a wrong argument
    // in any of them.
    QCOMPARE(api.calls, expectedCalls);
}

void ForegroundTest::takeForeground_raisesAndFocusesActivatedWindow()
{
    // Both windows get the same rectangle, so only the stacking order decides which of them is
    // found at its centre.
    const QRect geometry(100, 100, 400, 300);
    QWidget activated;
    activated.setWindowTitle(QStringLiteral("activated"));
    auto *layout = new QVBoxLayout(&activated);
    auto *lineEdit = new QLineEdit(&activated);
    layout->addWidget(lineEdit);
    activated.setGeometry(geometry);
    const auto *filter = new ActivationFilter(&activated);

    // Shown last, so it covers the first window and holds the focus.
    QWidget covering;
    covering.setWindowTitle(QStringLiteral("covering"));
    covering.setGeometry(geometry);

    activated.show();
    QVERIFY(QTest::qWaitForWindowExposed(&activated));
    covering.show();
    QVERIFY(QTest::qWaitForWindowExposed(&covering));
    covering.activateWindow();
    QTRY_VERIFY(covering.isActiveWindow());
    // Confirms that the first window really is covered. Otherwise the same check after its
    // activation could pass without any raising.
    QTRY_COMPARE(QApplication::topLevelAt(geometry.center()), &covering);
    // Showing the first window may already have activated it, so only activations from here on are
    // counted.
    const int activationsBefore = filter->activations;

    activated.activateWindow();
    QTRY_VERIFY(activated.isActiveWindow());
    // Activating does not raise a window where no window manager does it; the activation handler must.
    QTRY_COMPARE(QApplication::topLevelAt(geometry.center()), &activated);
    // No step of this test gives the field the focus, so it has to arrive with the activation.
    QTRY_COMPARE(QApplication::focusWidget(), lineEdit);
    // Exactly one more: taking the foreground from inside the activation event must not activate
    // the window again, which would run the handler a second time.
    QCOMPARE(filter->activations, activationsBefore + 1);
}

HELPVIEWER_TEST_MAIN(ForegroundTest)
#include "tst_foreground.moc"
