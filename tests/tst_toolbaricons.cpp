/*
 * Judges toolbar pictures by the pixels they leave on the window colour. The helpers turn colours
 * into WCAG contrast or a mean difference in lightness, and the tests compare the results with
 * fixed bounds, in a light and a dark palette. The application's palette is shared state: tests
 * set it before they build a window or an icon, and cleanup puts the style's own back. Fusion must
 * be set first, since the light palette is the one of the current style. Other tests check the
 * stored pictures and the glyphs without a window.
 */
#include "PanelTestTools.h"
#include "TestMain.h"
#include "ViewerProcess.h"
#include "app/MainWindow.h"
#include "ui/GlyphIcons.h"
#include "ui/ToolbarIcons.h"

#include <QCursor>
#include <QPainter>
#include <QResource>
#include <QStyle>
#include <QStyleFactory>
#include <QToolButton>

#include <cmath>

using namespace PanelTestTools;

namespace {

// The contrast that makes a picture on a toolbar stand out, as for graphical objects in the WCAG.
constexpr double minimumContrast = 3.0;
// A picture is clearly visible when at least this share of its square has that contrast; the slimmest of ours, the
// arrows and the outline of the house, reach a quarter on either palette, a black one on a dark window almost none.
constexpr double minimumVisibleShare = 0.15;

// Turns an sRGB channel from 0 to 255 into linear light from 0 to 1: close to black by a straight
// line, above that by a power curve. 53 gives 53 / 255 = 0.208 and then about 0.036.
double channel(int value)
{
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &color)
{
    return 0.2126 * channel(color.red()) + 0.7152 * channel(color.green()) + 0.0722 * channel(color.blue());
}

// The lighter colour goes on top whichever way round the two are given, so the result runs from 1
// to 21. On the dark window (53, 53, 53) white gives 1.05 / 0.086, about 12, and black 0.086 /
// 0.05, about 1.7, which misses the minimum of 3.
double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The dark palette that dark desktop themes give Fusion.
QPalette darkPalette()
{
    QPalette palette;
    const QColor window(53, 53, 53);
    const QColor disabledText(127, 127, 127);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Base, QColor(42, 42, 42));
    palette.setColor(QPalette::AlternateBase, QColor(66, 66, 66));
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::Highlight, QColor(42, 130, 218));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    // Setting a role without a group sets it for all groups, the disabled one included, so the
    // grey of disabled text has to come after the white above.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Window, window);
    return palette;
}

// Every name but dark gives the style's own palette. It is asked of the style and not of the
// application, so a palette that a test has set does not leak into it.
QPalette paletteNamed(const QString &name)
{
    return name == QLatin1String("dark") ? darkPalette() : QApplication::style()->standardPalette();
}

// The share of the icon's square, centred in the button, whose pixels stand out from the window colour.
double visibleShare(const QImage &button, const QSize &iconSize, const QColor &window)
{
    // A button 46 wide with an icon 40 wide starts the square at 3. The button must be at least as
    // large as the icon, or the square would reach outside the image.
    const QRect square(QPoint((button.width() - iconSize.width()) / 2, (button.height() - iconSize.height()) / 2),
                       iconSize);
    int visible = 0;
    for (int y = square.top(); y <= square.bottom(); ++y) {
        for (int x = square.left(); x <= square.right(); ++x) {
            if (contrast(button.pixelColor(x, y), window) >= minimumContrast)
                ++visible;
        }
    }
    return double(visible) / (iconSize.width() * iconSize.height());
}

// How far the icon's pixels lie from the window colour in lightness, as the eye sees it, on average over the icon's
// square, when it is drawn on that colour.
double meanDistanceFromWindow(const QIcon &icon, QIcon::Mode mode, const QColor &window)
{
    constexpr int side = 40;
    QImage drawn(side, side, QImage::Format_ARGB32);
    // Filled first, so that transparent pixels end up at a distance of 0 and half-transparent ones
    // are blended with the window colour.
    drawn.fill(window);
    {
        QPainter painter(&drawn);
        icon.paint(&painter, drawn.rect(), Qt::AlignCenter, mode);
    }
    double sum = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            sum += std::abs(drawn.pixelColor(x, y).lightnessF() - window.lightnessF());
    }
    // Empty pixels count in the mean as well: a picture that covers half the square at a distance
    // of 0.4 gives 0.2.
    return sum / (side * side);
}

} // namespace

