#include "app/MainWindow.h"
#include "app/OutputJobsAtExit.h"
#include "app/StartupOptions.h"
#include "core/AppInfo.h"
#include "core/LogSink.h"
#include "core/Translations.h"
#include "panel/HelpViewerPanel.h"
#include "platform/SystemCloseRequests.h"
#include "webview/HelpViewerWidget.h"

#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QIcon>
#include <QImageReader>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QThreadPool>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

// How long a print or export may go on after the window has closed before it is cancelled.
constexpr std::chrono::minutes outputEndBound(1);

// Mesa maps the index of its shader cache into memory without reserving disk space for it: on a full disk the first
// touch of a page that the file system cannot back kills the process with SIGBUS. Without that cache a start takes
// about 130 ms longer (measured on llvmpipe), so it is switched off only when its disk is nearly full, and only
// unless the user has decided about it.
constexpr qint64 shaderCacheMinimumFreeBytes = 64 * 1024 * 1024;

QString mesaShaderCacheFolder()
{
    for (const char *variable : {"MESA_SHADER_CACHE_DIR", "MESA_GLSL_CACHE_DIR"}) {
        if (const QString folder = qEnvironmentVariable(variable); !folder.isEmpty())
            return folder;
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
}

// Returns whether it switched the cache off.
bool disableMesaShaderCacheOnAFullDisk()
{
#ifdef Q_OS_WIN
    return false;
#else
    if (qEnvironmentVariableIsSet("MESA_SHADER_CACHE_DISABLE") || qEnvironmentVariableIsSet("MESA_GLSL_CACHE_DISABLE"))
        return false;
    // The folder may not exist yet; the file system it will be on is that of its nearest existing parent.
    QDir folder(mesaShaderCacheFolder());
    while (!folder.exists() && !folder.isRoot() && folder.cdUp()) { }
    const QStorageInfo storage(folder.absolutePath());
    if (!storage.isValid() || storage.bytesAvailable() >= shaderCacheMinimumFreeBytes)
        return false;
    qputenv("MESA_SHADER_CACHE_DISABLE", "true");
    return true;
#endif
}

} // namespace

int main(int argc, char *argv[])
{
    qInstallMessageHandler(logMessageHandler);
    const bool shaderCacheOff = disableMesaShaderCacheOnAFullDisk();
    QApplication application(argc, argv);
    // The first message creates the log file, before the organisation is set: the log folder has no
    // organisation level.
    qInfo() << "HelpViewer log: " << QDateTime::currentDateTime().toString(Qt::TextDate);
    if (shaderCacheOff)
        qInfo() << "Little space is left on the disk of the graphics driver's shader cache: it is off for this run.";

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
    QGuiApplication::setDesktopFileName(AppInfo::desktopFileName());
#endif

    // The first picture read, the toolbar's before the first frame, would wait for Qt to look up its image plugins.
    // A worker does that while the web engine starts on this thread.
    QThreadPool::globalInstance()->start([] { QImageReader(QStringLiteral(":/images/small/back.png")).format(); });

    // Before the window: a job started from it is waited for at the end.
    OutputJobsAtExit outputJobs;
    const StartupOptions &options = parsed.options;
    auto window = std::make_unique<MainWindow>(options.serverAddress, options.serverPort, options.defaultPage,
                                               options.initialHelpId);
    // A hidden window is no last window to close, so the loop is ended here as well.
    const auto closeAndQuit = [&window] {
        if (window)
            window->close();
        QCoreApplication::quit();
    };
    QObject::connect(window.get(), &MainWindow::closeRequested, window.get(), closeAndQuit);
    // After the window, whose view starts the web engine and with it its own signal handling; before the window is
    // shown, so that whoever sees it can ask it to end.
    const SystemCloseRequests systemCloseRequests;
    QObject::connect(&systemCloseRequests, &SystemCloseRequests::closeRequested, window.get(), closeAndQuit);
    window->show();
#ifndef Q_OS_WIN
    // Windows shows the icon of the executable's resource; X11 and Wayland desktops take it from the window.
    // Decoding the pictures on the GUI thread would hold back the first frame and the first page, which the engine
    // loads through that thread too: the icon follows the first page.
    if (const HelpViewerWidget *view = window->helpPanel()->getWebView()) {
        QObject::connect(
            view, &QWebEngineView::loadFinished, &application,
            [] {
                QIcon windowIcon;
                for (const char *size : {"16", "32", "48", "256"})
                    windowIcon.addFile(QStringLiteral(":/app/app_icon_") + QLatin1String(size)
                                       + QStringLiteral(".png"));
                QApplication::setWindowIcon(windowIcon);
            },
            Qt::SingleShotConnection);
    }
#endif
    const int status = application.exec();
    // The window goes at once; a print or export still running finishes on its own, within a bound.
    window.reset();
    if (!outputJobs.finishRunningJobs(outputEndBound)) {
        // A print that the printer's thread is still drawing cannot be stopped, and ending normally would tear
        // down what that thread draws with. Settings and log are written already.
        qInfo() << "Ending with a print still being drawn.";
        std::_Exit(status);
    }
    return status;
}
