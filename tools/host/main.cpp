/*
 * Turns the command line into a HostOptions, hands it to one HostSession and runs the Qt event
 * loop that drives the session. Parsing is strict: an unknown option, a stray argument, a bad port
 * or a bad id ends the program with exit code 1 and an "error:" line on standard error before a
 * session exists. A failing start() also ends with 1, without entering the event loop. Otherwise
 * the result of the event loop becomes the exit code.
 */
#include "HostCommand.h"
#include "HostSession.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <cstdio>

#if !defined(HELPVIEWER_SAMPLE_HELP_DIR) || !defined(HELPVIEWER_EXECUTABLE_NAME)
#error "The build must name the sample help folder and the viewer executable"
#endif

namespace {

// A free port: a fixed one lets another viewer on the machine take over the demo's connection.
constexpr quint16 kDefaultPort = 0;
constexpr int kUsageExitCode = 1;

const char kDefaultPageName[] = "Default.htm";

// The command part comes from hostCommandList(), so the help text here needs no second copy of the
// command names.
QString description()
{
    return QStringLiteral("Demo host for the help viewer. Listens on 127.0.0.1, starts the viewer and\n"
                          "sends it the commands read from standard input (or a script), one per line:\n")
        + hostCommandList()
        + QStringLiteral("\nBlank lines and lines starting with # are ignored. Commands wait until a\n"
                         "viewer is connected. The host exits when the viewer exits.");
}

void printError(const QString &text)
{
    // The text goes through "%s", so a percent sign in a path or URL is printed as it is. The
    // temporary byte array lives until the call ends, which keeps the pointer valid.
    std::fprintf(stderr, "error: %s\n", text.toLocal8Bit().constData());
}

int usageError(const QString &text)
{
    printError(text + QStringLiteral(" (see --help)"));
    return kUsageExitCode;
}

} // namespace

int main(int argc, char *argv[])
{
    // Has to exist before applicationDirPath() and arguments() are used below.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("help-host"));

    QCommandLineParser parser;
    parser.setApplicationDescription(description());
    parser.addHelpOption();
    // The default viewer is looked for beside the host's own executable, not in the current
    // directory.
    const QString defaultViewer
        = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(HELPVIEWER_EXECUTABLE_NAME));
    const QString defaultHelpDir = QStringLiteral(HELPVIEWER_SAMPLE_HELP_DIR);
    const QCommandLineOption portOption(
        QStringLiteral("port"),
        QStringLiteral("Port to listen on; 0 picks a free one (default: %1).").arg(kDefaultPort), QStringLiteral("N"),
        QString::number(kDefaultPort));
    const QCommandLineOption viewerOption(
        QStringLiteral("viewer"), QStringLiteral("Viewer executable to start (default: %1).").arg(defaultViewer),
        QStringLiteral("PATH"), defaultViewer);
    const QCommandLineOption helpDirOption(
        QStringLiteral("help-dir"),
        QStringLiteral("Help folder; its Default.htm is the viewer's default page (default: %1).").arg(defaultHelpDir),
        QStringLiteral("DIR"), defaultHelpDir);
    const QCommandLineOption pageOption(QStringLiteral("page"),
                                        QStringLiteral("Default page URL text for the viewer (overrides --help-dir)."),
                                        QStringLiteral("URL"));
    const QCommandLineOption idOption(QStringLiteral("id"), QStringLiteral("Help id for the viewer to show first."),
                                      QStringLiteral("N"));
    const QCommandLineOption scriptOption(QStringLiteral("script"),
                                          QStringLiteral("Read commands from FILE instead of standard input."),
                                          QStringLiteral("FILE"));
    const QCommandLineOption noViewerOption(QStringLiteral("no-viewer"),
                                            QStringLiteral("Start no viewer; wait for one to connect."));
    parser.addOptions({portOption, viewerOption, helpDirOption, pageOption, idOption, scriptOption, noViewerOption});

    // parse() hands errors back, whereas process() would print its own message and exit. That
    // keeps the "error: " prefix and exit code 1 the same for all usage errors, but leaves the
    // help options to be handled by hand below.
    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(parser.errorText());
    // showHelp() ends the program, so nothing after it runs.
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    // Only the parser's own processing prints the Qt options too.
    if (parser.isSet(QStringLiteral("help-all")))
        parser.process(QCoreApplication::arguments());
    if (!parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("unexpected argument \"") + parser.positionalArguments().constFirst()
                          + QLatin1Char('"'));

    HostOptions options;
    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok, 10);
    // The range check must come before the cast: 65536 parses well as a uint but would become 0 as
    // a quint16, which means a free port.
    if (!ok || port > 0xFFFF)
        return usageError(QStringLiteral("--port: \"") + parser.value(portOption)
                          + QStringLiteral("\" is not a port number"));
    options.port = static_cast<quint16>(port);
    // Without --id the optional stays empty, so an id of 0 remains distinct from no id.
    if (parser.isSet(idOption)) {
        options.initialId = parser.value(idOption).toInt(&ok, 10);
        if (!ok)
            return usageError(QStringLiteral("--id: \"") + parser.value(idOption)
                              + QStringLiteral("\" is not a 32-bit integer"));
    }
    options.viewerPath = parser.value(viewerOption);
    options.scriptPath = parser.value(scriptOption);
    options.startViewer = !parser.isSet(noViewerOption);
    if (parser.isSet(pageOption)) {
        // The text is passed on as given, with no check that it is a URL or that the page exists.
        options.defaultPageUrl = parser.value(pageOption);
    } else {
        // A relative --help-dir is resolved against the current directory, since a file URL needs
        // an absolute path.
        const QString page = QDir(parser.value(helpDirOption)).absoluteFilePath(QString::fromUtf8(kDefaultPageName));
        // A missing page only gives a warning, and the session still starts.
        if (options.startViewer && !QFileInfo::exists(page))
            std::fprintf(stderr, "warning: %s does not exist\n",
                         QDir::toNativeSeparators(page).toLocal8Bit().constData());
        options.defaultPageUrl = QUrl::fromLocalFile(page).toString();
    }

    // Declared after app, so it is destroyed before it. The options are moved out and must not be
    // read afterwards.
    HostSession session(std::move(options));
    QString error;
    if (!session.start(&error)) {
        printError(error);
        return 1;
    }
    return QCoreApplication::exec();
}
