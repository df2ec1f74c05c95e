#include "channel/CommandParser.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <utility>

namespace {

// A command line is a few dozen characters; this only stops a peer that never ends a line or a document from
// growing memory. It counts from the line's start or the end of the document before it on the line, so that a
// host sending one document per delivery without line breaks is never cut off.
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

bool CommandParser::DocumentScanner::closes(QChar c)
{
    if (inString) {
        if (escaped)
            escaped = false;
        else if (c == u'\\')
            escaped = true;
        else if (c == u'"')
            inString = false;
        return false;
    }
    if (c == u'"')
        inString = true;
    else if (c == u'{' || c == u'[')
        ++depth;
    else if (c == u'}' || c == u']')
        return --depth == 0;
    return false;
}

void CommandParser::handleInputReceived(const QString &input)
{
    // One character at a time, in stream order and with nothing looked ahead, so that where the transport cuts
    // the stream changes nothing.
    const QStringView text(input);
    // Where the document being read begins in this delivery; one begun in an earlier delivery continues at 0.
    qsizetype documentStart = partialDocument.isEmpty() ? -1 : 0;
    const auto keepDocumentPart = [&](qsizetype end) {
        if (documentStart >= 0)
            partialDocument += text.sliced(documentStart, end - documentStart);
        documentStart = -1;
    };
    // After a document, a line break or a line too long: the next document starts from nothing.
    const auto startAfresh = [&] {
        documentStart = -1;
        partialDocument.clear();
        scanner = DocumentScanner();
        segmentLength = 0;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isLineBreak(c)) {
            // A document still open at the end of its line is no command.
            startAfresh();
            skippingToLineBreak = false;
            continue;
        }
        if (skippingToLineBreak)
            continue;
        if (++segmentLength > maxCommandLineLength) {
            logOverlongLine();
            startAfresh();
            skippingToLineBreak = true;
            continue;
        }
        if (documentStart < 0) {
            if (isJsonSpace(c))
                continue;
            if (c != u'{' && c != u'[') {
                skippingToLineBreak = true;
                continue;
            }
            documentStart = i;
        }
        if (scanner.closes(c)) {
            keepDocumentPart(i + 1);
            const QJsonDocument document = parseLine(partialDocument);
            startAfresh();
            if (document.isNull())
                skippingToLineBreak = true;
            else
                take(document);
        }
    }
    keepDocumentPart(text.size());
    for (const HostCommand &command : keepNewestHelpIds(std::exchange(received, {})))
        carryOut(command);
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
