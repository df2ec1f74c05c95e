/*
 * Finds a name for a help topic by reading the first bytes of its page as text. A topic URL leads
 * to a file, whose head is decoded, walked tag by tag up to the title or the body, and the title's
 * text then has its character references resolved; a page that yields no title is named by its
 * path. The same scanner runs twice over a head without a byte order mark: first over a Latin-1
 * reading to find the charset, then over the properly decoded text to find the title. Its two
 * methods share one position, so they must be called in document order.
 */
#include "content/TopicTitle.h"

#include "core/RegularFile.h"
#include "core/TextEncodings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// One row of the table that namedEntity() searches by halving. A new row must go in at its strcmp
// place, capitals before small letters, or lookups will miss names that are there.
struct Entity
{
    // Without the '&' and the ';', and case-sensitive: "Dagger" and "dagger" are different
    // characters.
    const char *name;
    char32_t codePoint;
};

// The named character references of HTML 4, which is what help authoring tools write; sorted by name in byte order.
// clang-format off
constexpr Entity entities[] = {
    {"AElig", 0xC6}, {"Aacute", 0xC1}, {"Acirc", 0xC2}, {"Agrave", 0xC0}, {"Alpha", 0x391}, {"Aring", 0xC5},
    {"Atilde", 0xC3}, {"Auml", 0xC4}, {"Beta", 0x392}, {"Ccedil", 0xC7}, {"Chi", 0x3A7}, {"Dagger", 0x2021},
    {"Delta", 0x394}, {"ETH", 0xD0}, {"Eacute", 0xC9}, {"Ecirc", 0xCA}, {"Egrave", 0xC8}, {"Epsilon", 0x395},
    {"Eta", 0x397}, {"Euml", 0xCB}, {"Gamma", 0x393}, {"Iacute", 0xCD}, {"Icirc", 0xCE}, {"Igrave", 0xCC},
    {"Iota", 0x399}, {"Iuml", 0xCF}, {"Kappa", 0x39A}, {"Lambda", 0x39B}, {"Mu", 0x39C}, {"Ntilde", 0xD1},
    {"Nu", 0x39D}, {"OElig", 0x152}, {"Oacute", 0xD3}, {"Ocirc", 0xD4}, {"Ograve", 0xD2}, {"Omega", 0x3A9},
    {"Omicron", 0x39F}, {"Oslash", 0xD8}, {"Otilde", 0xD5}, {"Ouml", 0xD6}, {"Phi", 0x3A6}, {"Pi", 0x3A0},
    {"Prime", 0x2033}, {"Psi", 0x3A8}, {"Rho", 0x3A1}, {"Scaron", 0x160}, {"Sigma", 0x3A3}, {"THORN", 0xDE},
    {"Tau", 0x3A4}, {"Theta", 0x398}, {"Uacute", 0xDA}, {"Ucirc", 0xDB}, {"Ugrave", 0xD9}, {"Upsilon", 0x3A5},
    {"Uuml", 0xDC}, {"Xi", 0x39E}, {"Yacute", 0xDD}, {"Yuml", 0x178}, {"Zeta", 0x396}, {"aacute", 0xE1},
    {"acirc", 0xE2}, {"acute", 0xB4}, {"aelig", 0xE6}, {"agrave", 0xE0}, {"alefsym", 0x2135}, {"alpha", 0x3B1},
    {"amp", 0x26}, {"and", 0x2227}, {"ang", 0x2220}, {"apos", 0x27}, {"aring", 0xE5}, {"asymp", 0x2248},
    {"atilde", 0xE3}, {"auml", 0xE4}, {"bdquo", 0x201E}, {"beta", 0x3B2}, {"brvbar", 0xA6}, {"bull", 0x2022},
    {"cap", 0x2229}, {"ccedil", 0xE7}, {"cedil", 0xB8}, {"cent", 0xA2}, {"chi", 0x3C7}, {"circ", 0x2C6},
    {"clubs", 0x2663}, {"cong", 0x2245}, {"copy", 0xA9}, {"crarr", 0x21B5}, {"cup", 0x222A}, {"curren", 0xA4},
    {"dArr", 0x21D3}, {"dagger", 0x2020}, {"darr", 0x2193}, {"deg", 0xB0}, {"delta", 0x3B4}, {"diams", 0x2666},
    {"divide", 0xF7}, {"eacute", 0xE9}, {"ecirc", 0xEA}, {"egrave", 0xE8}, {"empty", 0x2205}, {"emsp", 0x2003},
    {"ensp", 0x2002}, {"epsilon", 0x3B5}, {"equiv", 0x2261}, {"eta", 0x3B7}, {"eth", 0xF0}, {"euml", 0xEB},
    {"euro", 0x20AC}, {"exist", 0x2203}, {"fnof", 0x192}, {"forall", 0x2200}, {"frac12", 0xBD}, {"frac14", 0xBC},
    {"frac34", 0xBE}, {"frasl", 0x2044}, {"gamma", 0x3B3}, {"ge", 0x2265}, {"gt", 0x3E}, {"hArr", 0x21D4},
    {"harr", 0x2194}, {"hearts", 0x2665}, {"hellip", 0x2026}, {"iacute", 0xED}, {"icirc", 0xEE}, {"iexcl", 0xA1},
    {"igrave", 0xEC}, {"image", 0x2111}, {"infin", 0x221E}, {"int", 0x222B}, {"iota", 0x3B9}, {"iquest", 0xBF},
    {"isin", 0x2208}, {"iuml", 0xEF}, {"kappa", 0x3BA}, {"lArr", 0x21D0}, {"lambda", 0x3BB}, {"lang", 0x2329},
    {"laquo", 0xAB}, {"larr", 0x2190}, {"lceil", 0x2308}, {"ldquo", 0x201C}, {"le", 0x2264}, {"lfloor", 0x230A},
    {"lowast", 0x2217}, {"loz", 0x25CA}, {"lrm", 0x200E}, {"lsaquo", 0x2039}, {"lsquo", 0x2018}, {"lt", 0x3C},
    {"macr", 0xAF}, {"mdash", 0x2014}, {"micro", 0xB5}, {"middot", 0xB7}, {"minus", 0x2212}, {"mu", 0x3BC},
    {"nabla", 0x2207}, {"nbsp", 0xA0}, {"ndash", 0x2013}, {"ne", 0x2260}, {"ni", 0x220B}, {"not", 0xAC},
    {"notin", 0x2209}, {"nsub", 0x2284}, {"ntilde", 0xF1}, {"nu", 0x3BD}, {"oacute", 0xF3}, {"ocirc", 0xF4},
    {"oelig", 0x153}, {"ograve", 0xF2}, {"oline", 0x203E}, {"omega", 0x3C9}, {"omicron", 0x3BF}, {"oplus", 0x2295},
    {"or", 0x2228}, {"ordf", 0xAA}, {"ordm", 0xBA}, {"oslash", 0xF8}, {"otilde", 0xF5}, {"otimes", 0x2297},
    {"ouml", 0xF6}, {"para", 0xB6}, {"part", 0x2202}, {"permil", 0x2030}, {"perp", 0x22A5}, {"phi", 0x3C6},
    {"pi", 0x3C0}, {"piv", 0x3D6}, {"plusmn", 0xB1}, {"pound", 0xA3}, {"prime", 0x2032}, {"prod", 0x220F},
    {"prop", 0x221D}, {"psi", 0x3C8}, {"quot", 0x22}, {"rArr", 0x21D2}, {"radic", 0x221A}, {"rang", 0x232A},
    {"raquo", 0xBB}, {"rarr", 0x2192}, {"rceil", 0x2309}, {"rdquo", 0x201D}, {"real", 0x211C}, {"reg", 0xAE},
    {"rfloor", 0x230B}, {"rho", 0x3C1}, {"rlm", 0x200F}, {"rsaquo", 0x203A}, {"rsquo", 0x2019}, {"sbquo", 0x201A},
    {"scaron", 0x161}, {"sdot", 0x22C5}, {"sect", 0xA7}, {"shy", 0xAD}, {"sigma", 0x3C3}, {"sigmaf", 0x3C2},
    {"sim", 0x223C}, {"spades", 0x2660}, {"sub", 0x2282}, {"sube", 0x2286}, {"sum", 0x2211}, {"sup", 0x2283},
    {"sup1", 0xB9}, {"sup2", 0xB2}, {"sup3", 0xB3}, {"supe", 0x2287}, {"szlig", 0xDF}, {"tau", 0x3C4},
    {"there4", 0x2234}, {"theta", 0x3B8}, {"thetasym", 0x3D1}, {"thinsp", 0x2009}, {"thorn", 0xFE}, {"tilde", 0x2DC},
    {"times", 0xD7}, {"trade", 0x2122}, {"uArr", 0x21D1}, {"uacute", 0xFA}, {"uarr", 0x2191}, {"ucirc", 0xFB},
    {"ugrave", 0xF9}, {"uml", 0xA8}, {"upsih", 0x3D2}, {"upsilon", 0x3C5}, {"uuml", 0xFC}, {"weierp", 0x2118},
    {"xi", 0x3BE}, {"yacute", 0xFD}, {"yen", 0xA5}, {"yuml", 0xFF}, {"zeta", 0x3B6}, {"zwj", 0x200D},
    {"zwnj", 0x200C},
};
// clang-format on

