#include "TestMain.h"
#include "ViewerProcess.h"

class StartupTest final : public QObject
{
    Q_OBJECT
private slots:
    void startsAndLogsStartLine();
};

void StartupTest::startsAndLogsStartLine()
{
    ViewerProcess viewer;
    viewer.start(viewer.hostArguments());
    QVERIFY(viewer.waitForConnection());
    QVERIFY2(viewer.waitForLogLine(QStringLiteral("successfully."), 60000), qPrintable(viewer.logLines().join(QLatin1Char('\n')) + viewer.logFilePath()));
    const QStringList lines = viewer.logLines();
    QVERIFY(!lines.isEmpty());
    QVERIFY2(lines.first().startsWith(QStringLiteral("Info: HelpViewer log: ")), qPrintable(lines.first()));
}

HELPVIEWER_TEST_MAIN(StartupTest)
#include "tst_startup.moc"
