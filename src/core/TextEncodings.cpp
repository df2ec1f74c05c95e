#include "core/TextEncodings.h"

#include <QStringDecoder>

#include <array>
#include <cstddef>

#ifdef Q_OS_WIN
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstring>
#endif

namespace {

constexpr unsigned char firstC1Byte = 0x80;

// Where windows-1252 differs from Latin-1: bytes 0x80 to 0x9F.
// clang-format off
constexpr std::array<char16_t, 32> windows1252C1 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
// clang-format on

#ifdef Q_OS_WIN
struct CodePage
{
    const char *label;
    UINT number;
};

// The labels that pages of help write for the system's code pages; sorted by label in byte order.
// clang-format off
constexpr CodePage codePages[] = {
    {"big5", 950}, {"big5-hkscs", 950}, {"chinese", 936}, {"cn-big5", 950}, {"cp1250", 1250}, {"cp1251", 1251},
    {"cp1253", 1253}, {"cp1254", 1254}, {"cp1255", 1255}, {"cp1256", 1256}, {"cp1257", 1257}, {"cp1258", 1258},
    {"cp866", 866}, {"cp874", 874}, {"cp932", 932}, {"cp936", 936}, {"cp949", 949}, {"cp950", 950},
    {"csbig5", 950}, {"cseuckr", 949}, {"csgb2312", 936}, {"csshiftjis", 932}, {"euc-jp", 20932}, {"euc-kr", 949},
    {"gb18030", 54936}, {"gb2312", 936}, {"gbk", 936}, {"ibm866", 866}, {"iso-2022-jp", 50220},
    {"iso-8859-13", 28603}, {"iso-8859-15", 28605}, {"iso-8859-2", 28592}, {"iso-8859-3", 28593},
    {"iso-8859-4", 28594}, {"iso-8859-5", 28595}, {"iso-8859-6", 28596}, {"iso-8859-7", 28597},
    {"iso-8859-8", 28598}, {"iso-8859-9", 28599}, {"koi8-r", 20866}, {"koi8-u", 21866}, {"ks_c_5601-1987", 949},
    {"ms_kanji", 932}, {"shift-jis", 932}, {"shift_jis", 932}, {"sjis", 932}, {"tis-620", 874},
    {"windows-1250", 1250}, {"windows-1251", 1251}, {"windows-1253", 1253}, {"windows-1254", 1254},
    {"windows-1255", 1255}, {"windows-1256", 1256}, {"windows-1257", 1257}, {"windows-1258", 1258},
    {"windows-31j", 932}, {"windows-874", 874}, {"windows-936", 936}, {"windows-949", 949}, {"x-sjis", 932},
};
// clang-format on

std::optional<QString> decodeWithSystem(const QByteArray &label, QByteArrayView bytes)
{
    const auto less = [](const CodePage &entry, const char *wanted) { return std::strcmp(entry.label, wanted) < 0; };
    const auto *found = std::lower_bound(std::begin(codePages), std::end(codePages), label.constData(), less);
    if (found == std::end(codePages) || std::strcmp(found->label, label.constData()) != 0
        || !IsValidCodePage(found->number))
        return std::nullopt;
    if (bytes.isEmpty())
        return QString();
    if (bytes.size() > INT_MAX)
        return std::nullopt;
    const int size = int(bytes.size());
    // Never more UTF-16 units than bytes in these code pages; invalid bytes become the code page's default.
    QString text(size, Qt::Uninitialized);
    const int written = MultiByteToWideChar(found->number, 0, bytes.data(), size,
                                            reinterpret_cast<wchar_t *>(text.data()), size);
    if (written <= 0)
        return std::nullopt;
    text.truncate(written);
    return text;
}
#endif

} // namespace

namespace TextEncodings {

QString fromWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes) {
        const std::size_t value = static_cast<unsigned char>(byte);
        const bool c1 = value >= firstC1Byte && value < firstC1Byte + windows1252C1.size();
        *out++ = QChar(c1 ? windows1252C1[value - firstC1Byte] : char16_t(value));
    }
    return text;
}

std::optional<QString> decode(QByteArrayView label, QByteArrayView bytes)
{
    const QByteArray name = label.toByteArray().toLower();
    if (name == "windows-1252")
        return fromWindows1252(bytes);
    // Qt's own converters, the same on every platform: the Unicode encodings and Latin-1. Not the system's, which
    // would read a page differently from one machine to the next.
    const std::optional<QStringConverter::Encoding> own = QStringConverter::encodingForName(name.constData());
    if (own == QStringConverter::System)
        return std::nullopt;
    if (own)
        return QStringDecoder(*own).decode(bytes);
#ifdef Q_OS_WIN
    return decodeWithSystem(name, bytes);
#else
    QStringDecoder decoder(name.constData());
    if (!decoder.isValid())
        return std::nullopt;
    return decoder.decode(bytes);
#endif
}

} // namespace TextEncodings
