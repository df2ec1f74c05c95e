/*
 * Checks the two pure functions that decide where a window reopens: restoredRect() fits a saved
 * rectangle to the screens that exist now, and restoredState() filters the saved window state. The
 * rows describe one or two imaginary screens, so the results do not depend on the machine. Each
 * row goes straight into the function under test, and no state passes between cases.
 */
#include "app/WindowPlacement.h"

#include <QTest>

using WindowPlacement::ScreenArea;

namespace {

// The screens touch without overlapping: the left one covers x from 0 to 1279 and the right one
// begins at 1280.
const QRect left(0, 0, 1280, 1024);
const QRect right(1280, 0, 1920, 1080);
// The left screen with a panel along its top.
const QRect leftBelowPanel(0, 30, 1280, 994);
// Half the size of the left screen and centred on it: (1280 - 640) / 2 = 320 and (1024 - 512) / 2
// = 256.
const QRect fallback(320, 256, 640, 512);

} // namespace

class WindowPlacementTest final : public QObject
{
    Q_OBJECT
private slots:
    void restoredRect_data();
    void restoredRect();
    void restoredState_data();
    void restoredState();
};

void WindowPlacementTest::restoredRect_data()
{
    QTest::addColumn<std::optional<QRect>>("saved");
    QTest::addColumn<QList<ScreenArea>>("screens");
    QTest::addColumn<QRect>("expected");

    // Each ScreenArea pairs the whole screen with the part that panels leave free. The right
    // screen has no panel, so both are the same.
    const QList<ScreenArea> one{{left, leftBelowPanel}};
    const QList<ScreenArea> two{{left, leftBelowPanel}, {right, right}};
    const auto rect = [](int x, int y, int w, int h) { return std::optional<QRect>(QRect(x, y, w, h)); };

    QTest::newRow("nothing saved") << std::optional<QRect>() << one << fallback;
    // With an empty screen list nothing can be judged, so even a position far off to the left is
    // returned unchanged.
    QTest::newRow("no screens to judge by")
        << rect(-5000, 0, 600, 400) << QList<ScreenArea>() << QRect(-5000, 0, 600, 400);
    QTest::newRow("inside") << rect(100, 120, 600, 400) << one << QRect(100, 120, 600, 400);
    QTest::newRow("under the panel, enough below it") << rect(100, 5, 600, 400) << one << QRect(100, 5, 600, 400);
    // The window reaches from -3000 to -2400, so neither top corner is on a screen and the
    // fallback is used. In the next row the top right corner is on screen, which is enough to keep
    // the position.
    QTest::newRow("top corners on no screen") << rect(-3000, 120, 600, 400) << one << fallback;
    QTest::newRow("off the left edge, 300 px on screen")
        << rect(-300, 120, 600, 400) << one << QRect(-300, 120, 600, 400);
    // Only 1280 - 1275 = 5 by 1024 - 1020 = 4 px show. The window keeps its size and moves until
    // it ends at the screen's edges: 1280 - 600 = 680 and 1024 - 400 = 624.
    QTest::newRow("5x4 px on screen: moved onto it") << rect(1275, 1020, 600, 400) << one << QRect(680, 624, 600, 400);
    QTest::newRow("99 px wide on screen: moved onto it")
        << rect(1181, 120, 600, 400) << one << QRect(680, 120, 600, 400);
    // The limit itself: 1280 - 1180 = 100 px are enough, while 99 px in the row above are not.
    QTest::newRow("100 px wide on screen: kept") << rect(1180, 120, 600, 400) << one << QRect(1180, 120, 600, 400);
    // Smaller than the 100 px asked of others, but kept because nothing of it is cut off.
    QTest::newRow("small window wholly on screen") << rect(10, 40, 60, 20) << one << QRect(10, 40, 60, 20);
    // The size shrinks to the free area, 1280 by 994, and not to the full height of 1024. The
    // position stays.
    QTest::newRow("largest widget size: the screen's")
        << rect(100, 120, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX) << one << QRect(100, 120, 1280, 994);
    QTest::newRow("larger than its screen, at its top-left: the screen's")
        << rect(0, 30, 4000, 3000) << one << QRect(0, 30, 1280, 994);
    QTest::newRow("on the second screen") << rect(1400, 100, 800, 600) << two << QRect(1400, 100, 800, 600);
    QTest::newRow("across both: no wider than the one holding its corner")
        << rect(1000, 100, 2400, 600) << two << QRect(1000, 100, 1280, 600);
    // Only 80 by 4 px lie on the left screen, yet that screen holds the corner and receives the
    // window: 1280 - 300 = 980 and 1024 - 200 = 824.
    QTest::newRow("corner on the first, 4 px tall there: moved onto it")
        << rect(1200, 1020, 300, 200) << two << QRect(980, 824, 300, 200);
}

void WindowPlacementTest::restoredRect()
{
    QFETCH(std::optional<QRect>, saved);
    QFETCH(QList<ScreenArea>, screens);
    QFETCH(QRect, expected);

    QCOMPARE(WindowPlacement::restoredRect(saved, screens, fallback), expected);
}

// Of the stored bits only the maximised one survives, so a window never comes back minimised or in
// full screen. Even -1, with every bit set, gives just WindowMaximized.
void WindowPlacementTest::restoredState_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("expected");

    QTest::newRow("normal") << 0 << int(Qt::WindowNoState);
    QTest::newRow("minimised") << int(Qt::WindowMinimized) << int(Qt::WindowNoState);
    QTest::newRow("maximised") << int(Qt::WindowMaximized) << int(Qt::WindowMaximized);
    QTest::newRow("full screen") << int(Qt::WindowFullScreen) << int(Qt::WindowNoState);
    QTest::newRow("maximised and full screen")
        << int(Qt::WindowMaximized | Qt::WindowFullScreen) << int(Qt::WindowMaximized);
    QTest::newRow("every bit") << -1 << int(Qt::WindowMaximized);
}

void WindowPlacementTest::restoredState()
{
    QFETCH(int, stored);
    QFETCH(int, expected);

    QCOMPARE(int(WindowPlacement::restoredState(stored).toInt()), expected);
}

// Runs without an application object, so the functions under test have to take their screens from
// the arguments.
QTEST_APPLESS_MAIN(WindowPlacementTest)

#include "tst_windowplacement.moc"
