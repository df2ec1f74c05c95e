/*
 * Feeds bytes to CommandParser and compares the signals it emits, written out as text, with a list
 * kept for each case. A _data slot supplies the rows and the slot of the same name runs once per
 * row, with its own parser and a SignalRecord connected before the first delivery. The rows cover
 * how one line is understood, how lines and documents are cut from deliveries, what malformed or
 * oversized input leaves behind, and what is logged. The parser keeps unfinished text between
 * deliveries, so most tests end with good lines that must still come through. Two helpers of the
 * parser, isStrictJson and keepNewestHelpIds, are also called directly.
 */
#include "LogCapture.h"
#include "TestMain.h"
#include "channel/CommandParser.h"
#include "channel/HostCommand.h"
#include "channel/StrictJson.h"

#include <QObject>
#include <QRandomGenerator>
#include <QTest>

namespace {

// Must equal the parser's own limit of 1048576 bytes, which sizeBound also expects written out in
// the log message. If the limit changes, this constant and that text change together.
constexpr qsizetype commandLineBound = 1024 * 1024;
// A sixteenth of the bound, so a line exactly at the bound takes 16 deliveries and its line feed
// comes alone in a 17th.
constexpr qsizetype megabyteChunk = 64 * 1024;

// None of these ends in a line break, so each test decides which break follows, or whether one
// follows. Some rows cut them at fixed positions: hideLine is 32 characters long and its first 12
// are {"command":{, so new wording here moves those cuts.
const QString hideLine = QStringLiteral(R"({"command":{"showWindow":false}})");
const QString showLine = QStringLiteral(R"({"command":{"showWindow":true}})");
const QString idLine = QStringLiteral(R"({"command":{"showId":{"id":1234,"force":true}}})");

// Every signal of the parser, as one list in the order they were emitted.
class SignalRecord final : public QObject
{
public:
    // The record is the context object of each connection, so the connections end with it. The
    // tests read the entries straight after handleInputReceived, without running an event loop, so
    // the signals have to be emitted during that call.
    explicit SignalRecord(const CommandParser &parser)
    {
        connect(&parser, &CommandParser::showUrl, this, [this](const QUrl &url) {
            entries << QStringLiteral("showUrl ")
                    + (url.isValid() ? QString::fromLatin1(url.toEncoded()) : QStringLiteral("<invalid>"));
        });
        connect(&parser, &CommandParser::showId, this, [this](int id, bool force) {
            entries << QStringLiteral("showId %1 %2").arg(id).arg(QLatin1String(force ? "true" : "false"));
        });
        connect(&parser, &CommandParser::showWindow, this, [this](bool show) {
            entries << QStringLiteral("showWindow %1").arg(QLatin1String(show ? "true" : "false"));
        });
    }

    // Public so that a test can clear it after its first comparison and then check the follow-up
    // lines alone.
    QStringList entries;
};

// Puts a command object, given as JSON text, into the outer object: {"showWindow":true} becomes
// {"command":{"showWindow":true}}. The text is not checked or escaped, which lets rows pass
// malformed values, and no line break is added.
QString commandLine(const QString &commandObject)
{
    return QStringLiteral(R"({"command":)") + commandObject + QLatin1Char('}');
}

QString idCommandLine(int id, bool force)
{
    return commandLine(
        QStringLiteral(R"({"showId":{"id":%1,"force":%2}})").arg(id).arg(QLatin1String(force ? "true" : "false")));
}

// Commands in short: "5" an unforced id, "5!" a forced one, "url" and "show" the other two commands.
std::vector<HostCommand> commandsFrom(const QString &text)
{
    std::vector<HostCommand> commands;
    // Empty parts are skipped, so an empty text gives an empty list of commands, not one command
    // with id 0.
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Every word other than url and show is read as an id. For "5!" the mark is chopped off,
        // "5" is converted and force is true. A word that holds no number converts to 0, so a
        // misspelt word in a row turns into an unforced id 0.
        if (word == QLatin1String("url"))
            commands.push_back(ShowUrlCommand{QUrl(QStringLiteral("file:///a.htm"))});
        else if (word == QLatin1String("show"))
            commands.push_back(ShowWindowCommand{true});
        else
            commands.push_back(
                ShowIdCommand{QStringView(word).chopped(word.endsWith(u'!') ? 1 : 0).toInt(), word.endsWith(u'!')});
    }
    return commands;
}

// The way back from commandsFrom, so that both sides of a comparison are short text. The URL and
// the show flag are not written out, so a change to those values would not show in the result.
QString textOf(const std::vector<HostCommand> &commands)
{
    QStringList words;
    for (const HostCommand &command : commands) {
        // The last branch takes whatever is neither a URL nor a window command for an id. If
        // HostCommand gains another alternative, std::get throws there until a branch for it is
        // added.
        if (std::holds_alternative<ShowUrlCommand>(command))
            words << QStringLiteral("url");
        else if (std::holds_alternative<ShowWindowCommand>(command))
            words << QStringLiteral("show");
        else
            words << QString::number(std::get<ShowIdCommand>(command).id)
                    + QLatin1String(std::get<ShowIdCommand>(command).force ? "!" : "");
    }
    return words.join(QLatin1Char(' '));
}

} // namespace

