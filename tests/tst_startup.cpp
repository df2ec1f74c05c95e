/*
 * Follows the viewer over two starts: the first with no saved settings, the second with a
 * rectangle written into its settings file. Geometry is judged through that file, by reading what
 * the viewer saved when it closed. The first test also checks the opening lines of the log and the
 * window's icon sizes.
 */
#include "core/SettingsKeys.h"
#include "TestMain.h"
#include "ViewerProcess.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>

namespace {

// A missing or non-numeric value reads as 0, so an unsaved geometry becomes an empty rectangle and
// cannot pass for an expected one.
QRect storedRect(const QSettings &settings)
{
    return QRect(settings.value(SettingsKeys::windowRectLeft()).toInt(),
                 settings.value(SettingsKeys::windowRectTop()).toInt(),
                 settings.value(SettingsKeys::windowRectWidth()).toInt(),
                 settings.value(SettingsKeys::windowRectHeight()).toInt());
}

} // namespace

// Qt Test runs the slots in the order they are declared, and the first must have ended its viewer
// before the second starts it again.
class StartupTest final : public QObject
{
    Q_OBJECT
private slots:
    void firstStart_logsStartLineAndOpensCentred();
    void secondStart_opensAtSavedGeometry();

private:
    // Both runs share one HOME, so the second start finds what the first one saved.
    ViewerProcess viewer;
};

void StartupTest::firstStart_logsStartLineAndOpensCentred()
{
    viewer.start(viewer.hostArguments());
    QVERIFY(viewer.waitForConnection());
    // Once this line is in the log, the two lines checked below have been written as well.
    QVERIFY(viewer.waitForLogLine(QStringLiteral("Info: Loading of URL ")));

    const QStringList lines = viewer.logLines();
    QVERIFY(lines.size() >= 2);
    const QRegularExpression startLine(QStringLiteral("^Info: HelpViewer log:  \"(.+)\"$"));
    const QRegularExpressionMatch match = startLine.match(lines.at(0));
    QVERIFY2(match.hasMatch(), qPrintable(lines.at(0)));
    // The captured text must parse as a date, not merely be present.
    QVERIFY(QDateTime::fromString(match.captured(1), Qt::TextDate).isValid());
    QVERIFY2(lines.at(1).startsWith(QStringLiteral("Debug: Application args:  QList(")), qPrintable(lines.at(1)));

    QVERIFY(viewer.waitForVisibleWindow());
    // The desktop's icon for the window, set once the first page is there.
    const QList<QSize> iconSizes{QSize(16, 16), QSize(32, 32), QSize(48, 48), QSize(256, 256)};
    QTRY_COMPARE_WITH_TIMEOUT(viewer.windowIconSizes(), iconSizes, 10000);
    QVERIFY(viewer.requestClose());
    QVERIFY(viewer.waitForExit());
    QCOMPARE(viewer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(viewer.exitCode(), 0);

    // Half the available size, set in by a quarter on each side. On an available area of 1920 by
    // 1080 at 0, 0 that is 960 by 540 at 480, 270.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect centred(available.x() + available.width() / 4, available.y() + available.height() / 4,
                        available.width() / 2, available.height() / 2);
    // Opened only after the viewer has exited, so its save is complete.
    const QSettings settings(viewer.settingsFilePath(), QSettings::IniFormat);
    QCOMPARE(storedRect(settings), centred);
    QCOMPARE(settings.value(SettingsKeys::windowState()).toInt(), 0);
}

void StartupTest::secondStart_opensAtSavedGeometry()
{
    const QRect saved(90, 110, 700, 500);
    {
        // The inner scope matters: the destructor writes the values to the file, and this must
        // happen before the viewer starts and reads them.
        QSettings settings(viewer.settingsFilePath(), QSettings::IniFormat);
        settings.setValue(SettingsKeys::windowRectLeft(), saved.x());
        settings.setValue(SettingsKeys::windowRectTop(), saved.y());
        settings.setValue(SettingsKeys::windowRectWidth(), saved.width());
        settings.setValue(SettingsKeys::windowRectHeight(), saved.height());
    }

    viewer.start(viewer.hostArguments());
    QVERIFY(viewer.waitForVisibleWindow());
    QVERIFY(viewer.requestClose());
    QVERIFY(viewer.waitForExit());
    QCOMPARE(viewer.exitCode(), 0);

    // Nobody moved the window, so what its close saved is where it opened.
    const QSettings settings(viewer.settingsFilePath(), QSettings::IniFormat);
    QCOMPARE(storedRect(settings), saved);
}

HELPVIEWER_TEST_MAIN(StartupTest)
#include "tst_startup.moc"
