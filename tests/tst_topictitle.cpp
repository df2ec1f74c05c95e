/*
 * Pins down which title a help page is shown under. One test feeds pages held in memory to the
 * parser, for markup and character encodings; the other asks for the names of files, where a page
 * with no usable title falls back to its path. Those files are written once by initTestCase, and
 * the rows name them by path, so the tree and the rows must change together. The directory and the
 * address of the default page are shared and stay unchanged after that.
 */
#include "TestMain.h"
#include "TestTools.h"
#include "content/TopicTitle.h"

#include <QDir>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A QStringEncoder writes no byte order mark unless told to, so the rows put theirs in front
// themselves.
QByteArray encoded(QStringConverter::Encoding encoding, const QString &text)
{
    QStringEncoder encoder(encoding);
    return encoder.encode(text);
}

// The pages' bytes as written, not made by an encoder: a Qt without ICU has none for these.
const QByteArray cafeWindows1252("\x93" "Caf\xE9\x94 \x80");

// The heading in the body is there to be ignored: a page without a title has to give an empty
// string and not Heading.
QByteArray page(const QByteArray &head)
{
    return "<!DOCTYPE html>\n<html><head>" + head + "</head><body><h1>Heading</h1></body></html>";
}

} // namespace

class TopicTitleTest final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void fromHtml_data();
    void fromHtml();
    void topicName_data();
    void topicName();

private:
    QTemporaryDir root;
    QUrl defaultPage;
};

void TopicTitleTest::initTestCase()
{
    QVERIFY(root.isValid());
    defaultPage = QUrl::fromLocalFile(root.filePath(QStringLiteral("Help/Default.htm")));
    const QString content = root.filePath(QStringLiteral("Help/Content/"));
    QVERIFY(writeFile(content + QStringLiteral("Walls/Titled.htm"), page("<title>Wall &amp; Roof Joins</title>")));
    QVERIFY(writeFile(content + QStringLiteral("Walls/Untitled.htm"), page("<meta charset='utf-8'>")));
    // Once the entity is decoded only white space is left, so this title counts as none.
    QVERIFY(writeFile(content + QStringLiteral("Walls/Blank title.htm"), page("<title> &nbsp; </title>")));
    // A title past the part that is read counts as none.
    QVERIFY(
        writeFile(content + QStringLiteral("Walls/Late.htm"),
                  page("<style>" + QByteArray(int(TopicTitle::maxHeadBytes), ' ') + "</style><title>Late</title>")));
    QVERIFY(QDir().mkpath(content + QStringLiteral("Walls/Folder.htm")));
    QVERIFY(writeFile(root.filePath(QStringLiteral("Help/Default.htm")), page("<title>The Help</title>")));
}