constexpr char32_t replacementCharacter = 0xFFFD;
constexpr char32_t lastCodePoint = 0x10FFFF;
// The length of "thetasym". A longer name added to the table needs this raised, or namedEntity()
// turns it away before searching.
constexpr int longestEntityName = 8;

// Binary search for a name without its '&' and ';'. Case counts, so "Eta" gives U+0397 and "eta"
// U+03B7; an unknown name gives nothing, which the caller takes as leave the text alone.
std::optional<char32_t> namedEntity(QStringView name)
{
    if (name.size() > longestEntityName)
        return std::nullopt;
    // The pattern in resolveEntities() lets only ASCII letters and digits into a name, so nothing
    // is lost here, and the byte array ends in the zero that strcmp needs.
    const QByteArray key = name.toLatin1();
    const auto less = [](const Entity &entity, const char *wanted) { return std::strcmp(entity.name, wanted) < 0; };
    const auto *found = std::lower_bound(std::begin(entities), std::end(entities), key.constData(), less);
    // lower_bound gives the first row not less than the key, which for an unknown name is merely
    // its neighbour, or the end of the table; hence both tests, the end first.
    if (found == std::end(entities) || std::strcmp(found->name, key.constData()) != 0)
        return std::nullopt;
    return found->codePoint;
}