// Qt Test runs the private slots as tests and finds the rows of each by its name with _data added,
// so the two names of a pair must be changed together.
class CommandParserTest final : public QObject
{
    Q_OBJECT
private slots:
    void commandLine_emitsItsSignal_data();
    void commandLine_emitsItsSignal();
    void deliveries_emitInLineOrder_data();
    void deliveries_emitInLineOrder();
    void lineCutAtEveryPosition_carriedOutOnce_data();
    void lineCutAtEveryPosition_carriedOutOnce();
    void looseInput_carriedOutAndLogged_data();
    void looseInput_carriedOutAndLogged();
    void isStrictJson_data();
    void isStrictJson();
    void badInput_nextCommandStillWorks_data();
    void badInput_nextCommandStillWorks();
    void sizeBound_data();
    void sizeBound();
    void keepNewestHelpIds_data();
    void keepNewestHelpIds();
    void severalDocumentsOnALine_eachCarriedOut_data();
    void severalDocumentsOnALine_eachCarriedOut();
};

// One command line, ended by a line feed: what it means.
void CommandParserTest::commandLine_emitsItsSignal_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("expected");

    // The blank in the path is not a valid URL character, yet the URL is accepted and the blank
    // encoded as %20.
    QTest::newRow("showUrl, tolerant parse")
        << commandLine(R"({"showUrl":"file:///C:/ProgramData/Quillmoor Ardent/Help/Default.htm"})")
        << QStringList{"showUrl file:///C:/ProgramData/Quillmoor%20Ardent/Help/Default.htm"};
    QTest::newRow("showUrl with letters beyond ASCII")
        << commandLine(QStringLiteral("{\"showUrl\":\"file:///C:/Hilfe \u00dcbersicht/\u6587/Default.htm\"}"))
        << QStringList{"showUrl file:///C:/Hilfe%20%C3%9Cbersicht/%E6%96%87/Default.htm"};
    QTest::newRow("showUrl with escaped letters, one beyond the BMP")
        << commandLine(QStringLiteral("{\"showUrl\":\"file:///\\u00c4/\\ud83d\\ude00.htm\"}"))
        << QStringList{"showUrl file:///%C3%84/%F0%9F%98%80.htm"};
    // The bracket of the IPv6 address is never closed. The parser does not filter such a URL, so a
    // receiver of showUrl has to expect an invalid one.
    QTest::newRow("showUrl, invalid URL still emitted")
        << commandLine(R"({"showUrl":"http://[::1"})") << QStringList{"showUrl <invalid>"};
    QTest::newRow("showId") << commandLine(R"({"showId":{"id":1234,"force":false}})")
                            << QStringList{"showId 1234 false"};
    QTest::newRow("showId forced") << commandLine(R"({"showId":{"force":true,"id":-7}})")
                                   << QStringList{"showId -7 true"};
    QTest::newRow("showWindow true") << commandLine(R"({"showWindow":true})") << QStringList{"showWindow true"};
    QTest::newRow("showWindow false") << commandLine(R"({"showWindow":false})") << QStringList{"showWindow false"};

    // One command object gives at most one signal. The order of its keys does not matter: showUrl
    // wins over showId, and showId over showWindow, even where showWindow is written first.
    QTest::newRow("precedence: showUrl first")
        << commandLine(R"({"showWindow":true,"showId":{"id":1},"showUrl":"file:///a.htm"})")
        << QStringList{"showUrl file:///a.htm"};
    QTest::newRow("precedence: showId before showWindow")
        << commandLine(R"({"showWindow":true,"showId":{"id":1}})") << QStringList{"showId 1 false"};
    // A key whose value has the wrong type does not block the ones after it in precedence: the
    // number under showUrl is passed over and showWindow is carried out.
    QTest::newRow("showUrl a number counts as absent")
        << commandLine(R"({"showUrl":5,"showWindow":false})") << QStringList{"showWindow false"};
    QTest::newRow("showId an array counts as absent")
        << commandLine(R"({"showId":[1234],"showWindow":true})") << QStringList{"showWindow true"};
    // No conversion to a boolean takes place, so "true" and 1 are not taken for true. With no
    // other usable key in the object nothing is emitted.
    QTest::newRow("showWindow a string") << commandLine(R"({"showWindow":"true"})") << QStringList();
    QTest::newRow("showWindow a number") << commandLine(R"({"showWindow":1})") << QStringList();
    QTest::newRow("showUrl null, showId string, showWindow null")
        << commandLine(R"({"showUrl":null,"showId":"42","showWindow":null})") << QStringList();
    QTest::newRow("command keys are case-sensitive") << commandLine(R"({"ShowWindow":true})") << QStringList();
    QTest::newRow("other keys ignored") << QStringLiteral(
        R"({"version":2,"command":{"reply":true,"showWindow":true},"x":[]})")
                                        << QStringList{"showWindow true"};

    // Once showId is an object the signal is emitted whatever the object holds. An id that is
    // missing or no 32-bit integer becomes 0, and a force that is missing or no boolean becomes
    // false.
    QTest::newRow("id a string") << commandLine(R"({"showId":{"id":"42"}})") << QStringList{"showId 0 false"};
    QTest::newRow("showId empty") << commandLine(R"({"showId":{}})") << QStringList{"showId 0 false"};
    // The two members are read independently: 42.5 is no integer and gives 0, while force keeps
    // its true. In the next row 42.0 has no fraction and counts as the integer 42.
    QTest::newRow("id fractional, force true")
        << commandLine(R"({"showId":{"id":42.5,"force":true}})") << QStringList{"showId 0 true"};
    QTest::newRow("id integral double") << commandLine(R"({"showId":{"id":42.0}})") << QStringList{"showId 42 false"};
    // The largest and smallest 32-bit values pass unchanged. One step further, 2147483648 and
    // -2147483649 give 0; they neither wrap around to the other end nor stop at the limit.
    QTest::newRow("id int max") << commandLine(R"({"showId":{"id":2147483647}})")
                                << QStringList{"showId 2147483647 false"};
    QTest::newRow("id int min") << commandLine(R"({"showId":{"id":-2147483648}})")
                                << QStringList{"showId -2147483648 false"};
    QTest::newRow("id above int range") << commandLine(R"({"showId":{"id":2147483648}})")
                                        << QStringList{"showId 0 false"};
    QTest::newRow("id below int range") << commandLine(R"({"showId":{"id":-2147483649}})")
                                        << QStringList{"showId 0 false"};
    QTest::newRow("id 64-bit max") << commandLine(R"({"showId":{"id":9223372036854775807}})")
                                   << QStringList{"showId 0 false"};
    QTest::newRow("id beyond 64 bits") << commandLine(R"({"showId":{"id":123456789012345678901234567890}})")
                                       << QStringList{"showId 0 false"};
    QTest::newRow("id 1e10") << commandLine(R"({"showId":{"id":1e10}})") << QStringList{"showId 0 false"};
    // 1e10 above fits a double and is merely no 32-bit integer, so it gives id 0. 1e400 is past
    // the largest double, about 1.8e308, so the whole document is refused and no signal comes at
    // all.
    QTest::newRow("id beyond double: not JSON") << commandLine(R"({"showId":{"id":1e400}})") << QStringList();
    QTest::newRow("id null, force a string")
        << commandLine(R"({"showId":{"id":null,"force":"true"}})") << QStringList{"showId 0 false"};
    QTest::newRow("force a number") << commandLine(R"({"showId":{"id":3,"force":1}})") << QStringList{"showId 3 false"};

    // Valid JSON in which the top level or the command is no object, or the command is missing.
    // Such a line has no effect, even where a showWindow stands somewhere inside it.
    QTest::newRow("command a string") << QStringLiteral(R"({"command":"showWindow"})") << QStringList();
    QTest::newRow("command a number") << QStringLiteral(R"({"command":1})") << QStringList();
    QTest::newRow("command a boolean") << QStringLiteral(R"({"command":true})") << QStringList();
    QTest::newRow("command null") << QStringLiteral(R"({"command":null})") << QStringList();
    QTest::newRow("command an array") << QStringLiteral(R"({"command":[{"showWindow":true}]})") << QStringList();
    QTest::newRow("command absent") << QStringLiteral(R"({"showWindow":true})") << QStringList();
    QTest::newRow("top-level array") << QStringLiteral(R"([{"command":{"showWindow":true}}])") << QStringList();
    QTest::newRow("top-level scalar") << QStringLiteral("42") << QStringList();
}

void CommandParserTest::commandLine_emitsItsSignal()
{
    QFETCH(QString, line);
    QFETCH(QStringList, expected);

    // A parser for each row, so text left over from one row cannot reach the next. It is declared
    // before the record, so it outlives the connections.
    CommandParser parser;
    SignalRecord record(parser);
    parser.handleInputReceived((line + QLatin1Char('\n')).toUtf8());
    QCOMPARE(record.entries, expected);

    // Whatever the line was, the parser is ready for the next one.
    record.entries.clear();
    parser.handleInputReceived((hideLine + QLatin1Char('\n')).toUtf8());
    QCOMPARE(record.entries, QStringList{"showWindow false"});
}

// How the text of successive reads is cut into command lines.
void CommandParserTest::deliveries_emitInLineOrder_data()
{
    QTest::addColumn<QStringList>("deliveries");
    QTest::addColumn<QStringList>("expected");

    const QStringList hideShow{"showWindow false", "showWindow true"};
    // LF, CRLF and a lone CR each end a line. The two bytes of CRLF may also count as two breaks,
    // because the empty line between them has no effect.
    QTest::newRow("two lines, LF") << QStringList{hideLine + "\n" + showLine + "\n"} << hideShow;
    QTest::newRow("two lines, CRLF") << QStringList{hideLine + "\r\n" + showLine + "\r\n"} << hideShow;
    QTest::newRow("two lines, CR") << QStringList{hideLine + "\r" + showLine + "\r"} << hideShow;
    QTest::newRow("blank and empty lines skipped")
        << QStringList{"\n \t \r\n\n" + hideLine + "\n\n   \n" + showLine + "\n \n"} << hideShow;
    // A bad line costs no more than itself: the parser starts afresh after the line break,
    // although the brace at the end of the garbage is never closed.
    QTest::newRow("garbage line between two good ones")
        << QStringList{hideLine + "\nnot json at all {\n" + showLine + "\n"} << hideShow;
    QTest::newRow("non-command JSON between two good ones")
        << QStringList{hideLine + "\n[1,2]\n{\"command\":\"x\"}\n{}\n" + showLine + "\n"} << hideShow;
    QTest::newRow("each line a delivery of its own") << QStringList{hideLine + "\n", showLine + "\n"} << hideShow;
    QTest::newRow("three signals in line order")
        << QStringList{showLine + "\n" + idLine + "\n" + hideLine + "\n"}
        << QStringList{"showWindow true", "showId 1234 true", "showWindow false"};

    // The closing brace completes the document, so a host that sends no line break is still served
    // at once.
    QTest::newRow("complete document carried out before its line break")
        << QStringList{hideLine} << QStringList{"showWindow false"};
    // The line break that comes later must not carry out the same document a second time, and the
    // blanks in the next row must not either.
    QTest::newRow("complete document carried out at its line break")
        << QStringList{hideLine, "\n"} << QStringList{"showWindow false"};
    QTest::newRow("complete document with trailing blanks")
        << QStringList{hideLine + "  \t", "\n"} << QStringList{"showWindow false"};
    QTest::newRow("line break after a document, in deliveries of their own")
        << QStringList{hideLine, "\n", "\r\n", showLine + "\n"} << hideShow;
    QTest::newRow("two documents on one line: both")
        << QStringList{hideLine + showLine, "\n" + hideLine + " " + showLine + "\n"}
        << QStringList{"showWindow false", "showWindow true", "showWindow false", "showWindow true"};
    QTest::newRow("two documents on one line, cut between them: both")
        << QStringList{hideLine, showLine, "\n" + hideLine, " ", showLine + "\n"}
        << QStringList{"showWindow false", "showWindow true", "showWindow false", "showWindow true"};
    QTest::newRow("documents without line breaks, one per delivery, then a line break")
        << QStringList{hideLine, showLine, idLine, "\n" + showLine + "\n"}
        << QStringList{"showWindow false", "showWindow true", "showId 1234 true", "showWindow true"};
    // The first document is complete and has been carried out when the x arrives. From there on
    // the line is no longer a row of documents, so the showLine behind the x is skipped up to the
    // line break.
    QTest::newRow("document followed by text on its line: the document")
        << QStringList{hideLine, " x " + showLine + "\n"} << QStringList{"showWindow false"};
    QTest::newRow("text before a document on its line: nothing")
        << QStringList{"x " + hideLine, "\n" + showLine + "\n"} << QStringList{"showWindow true"};

    // U+FEFF becomes the bytes EF BB BF in UTF-8. Around documents it is passed over like a blank,
    // before the first one on a line and between two of them.
    const QString mark(QChar(0xFEFF));
    QTest::newRow("a byte-order mark before every line")
        << QStringList{mark + hideLine + "\n", mark + showLine + "\n", hideLine + "\n" + mark + showLine + "\n"}
        << QStringList{"showWindow false", "showWindow true", "showWindow false", "showWindow true"};
    QTest::newRow("byte-order marks and blanks between documents on a line")
        << QStringList{hideLine + mark + " " + mark + showLine + "\n"} << hideShow;
    // Here the mark stands between the opening brace and the first key, where JSON allows no such
    // character, so the document is refused and the next line is the first to be carried out.
    QTest::newRow("a byte-order mark inside a document is no blank")
        << QStringList{"{" + mark + hideLine.mid(1) + "\n" + showLine + "\n"} << QStringList{"showWindow true"};

    QTest::newRow("line split across two deliveries")
        << QStringList{hideLine + "\n" + showLine.left(10), showLine.mid(10) + "\n"} << hideShow;
    QTest::newRow("line split across three deliveries")
        << QStringList{idLine.left(5), idLine.mid(5, 20), idLine.mid(25) + "\n"} << QStringList{"showId 1234 true"};
    // The CR has already ended the line when its LF arrives in the next delivery. That LF must not
    // disturb the line it now precedes.
    QTest::newRow("CRLF split between CR and LF")
        << QStringList{hideLine + "\r", "\n" + showLine + "\r", "\n"} << hideShow;
    // The first delivery ends in a backslash, so the parser has to remember across the cut that it
    // is inside a string and that the next character is escaped. Otherwise the quote that follows
    // would close the string, and the brackets after it would be counted as structure.
    QTest::newRow("split inside a string holding brackets")
        << QStringList{R"({"command":{"showUrl":"file:///a}]}\)", R"("}]"}})", "\n"}
        << QStringList{"showUrl file:///a%7D]%7D%22%7D]"};
    QTest::newRow("tail completed by garbage")
        << QStringList{hideLine.left(12), "garbage\n" + showLine + "\n"} << QStringList{"showWindow true"};
    // A document cannot run over a line break. The first half, {"command":{, is given up at the
    // break, and the second half is then a line of its own that is no JSON.
    QTest::newRow("tail broken by a line break")
        << QStringList{hideLine.left(12), "\n" + hideLine.mid(12) + "\n" + showLine + "\n"}
        << QStringList{"showWindow true"};
    // The empty object is a complete document without a command. The brace after it already opens
    // the next document, which has to be kept until the rest arrives.
    QTest::newRow("document after an empty one on its line")
        << QStringList{"{}{", R"("command":{"showWindow":false}})", "\n" + showLine + "\n"}
        << QStringList{"showWindow false", "showWindow true"};
    // The brackets match, so the end of the first document is found, but the colon is missing.
    // After such a document the rest of the line is not trusted, and the valid hideLine behind it
    // is not carried out.
    QTest::newRow("document that is no JSON: the rest of its line skipped")
        << QStringList{R"({"command" 1})" + hideLine, "\n" + showLine + "\n"} << QStringList{"showWindow true"};
    QTest::newRow("tail of garbage") << QStringList{"garb", "age\n" + showLine + "\n"}
                                     << QStringList{"showWindow true"};

    // Ids 1, 2 and 3 are all complete within one delivery, so they are one burst and just 3 is
    // shown. The last needs no line break for that.
    QTest::newRow("burst of ids in one delivery: the newest")
        << QStringList{idCommandLine(1, false) + "\n" + idCommandLine(2, false) + "\n" + idCommandLine(3, false)}
        << QStringList{"showId 3 false"};
    // A burst does not reach beyond its delivery, as the parser cannot wait for what may follow.
    // Id 3 is cut after 9 characters, so the first delivery completes 1 and 2 and emits 2; the
    // second completes 3 and 4 and emits 4.
    QTest::newRow("burst of ids over deliveries: the newest of each")
        << QStringList{idCommandLine(1, false) + "\n" + idCommandLine(2, false) + "\n"
                           + idCommandLine(3, false).left(9),
                       idCommandLine(3, false).mid(9) + "\n" + idCommandLine(4, false) + "\n"}
        << QStringList{"showId 2 false", "showId 4 false"};
    // The newest of each kind survives: 2 among the forced ids, 4 among the unforced. The rows of
    // keepNewestHelpIds go through this rule in full.
    QTest::newRow("burst: a forced id stays before a newer unforced one")
        << QStringList{idCommandLine(1, true) + "\n" + idCommandLine(2, true) + "\n" + idCommandLine(3, false) + "\n"
                       + idCommandLine(4, false) + "\n"}
        << QStringList{"showId 2 true", "showId 4 false"};
    QTest::newRow("bursts end at other commands")
        << QStringList{idCommandLine(1, false) + "\n" + idCommandLine(2, false) + "\n" + hideLine + "\n"
                       + idCommandLine(3, false) + "\n" + idCommandLine(4, false) + "\n" + showLine + "\n"}
        << QStringList{"showId 2 false", "showWindow false", "showId 4 false", "showWindow true"};
}

void CommandParserTest::deliveries_emitInLineOrder()
{
    QFETCH(QStringList, deliveries);
    QFETCH(QStringList, expected);

    CommandParser parser;
    SignalRecord record(parser);
    // One parser takes all deliveries of a row in turn, so what it remembers between the calls is
    // part of what is tested.
    for (const QString &delivery : deliveries)
        parser.handleInputReceived(delivery.toUtf8());
    QCOMPARE(record.entries, expected);
}

// Cut into two deliveries at every byte, also inside a character or a byte-order mark: the same commands.
void CommandParserTest::lineCutAtEveryPosition_carriedOutOnce_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("CRLF and LF lines") << (idLine + QStringLiteral("\r\n") + hideLine + QStringLiteral("\n")).toUtf8()
                                       << QStringList{"showId 1234 true", "showWindow false"};
    // Holds characters of two, three and four bytes: C3 A4, E2 82 AC and F0 9F 98 80. Cutting at
    // every byte therefore splits each of them, and the URL must still come out unchanged.
    const QByteArray urlLine = "{\"command\":{\"showUrl\":\"file:///W\xC3\xA4nde \xE2\x82\xAC \xF0\x9F\x98\x80.htm\"}}";
    const QString url = QStringLiteral("showUrl file:///W%C3%A4nde%20%E2%82%AC%20%F0%9F%98%80.htm");
    // Each of these begins a UTF-8 character that is never finished; E9, for example, announces
    // two more bytes. The decoder must not take the line feed for one of them, or the URL line
    // would be joined to the garbage and lost.
    for (const char *lone : {"\xE9", "\xE5", "\xC3", "\xF0\x9F"}) {
        QTest::addRow("a lone %s before a line break", QByteArray(lone).toHex(' ').constData())
            << ("garbage" + QByteArray(lone) + "\n" + urlLine + "\n" + hideLine.toUtf8() + "\n")
            << QStringList{url, "showWindow false"};
    }
    QTest::newRow("a byte-order mark before every line")
        << ("\xEF\xBB\xBF" + idLine.toUtf8() + "\n\xEF\xBB\xBF" + urlLine + "\n\xEF\xBB\xBF" + hideLine.toUtf8() + "\n")
        << QStringList{"showId 1234 true", url, "showWindow false"};
}

void CommandParserTest::lineCutAtEveryPosition_carriedOutOnce()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, expected);

    // The cut also takes the values 0 and text.size(), so one of the two deliveries is then empty
    // and must change nothing.
    for (qsizetype cut = 0; cut <= text.size(); ++cut) {
        CommandParser parser;
        SignalRecord record(parser);
        parser.handleInputReceived(text.left(cut));
        parser.handleInputReceived(text.mid(cut));
        // Compared by hand, because the message can then name the cut that failed, which the row
        // name does not tell.
        QVERIFY2(record.entries == expected,
                 qPrintable(QStringLiteral("cut at %1: ").arg(cut) + record.entries.join(QLatin1String(", "))));
    }
}

