#include "app/AppInfo.h"
#include "app/LogSink.h"
#include "app/MainWindow.h"
#include "app/StartupOptions.h"
#include "app/Translations.h"

#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QIcon>

int main(int argc, char *argv[])
{
    qInstallMessageHandler(logMessageHandler);
    QApplication application(argc, argv);
    // The first message creates the log file, before the organisation is set: the log folder has no
    // organisation level.
    qInfo() << "HelpViewer log: " << QDateTime::currentDateTime().toString(Qt::TextDate);

    QCoreApplication::setOrganizationName(AppInfo::organizationName());
    QCoreApplication::setOrganizationDomain(AppInfo::organizationDomain());
    if (QCoreApplication::applicationVersion().isEmpty())
        QCoreApplication::setApplicationVersion(AppInfo::applicationVersion());

    qDebug() << "Application args: " << QCoreApplication::arguments();
    const StartupParseResult parsed = parseStartupArguments(QCoreApplication::arguments());
    if (!parsed.ok) {
        qDebug() << "Could not parse arguments: " << parsed.errorText;
        return 1;
    }
    if (parsed.wrongArgumentCount)
        qDebug() << "Wrong number of arguments.";
    qDebug() << "Interface language: " << Translations::install(application);

#ifndef Q_OS_WIN
    // Windows shows the icon of the executable's resource; X11 and Wayland desktops take it from the window.
    QIcon windowIcon;
    for (const char *size : {"16", "32", "48", "256"})
        windowIcon.addFile(QStringLiteral(":/app/app_icon_") + QLatin1String(size) + QStringLiteral(".png"));
    QApplication::setWindowIcon(windowIcon);
    QGuiApplication::setDesktopFileName(AppInfo::desktopFileName());
#endif

    const StartupOptions &options = parsed.options;
    MainWindow window(options.serverAddress, options.serverPort, options.defaultPage, options.initialHelpId);
    window.show();
    return application.exec();
}