// Appends one code point, as a surrogate pair when it lies above U+FFFF. Numbers that are no
// character, such as &#0; or &#xD800;, become U+FFFD instead of vanishing.
void appendCodePoint(QString &text, char32_t codePoint)
{
    // Zero also stands for a number too big for 32 bits, because toUInt() returns 0 on overflow:
    // &#99999999999; ends up as U+FFFD.
    if (codePoint == 0 || codePoint > lastCodePoint || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        codePoint = replacementCharacter;
    text += QString::fromUcs4(&codePoint, 1);
}

// Character references as the title element's text has them; one that is not known stays as it was written.
QString resolveEntities(QStringView raw)
{
    // Group 1 holds decimal digits, group 2 hexadecimal ones, group 3 a name. The semicolon is
    // optional in the pattern so that &#169 without one still matches; for names it is demanded
    // further down.
    static const QRegularExpression reference(
        QStringLiteral("&(?:#([0-9]+)|#[xX]([0-9a-fA-F]+)|([A-Za-z][A-Za-z0-9]*));?"));
    QString text;
    // Everything before this index of raw is already in the result. The text is gone through once
    // and output is not looked at again, so "&amp;lt;" gives "&lt;" and not "<".
    qsizetype done = 0;
    QRegularExpressionMatchIterator matches = reference.globalMatch(raw);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        std::optional<char32_t> codePoint;
        // Exactly one group takes part in a match. A name without its semicolon falls through all
        // three branches and leaves codePoint empty, so "&copy 5" stays as written.
        if (match.hasCaptured(1))
            codePoint = match.capturedView(1).toUInt(nullptr, 10);
        else if (match.hasCaptured(2))
            codePoint = match.capturedView(2).toUInt(nullptr, 16);
        else if (match.capturedView(0).endsWith(QLatin1Char(';')))
            codePoint = namedEntity(match.capturedView(3));
        // Since done does not move, the skipped reference is copied with the plain text in front
        // of the next known one, or with the rest after the loop.
        if (!codePoint)
            continue;
        text += raw.mid(done, match.capturedStart() - done);
        appendCodePoint(text, *codePoint);
        done = match.capturedEnd();
    }
    text += raw.mid(done);
    return text;
}

// A walk over the tags of a document's beginning, enough to find what the head says: comments and the text of
// scripts and style sheets are passed over, so a "<title>" in them is not taken for the page's.
class TagScanner final
{
public:
    // Keeps only a view, so the string behind the text must outlive the scanner and every tag or
    // content view it hands out.
    explicit TagScanner(QStringView text)
        : text(text)
    { }