// Lines that lean on the parser's leniency, and help ids that are none, are carried out as ever, and each is logged
// once, so an integrator can see why a topic or the title page appeared.
void CommandParserTest::looseInput_carriedOutAndLogged_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("notStrictLogs");
    QTest::addColumn<int>("helpIdLogs");

    QTest::newRow("strict") << QByteArray(R"({"command":{"showId":{"id":1001,"force":false}}})")
                            << QStringList{"showId 1001 false"} << 0 << 0;
    QTest::newRow("integral double") << QByteArray(R"({"command":{"showId":{"id":42.0}}})")
                                     << QStringList{"showId 42 false"} << 0 << 0;
    // The JSON grammar wants a digit on both sides of a decimal point. The parser reads 1. as 1
    // all the same, so the id is good and just the strictness is logged.
    QTest::newRow("number ending in a point") << QByteArray(R"({"command":{"showId":{"id":1.}}})")
                                              << QStringList{"showId 1 false"} << 1 << 0;
    QTest::newRow("number starting with a point") << QByteArray(R"({"v":.5,"command":{"showWindow":true}})")
                                                  << QStringList{"showWindow true"} << 1 << 0;
    // JSON knows no \x escape. The backslash is dropped and the x kept, so \x41 becomes the text
    // x41 and not the letter A.
    QTest::newRow("unknown escape") << QByteArray(R"({"command":{"showUrl":"file:///\x41.htm"}})")
                                    << QStringList{"showUrl file:///x41.htm"} << 1 << 0;
    QTest::newRow("raw TAB in a string") << QByteArray("{\"command\":{\"showUrl\":\"file:///a\tb.htm\"}}")
                                         << QStringList{"showUrl file:///a%09b.htm"} << 1 << 0;
    QTest::newRow("id a string") << QByteArray(R"({"command":{"showId":{"id":"1001"}}})")
                                 << QStringList{"showId 0 false"} << 0 << 1;
    QTest::newRow("id a boolean") << QByteArray(R"({"command":{"showId":{"id":true,"force":true}}})")
                                  << QStringList{"showId 0 true"} << 0 << 1;
    QTest::newRow("id 2^31") << QByteArray(R"({"command":{"showId":{"id":2147483648}}})")
                             << QStringList{"showId 0 false"} << 0 << 1;
    QTest::newRow("id absent") << QByteArray(R"({"command":{"showId":{}}})") << QStringList{"showId 0 false"} << 0
                               << 1;
    // The two checks are independent: .5 is not strict JSON, and its value is no integer either,
    // so one line gives one message of each kind.
    QTest::newRow("both") << QByteArray(R"({"command":{"showId":{"id":.5}}})") << QStringList{"showId 0 false"} << 1
                          << 1;
}

