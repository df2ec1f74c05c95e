/*
 * Runs the Settings accessors against the platform's real store and compares them with what plain
 * QSettings put there or would find. It covers where the store lies, the defaults of absent keys,
 * which stored rectangles are accepted, and a round trip through the setters. init() empties the
 * store before each row, so no result depends on an earlier one.
 */
#include "TestMain.h"
#include "core/Settings.h"
#include "core/SettingsKeys.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>

#include <optional>

// The settings accessor over the real store: an ini file in the test's HOME on Linux, the registry on Windows,
// where the test process's settings live under an organisation of its own.

namespace {

// In the order of the `stored` column, left, top, width, height: windowRect() pairs keys and
// values by index.
const QStringList rectKeys{SettingsKeys::windowRectLeft(), SettingsKeys::windowRectTop(),
                           SettingsKeys::windowRectWidth(), SettingsKeys::windowRectHeight()};

} // namespace

class SettingsAccessTest final : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void store_isTheTestsOwnAndRemovedAfter();
    void absent_givesEachKeysDefault();
    void windowRect_data();
    void windowRect();
    void written_readsBack();
};

// The temporary object is destroyed at once, which writes the clearing out before the test body
// runs.
void SettingsAccessTest::init()
{
    QSettings().clear();
}

void SettingsAccessTest::store_isTheTestsOwnAndRemovedAfter()
{
    // Something has to be stored first, or there would be no file or registry key to look for.
    Settings::setZoom(2.0);
    QSettings settings;
    // Forces the write now, so that status() reports a failure of it.
    settings.sync();
    QCOMPARE(settings.status(), QSettings::NoError);
#ifdef Q_OS_WIN
    QCOMPARE(settings.fileName(), QStringLiteral("\\HKEY_CURRENT_USER\\Software\\")
                 + TestEnvironment::testOrganizationName() + QLatin1Char('\\') + QCoreApplication::applicationName());
    // Lists the groups afresh at each call, so the same question can be asked before and after the
    // removal.
    const auto organizations = [] {
        return QSettings(QStringLiteral("HKEY_CURRENT_USER\\Software"), QSettings::NativeFormat).childGroups();
    };
    QVERIFY(organizations().contains(TestEnvironment::testOrganizationName()));
    TestEnvironment::removeTestSettings();
    QVERIFY(!organizations().contains(TestEnvironment::testOrganizationName()));
    // The accessor must see the removal too, not a remembered 2.0.
    QVERIFY(!Settings::zoom());
#else
    QVERIFY2(settings.fileName().startsWith(QDir::homePath() + QLatin1Char('/')), qPrintable(settings.fileName()));
    QVERIFY(QFileInfo::exists(settings.fileName()));
#endif
}

void SettingsAccessTest::absent_givesEachKeysDefault()
{
    // An empty optional tells "never stored" apart from a value; the getters without one return a
    // usable default instead.
    QCOMPARE(Settings::windowRect(), std::optional<QRect>());
    QCOMPARE(Settings::windowState(), 0);
    QCOMPARE(Settings::preventDynamicUpdates(), false);
    QCOMPARE(Settings::showAddressWidget(), false);
    QCOMPARE(Settings::zoom(), std::optional<double>());
    QCOMPARE(Settings::exportPdfDirectory(), QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
}

// The rectangle is accepted whole or not at all: one absent, non-numeric or out-of-range number
// yields no rectangle. A negative position such as -20 is fine, a width of 0 is not, and
// QWIDGETSIZE_MAX + 1 is the first width too large for a widget. Numbers as text must work because
// an ini file hands its values back as strings.
void SettingsAccessTest::windowRect_data()
{
    QTest::addColumn<QVariantList>("stored"); // left, top, width, height; an invalid QVariant is absent
    QTest::addColumn<std::optional<QRect>>("rect");

    QTest::newRow("four numbers") << QVariantList{10, -20, 800, 600} << std::optional<QRect>(QRect(10, -20, 800, 600));
    QTest::newRow("numbers as text") << QVariantList{QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("800"),
                                                     QStringLiteral("600")}
                                     << std::optional<QRect>(QRect(10, 20, 800, 600));
    QTest::newRow("one absent") << QVariantList{10, 20, QVariant(), 600} << std::optional<QRect>();
    QTest::newRow("not a number") << QVariantList{10, 20, QStringLiteral("wide"), 600} << std::optional<QRect>();
    QTest::newRow("empty width") << QVariantList{10, 20, 0, 600} << std::optional<QRect>();
    QTest::newRow("beyond a widget") << QVariantList{10, 20, QWIDGETSIZE_MAX + 1, 600} << std::optional<QRect>();
}

void SettingsAccessTest::windowRect()
{
    QFETCH(QVariantList, stored);
    QFETCH(std::optional<QRect>, rect);
    QSettings settings;
    for (int index = 0; index < rectKeys.size(); ++index) {
        // An invalid value is skipped rather than written, so its key is truly absent.
        if (stored.at(index).isValid())
            settings.setValue(rectKeys.at(index), stored.at(index));
    }
    // Puts the values into the store before Settings is asked for them.
    settings.sync();
    QCOMPARE(Settings::windowRect(), rect);
}

void SettingsAccessTest::written_readsBack()
{
    Settings::setWindowRect(QRect(-5, 7, 640, 480));
    // Both bits go in so that the check below can tell a dropped bit from a kept one.
    Settings::setWindowState(int(Qt::WindowMaximized | Qt::WindowMinimized));
    Settings::setPreventDynamicUpdates(true);
    Settings::setShowAddressWidget(true);
    Settings::setZoom(1.25);
    // The space and the non-ASCII letter must survive the store's escaping and encoding.
    const QString folder = QDir::home().filePath(QStringLiteral("Exports \u00dcbersicht"));
    Settings::setExportPdfDirectory(folder);

    QCOMPARE(Settings::windowRect(), std::optional<QRect>(QRect(-5, 7, 640, 480)));
    // The minimised bit is never stored: the window must not come back minimised.
    QCOMPARE(Settings::windowState(), int(Qt::WindowMaximized));
    QCOMPARE(Settings::preventDynamicUpdates(), true);
    QCOMPARE(Settings::showAddressWidget(), true);
    QCOMPARE(Settings::zoom(), std::optional<double>(1.25));
    QCOMPARE(Settings::exportPdfDirectory(), folder);
}

HELPVIEWER_TEST_GUILESS_MAIN(SettingsAccessTest)
#include "tst_settingsaccess.moc"