void TopicTitleTest::fromHtml_data()
{
    QTest::addColumn<QByteArray>("html");
    // QTest stores a bare string literal in a row as a QString, which suits this column; the html
    // column needs a real QByteArray.
    QTest::addColumn<QString>("title");

    QTest::newRow("utf-8 meta") << page("<meta charset=\"utf-8\"><title>Wall Defaults</title>") << "Wall Defaults";
    QTest::newRow("upper case, attributes") << page("<TITLE lang=en>Wall Defaults</Title>") << "Wall Defaults";
    QTest::newRow("white space folded") << page("<title>\n   Wall\t\tDefaults \r\n</title>") << "Wall Defaults";
    QTest::newRow("entities") << page("<title>Walls &amp; Roofs &rsaquo; &#8220;Joins&#x201D; &eacute;</title>")
                              << QString::fromUtf8("Walls & Roofs \u203a \u201cJoins\u201d \u00e9");
    // Left as written, even &amp when its semicolon is missing.
    QTest::newRow("unknown or unterminated entity kept")
        << page("<title>&bogus; &amp A&B</title>") << "&bogus; &amp A&B";
    // 0, the first value past the last code point U+10FFFF and a number too big for 32 bits each
    // become U+FFFD.
    QTest::newRow("numeric reference out of range")
        << page("<title>a&#0;b&#x110000;c&#99999999999;</title>") << QString::fromUtf8("a\ufffdb\ufffdc\ufffd");
    QTest::newRow("markup in the title is text") << page("<title>1 < 2 <b>bold</b></title>") << "1 < 2 <b>bold</b>";
    QTest::newRow("title in a comment skipped") << page("<!-- <title>Old</title> --><title>New</title>") << "New";
    QTest::newRow("title in a script skipped")
        << page("<script>document.write('<title>x</title>')</script><title>Real</title>") << "Real";
    // Ending the tag at the quoted angle bracket would leave the second attribute as text, and the
    // title tag quoted in it would be taken for the real one.
    QTest::newRow("quoted > in an attribute") << page("<meta name=\"a>b\" content='<title>no'><title>T</title>") << "T";
    QTest::newRow("end tag needs its whole name") << page("<title>A</titles>B</title>") << "A</titles>B";
    QTest::newRow("no title") << page("<meta charset=utf-8>") << "";
    QTest::newRow("title after the body start") << QByteArray("<html><body><svg><title>Icon</title></svg>") << "";
    QTest::newRow("never closed") << QByteArray("<html><head><title>Cut off") << "";
    QTest::newRow("empty") << QByteArray() << "";

    // The same text as cafeWindows1252: 0x93, 0x94 and 0x80 are the curly quotes and the euro sign
    // there but control characters in Latin-1, so a wrong choice between the two shows.
    const QString cafe = QString::fromUtf8("\u201cCaf\u00e9\u201d \u20ac");
    QTest::newRow("meta windows-1252") << page("<meta charset=windows-1252><title>" + cafeWindows1252 + "</title>")
                                       << cafe;
    // Differs from TextEncodings::decode, which is expected to keep real Latin-1 for this label.
    QTest::newRow("http-equiv iso-8859-1 read as windows-1252")
        << page("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\"><title>"
                + cafeWindows1252 + "</title>")
        << cafe;
    // Code pages of localised help, each decoded by the platform.
    QTest::newRow("meta shift_jis") << page("<meta charset='Shift_JIS'><title>\x95\xC7\x82\xCC\x90\xDD\x92\xE8</title>")
                                    << QString::fromUtf8("\u58c1\u306e\u8a2d\u5b9a");
    QTest::newRow("http-equiv windows-1251")
        << page("<meta http-equiv='Content-Type' content='text/html; charset=windows-1251'>"
                "<title>\xD1\xF2\xE5\xED\xFB \xE8 \xEA\xF0\xFB\xF8\xE8</title>")
        << QString::fromUtf8("\u0421\u0442\u0435\u043d\u044b \u0438 \u043a\u0440\u044b\u0448\u0438");
    QTest::newRow("meta gb2312") << page("<meta charset=gb2312><title>\xC7\xBD\xCC\xE5\xC9\xE8\xD6\xC3</title>")
                                 << QString::fromUtf8("\u5899\u4f53\u8bbe\u7f6e");
    // A trail byte that is ASCII's ']' is no end of anything.
    QTest::newRow("meta big5") << page("<meta charset=Big5><title>\xC0\xF0\xC5\xE9\xB3]\xA9w</title>")
                               << QString::fromUtf8("\u7246\u9ad4\u8a2d\u5b9a");
    QTest::newRow("meta euc-kr") << page("<meta charset=euc-kr><title>\xBA\xAE \xBC\xB3\xC1\xA4</title>")
                                 << QString::fromUtf8("\ubcbd \uc124\uc815");
    // The literal is split because a hex escape takes in all hex digits that follow, here the c of
    // ciany.
    QTest::newRow("meta iso-8859-2") << page("<meta charset=iso-8859-2><title>\xA6" "ciany</title>")
                                     << QString::fromUtf8("\u015aciany");
    QTest::newRow("unknown charset, valid utf-8")
        << page("<meta charset=x-unheard-of><title>" + cafe.toUtf8() + "</title>") << cafe;
    // 0x93 cannot begin a UTF-8 character, so these bytes are not valid UTF-8 and windows-1252 is
    // the last resort.
    QTest::newRow("unknown charset, not utf-8")
        << page("<meta charset=x-unheard-of><title>" + cafeWindows1252 + "</title>") << cafe;
    QTest::newRow("no charset, valid utf-8") << page("<title>" + cafe.toUtf8() + "</title>") << cafe;
    QTest::newRow("no charset, not utf-8") << page("<title>" + cafeWindows1252 + "</title>") << cafe;
    // A meta tag that can be read byte by byte shows that the page is not UTF-16, so its claim is
    // ignored and the bytes are taken as UTF-8.
    QTest::newRow("meta utf-16 in bytes that are no utf-16")
        << page("<meta charset=utf-16><title>" + cafe.toUtf8() + "</title>") << cafe;
    QTest::newRow("utf-8 bom") << "\xEF\xBB\xBF" + page("<title>" + cafe.toUtf8() + "</title>") << cafe;
    // The curly quotes and the euro sign are not in Latin-1, so the page is widened with a
    // placeholder, an @ that occurs nowhere else in it, and the text is put in afterwards.
    const QString utf16Page = QString::fromLatin1(page("<title>@</title>")).replace(QLatin1Char('@'), cafe);
    QTest::newRow("utf-16le bom") << "\xFF\xFE" + encoded(QStringConverter::Utf16LE, utf16Page) << cafe;
    QTest::newRow("utf-16be bom") << "\xFE\xFF" + encoded(QStringConverter::Utf16BE, utf16Page) << cafe;
    QTest::newRow("bom wins over meta") << "\xEF\xBB\xBF"
            + page("<meta charset=windows-1252><title>" + cafe.toUtf8() + "</title>")
                                        << cafe;
}

void TopicTitleTest::fromHtml()
{
    QFETCH(QByteArray, html);
    QFETCH(QString, title);
    QCOMPARE(TopicTitle::fromHtml(html), title);
}

void TopicTitleTest::topicName_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");

    QTest::newRow("titled") << "Help/Content/Walls/Titled.htm"
                            << "Wall & Roof Joins";
    QTest::newRow("untitled: path under Content") << "Help/Content/Walls/Untitled.htm"
                                                  << "Walls/Untitled.htm";
    QTest::newRow("blank title") << "Help/Content/Walls/Blank title.htm"
                                 << "Walls/Blank title.htm";
    QTest::newRow("title beyond what is read") << "Help/Content/Walls/Late.htm"
                                               << "Walls/Late.htm";
    // A file that is not there is named by its path as well and is no error.
    QTest::newRow("missing file") << "Help/Content/Walls/Gone.htm"
                                  << "Walls/Gone.htm";
    QTest::newRow("a folder") << "Help/Content/Walls/Folder.htm"
                              << "Walls/Folder.htm";
    QTest::newRow("the default page, for an id the map lacks") << "Help/Default.htm"
                                                               << "The Help";
}

void TopicTitleTest::topicName()
{
    QFETCH(QString, file);
    QFETCH(QString, name);
    QUrl url = QUrl::fromLocalFile(root.filePath(file));
    // Each address gets a fragment, which must affect neither the file that is read nor the name.
    // It is set separately because fromLocalFile would take a # as part of the file name.
    url.setFragment(QStringLiteral("Layers"));
    QCOMPARE(TopicTitle::topicName(url, defaultPage), name);
}

HELPVIEWER_TEST_GUILESS_MAIN(TopicTitleTest)
#include "tst_topictitle.moc"