void CommandParserTest::looseInput_carriedOutAndLogged()
{
    QFETCH(QByteArray, line);
    QFETCH(QStringList, expected);
    QFETCH(int, notStrictLogs);
    QFETCH(int, helpIdLogs);

    CommandParser parser;
    SignalRecord record(parser);
    const LogCapture log;
    parser.handleInputReceived(line + '\n');
    QCOMPARE(record.entries, expected);
    // Compares the start of the message, so whatever follows the colon may change without breaking
    // the test.
    QCOMPARE(log.linesStartingWith(QStringLiteral("Debug: Took a command line that is not strict JSON: ")).size(),
             notStrictLogs);
    QCOMPARE(log.linesStartingWith(QStringLiteral("Debug: The help id of a showId command is no 32-bit integer"))
                 .size(),
             helpIdLogs);
    // The total has to match as well, so a message of any other kind fails the row, and a strict
    // line with a good id logs nothing.
    QCOMPARE(log.lines().size(), notStrictLogs + helpIdLogs);
}

void CommandParserTest::isStrictJson_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("strict");

    QTest::newRow("empty object") << QByteArray("{}") << true;
    // Blanks around the document are allowed, and so is an escaped slash, although a slash needs
    // no escape.
    QTest::newRow("every kind of value")
        << QByteArray(R"( {"a":[true,false,null,0,-0.5e+3,1E-2,"\u00e9\n\"\\\/"],"b":{}} )") << true;
    QTest::newRow("UTF-8 in a string") << QByteArray("[\"W\xC3\xA4nde\"]") << true;
    QTest::newRow("number ending in a point") << QByteArray("[1.]") << false;
    QTest::newRow("number starting with a point") << QByteArray("[.5]") << false;
    QTest::newRow("leading zero") << QByteArray("[01]") << false;
    QTest::newRow("plus sign") << QByteArray("[+1]") << false;
    QTest::newRow("unknown escape") << QByteArray(R"(["\x41"])") << false;
    QTest::newRow("short unicode escape") << QByteArray(R"(["\u00e"])") << false;
    QTest::newRow("raw TAB in a string") << QByteArray("[\"a\tb\"]") << false;
    QTest::newRow("trailing comma") << QByteArray("[1,]") << false;
    QTest::newRow("unquoted key") << QByteArray("{a:1}") << false;
    QTest::newRow("text after the document") << QByteArray("[1]x") << false;
    QTest::newRow("unclosed") << QByteArray("[1") << false;
    // Nesting 1000 deep is still strict, so depth alone must not turn the answer to false.
    QTest::newRow("deep, closed") << (QByteArray(1000, '[') + QByteArray(1000, ']')) << true;
}

