/*
 * Shows a real web view in a window and checks the two overlays it draws over the page, one naming
 * where the hovered link leads and one giving the zoom level. The tests share one temporary help
 * folder, written once, and the stored zoom is dropped before each test or data row, so a new view
 * starts at 100 % unless the row stores another. The link rows reuse a single view and change only
 * the link's address; the zoom tests each build a fresh one. Hovering uses the real pointer, and
 * legibility is measured on pixels grabbed from the window.
 */
#include "TestMain.h"
#include "TestTools.h"
#include "core/SettingsKeys.h"
#include "ui/PaletteUtils.h"
#include "webview/HelpViewerWidget.h"
#include "webview/ViewOverlay.h"

#include <QApplication>
#include <QCursor>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int loadTimeout = 30000;
constexpr int hoverTimeout = 10000;

// A dark desktop palette that leaves the tool-tip colours at their light defaults, with white tool-tip text: the
// pair that hid the badge, white on white.
QPalette darkPalette()
{
    QPalette palette = QStyleFactory::create(QStringLiteral("Fusion"))->standardPalette();
    palette.setColor(QPalette::Window, QColor(53, 53, 53));
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Base, QColor(42, 42, 42));
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::ToolTipBase, Qt::white);
    palette.setColor(QPalette::ToolTipText, Qt::white);
    return palette;
}

// The colour most pixels of the area have, and the one that differs most from it.
std::pair<QColor, QColor> backgroundAndInk(const QImage &image, const QRect &area)
{
    // Exact colours are counted: a flat background gathers on one value, while the smoothed edges
    // of the text spread over many. QRect's bottom and right are the last row and column inside
    // it, hence the <= in both loops.
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    }
    QRgb background = 0;
    // Below any real count, so the first entry is taken. Between equal counts the winner depends
    // on the hash's order, which is not defined.
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    // Starting from the background means that an area of a single colour returns it twice, and the
    // caller's contrast check then sees no contrast at all.
    QColor ink = QColor(background);
    // The extreme is wanted, not the second most frequent colour: smoothed edge pixels lie between
    // background and text, so the farthest one comes closest to the text's real colour.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (contrastRatio(QColor(it.key()), QColor(background)) > contrastRatio(ink, QColor(background)))
            ink = QColor(it.key());
    }
    return {QColor(background), ink};
}

} // namespace

// What the view tells the reader over the page: where the link under the pointer goes, and how far it is zoomed.
class ViewOverlaysTest final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void hoveredLink_showsWhereItGoes_data();
    void hoveredLink_showsWhereItGoes();
    void zoomLevel_shownWhileNotHundredPercent();
    void storedZoom_shownAfterTheFirstLoad_data();
    void storedZoom_shownAfterTheFirstLoad();
    void zoomLevel_legibleOnAnyPage_data();
    void zoomLevel_legibleOnAnyPage();
    void zoomLevel_clearOfFloatingBar();

private:
    bool createView(const QUrl &page = QUrl());
    ViewOverlay *overlay(const char *name) const;
    bool movePointer(const QPoint &viewPosition);
    QPoint probeCentre();

    // Declared before the window, so it is destroyed after it: the folder outlasts the view that
    // shows its pages.
    QTemporaryDir root;
    QUrl defaultUrl;
    std::unique_ptr<QWidget> window;
    // Owned by the window as its child. The QPointer turns null when createView replaces the
    // window and the old view is deleted with it.
    QPointer<HelpViewerWidget> view;
};

void ViewOverlaysTest::initTestCase()
{
    QVERIFY(root.isValid());
    defaultUrl = QUrl::fromLocalFile(root.filePath(QStringLiteral("Help/Default.htm")));
    // The paragraph, 100 px high, keeps the point (20, 20) off the link, which follows as a block
    // of fixed size. Changing its address therefore does not move it.
    QVERIFY(writeFile(root.filePath(QStringLiteral("Help/Default.htm")),
                      "<!DOCTYPE html><html><head><meta charset='utf-8'><title>Default</title></head>"
                      "<body style='margin: 0'><p style='height: 100px'>Nothing to point at here.</p>"
                      "<a id='probe' style='display: block; width: 300px; height: 60px' href='#'>The probe link</a>"
                      "</body></html>"));
    QVERIFY(writeFile(root.filePath(QStringLiteral("Help/Content/Topic.htm")), "<html><body>Topic</body></html>"));
    // Only an existing document outside the help goes to the desktop; a program never does.
    QVERIFY(writeFile(root.filePath(QStringLiteral("Other/Guide.pdf")), "%PDF-1.4\n"));
    QVERIFY(writeFile(root.filePath(QStringLiteral("Other/setup.exe")), "MZ"));
}

