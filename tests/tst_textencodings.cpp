/*
 * Checks how bytes become text, from two sides. Windows-1252 is compared byte by byte with a
 * second decoder, the platform's own, and skipped where there is none. Decoding by label is
 * checked against byte strings written out by hand, so the expected texts depend on no other
 * decoder. An empty optional stands for a label that is refused, which is not the same as an empty
 * text.
 */
#include "TestMain.h"
#include "core/TextEncodings.h"

#include <QStringDecoder>
#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include <optional>

namespace {

constexpr int byteValues = 256;
constexpr unsigned windows1252CodePage = 1252;

// Windows-1252 as a second implementation reads it: the system's code page on Windows, ICU on Linux.
std::optional<QString> platformWindows1252(char byte)
{
#ifdef Q_OS_WIN
    wchar_t unit = 0;
    // One byte has to give exactly one UTF-16 unit; MultiByteToWideChar returns 0 when it fails,
    // and then there is nothing to compare with.
    if (MultiByteToWideChar(windows1252CodePage, 0, &byte, 1, &unit, 1) != 1)
        return std::nullopt;
    return QString(QChar(char16_t(unit)));
#else
    // Only the Windows branch uses the constant, so this keeps other builds from warning about it.
    Q_UNUSED(windows1252CodePage);
    QStringDecoder decoder("windows-1252");
    if (!decoder.isValid())
        return std::nullopt;
    return decoder.decode(QByteArrayView(&byte, 1));
#endif
}

} // namespace

class TextEncodingsTest final : public QObject
{
    Q_OBJECT
private slots:
    void windows1252_everyByteAsThePlatformReadsIt();
    void decode_data();
    void decode();
    void decode_cutInsideACharacter_keepsWhatCameBefore();
};

void TextEncodingsTest::windows1252_everyByteAsThePlatformReadsIt()
{
    int compared = 0;
    // Counted in an int: an 8-bit char cannot reach 256, so the loop would not end.
    for (int value = 0; value < byteValues; ++value) {
        const char byte = char(value);
        const std::optional<QString> expected = platformWindows1252(byte);
        if (!expected)
            QSKIP("this platform has no windows-1252 of its own to compare with");
        // The view carries its length, so the value 0 is compared as a byte too and does not end a
        // string.
        QCOMPARE(TextEncodings::fromWindows1252(QByteArrayView(&byte, 1)), *expected);
        ++compared;
    }
    QCOMPARE(compared, byteValues);
}

void TextEncodingsTest::decode_data()
{
    QTest::addColumn<QByteArray>("label");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<std::optional<QString>>("text");

    const auto text = [](const char *utf8) { return std::optional<QString>(QString::fromUtf8(utf8)); };
    QTest::newRow("windows-1252, any case") << QByteArray("Windows-1252") << QByteArray("\x80 \x9F") << text("€ Ÿ");
    QTest::newRow("utf-8") << QByteArray("UTF-8") << QByteArray("\xE2\x82\xAC") << text("€");
    // Real Latin-1 here: 0x80 becomes the control character U+0080, in UTF-8 C2 80, and not the
    // euro sign that windows-1252 has there.
    QTest::newRow("latin-1 by Qt") << QByteArray("ISO-8859-1") << QByteArray("\x80\xE9") << text("\xC2\x80\xC3\xA9");
    QTest::newRow("shift_jis") << QByteArray("shift_jis") << QByteArray("\x95\xC7\x82\xCC") << text("壁の");
    QTest::newRow("shift_jis alias sjis") << QByteArray("SJIS") << QByteArray("\x95\xC7\x82\xCC") << text("壁の");
    // In Shift_JIS the yen sign's byte and in Big5 a ']' can be the second byte of a character.
    QTest::newRow("shift_jis trail byte 0x5C") << QByteArray("shift_jis") << QByteArray("\x95\x5C") << text("表");
    QTest::newRow("big5") << QByteArray("big5") << QByteArray("\xB3]\xA9w") << text("設定");
    QTest::newRow("gbk") << QByteArray("gbk") << QByteArray("\xC7\xBD") << text("墙");
    QTest::newRow("euc-kr") << QByteArray("euc-kr") << QByteArray("\xBA\xAE") << text("벽");
    QTest::newRow("windows-1250") << QByteArray("windows-1250") << QByteArray("\x8C\xB9") << text("Śą");
    QTest::newRow("koi8-r") << QByteArray("koi8-r") << QByteArray("\xF3\xD4") << text("Ст");
    QTest::newRow("empty text") << QByteArray("shift_jis") << QByteArray() << text("");
    QTest::newRow("unknown label") << QByteArray("x-unheard-of") << QByteArray("abc") << std::optional<QString>();
    QTest::newRow("empty label") << QByteArray() << QByteArray("abc") << std::optional<QString>();
    // The system's code page would read a page differently on every machine.
    QTest::newRow("the locale's encoding") << QByteArray("locale") << QByteArray("abc") << std::optional<QString>();
}

void TextEncodingsTest::decode()
{
    QFETCH(QByteArray, label);
    QFETCH(QByteArray, bytes);
    QFETCH(std::optional<QString>, text);
    QCOMPARE(TextEncodings::decode(label, bytes), text);
}

void TextEncodingsTest::decode_cutInsideACharacter_keepsWhatCameBefore()
{
    // A page's head is read up to a bound that may fall between the two bytes of a character.
    const std::optional<QString> text = TextEncodings::decode("shift_jis", "\x95\xC7\x82");
    QVERIFY(text);
    QVERIFY2(text->startsWith(QString::fromUtf8("壁")), qPrintable(*text));
    // 95 C7 is the whole first character and 82 only the lead byte of the next, so one more
    // character, such as a replacement mark, may follow but no more.
    QVERIFY(text->size() <= 2);
}

HELPVIEWER_TEST_GUILESS_MAIN(TextEncodingsTest)
#include "tst_textencodings.moc"