void CommandParserTest::isStrictJson()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, strict);

    // The leading colons are needed: inside this slot the plain name would find the slot itself,
    // which takes no argument, and hide the function under test.
    QCOMPARE(::isStrictJson(text), strict);
}

// Bytes as the listener would hand them on, followed by a good command line.
void CommandParserTest::badInput_nextCommandStillWorks_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("garbage") << QByteArray("}{][\"\\\":,\n:::\ntrue\n") << QStringList();
    QByteArray binary(4096, Qt::Uninitialized);
    // The fixed seed gives the same 4096 bytes in each run, so a failure can be repeated.
    QRandomGenerator generator(4);
    for (char &byte : binary)
        byte = static_cast<char>(generator.bounded(256));
    QTest::newRow("binary") << binary << QStringList();
    QTest::newRow("NUL bytes") << QByteArray(64, '\0') << QStringList();
    // One or two bytes of a mark do not count as a mark. They are text before the document, so
    // both lines are dropped whole.
    QTest::newRow("part of a byte-order mark before a document")
        << QByteArray("\xEF\xBB" + hideLine.toUtf8() + "\n\xEF" + hideLine.toUtf8() + "\n") << QStringList();
    // A NUL is no blank and no line break. The document before it is already carried out, the one
    // behind it on the same line is skipped, and the last NUL begins a line that stays open.
    QTest::newRow("NUL after a document")
        << (hideLine.toUtf8() + QByteArray(1, '\0') + showLine.toUtf8() + '\n' + QByteArray(1, '\0'))
        << QStringList{"showWindow false"};
    // The length is given because the text contains a NUL, at which the constructor would
    // otherwise stop. It counts 33 bytes and the line feed, so it must be adapted when the text
    // changes.
    QTest::newRow("NUL inside a command line")
        << QByteArray("{\"command\":{\"showWindow\"\0:false}}\n", 34) << QStringList();
    // C3 needs a continuation byte and 28 is none, so C3 becomes the replacement character U+FFFD,
    // encoded as EF BF BD, and the parenthesis 28 stays. FE is never valid and becomes another
    // one.
    QTest::newRow("invalid UTF-8") << QByteArray("{\"command\":{\"showUrl\":\"\xC3\x28\xFE\"}}\n\xC0\xAF\n")
                                   << QStringList{"showUrl %EF%BF%BD(%EF%BF%BD"};
    QByteArray highBytes;
    for (int byte = 0x80; byte <= 0xFF; ++byte)
        highBytes.append(static_cast<char>(byte));
    QTest::newRow("bytes 0x80 to 0xFF") << highBytes << QStringList();
    // The two bytes 80 and 81 are continuation bytes without a beginning. Each is replaced by
    // itself, which gives two replacement characters and not one.
    QTest::newRow("bytes 0x80 to 0xFF in a URL")
        << ("{\"command\":{\"showUrl\":\"file:///" + highBytes.left(2) + "\"}}\n")
        << QStringList{"showUrl file:///%EF%BF%BD%EF%BF%BD"};
    // Three times the bound in 48 deliveries: the parser has to go on dropping until a line break
    // comes, not start a new line each time the bound is passed. The next row does the same from
    // within an open string.
    QTest::newRow("megabytes without a line break") << QByteArray(3 * commandLineBound, 'x') << QStringList();
    QTest::newRow("megabytes of an open document")
        << ("{\"a\":\"" + QByteArray(3 * commandLineBound, 'x')) << QStringList();
    QTest::newRow("arrays nested thousands deep")
        << (QByteArray(5000, '[') + QByteArray(5000, ']') + '\n') << QStringList();
    // Each level holds just another command key, so the outermost command names nothing to carry
    // out and no signal is due. What counts is that 5000 levels do not bring the parser down, with
    // or without a line break.
    QByteArray deepCommand;
    for (int i = 0; i < 5000; ++i)
        deepCommand += "{\"command\":";
    deepCommand += "{\"showWindow\":false}" + QByteArray(5000, '}');
    QTest::newRow("commands nested thousands deep, one line") << (deepCommand + '\n') << QStringList();
    QTest::newRow("commands nested thousands deep, no line break") << deepCommand << QStringList();
    // 100000 bytes stay below the bound but take two deliveries, so the depth reached in the first
    // is carried into the second.
    QTest::newRow("unclosed arrays, no line break") << QByteArray(100000, '[') << QStringList();
    // The line feed is a literal of its own because \n inside the raw string would be two plain
    // characters.
    QTest::newRow("number out of double range") << QByteArray(R"({"command":{"showId":{"id":-1e999}}})"
                                                              "\n")
                                                << QStringList();
}