// Runs before every data row too. The row that stores 1.33 would otherwise pass its zoom on to the
// next view.
void ViewOverlaysTest::init()
{
    QSettings().remove(SettingsKeys::zoom());
}

// Replaces the window and view of an earlier test; an empty URL stands for the default page. The
// result is true only when the window is exposed and the load succeeded. The order of the &&
// matters: the signal's argument is read only after the wait has recorded one.
bool ViewOverlaysTest::createView(const QUrl &page)
{
    window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    view = new HelpViewerWidget(window.get(), page.isEmpty() ? defaultUrl : page);
    layout->addWidget(view);
    QSignalSpy loads(view, &QWebEngineView::loadFinished);
    window->resize(800, 600);
    window->show();
    return QTest::qWaitForWindowExposed(window.get()) && loads.wait(loadTimeout) && loads.first().first().toBool();
}

// Looks the overlay up by its object name among the view's descendants; null without a view or
// when none has that name.
ViewOverlay *ViewOverlaysTest::overlay(const char *name) const
{
    return view ? view->findChild<ViewOverlay *>(QString::fromLatin1(name)) : nullptr;
}

// The real pointer, as a reader moves it.
bool ViewOverlaysTest::movePointer(const QPoint &viewPosition)
{
    const QPoint target = view->mapToGlobal(viewPosition);
    // With --sync, xdotool returns once the pointer has moved. At the target already, there is no
    // move to wait for.
    if (QCursor::pos() == target)
        return true;
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(target.x()),
                    QString::number(target.y())});
}

// The page's coordinates serve as positions in the view, which holds at 100 % zoom with the page
// unscrolled. The link starts at the left edge and is 300 px wide, so x is 150. A null point means
// that the script gave no pair of numbers; the real centre cannot be (0, 0).
QPoint ViewOverlaysTest::probeCentre()
{
    const QVariantList centre
        = runJavaScript(view->page(),
                        QStringLiteral("(function () { var r = document.getElementById('probe')"
                                       ".getBoundingClientRect();"
                                       "return [r.left + r.width / 2, r.top + r.height / 2]; })()"))
              .toList();
    if (centre.size() != 2)
        return QPoint();
    return QPoint(qRound(centre.at(0).toDouble()), qRound(centre.at(1).toDouble()));
}

void ViewOverlaysTest::hoveredLink_showsWhereItGoes_data()
{
    QTest::addColumn<QString>("href");
    QTest::addColumn<QString>("expected"); // %1: the test's root folder

    QTest::newRow("help topic: its path in the help")
        << QStringLiteral("Content/Topic.htm#Steps") << QStringLiteral("Content/Topic.htm#Steps");
    QTest::newRow("web page") << QStringLiteral("https://example.org/guide?page=2")
                              << QStringLiteral("Opens in the web browser: https://example.org/guide?page=2");
    QTest::newRow("mail") << QStringLiteral("mailto:support@example.org")
                          << QStringLiteral("Opens in the mail program: support@example.org");
    // The address is resolved against Help/Default.htm, so ".." leads to the root folder, and the
    // expected text has the absolute path.
    QTest::newRow("document outside the help")
        << QStringLiteral("../Other/Guide.pdf") << QStringLiteral("Opens in another program: %1/Other/Guide.pdf");
    QTest::newRow("program: refused") << QStringLiteral("../Other/setup.exe")
                                      << QStringLiteral("Refused, not opened: %1/Other/setup.exe");
}

