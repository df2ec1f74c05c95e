#pragma once

#include <QByteArray>
#include <QString>

// One input line of the host, translated into what the host has to do with it.
struct HostCommand
{
    enum class Kind
    {
        Nothing,
        Send,
        Wait,
        Quit,
        Help,
        Invalid
    };

    Kind kind = Kind::Nothing;
    // Send: the command line for the viewer, without the line feed that ends it on the wire.
    QByteArray payload;
    // Wait: how long to pause before the next command.
    int waitMs = 0;
    // Invalid: what is wrong with the line.
    QString error;
};

// Blank lines and lines starting with '#' give Kind::Nothing.
HostCommand hostCommandFor(const QString &line);

// The commands, one a line, as `help` and --help list them.
QString hostCommandList();