void CommandParserTest::badInput_nextCommandStillWorks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);

    CommandParser parser;
    SignalRecord record(parser);
    const LogCapture log;
    for (qsizetype offset = 0; offset < bytes.size(); offset += megabyteChunk)
        parser.handleInputReceived(bytes.mid(offset, megabyteChunk));
    QCOMPARE(record.entries, expected);

    record.entries.clear();
    // The first line feed ends whatever line the bytes left open. Without it showLine would be
    // added to that line and be lost with it in rows such as the NUL bytes.
    parser.handleInputReceived((QStringLiteral("\n") + showLine + QStringLiteral("\n") + hideLine
                                + QStringLiteral("\n"))
                                   .toUtf8());
    QCOMPARE(record.entries, (QStringList{"showWindow true", "showWindow false"}));
}

void CommandParserTest::sizeBound_data()
{
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<qsizetype>("chunk");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("carriedOut");

    const QString lineFeed = QStringLiteral("\n");
    // The length counts the bytes before the line break. A chunk of twice the bound holds the
    // whole text, so the bound is tested within one delivery as well as over many.
    QTest::newRow("at the bound, one delivery") << commandLineBound << commandLineBound * 2 << lineFeed << true;
    QTest::newRow("at the bound, many deliveries") << commandLineBound << megabyteChunk << lineFeed << true;
    QTest::newRow("at the bound, no line break") << commandLineBound << megabyteChunk << QString() << true;
    QTest::newRow("over the bound, one delivery") << commandLineBound + 1 << commandLineBound * 2 << lineFeed << false;
    QTest::newRow("over the bound, many deliveries") << commandLineBound + 1 << megabyteChunk << lineFeed << false;
    QTest::newRow("over the bound, no line break") << commandLineBound + 1 << megabyteChunk << QString() << false;
}