void ViewOverlaysTest::hoveredLink_showsWhereItGoes()
{
    QFETCH(QString, href);
    QFETCH(QString, expected);
    // Only rows with the marker go through arg(), which warns when there is nothing to replace.
    if (expected.contains(QLatin1String("%1")))
        expected = expected.arg(root.path());

    // The first row builds the view and later ones keep it.
    if (!view || !window)
        QVERIFY(createView());
    ViewOverlay *linkTarget = overlay("linkTargetOverlay");
    QVERIFY(linkTarget);

    // Off the link first: the engine reports a link when the pointer comes onto it, not when its address changes.
    QVERIFY(movePointer(QPoint(20, 20)));
    QTRY_VERIFY_WITH_TIMEOUT(!linkTarget->isVisible(), hoverTimeout);
    // The address goes between single quotes in the script, so a row's href must not contain one.
    runJavaScript(view->page(),
                  QStringLiteral("document.getElementById('probe').setAttribute('href', '%1')").arg(href));
    const QPoint centre = probeCentre();
    QVERIFY(!centre.isNull());

    QVERIFY(movePointer(centre));
    // The engine reports the hover asynchronously, so the text is polled for. Once it matches,
    // visibility can be checked directly.
    QTRY_COMPARE_WITH_TIMEOUT(linkTarget->message(), expected, hoverTimeout);
    QVERIFY(linkTarget->isVisible());
    // Browser style: in the bottom left corner, over the page, which does not move for it.
    QCOMPARE(linkTarget->geometry().bottomLeft(), QPoint(0, view->height() - 1));
    // An overlay that took room in the layout would shift or resize the page; the link's centre
    // must be the same as before.
    QCOMPARE(probeCentre(), centre);

    QVERIFY(movePointer(QPoint(20, 20)));
    QTRY_VERIFY_WITH_TIMEOUT(!linkTarget->isVisible(), hoverTimeout);
}

void ViewOverlaysTest::zoomLevel_shownWhileNotHundredPercent()
{
    QVERIFY(createView());
    ViewOverlay *zoomLevel = overlay("zoomLevelOverlay");
    auto *linger = view->findChild<QTimer *>(QStringLiteral("zoomLevelTimer"));
    QVERIFY(zoomLevel && linger);
    QVERIFY(!zoomLevel->isVisible());

    view->zoomIn();
    QVERIFY(zoomLevel->isVisible());
    QCOMPARE(zoomLevel->message(), QStringLiteral("Zoom 110 %"));
    QVERIFY(view->rect().contains(zoomLevel->geometry()));
    QVERIFY(zoomLevel->geometry().top() < view->height() / 2 && zoomLevel->geometry().left() > view->width() / 2);
    // The spy comes after zoomIn but before the event loop runs again, so the timer cannot have
    // fired unseen. Each later wait() needs a new timeout, not one already recorded.
    QSignalSpy lingered(linger, &QTimer::timeout);
    QVERIFY(lingered.wait());
    QVERIFY(zoomLevel->isVisible());
    QCOMPARE(zoomLevel->message(), QStringLiteral("110 %"));

    // Back at 100 % it confirms the change for a moment, then goes.
    view->resetZoom();
    QVERIFY(zoomLevel->isVisible());
    QCOMPARE(zoomLevel->message(), QStringLiteral("Zoom 100 %"));
    QVERIFY(lingered.wait());
    QVERIFY(!zoomLevel->isVisible());

    // A page loads at the kept zoom without spelling it out again; away from 100 % the level stays in view.
    view->setZoom(2.0);
    // Lets the long wording for 200 % run out first, so that any "Zoom 200 %" after the load could
    // only come from the load.
    QVERIFY(lingered.wait());
    QSignalSpy loads(view, &QWebEngineView::loadFinished);
    view->loadUrl(QUrl::fromLocalFile(root.filePath(QStringLiteral("Help/Content/Topic.htm"))));
    QVERIFY(loads.wait(loadTimeout));
    QVERIFY(zoomLevel->isVisible());
    QCOMPARE(zoomLevel->message(), QStringLiteral("200 %"));
}

void ViewOverlaysTest::storedZoom_shownAfterTheFirstLoad_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown"); // empty: nothing shown

    // An invalid variant means that no key is written at all, unlike the next row, which stores
    // 100 % explicitly.
    QTest::newRow("no zoom kept") << QVariant() << QString();
    QTest::newRow("100 % kept") << QVariant(1.0) << QString();
    QTest::newRow("133 % kept") << QVariant(1.33) << QStringLiteral("Zoom 133 %");
}

void ViewOverlaysTest::storedZoom_shownAfterTheFirstLoad()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    if (stored.isValid())
        QSettings().setValue(SettingsKeys::zoom(), stored);

    QVERIFY(createView());
    ViewOverlay *zoomLevel = overlay("zoomLevelOverlay");
    QVERIFY(zoomLevel);
    QCOMPARE(zoomLevel->isVisible(), !shown.isEmpty());
    // A hidden overlay counts as showing nothing, whatever message it still holds.
    QCOMPARE(zoomLevel->isVisible() ? zoomLevel->message() : QString(), shown);
}