    // The next start tag's name in lower case and the text inside its angle brackets; false at the end.
    bool next(QString *name, QStringView *tag)
    {
        while (position < text.size()) {
            const qsizetype open = text.indexOf(QLatin1Char('<'), position);
            // No further '<' means no further tag.
            if (open < 0)
                break;
            if (text.mid(open).startsWith(QLatin1String("<!--"))) {
                // The search starts behind the four characters of "<!--", so its own dashes cannot
                // close it. A comment that is never closed swallows the rest of the text.
                const qsizetype close = text.indexOf(QLatin1String("-->"), open + 4);
                position = close < 0 ? text.size() : close + 3;
                continue;
            }
            // A '<' as the last character gives a null QChar, which is neither letter nor markup,
            // so the scan steps past it and ends.
            const QChar first = open + 1 < text.size() ? text.at(open + 1) : QChar();
            if (!isAsciiLetter(first)) {
                // An end tag, a doctype or a processing instruction; a '<' of the text itself is just text.
                const bool markup = first == QLatin1Char('/') || first == QLatin1Char('!') || first == QLatin1Char('?');
                // In "a < b" only the '<' is stepped over, so a real tag right after it is still
                // found; "</p>" or "<!DOCTYPE html>" is skipped whole.
                position = markup ? endOfTag(open + 1) : open + 1;
                continue;
            }
            qsizetype nameEnd = open + 1;
            while (nameEnd < text.size() && (isAsciiLetter(text.at(nameEnd)) || text.at(nameEnd).isDigit()))
                ++nameEnd;
            // Moving the position before returning lets textUntilEndTag() start right at the
            // element's content. The view handed out runs from the '<' through the closing '>', or
            // to the end of the text when the tag is cut off.
            position = endOfTag(nameEnd);
            *name = text.mid(open + 1, nameEnd - open - 1).toString().toLower();
            *tag = text.mid(open, position - open);
            return true;
        }
        position = text.size();
        return false;
    }

    // The text up to the end tag of the element just started, and the scan goes on after that tag; nothing
    // when the end tag is missing.
    std::optional<QStringView> textUntilEndTag(const QString &name)
    {
        // No '>' is part of the search text, because white space may come before it, as in
        // "</title >".
        const QString endTag = QStringLiteral("</") + name;
        for (qsizetype from = position;;) {
            const qsizetype end = text.indexOf(endTag, from, Qt::CaseInsensitive);
            if (end < 0) {
                // Giving up at the end of the text makes the following next() return false, so the
                // inside of an unclosed script is not read as tags.
                position = text.size();
                return std::nullopt;
            }
            const qsizetype after = end + endTag.size();
            // A longer name does not end the element: for "title", the "</titles>" in
            // "a</titles>b</title>" is passed over and the content is "a</titles>b". Only from
            // moves on, while position keeps marking where the content starts.
            if (after < text.size() && text.at(after).isLetterOrNumber()) {
                from = after;
                continue;
            }
            // Must be taken before position changes, as it is measured from there.
            const QStringView content = text.mid(position, end - position);
            position = endOfTag(after);
            return content;
        }
    }

private:
    static bool isAsciiLetter(QChar c)
    {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    }

    // Past the '>' that closes the tag, skipping quoted attribute values, which may hold a '>'.
    qsizetype endOfTag(qsizetype from) const
    {
        // Null while outside quotes, otherwise the character that must come again to end the
        // value: the '>' in content="a>b" and the apostrophe in "it's" are both passed over.
        QChar quote;
        for (qsizetype i = from; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quote = c;
            } else if (c == QLatin1Char('>')) {
                return i + 1;
            }
        }
        // A tag or quoted value left open, as where the head was cut off, takes up all that
        // remains.
        return text.size();
    }

    QStringView text;
    // Index of the next character to look at; at most text.size(), which is also how both methods
    // mark that nothing is left.
    qsizetype position = 0;
};

// Elements whose content is text even where it looks like tags. Callers must jump over it with
// textUntilEndTag() before asking for the next tag. The name is expected in lower case, as next()
// gives it.
bool isRawTextElement(const QString &name)
{
    return name == QLatin1String("script") || name == QLatin1String("style") || name == QLatin1String("textarea");
}