void CommandParserTest::sizeBound()
{
    // For length 1048577 the text is 1048545 blanks and the 32 characters of hideLine. After 16
    // chunks just the last brace is missing, so the document is still open with 1048576 bytes
    // taken, and the next byte passes the bound.
    QFETCH(qsizetype, length);
    QFETCH(qsizetype, chunk);
    QFETCH(QString, end);
    QFETCH(bool, carriedOut);

    // Blanks first, so the document is still open when the bound is reached.
    const QByteArray text = (QString(length - hideLine.size(), QLatin1Char(' ')) + hideLine + end).toUtf8();
    CommandParser parser;
    SignalRecord record(parser);
    LogCapture log;
    for (qsizetype offset = 0; offset < text.size(); offset += chunk)
        parser.handleInputReceived(text.mid(offset, chunk));
    // Checked before the follow-up lines are sent, so the message has to come when the bound is
    // passed and not at a later line break. Comparing the whole list also shows that it is logged
    // once, however many deliveries the line took.
    QCOMPARE(log.lines(),
             carriedOut ? QStringList() : QStringList{"Debug: Dropped a command line longer than 1048576 bytes."});

    // The line break that ends a line still open carries it out.
    parser.handleInputReceived((QStringLiteral("\n") + showLine + QStringLiteral("\n")).toUtf8());
    // An overlong line is dropped whole, including the valid document at its end, and showLine
    // after the break is carried out in both cases.
    const QStringList expected
        = carriedOut ? QStringList{"showWindow false", "showWindow true"} : QStringList{"showWindow true"};
    QCOMPARE(record.entries, expected);
}

