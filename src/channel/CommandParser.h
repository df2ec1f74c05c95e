#pragma once

#include <QObject>
#include <QString>
#include <QStringView>
#include <QUrl>

class QJsonDocument;

// Turns the host's JSON command lines into the viewer's three commands.
class CommandParser final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CommandParser)
public:
    CommandParser() = default;
    ~CommandParser() override = default;

    void handleInputReceived(const QString &input);

signals:
    void showUrl(QUrl url) const;
    void showId(int id, bool force) const;
    void showWindow(bool show) const;

private:
    // Follows the brackets and strings of a line just far enough to tell when something follows its closed JSON
    // document, so such a line is skipped however the transport cut it, and a partial line is never parsed.
    class DocumentScanner final
    {
    public:
        enum class State
        {
            BeforeDocument,
            InDocument,
            AfterDocument,
            NoDocument
        };
        void feed(QStringView text);
        State state() const { return current; }

    private:
        State current = State::BeforeDocument;
        int depth = 0;
        bool inString = false;
        bool escaped = false;
    };

    void finishLine(QStringView piece);
    void keepPartialLine(QStringView text);
    void dropPartialLine();
    void carryOut(const QJsonDocument &document) const;

    // The text after the last line break, waiting for the rest of its line.
    QString partialLine;
    DocumentScanner scanner;
    // Set when the rest of the current line cannot be a command (too long, or not JSON): it is skipped up to
    // the next line break.
    bool skippingToLineBreak = false;
};
