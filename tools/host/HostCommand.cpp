/*
 * Translates one typed or scripted line into a HostCommand, without sending or waiting itself.
 * hostCommandFor splits off the first word and picks a branch by it; the branch checks the
 * argument and returns a command with the field its kind uses. Lines for the viewer are built here
 * as complete JSON text, except for raw, which passes the user's text on. Mistakes come back as
 * Kind::Invalid with a message, so a caller needs no other error path.
 */
#include "HostCommand.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

namespace {

HostCommand send(const QByteArray &payload)
{
    HostCommand command;
    command.kind = HostCommand::Kind::Send;
    command.payload = payload;
    return command;
}

HostCommand invalid(const QString &error)
{
    HostCommand command;
    command.kind = HostCommand::Kind::Invalid;
    command.error = error;
    return command;
}

// QJsonDocument only writes whole documents, so escape the text as the only element of an array.
QByteArray jsonString(const QString &text)
{
    // The array's brackets are cut off again, leaving the quoted string: a"b becomes ["a\"b"] and
    // then "a\"b".
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// Written by hand rather than through QJsonObject, which would sort "force" before "id".
QByteArray showIdLine(int id, bool force)
{
    // Id 7 with force gives {"command":{"showId":{"id":7,"force":true}}}. The last three braces
    // come with the force part, so both of its forms must close them.
    return QByteArrayLiteral("{\"command\":{\"showId\":{\"id\":") + QByteArray::number(id)
        + (force ? QByteArrayLiteral(",\"force\":true}}}") : QByteArrayLiteral(",\"force\":false}}}"));
}

QByteArray showWindowLine(bool show)
{
    return show ? QByteArrayLiteral("{\"command\":{\"showWindow\":true}}")
                : QByteArrayLiteral("{\"command\":{\"showWindow\":false}}");
}

QByteArray showUrlLine(const QString &url)
{
    return QByteArrayLiteral("{\"command\":{\"showUrl\":") + jsonString(url) + QByteArrayLiteral("}}");
}

// Returns the length of the text when only blanks are left, which callers may pass to mid to get
// an empty string.
qsizetype skipSpaces(const QString &text, qsizetype from)
{
    while (from < text.size() && text.at(from).isSpace())
        ++from;
    return from;
}

HostCommand idCommand(const QString &word, const QString &argument, bool force)
{
    if (argument.isEmpty())
        return invalid(word + QStringLiteral(": missing help id"));
    bool ok = false;
    // Base 10 is fixed, so 0x10 is refused; negative ids are accepted.
    const int id = argument.toInt(&ok, 10);
    if (!ok)
        return invalid(word + QStringLiteral(": \"") + argument + QStringLiteral("\" is not a 32-bit integer"));
    return send(showIdLine(id, force));
}

HostCommand waitCommand(const QString &argument)
{
    if (argument.isEmpty())
        return invalid(QStringLiteral("wait: missing number of milliseconds"));
    bool ok = false;
    const int ms = argument.toInt(&ok, 10);
    // 0 is allowed; a negative time or one beyond 32 bits is refused.
    if (!ok || ms < 0)
        return invalid(QStringLiteral("wait: \"") + argument + QStringLiteral("\" is not a number of milliseconds"));
    HostCommand command;
    command.kind = HostCommand::Kind::Wait;
    command.waitMs = ms;
    return command;
}

} // namespace

HostCommand hostCommandFor(const QString &line)
{
    const qsizetype wordStart = skipSpaces(line, 0);
    // The end of the line is tested first, since at() needs a valid index.
    if (wordStart == line.size() || line.at(wordStart) == QLatin1Char('#'))
        return {};

    qsizetype wordEnd = wordStart;
    while (wordEnd < line.size() && !line.at(wordEnd).isSpace())
        ++wordEnd;
    const QString word = line.mid(wordStart, wordEnd - wordStart);
    // raw keeps its text verbatim up to the end of the line; the others ignore surrounding blanks.
    const QString rest = line.mid(skipSpaces(line, wordEnd));
    // For "raw  a b " rest is "a b " with its last blank, while argument is "a b".
    const QString argument = rest.trimmed();
    // Also true for an empty argument, so a bare id or wait gets past this test and is reported as
    // missing its value by idCommand or waitCommand.
    const bool singleArgument = std::none_of(argument.cbegin(), argument.cend(), [](QChar c) { return c.isSpace(); });

    // The command is built before the check and dropped if anything follows the word, so "quit
    // now" does not quit.
    const auto takesNoArgument = [&](const HostCommand &command) {
        return argument.isEmpty() ? command : invalid(word + QStringLiteral(": takes no argument"));
    };

    if (word == QLatin1String("id") || word == QLatin1String("id!")) {
        if (!singleArgument)
            return invalid(word + QStringLiteral(": expects one help id"));
        return idCommand(word, argument, word.endsWith(QLatin1Char('!')));
    }
    if (word == QLatin1String("url")) {
        if (argument.isEmpty())
            return invalid(QStringLiteral("url: missing URL"));
        // Blanks inside the URL are let through, unlike in an id, and quotes are escaped by
        // jsonString.
        return send(showUrlLine(argument));
    }
    if (word == QLatin1String("show"))
        return takesNoArgument(send(showWindowLine(true)));
    if (word == QLatin1String("hide"))
        return takesNoArgument(send(showWindowLine(false)));
    if (word == QLatin1String("raw")) {
        if (rest.isEmpty())
            return invalid(QStringLiteral("raw: missing text"));
        // The text is not checked to be JSON or a known command, so the viewer can be sent lines
        // that the other commands cannot produce.
        return send(rest.toUtf8());
    }
    if (word == QLatin1String("wait")) {
        if (!singleArgument)
            return invalid(QStringLiteral("wait: expects one number of milliseconds"));
        return waitCommand(argument);
    }
    if (word == QLatin1String("help")) {
        HostCommand help;
        help.kind = HostCommand::Kind::Help;
        return takesNoArgument(help);
    }
    if (word == QLatin1String("quit")) {
        HostCommand quit;
        quit.kind = HostCommand::Kind::Quit;
        return takesNoArgument(quit);
    }
    // Words are compared with case, so "Quit" ends up here.
    return invalid(QStringLiteral("unknown command \"") + word + QLatin1Char('"'));
}

// A new command needs a line here as well as a branch in hostCommandFor, as nothing ties the two
// together. The last line has no line feed; whoever prints the list adds it.
QString hostCommandList()
{
    return QStringLiteral("  id N      show help id N (the viewer may hold it back)\n"
                          "  id! N     show help id N at once\n"
                          "  url URL   show the page at URL\n"
                          "  show      show the viewer window\n"
                          "  hide      hide the viewer window\n"
                          "  raw TEXT  send TEXT as it is, as one line\n"
                          "  wait MS   pause MS milliseconds before the next command\n"
                          "  help      list these commands\n"
                          "  quit      disconnect, ask the viewer to end (SIGTERM) and exit");
}
