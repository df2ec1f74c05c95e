/*
 * Turns the argument list into a result that the caller judges, without printing or exiting
 * itself. Only a syntax error gives ok = false; a wrong number of positional arguments is merely
 * flagged, and the viewer can still start with defaults.
 */
#include "app/StartupOptions.h"

#include "core/AppInfo.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QUrl>

namespace {
constexpr int expectedPositionalCount = 3;
}

QString builtInDefaultPage()
{
    return QUrl::fromLocalFile(AppInfo::builtInDefaultPagePath()).toDisplayString();
}

StartupParseResult parseStartupArguments(const QStringList &arguments)
{
    QCommandLineParser parser;
    // Makes "-id 12" mean the same as "--id 12"; by default Qt would read it as the short options
    // i and d.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(AppInfo::applicationDescription());
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("server-address"),
                                 QStringLiteral("The address of the server to connect to."), QString());
    parser.addPositionalArgument(QStringLiteral("server-port"), QStringLiteral("The port of the server to connect to."),
                                 QString());
    parser.addPositionalArgument(QStringLiteral("default-page"), QStringLiteral("The default page to open."),
                                 QString());
    const QCommandLineOption idOption(QStringLiteral("id"), QStringLiteral("The help id to show initially"),
                                      QStringLiteral("helpId"), QString());
    parser.addOption(idOption);

    StartupParseResult result;
    if (!parser.parse(arguments)) {
        result.errorText = parser.errorText();
        return result;
    }
    result.ok = true;
    // Set before the arguments are counted, so that it stands when they are not used.
    result.options.defaultPage = builtInDefaultPage();

    const QStringList positional = parser.positionalArguments();
    // All three or none: an address and a port without a page leave the address, port and page at
    // their defaults.
    if (positional.size() == expectedPositionalCount) {
        result.options.serverAddress = QHostAddress(positional.at(0));
        // Text that is no number from 0 to 65535 gives port 0, as 70000 would.
        result.options.serverPort = positional.at(1).toUShort(nullptr, 10);
        result.options.defaultPage = positional.at(2);
    } else {
        result.wrongArgumentCount = true;
    }
    // Without the option the id stays empty, which differs from id 0; a value that is no integer
    // becomes 0.
    if (parser.isSet(idOption))
        result.options.initialHelpId = parser.value(idOption).toInt(nullptr, 10);
    return result;
}