// The charset that a meta element names, looked for the way a browser's first look at the bytes does.
QByteArray metaCharset(const QByteArray &head)
{
    // Fits both forms, <meta charset="utf-8"> and content="text/html; charset=utf-8", since it is
    // run over the whole tag.
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*[\"']?\\s*([A-Za-z0-9._:+-]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Latin-1 turns each byte into one character and cannot fail, so ASCII markup is readable
    // before the encoding is known. The string needs a name of its own because the scanner only
    // views it.
    const QString text = QString::fromLatin1(head);
    TagScanner scanner(text);
    QString name;
    QStringView tag;
    while (scanner.next(&name, &tag)) {
        if (name == QLatin1String("meta")) {
            const QRegularExpressionMatch match = charset.match(tag);
            // Lower case, since decodeHead() and meansWindows1252() compare labels byte for byte.
            // A meta element without a charset does not end the search.
            if (match.hasMatch())
                return match.captured(1).toLatin1().toLower();
        } else if (name == QLatin1String("body")) {
            break;
        } else if (isRawTextElement(name)) {
            // Called only to move the scanner on; the content is of no use here.
            scanner.textUntilEndTag(name);
        }
    }
    return QByteArray();
}

// Old labels that browsers read as windows-1252, which has printable characters where Latin-1 has controls.
bool meansWindows1252(const QByteArray &label)
{
    return label == "iso-8859-1" || label == "latin1" || label == "us-ascii" || label == "ascii" || label == "l1"
        || label == "iso8859-1" || label == "cp1252";
}

// Turns the raw bytes into text, trying the surest evidence first: byte order mark, named charset,
// valid UTF-8, and last windows-1252. The mark itself is cut off so that it does not become a
// character of the text.
QString decodeHead(const QByteArray &head)
{
    if (head.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(head.mid(3));
    if (head.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringConverter::Utf16LE).decode(QByteArrayView(head).sliced(2));
    if (head.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringConverter::Utf16BE).decode(QByteArrayView(head).sliced(2));

    QByteArray label = metaCharset(head);
    // Bytes that could be read for the meta element are no UTF-16, whatever it says.
    if (label.startsWith("utf-16") || label.startsWith("utf16"))
        label = "utf-8";
    if (meansWindows1252(label))
        label = "windows-1252";
    // A label that the decoder gives no text for is treated like a missing one, and the guess
    // below decides.
    if (!label.isEmpty()) {
        if (std::optional<QString> text = TextEncodings::decode(label, head))
            return *text;
    }

    // The decoder keeps state, so a multi-byte character cut in two by the read limit is held back
    // as unfinished and not counted as an error; a stateless one would send a long UTF-8 page to
    // windows-1252.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(head);
    if (!utf8.hasError())
        return text;
    // For instance, a lone byte E9 followed by a space is not valid UTF-8 and is read here as "é".
    return TextEncodings::fromWindows1252(head);
}

} // namespace

namespace TopicTitle {

// The first title element decides, even when it is empty or its end tag lies beyond the bytes
// given; both give an empty result.
QString fromHtml(const QByteArray &head)
{
    const QString text = decodeHead(head);
    TagScanner scanner(text);
    QString name;
    QStringView tag;
    while (scanner.next(&name, &tag)) {
        if (name == QLatin1String("title")) {
            const std::optional<QStringView> content = scanner.textUntilEndTag(name);
            // White space is folded after the references are resolved, so those that stand for
            // spaces fold too: "A&nbsp;&nbsp; B" becomes "A B".
            return content ? resolveEntities(*content).simplified() : QString();
        }
        if (name == QLatin1String("body"))
            break;
        if (isRawTextElement(name))
            scanner.textUntilEndTag(name);
    }
    return QString();
}

QString fromFile(const QString &path)
{
    // A pipe or a device would block or never end; only plain files are read, judged on the opened file.
    QFile file(path);
    if (openRegularFileForReading(file) != RegularFileOpening::Opened)
        return QString();
    // At most maxHeadBytes are read, and a failed read gives no bytes and therefore no title. The
    // file closes when it goes out of scope.
    return fromHtml(file.read(maxHeadBytes));
}

// Tries names from the most to the least telling: title, path under Content, path under the help
// folder, full path. With the default page /h/Default.htm, an untitled /h/Content/a/b.htm is
// "a/b.htm", /h/x.htm is "x.htm", and /tmp/y.htm keeps its full path.
QString topicName(const QUrl &topicUrl, const QUrl &defaultPageUrl)
{
    if (!topicUrl.isLocalFile())
        return topicUrl.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveFragment);
    // The local file name leaves out query and fragment, so a topic URL with an anchor still opens
    // its page.
    const QString path = topicUrl.toLocalFile();
    const QString title = fromFile(path);
    if (!title.isEmpty())
        return title;
    const QDir helpFolder = QFileInfo(defaultPageUrl.toLocalFile()).dir();
    const QString underContent = QDir(helpFolder.filePath(QStringLiteral("Content"))).relativeFilePath(path);
    // A leading ".." means the path climbs out of the folder. The comparison works on the path's
    // text, so it also names a file that does not exist.
    if (!underContent.startsWith(QLatin1String("..")))
        return underContent;
    const QString underHelp = helpFolder.relativeFilePath(path);
    return underHelp.startsWith(QLatin1String("..")) ? QDir::toNativeSeparators(path) : underHelp;
}

} // namespace TopicTitle
