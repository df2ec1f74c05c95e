#include "channel/CommandParser.h"

#include "channel/StrictJson.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <algorithm>
#include <utility>

namespace {

// A command line is a few dozen bytes; this only stops a peer that never ends a line or a document from growing
// memory. It counts from the line's start or the end of the document before it on the line, so that a host
// sending one document per delivery without line breaks is never cut off.
constexpr qsizetype maxCommandLineLength = 1024 * 1024;
// Enough of a line to recognise it in the log.
constexpr qsizetype maxLoggedLineLength = 200;

// U+FEFF in UTF-8.
constexpr char byteOrderMark[] = {char(0xEF), char(0xBB), char(0xBF)};
constexpr int byteOrderMarkLength = int(sizeof byteOrderMark);

bool isLineBreak(char c)
{
    return c == '\n' || c == '\r';
}

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The host writes UTF-8 on every platform. A byte that is none becomes U+FFFD, so that a URL with a stray byte
// still reaches the view, as it would through any lenient reader.
QByteArray asValidUtf8(const QByteArray &bytes)
{
    return isAscii(bytes) ? bytes : QString::fromUtf8(bytes).toUtf8();
}

QString loggedLine(const QByteArray &line)
{
    return QString::fromUtf8(line.left(maxLoggedLineLength));
}

QJsonDocument parseDocument(const QByteArray &bytes)
{
    const QByteArray text = asValidUtf8(bytes);
    const QJsonDocument document = QJsonDocument::fromJson(text);
    // Taken all the same: hosts may rely on what the parser has always let through.
    if (!document.isNull() && !isStrictJson(text))
        qDebug() << "Took a command line that is not strict JSON:" << loggedLine(text);
    return document;
}

void logOverlongLine()
{
    qDebug() << "Dropped a command line longer than" << maxCommandLineLength << "bytes.";
}

// A help id is an integral JSON number in the signed 32-bit range; anything else is read as 0.
int helpIdOf(const QJsonValue &value)
{
    const int id = value.toInt(0);
    if (!value.isDouble() || double(id) != value.toDouble())
        qDebug() << "The help id of a showId command is no 32-bit integer, so it is taken as 0:" << value;
    return id;
}

} // namespace

bool CommandParser::DocumentScanner::closes(char c)
{
    if (inString) {
        if (escaped)
            escaped = false;
        else if (c == '\\')
            escaped = true;
        else if (c == '"')
            inString = false;
        return false;
    }
    if (c == '"')
        inString = true;
    else if (c == '{' || c == '[')
        ++depth;
    else if (c == '}' || c == ']')
        return --depth == 0;
    return false;
}

void CommandParser::handleInputReceived(const QByteArray &input)
{
    // One byte at a time, in stream order and with nothing looked ahead, so that where the transport cuts the
    // stream changes nothing, also inside a character or a byte-order mark.
    const QByteArrayView bytes(input);
    // Where the document being read begins in this delivery; one begun in an earlier delivery continues at 0.
    qsizetype documentStart = partialDocument.isEmpty() ? -1 : 0;
    const auto keepDocumentPart = [&](qsizetype end) {
        if (documentStart >= 0)
            partialDocument += bytes.sliced(documentStart, end - documentStart);
        documentStart = -1;
    };
    // After a document, a line break or a line too long: the next document starts from nothing.
    const auto startAfresh = [&] {
        documentStart = -1;
        partialDocument.clear();
        scanner = DocumentScanner();
        segmentLength = 0;
        byteOrderMarkBytes = 0;
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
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
            if (byteOrderMarkBytes > 0 || c == byteOrderMark[0]) {
                // A mark where a document may begin counts as a blank; part of one is text.
                if (c == byteOrderMark[byteOrderMarkBytes]) {
                    byteOrderMarkBytes = (byteOrderMarkBytes + 1) % byteOrderMarkLength;
                } else {
                    byteOrderMarkBytes = 0;
                    skippingToLineBreak = true;
                }
                continue;
            }
            if (isJsonSpace(c))
                continue;
            if (c != '{' && c != '[') {
                skippingToLineBreak = true;
                continue;
            }
            documentStart = i;
        }
        if (scanner.closes(c)) {
            keepDocumentPart(i + 1);
            const QJsonDocument document = parseDocument(partialDocument);
            startAfresh();
            if (document.isNull())
                skippingToLineBreak = true;
            else
                take(document);
        }
    }
    keepDocumentPart(bytes.size());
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
        received.push_back(ShowIdCommand{helpIdOf(arguments[u"id"]), arguments[u"force"].toBool(false)});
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
