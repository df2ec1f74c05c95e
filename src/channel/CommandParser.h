#pragma once

#include "channel/HostCommand.h"

#include <QByteArray>
#include <QObject>
#include <QUrl>

#include <vector>

class QJsonDocument;

// Turns the host's JSON command lines into the viewer's three commands. The host writes UTF-8; the stream is framed
// on its bytes, and only a complete document is decoded, so a character cut between two reads costs nothing. Each
// JSON document is taken as soon as it is complete, also when the host sends one per delivery without a line break
// (so that several may share a line); text on a line that is not a document makes the rest of that line skipped.
// A byte-order mark before a document is skipped, as a host that makes a new writer per message sends one before
// every line. The commands of one delivery are carried out once it is read whole, each burst of help ids thinned to
// its newest (keepNewestHelpIds).
class CommandParser final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CommandParser)
public:
    CommandParser() = default;
    ~CommandParser() override = default;

    void handleInputReceived(const QByteArray &input);

signals:
    void showUrl(QUrl url) const;
    void showId(int id, bool force) const;
    void showWindow(bool show) const;

private:
    // Follows the brackets and strings of a document just far enough to tell where it ends, so that a document is
    // parsed only when it is complete, however the transport cut it. The bytes of a character beyond ASCII are
    // never a bracket, a quote or a backslash, so UTF-8 needs no decoding for this.
    class DocumentScanner final
    {
    public:
        // Feeds one byte of a document that has begun; true when that byte closes it.
        bool closes(char c);

    private:
        int depth = 0;
        bool inString = false;
        bool escaped = false;
    };

    void take(const QJsonDocument &document);
    void carryOut(const HostCommand &command) const;

    // The document begun on the current line, waiting for its end.
    QByteArray partialDocument;
    DocumentScanner scanner;
    // Bytes since the line's start or the end of the document before it on the line, blanks included.
    qsizetype segmentLength = 0;
    // How many bytes of a byte-order mark have been read where a document may begin.
    int byteOrderMarkBytes = 0;
    // Set when the rest of the current line cannot be a command (not JSON, or too long): it is skipped up to the
    // next line break.
    bool skippingToLineBreak = false;
    // The commands of the delivery being read.
    std::vector<HostCommand> received;
};
