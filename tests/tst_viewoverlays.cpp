#include "TestMain.h"
#include "TestTools.h"
#include "core/SettingsKeys.h"
#include "webview/HelpViewerWidget.h"
#include "webview/ViewOverlay.h"

#include <QCursor>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int loadTimeout = 30000;
constexpr int hoverTimeout = 10000;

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

private:
    bool createView();
    ViewOverlay *overlay(const char *name) const;
    bool movePointer(const QPoint &viewPosition);
    QPoint probeCentre();

    QTemporaryDir root;
    QUrl defaultUrl;
    std::unique_ptr<QWidget> window;
    QPointer<HelpViewerWidget> view;
};

void ViewOverlaysTest::initTestCase()
{
    QVERIFY(root.isValid());
    defaultUrl = QUrl::fromLocalFile(root.filePath(QStringLiteral("Help/Default.htm")));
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

void ViewOverlaysTest::init()
{
    QSettings().remove(SettingsKeys::zoom());
}

bool ViewOverlaysTest::createView()
{
    window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    view = new HelpViewerWidget(window.get(), defaultUrl);
    layout->addWidget(view);
    QSignalSpy loads(view, &QWebEngineView::loadFinished);
    window->resize(800, 600);
    window->show();
    return QTest::qWaitForWindowExposed(window.get()) && loads.wait(loadTimeout) && loads.first().first().toBool();
}

ViewOverlay *ViewOverlaysTest::overlay(const char *name) const
{
    return view ? view->findChild<ViewOverlay *>(QString::fromLatin1(name)) : nullptr;
}

// The real pointer, as a reader moves it.
bool ViewOverlaysTest::movePointer(const QPoint &viewPosition)
{
    const QPoint target = view->mapToGlobal(viewPosition);
    if (QCursor::pos() == target)
        return true;
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(target.x()),
                    QString::number(target.y())});
}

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
    QTest::newRow("document outside the help")
        << QStringLiteral("../Other/Guide.pdf") << QStringLiteral("Opens in another program: %1/Other/Guide.pdf");
    QTest::newRow("program: refused") << QStringLiteral("../Other/setup.exe")
                                      << QStringLiteral("Refused, not opened: %1/Other/setup.exe");
}

void ViewOverlaysTest::hoveredLink_showsWhereItGoes()
{
    QFETCH(QString, href);
    QFETCH(QString, expected);
    if (expected.contains(QLatin1String("%1")))
        expected = expected.arg(root.path());

    if (!view || !window)
        QVERIFY(createView());
    ViewOverlay *linkTarget = overlay("linkTargetOverlay");
    QVERIFY(linkTarget);

    // Off the link first: the engine reports a link when the pointer comes onto it, not when its address changes.
    QVERIFY(movePointer(QPoint(20, 20)));
    QTRY_VERIFY_WITH_TIMEOUT(!linkTarget->isVisible(), hoverTimeout);
    runJavaScript(view->page(),
                  QStringLiteral("document.getElementById('probe').setAttribute('href', '%1')").arg(href));
    const QPoint centre = probeCentre();
    QVERIFY(!centre.isNull());

    QVERIFY(movePointer(centre));
    QTRY_COMPARE_WITH_TIMEOUT(linkTarget->message(), expected, hoverTimeout);
    QVERIFY(linkTarget->isVisible());
    // Browser style: in the bottom left corner, over the page, which does not move for it.
    QCOMPARE(linkTarget->geometry().bottomLeft(), QPoint(0, view->height() - 1));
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
    QCOMPARE(zoomLevel->isVisible() ? zoomLevel->message() : QString(), shown);
}

HELPVIEWER_TEST_MAIN(ViewOverlaysTest)
#include "tst_viewoverlays.moc"
