#include "channel/CommandParser.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <utility>

namespace {

// A command line is a few dozen characters; this only stops a peer that never ends a line from growing
// memory.
constexpr qsizetype maxCommandLineLength = 1024 * 1024;

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r';
}

bool isJsonSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

QJsonDocument parseLine(QStringView line)
{
    return QJsonDocument::fromJson(line.toLocal8Bit());
}

void logOverlongLine()
{
    qDebug() << "Dropped a command line longer than" << maxCommandLineLength << "characters.";
}

} // namespace

void CommandParser::DocumentScanner::feed(QStringView text)
{
    for (const QChar c : text) {
        switch (current) {
        case State::BeforeDocument:
            if (c == u'{' || c == u'[') {
                current = State::InDocument;
                depth = 1;
            }
            break;
        case State::InDocument:
            if (inString) {
                if (escaped)
                    escaped = false;
                else if (c == u'\\')
                    escaped = true;
                else if (c == u'"')
                    inString = false;
            } else if (c == u'"') {
                inString = true;
            } else if (c == u'{' || c == u'[') {
                ++depth;
            } else if ((c == u'}' || c == u']') && --depth == 0) {
                current = State::AfterDocument;
            }
            break;
        case State::AfterDocument:
            if (!isJsonSpace(c))
                current = State::NoDocument;
            break;
        case State::NoDocument:
            return;
        }
    }
}

void CommandParser::handleInputReceived(const QString &input)
{
    const QStringView text(input);
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isLineBreak(text[i])) {
            finishLine(text.sliced(start, i - start));
            start = i + 1;
        }
    }
    keepPartialLine(text.sliced(start));
    for (const HostCommand &command : keepNewestHelpIds(std::exchange(received, {})))
        carryOut(command);
}

void CommandParser::finishLine(QStringView piece)
{
    if (skippingToLineBreak) {
        skippingToLineBreak = false;
        return;
    }
    if (partialLine.isEmpty()) {
        if (piece.size() > maxCommandLineLength) {
            logOverlongLine();
            return;
        }
        if (!piece.isEmpty())
            take(parseLine(piece));
        return;
    }
    if (partialLine.size() + piece.size() > maxCommandLineLength) {
        logOverlongLine();
        dropPartialLine();
        return;
    }
    partialLine += piece;
    const QJsonDocument document = parseLine(partialLine);
    dropPartialLine();
    take(document);
}

void CommandParser::keepPartialLine(QStringView text)
{
    if (text.isEmpty() || skippingToLineBreak)
        return;
    if (partialLine.size() + text.size() > maxCommandLineLength) {
        logOverlongLine();
        dropPartialLine();
        skippingToLineBreak = true;
        return;
    }
    partialLine += text;
    scanner.feed(text);
    switch (scanner.state()) {
    case DocumentScanner::State::BeforeDocument:
    case DocumentScanner::State::InDocument:
        return;
    case DocumentScanner::State::AfterDocument: {
        // A host that writes one document per write without a line break gets it carried out now.
        const QJsonDocument document = parseLine(partialLine);
        dropPartialLine();
        if (document.isNull())
            skippingToLineBreak = true;
        else
            take(document);
        return;
    }
    case DocumentScanner::State::NoDocument:
        // Something follows a closed document: no extension can make this line one document.
        dropPartialLine();
        skippingToLineBreak = true;
        return;
    }
}

void CommandParser::dropPartialLine()
{
    partialLine.clear();
    scanner = DocumentScanner();
}

void CommandParser::take(const QJsonDocument &document)
{
    if (!document.isObject())
        return;
    const QJsonValue command = document[u"command"];
    if (command.isUndefined())
        return;
    const QJsonValue url = command[u"showUrl"];
    if (url.isString()) {
        received.push_back(ShowUrlCommand{QUrl(url.toString(), QUrl::TolerantMode)});
        return;
    }
    const QJsonValue id = command[u"showId"];
    if (id.isObject()) {
        const QJsonObject arguments = id.toObject();
        received.push_back(ShowIdCommand{arguments[u"id"].toInt(0), arguments[u"force"].toBool(false)});
        return;
    }
    const QJsonValue show = command[u"showWindow"];
    if (show.isBool())
        received.push_back(ShowWindowCommand{show.toBool()});
}

void CommandParser::carryOut(const HostCommand &command) const
{
    if (const auto *url = std::get_if<ShowUrlCommand>(&command))
        emit showUrl(url->url);
    else if (const auto *id = std::get_if<ShowIdCommand>(&command))
        emit showId(id->id, id->force);
    else if (const auto *window = std::get_if<ShowWindowCommand>(&command))
        emit showWindow(window->show);
}