class ToolbarIconsTest final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void isDark_followsWindowLightness_data();
    void isDark_followsWindowLightness();
    void variants_areUncompressedRgbaOfTheirSize_data();
    void variants_areUncompressedRgbaOfTheirSize();
    void everyIcon_standsOutFromTheWindow_data();
    void everyIcon_standsOutFromTheWindow();
    void disabledIcons_clearlyDimmer_data();
    void disabledIcons_clearlyDimmer();
    void barGlyphs_drawnAtEveryDensity_data();
    void barGlyphs_drawnAtEveryDensity();
};

void ToolbarIconsTest::initTestCase()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // A pointer over a button would draw its hover frame into the picture.
    QCursor::setPos(0, 0);
}

void ToolbarIconsTest::cleanup()
{
    // QTest calls this after each row, also after a failed one, so no palette is carried into the
    // next.
    QApplication::setPalette(QApplication::style()->standardPalette());
}

void ToolbarIconsTest::isDark_followsWindowLightness_data()
{
    QTest::addColumn<QColor>("window");
    QTest::addColumn<bool>("dark");

    QTest::newRow("Fusion light") << QColor(239, 239, 239) << false;
    QTest::newRow("Fusion dark") << QColor(53, 53, 53) << true;
    QTest::newRow("black") << QColor(Qt::black) << true;
    QTest::newRow("white") << QColor(Qt::white) << false;
    QTest::newRow("just below mid-grey") << QColor(127, 127, 127) << true;
    QTest::newRow("mid-grey") << QColor(128, 128, 128) << false;
    QTest::newRow("dark blue") << QColor(20, 30, 60) << true;
}

void ToolbarIconsTest::isDark_followsWindowLightness()
{
    QFETCH(QColor, window);
    QFETCH(bool, dark);

    QPalette palette;
    // Only the window colour differs between the rows, so a changed answer can come from nothing
    // else in the palette.
    palette.setColor(QPalette::Window, window);
    QCOMPARE(ToolbarIcons::isDark(palette), dark);
}

void ToolbarIconsTest::variants_areUncompressedRgbaOfTheirSize_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("size");

    // Twelve pictures in four variants make 48 rows. The small dark path is made from the small
    // one, so darkVariantPath has to accept both kinds of path.
    for (const char *name : {"sticky_mode", "back", "forward", "home_topic", "print", "export_pdf", "reset_zoom",
                             "zoom_in", "zoom_out", "search_text", "search_previous", "search_next"}) {
        const QString path = QStringLiteral(":/images/%1.png").arg(QLatin1String(name));
        const QString small = ToolbarIcons::smallVariantPath(path);
        QTest::addRow("%s", name) << path << 128;
        QTest::addRow("%s, dark", name) << ToolbarIcons::darkVariantPath(path) << 128;
        // What toolbars and menus draw from.
        QTest::addRow("%s, small", name) << small << 40;
        QTest::addRow("%s, small dark", name) << ToolbarIcons::darkVariantPath(small) << 40;
    }
}

void ToolbarIconsTest::variants_areUncompressedRgbaOfTheirSize()
{
    QFETCH(QString, path);
    QFETCH(int, size);

    const QResource resource(path);
    QVERIFY2(resource.isValid(), qPrintable(path));
    QCOMPARE(resource.compressionAlgorithm(), QResource::NoCompression);
    const QImage image(path);
    QCOMPARE(image.size(), QSize(size, size));
    // A PNG with a colour table or without alpha would load in another format than this.
    QCOMPARE(image.format(), QImage::Format_ARGB32);
}

void ToolbarIconsTest::everyIcon_standsOutFromTheWindow_data()
{
    QTest::addColumn<QString>("shownFirst");
    QTest::addColumn<QString>("checked");

    QTest::newRow("light") << "light"
                           << "light";
    QTest::newRow("dark") << "dark"
                          << "dark";
    QTest::newRow("light, then the desktop turns dark") << "light"
                                                        << "dark";
    QTest::newRow("dark, then the desktop turns light") << "dark"
                                                        << "light";
}

