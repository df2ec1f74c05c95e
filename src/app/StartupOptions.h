#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <optional>

// What the command line asks of the viewer, and what start-up must log about it.
struct StartupOptions
{
    QHostAddress serverAddress{QStringLiteral("127.0.0.1")};
    quint16 serverPort = 65530;
    QString defaultPage;
    std::optional<int> initialHelpId;
};

struct StartupParseResult
{
    bool ok = false;
    QString errorText;
    bool wrongArgumentCount = false;
    StartupOptions options;
};

// Parses the arguments as the viewer's command line (the program name first).
StartupParseResult parseStartupArguments(const QStringList &arguments);

QString builtInDefaultPage();