void ViewOverlaysTest::zoomLevel_legibleOnAnyPage_data()
{
    QTest::addColumn<bool>("darkDesktop");
    QTest::addColumn<QColor>("page");

    // Page and desktop vary independently because the badge's expected colours come from the
    // desktop palette alone, not from the page beneath.
    QTest::newRow("light desktop, dark blue header") << false << QColor(0x1f, 0x3a, 0x6e);
    QTest::newRow("light desktop, white page") << false << QColor(Qt::white);
    QTest::newRow("dark desktop, white page") << true << QColor(Qt::white);
    QTest::newRow("dark desktop, black page") << true << QColor(Qt::black);
}

void ViewOverlaysTest::zoomLevel_legibleOnAnyPage()
{
    QFETCH(bool, darkDesktop);
    QFETCH(QColor, page);

    const QPalette desktop = QApplication::palette();
    QApplication::setPalette(darkDesktop ? darkPalette()
                                         : QStyleFactory::create(QStringLiteral("Fusion"))->standardPalette());
    // Puts the palette back on every way out, including the early return of a failed check, so
    // later tests do not inherit it.
    const auto restore = qScopeGuard([&desktop] { QApplication::setPalette(desktop); });
    // The colour's name without its "#": #1f3a6e gives Coloured-1f3a6e.htm.
    const QString file = root.filePath(QStringLiteral("Help/Coloured-%1.htm").arg(page.name().mid(1)));
    QVERIFY(writeFile(file,
                      QStringLiteral("<!DOCTYPE html><html><body style='margin: 0; background: %1'>"
                                     "<div style='height: 2000px'></div></body></html>")
                          .arg(page.name())
                          .toUtf8()));
    QVERIFY(createView(QUrl::fromLocalFile(file)));
    ViewOverlay *zoomLevel = overlay("zoomLevelOverlay");
    QVERIFY(zoomLevel);
    view->zoomIn();
    QVERIFY(zoomLevel->isVisible());

    // What the window shows: the page where the badge is not, and the badge over it.
    const QRect badge(zoomLevel->mapTo(window.get(), QPoint(0, 0)), zoomLevel->size());
    const QPoint pageSample = badge.bottomLeft() + QPoint(0, 20);
    QImage shot;
    // Web content is painted some time after the load, so the window is grabbed again until the
    // sample, 20 px below the badge, has the page's colour. The last grab stays in shot and is the
    // one measured. Widget positions are used as pixel positions here, which fits a device pixel
    // ratio of 1.
    QTRY_VERIFY_WITH_TIMEOUT((shot = window->grab().toImage()).pixelColor(pageSample) == page, loadTimeout);
    // Inside the border: the badge's own background and its text.
    const auto [background, ink] = backgroundAndInk(shot, badge.adjusted(2, 2, -2, -2));
    QCOMPARE(background, legibleMessageColors(QApplication::palette(), ViewOverlay::minimumContrast).first);
    QVERIFY2(contrastRatio(background, ink) >= ViewOverlay::minimumContrast,
             qPrintable(QStringLiteral("%1 on %2").arg(ink.name(), background.name())));
}

void ViewOverlaysTest::zoomLevel_clearOfFloatingBar()
{
    QVERIFY(createView());
    ViewOverlay *zoomLevel = overlay("zoomLevelOverlay");
    QVERIFY(zoomLevel);
    // A bar over the top of the view, as the waiting-topic bar floats there.
    auto *bar = new QWidget(window.get());
    // The bar is a sibling of the view and in no layout, so it has to be placed and raised by
    // hand.
    bar->setGeometry(view->geometry().left(), view->geometry().top(), view->width(), 40);
    view->keepZoomLevelClearOf(bar);
    bar->show();
    bar->raise();

    view->zoomIn();
    QVERIFY(zoomLevel->isVisible());
    // Measured anew at each call, in the window's coordinates, which the bar's geometry also uses.
    const auto badgeTop = [&] { return zoomLevel->mapTo(window.get(), QPoint(0, 0)).y(); };
    // bottom() is the last row the bar covers: with its top at 0 and a height of 40 that is 39, so
    // the badge may start at 40.
    QVERIFY(badgeTop() > bar->geometry().bottom());
    const int belowBar = badgeTop();

    bar->hide();
    // Checked with no wait after hide(), so the badge has to move up at once, and likewise down
    // again after show().
    QVERIFY(badgeTop() < belowBar);
    QVERIFY(badgeTop() >= view->geometry().top());
    bar->show();
    QCOMPARE(badgeTop(), belowBar);
}

HELPVIEWER_TEST_MAIN(ViewOverlaysTest)
#include "tst_viewoverlays.moc"