// Several documents on one line, as a host sending one per delivery without line breaks makes them: each is
// carried out, wherever the transport cuts the line.
void CommandParserTest::severalDocumentsOnALine_eachCarriedOut_data()
{
    QTest::addColumn<QStringList>("deliveries");

    // Holds a single showId on purpose: two in one delivery would be thinned out as a burst, and
    // the expected signals would then depend on the cut.
    const QString line = hideLine + showLine + idLine + QStringLiteral("\n");
    QTest::newRow("one delivery") << QStringList{line};
    QTest::newRow("cut after the first document") << QStringList{hideLine, line.mid(hideLine.size())};
    QTest::newRow("cut inside the second document")
        << QStringList{line.left(hideLine.size() + 5), line.mid(hideLine.size() + 5)};
    QTest::newRow("cut before the line break") << QStringList{line.chopped(1), QStringLiteral("\n")};
    // The line is plain ASCII, so each of its 111 characters is one byte and the parser gets it in
    // the smallest possible pieces.
    QStringList characters;
    for (const QChar c : line)
        characters << QString(c);
    QTest::newRow("one character per delivery") << characters;
    QTest::newRow("blank between the documents") << QStringList{
        hideLine + QStringLiteral("  "), showLine + QStringLiteral(" \t") + idLine + QStringLiteral("\n")};
}

void CommandParserTest::severalDocumentsOnALine_eachCarriedOut()
{
    QFETCH(QStringList, deliveries);

    CommandParser parser;
    SignalRecord record(parser);
    const LogCapture log;
    for (const QString &delivery : deliveries)
        parser.handleInputReceived(delivery.toUtf8());
    const QStringList all{"showWindow false", "showWindow true", "showId 1234 true"};
    QCOMPARE(record.entries, all);
    // Several documents on one line are accepted without a message, unlike the loose JSON of
    // looseInput_carriedOutAndLogged.
    QCOMPARE(log.lines(), QStringList());

    // The line feed at the end of the deliveries has closed the line, so nothing of it is left to
    // repeat or to spoil this one.
    parser.handleInputReceived((showLine + QStringLiteral("\n")).toUtf8());
    QCOMPARE(record.entries, all + QStringList{"showWindow true"});
}

// The ids of a burst that the reader could never see are dropped, and what the burst shows or holds back stays.
void CommandParserTest::keepNewestHelpIds_data()
{
    QTest::addColumn<QString>("commands");
    QTest::addColumn<QString>("kept");

    QTest::newRow("nothing") << ""
                             << "";
    QTest::newRow("one id") << "5"
                            << "5";
    QTest::newRow("unforced ids: the last") << "1 2 3"
                                            << "3";
    QTest::newRow("forced ids: the last") << "1! 2! 3!"
                                          << "3!";
    QTest::newRow("forced, then unforced: both, a held id must not undo the forced one") << "1! 2"
                                                                                         << "1! 2";
    QTest::newRow("unforced, then forced: both, the unforced one may be held") << "1 2!"
                                                                               << "1 2!";
    // The last forced id is 4 and the last unforced one 6. Since 4! stands before 6 in the input
    // it does so in the result, and 5 goes because 6 is newer and of its kind.
    QTest::newRow("mixed: the last of each kind, in their order") << "1 2! 3 4! 5 6"
                                                                  << "4! 6";
    QTest::newRow("mixed, forced last") << "1! 2 3! 4 5!"
                                        << "4 5!";
    QTest::newRow("the same id twice") << "7 7"
                                       << "7";
    QTest::newRow("a URL ends a burst") << "1 2 url 3 4"
                                        << "2 url 4";
    // The id 2 stays twice because one is forced and the other is not: the kind decides, not the
    // number. The show in the middle starts a new burst, so 3 and 4! are judged apart from the ids
    // before it.
    QTest::newRow("showWindow ends a burst") << "1! 2 2! show 3 4!"
                                             << "2 2! show 3 4!";
    QTest::newRow("other commands stay, repeated or not") << "show show url url"
                                                          << "show show url url";
    QTest::newRow("everything") << "url 1 2! 3 4 show 5! 6! url"
                                << "url 2! 4 show 6! url";
}

void CommandParserTest::keepNewestHelpIds()
{
    QFETCH(QString, commands);
    QFETCH(QString, kept);

    // The colons reach the free function past the slot of the same name, as in isStrictJson.
    QCOMPARE(textOf(::keepNewestHelpIds(commandsFrom(commands))), kept);
}

// The test class is defined in a source file and not in a header, so the code that moc generates
// for its Q_OBJECT has to be included below, after the class; without it the program does not
// link.
HELPVIEWER_TEST_GUILESS_MAIN(CommandParserTest)
#include "tst_commandparser.moc"
