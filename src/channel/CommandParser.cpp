#include "channel/CommandParser.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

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

// A second document, or anything else, after a closed one: the whole line is skipped, however it was cut.
void logMoreThanOneDocument()
{
    qDebug() << "Skipped a command line that holds more than one JSON document.";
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
        // The same scan as for a line that arrives in parts, so the line's fate does not depend on the cut.
        DocumentScanner lineScanner;
        lineScanner.feed(piece);
        if (lineScanner.state() == DocumentScanner::State::NoDocument) {
            logMoreThanOneDocument();
            return;
        }
        if (!piece.isEmpty())
            carryOut(parseLine(piece));
        return;
    }
    if (partialLine.size() + piece.size() > maxCommandLineLength) {
        logOverlongLine();
        dropPartialLine();
        return;
    }
    partialLine += piece;
    scanner.feed(piece);
    const bool oneDocumentAtMost = scanner.state() != DocumentScanner::State::NoDocument;
    const QJsonDocument document = oneDocumentAtMost ? parseLine(partialLine) : QJsonDocument();
    dropPartialLine();
    if (oneDocumentAtMost)
        carryOut(document);
    else
        logMoreThanOneDocument();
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
    // A closed document waits for its line break: only then is it known that nothing else shares its line.
    if (scanner.state() == DocumentScanner::State::NoDocument) {
        logMoreThanOneDocument();
        dropPartialLine();
        skippingToLineBreak = true;
    }
}

void CommandParser::dropPartialLine()
{
    partialLine.clear();
    scanner = DocumentScanner();
}

void CommandParser::carryOut(const QJsonDocument &document) const
{
    if (!document.isObject())
        return;
    const QJsonValue command = document[u"command"];
    if (command.isUndefined())
        return;
    const QJsonValue url = command[u"showUrl"];
    if (url.isString()) {
        emit showUrl(QUrl(url.toString(), QUrl::TolerantMode));
        return;
    }
    const QJsonValue id = command[u"showId"];
    if (id.isObject()) {
        const QJsonObject arguments = id.toObject();
        emit showId(arguments[u"id"].toInt(0), arguments[u"force"].toBool(false));
        return;
    }
    const QJsonValue show = command[u"showWindow"];
    if (show.isBool())
        emit showWindow(show.toBool());
}