void ToolbarIconsTest::everyIcon_standsOutFromTheWindow()
{
    QFETCH(QString, shownFirst);
    QFETCH(QString, checked);

    QApplication::setPalette(paletteNamed(shownFirst));
    // Gives the window something to connect to. It listens before the window is built because its
    // address and the free port picked by the system are passed to the constructor. The test
    // itself sends nothing over it.
    QTcpServer host;
    QVERIFY(host.listen(QHostAddress::LocalHost));
    MainWindow viewer(host.serverAddress(), host.serverPort(), sampleDefaultPage().toString(), std::nullopt);
    QSignalSpy loads(viewer.helpPanel()->getWebView(), &QWebEngineView::loadFinished);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    QVERIFY(loads.wait(loadTimeout));
    auto *toolBar = viewer.helpPanel()->findChild<QToolBar *>();
    QVERIFY(toolBar);
    // Paint once in the first palette, so that a picture chosen then and kept would show below.
    toolBar->grab();
    QApplication::setPalette(paletteNamed(checked));
    // Waits until the toolbar itself reports the new colour, as that colour is what its pixels are
    // measured against.
    QTRY_COMPARE(toolBar->palette().color(QPalette::Window), paletteNamed(checked).color(QPalette::Window));

    const QColor window = toolBar->palette().color(QPalette::Window);
    const QImage picture = toolBar->grab().toImage();
    int buttons = 0;
    QStringList faint;
    const QList<QAction *> actions = toolBar->actions();
    for (QAction *action : actions) {
        auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(action));
        // Separators and other widgets are no tool buttons, and a button without an icon has no
        // picture to measure.
        if (!button || action->icon().isNull())
            continue;
        ++buttons;
        const double share = visibleShare(picture.copy(button->geometry()), toolBar->iconSize(), window);
        // Collected instead of failing at once, so one run names all the faint icons, disabled
        // ones included, with their share: 0.12 appears as 12%.
        if (share < minimumVisibleShare)
            faint << QStringLiteral("%1 (%2, %3%)")
                         .arg(action->objectName(),
                              action->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"))
                         .arg(qRound(share * 100));
    }
    // Without the count the test would pass on an empty toolbar, as nothing faint would be found.
    // It has to change with the number of icons on the toolbar.
    QCOMPARE(buttons, 10);
    QVERIFY2(faint.isEmpty(),
             qPrintable(QStringLiteral("too little of these icons stands out from the window colour ") + window.name()
                        + QStringLiteral(": ") + faint.join(QStringLiteral(", "))));
}

void ToolbarIconsTest::disabledIcons_clearlyDimmer_data()
{
    QTest::addColumn<QString>("paletteName");
    QTest::addColumn<QString>("name");

    for (const char *palette : {"light", "dark"}) {
        for (const char *name : {"back", "forward", "print", "export_pdf"})
            QTest::addRow("%s, %s", palette, name) << QString::fromLatin1(palette) << QString::fromLatin1(name);
    }
}

void ToolbarIconsTest::disabledIcons_clearlyDimmer()
{
    QFETCH(QString, paletteName);
    QFETCH(QString, name);

    // At most this share of the enabled icon's distance from the window: visibly dimmer, on either palette (the
    // style's own dimming left a light picture on a dark window at five sixths), while it still stands out.
    constexpr double mostDisabledShare = 2.0 / 3.0;
    QApplication::setPalette(paletteNamed(paletteName));
    const QColor window = QApplication::palette().color(QPalette::Window);
    const QIcon icon = ToolbarIcons::icon(QStringLiteral(":/images/%1.png").arg(name));
    const double enabled = meanDistanceFromWindow(icon, QIcon::Normal, window);
    const double disabled = meanDistanceFromWindow(icon, QIcon::Disabled, window);
    // An enabled distance of 0.3 allows 0.2 at most. A disabled icon at 0 has vanished, and a
    // picture that did not load gives 0 for both and fails here too.
    QVERIFY2(disabled > 0 && disabled <= mostDisabledShare * enabled,
             qPrintable(QStringLiteral("enabled %1, disabled %2").arg(enabled).arg(disabled)));
}

void ToolbarIconsTest::barGlyphs_drawnAtEveryDensity_data()
{
    QTest::addColumn<QIcon>("glyph");
    QTest::addColumn<qreal>("density");

    for (const qreal density : {1.0, 2.0, 3.0}) {
        QTest::addRow("close at %g", density) << GlyphIcons::closeIcon() << density;
        QTest::addRow("information at %g", density) << GlyphIcons::informationIcon() << density;
    }
}

void ToolbarIconsTest::barGlyphs_drawnAtEveryDensity()
{
    QFETCH(QIcon, glyph);
    QFETCH(qreal, density);

    constexpr int side = 16;
    // The size is in logical pixels, so 16 at a density of 3 has to give 48 by 48.
    const QPixmap drawn = glyph.pixmap(QSize(side, side), density);
    // Drawn for the screen's pixels, not a small picture scaled up.
    QCOMPARE(drawn.size(), QSize(side, side) * density);
    const QImage image = drawn.toImage();
    // The right size alone could still be an empty pixmap, so at least one pixel must be fully
    // opaque.
    int solid = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            solid += qAlpha(image.pixel(x, y)) == 255 ? 1 : 0;
    }
    QVERIFY(solid > 0);
}

HELPVIEWER_TEST_MAIN(ToolbarIconsTest)
#include "tst_toolbaricons.moc"
