/*
 * Checks hostCommandFor() with a table of input lines, without a session or a socket. The data
 * method fills one row per case with the line and the expected kind, payload, wait time and part
 * of the error text; Qt Test then runs translatesLine() once for each row. The payloads are
 * compared byte for byte, so the order of the JSON keys and the lack of blanks are part of what is
 * checked.
 */
#include "HostCommand.h"
#include "TestMain.h"

#include <QTest>

// Lets the kind be stored in a QVariant, which the test table's columns need.
Q_DECLARE_METATYPE(HostCommand::Kind)

class TestHostCommand final : public QObject
{
    Q_OBJECT
private slots:
    void translatesLine_data();
    void translatesLine();
};

void TestHostCommand::translatesLine_data()
{
    using Kind = HostCommand::Kind;
    QTest::addColumn<QString>("line");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("waitMs");
    QTest::addColumn<QString>("errorPart");

    // The defaults state what a command must leave untouched: a row that names no payload, wait
    // time or error demands that they be empty or 0.
    const auto add
        = [](const char *name, const QString &line, Kind kind, const QByteArray &payload = {}, int waitMs = 0,
             const QString &errorPart = {}) { QTest::newRow(name) << line << kind << payload << waitMs << errorPart; };
    // An invalid line must also carry no payload and no wait time.
    const auto bad = [&add](const char *name, const QString &line, const char *errorPart) {
        add(name, line, Kind::Invalid, {}, 0, QString::fromUtf8(errorPart));
    };

    add("empty", QString(), Kind::Nothing);
    add("blanks only", QStringLiteral(" \t  "), Kind::Nothing);
    // The text after # would be a valid command, so this row fails if comments are not recognised
    // first.
    add("comment", QStringLiteral("# id 5"), Kind::Nothing);
    add("indented comment", QStringLiteral("   #quit"), Kind::Nothing);

    add("id", QStringLiteral("id 1234"), Kind::Send, R"({"command":{"showId":{"id":1234,"force":false}}})");
    add("id with surrounding blanks", QStringLiteral("  id \t 5  "), Kind::Send,
        R"({"command":{"showId":{"id":5,"force":false}}})");
    add("id negative", QStringLiteral("id -7"), Kind::Send, R"({"command":{"showId":{"id":-7,"force":false}}})");
    // 2147483647 and -2147483648 are the ends of the 32-bit range. The rows "id too large" and "id
    // too small" go one step beyond each.
    add("id largest", QStringLiteral("id 2147483647"), Kind::Send,
        R"({"command":{"showId":{"id":2147483647,"force":false}}})");
    add("id smallest", QStringLiteral("id -2147483648"), Kind::Send,
        R"({"command":{"showId":{"id":-2147483648,"force":false}}})");
    add("id forced", QStringLiteral("id! 42"), Kind::Send, R"({"command":{"showId":{"id":42,"force":true}}})");

    // The blank belongs to the URL: it neither splits the argument nor becomes %20.
    add("url with spaces", QStringLiteral("url file:///C:/ProgramData/Quillmoor Ardent/Help/Default.htm"), Kind::Send,
        R"({"command":{"showUrl":"file:///C:/ProgramData/Quillmoor Ardent/Help/Default.htm"}})");
    // The quotes, the backslash and the tab must be escaped for JSON, while the two non-ASCII
    // characters go out as plain UTF-8: U+00E9 as C3 A9 and U+65E5 as E6 97 A5.
    add("url escaped", QStringLiteral("url file:///a/\"q\"\\b\tc/\u00E9\u65E5.htm#x"), Kind::Send,
        QByteArrayLiteral("{\"command\":{\"showUrl\":\"file:///a/\\\"q\\\"\\\\b\\tc/\xC3\xA9\xE6\x97\xA5.htm#x\"}}"));
    // This character takes two UTF-16 units in a QString, but must come out as one four-byte UTF-8
    // sequence.
    add("url outside the basic plane", QStringLiteral("url x") + QString::fromUtf8("\xF0\x9F\x98\x80"), Kind::Send,
        QByteArrayLiteral("{\"command\":{\"showUrl\":\"x\xF0\x9F\x98\x80\"}}"));

    add("show", QStringLiteral("show"), Kind::Send, R"({"command":{"showWindow":true}})");
    add("hide", QStringLiteral("hide "), Kind::Send, R"({"command":{"showWindow":false}})");

    add("raw", QStringLiteral(R"(raw {"command":{"showWindow":true}})"), Kind::Send,
        R"({"command":{"showWindow":true}})");
    // Blanks between the word and its text are dropped, later ones are kept. The payload here is
    // not JSON, so raw text must pass unchecked.
    add("raw keeps inner and trailing blanks", QStringLiteral("raw   a \"  b  "), Kind::Send, "a \"  b  ");
    add("raw non-ASCII as UTF-8", QStringLiteral("raw \u00FC"), Kind::Send, "\xC3\xBC");

    add("wait", QStringLiteral("wait 250"), Kind::Wait, {}, 250);
    // Zero is a valid wait, told apart from a line without a wait by the kind alone.
    add("wait zero", QStringLiteral("wait 0"), Kind::Wait, {}, 0);
    add("quit", QStringLiteral("quit"), Kind::Quit);
    add("help", QStringLiteral("help"), Kind::Help);

    bad("unknown command", QStringLiteral("open 5"), "unknown command \"open\"");
    bad("help with an argument", QStringLiteral("help id"), "help: takes no argument");
    bad("commands are lower case", QStringLiteral("ID 5"), "unknown command \"ID\"");
    bad("id without value", QStringLiteral("id"), "missing help id");
    bad("forced id without value", QStringLiteral("id!  "), "missing help id");
    bad("id not a number", QStringLiteral("id abc"), "\"abc\" is not a 32-bit integer");
    // One more than the largest 32-bit value: it must be refused, not wrapped to a negative id.
    bad("id too large", QStringLiteral("id 2147483648"), "is not a 32-bit integer");
    bad("id too small", QStringLiteral("id -2147483649"), "is not a 32-bit integer");
    bad("id fraction", QStringLiteral("id 4.5"), "is not a 32-bit integer");
    bad("id hexadecimal", QStringLiteral("id 0x10"), "is not a 32-bit integer");
    bad("id two values", QStringLiteral("id 1 2"), "expects one help id");
    bad("url without value", QStringLiteral("url  "), "missing URL");
    bad("show with argument", QStringLiteral("show now"), "takes no argument");
    bad("quit with argument", QStringLiteral("quit 0"), "takes no argument");
    bad("raw without text", QStringLiteral("raw"), "missing text");
    bad("wait without value", QStringLiteral("wait"), "missing number of milliseconds");
    bad("wait negative", QStringLiteral("wait -1"), "is not a number of milliseconds");
    bad("wait not a number", QStringLiteral("wait soon"), "is not a number of milliseconds");
}

void TestHostCommand::translatesLine()
{
    QFETCH(QString, line);
    QFETCH(HostCommand::Kind, kind);
    QFETCH(QByteArray, payload);
    QFETCH(int, waitMs);
    QFETCH(QString, errorPart);

    const HostCommand command = hostCommandFor(line);
    QCOMPARE(command.kind, kind);
    QCOMPARE(command.payload, payload);
    QCOMPARE(command.waitMs, waitMs);
    // Only a part of the message is compared, so its other wording may change. A valid line must
    // leave the error empty.
    if (kind == HostCommand::Kind::Invalid)
        QVERIFY2(command.error.contains(errorPart), qPrintable(command.error));
    else
        QCOMPARE(command.error, QString());
}

HELPVIEWER_TEST_GUILESS_MAIN(TestHostCommand)
#include "tst_hostcommand.moc"
