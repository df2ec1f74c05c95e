#include "content/AliasFileReader.h"

#include "core/RegularFile.h"

#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <optional>

namespace {

using AliasFileReader::maxBytesWithoutMarkup;
using AliasFileReader::maxFileBytes;
using AliasFileReader::maxLinkLength;

// What the XML reader will decode as UTF-8: no UTF-16 or UTF-32 layout and no other encoding declared.
bool isUtf8Document(QByteArrayView head)
{
    if (head.size() >= 2 && (head[0] == '\0' || head[1] == '\0' || head.startsWith("\xFE\xFF")
                             || head.startsWith("\xFF\xFE")))
        return false;
    if (head.startsWith("\xEF\xBB\xBF"))
        head = head.sliced(3);
    if (!head.startsWith("<?xml"))
        return true;
    const qsizetype declarationEnd = head.indexOf("?>");
    const QByteArrayView declaration = head.first(declarationEnd < 0 ? head.size() : declarationEnd);
    // encoding = "name" or 'name', white space around the sign allowed; read by hand, as this runs on the map's
    // reading thread, where a regular expression's JIT stack faulted at thread exit under Windows.
    const qsizetype name = declaration.indexOf("encoding");
    if (name < 0)
        return true;
    qsizetype at = name + qsizetype(sizeof("encoding") - 1);
    const auto skipSpace = [&] {
        while (at < declaration.size() && QChar::isSpace(uchar(declaration[at])))
            ++at;
    };
    skipSpace();
    if (at >= declaration.size() || declaration[at] != '=')
        return true;
    ++at;
    skipSpace();
    if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\''))
        return true;
    const char quote = declaration[at++];
    const qsizetype end = declaration.indexOf(quote, at);
    if (end < 0)
        return true;
    const QByteArray encoding = declaration.sliced(at, end - at).toByteArray().toLower();
    return encoding == "utf-8" || encoding == "utf8";
}

// Finds malformed UTF-8 in a stream handed over in pieces, as the standard's decoder judges it.
class Utf8Checker final
{
public:
    // Where in the piece the first malformed sequence begins: 0 when one begun in an earlier piece turns out
    // malformed here, -1 when there is none so far.
    qsizetype firstMalformed(QByteArrayView piece)
    {
        qsizetype sequenceStart = 0;
        for (qsizetype i = 0; i < piece.size(); ++i) {
            const auto byte = static_cast<unsigned char>(piece[i]);
            if (needed > 0) {
                if (byte < lowest || byte > highest)
                    return sequenceStart;
                lowest = 0x80;
                highest = 0xBF;
                --needed;
                continue;
            }
            sequenceStart = i;
            if (byte < 0x80)
                continue;
            if (byte >= 0xC2 && byte <= 0xDF) {
                needed = 1;
            } else if (byte >= 0xE0 && byte <= 0xEF) {
                needed = 2;
                lowest = byte == 0xE0 ? 0xA0 : 0x80; // no overlong form
                highest = byte == 0xED ? 0x9F : 0xBF; // no surrogate
            } else if (byte >= 0xF0 && byte <= 0xF4) {
                needed = 3;
                lowest = byte == 0xF0 ? 0x90 : 0x80;
                highest = byte == 0xF4 ? 0x8F : 0xBF; // nothing beyond U+10FFFF
            } else {
                return i;
            }
        }
        return -1;
    }

private:
    int needed = 0;
    unsigned char lowest = 0x80;
    unsigned char highest = 0xBF;
};

// The alias file as the XML reader gets it: bounded, and ended where UTF-8 turns malformed. The reader decodes each
// read whole and drops all of it at a bad byte, which would lose the entries before the byte.
class AliasFileSource final : public QIODevice
{
public:
    enum class Stop
    {
        None,
        FileTooLarge,
        NoMarkup,
        MalformedUtf8
    };

    explicit AliasFileSource(QFile &file)
        : file(file)
    {
        open(QIODevice::ReadOnly);
    }

    bool isSequential() const override { return true; }
    Stop stop() const { return stopped; }
    qint64 bytesHandedOn() const { return handedOn; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (pending.isEmpty() && stopped == Stop::None)
            fill(maxSize);
        const qint64 size = std::min<qint64>(maxSize, pending.size());
        std::copy_n(pending.constData(), size, data);
        pending.remove(0, size);
        handedOn += size;
        return size;
    }

    qint64 writeData(const char *, qint64) override { return -1; }

private:
    void fill(qint64 maxSize)
    {
        const qint64 budget = maxFileBytes - handedOn;
        if (budget <= 0) {
            if (file.read(1).size() == 1)
                stopped = Stop::FileTooLarge;
            return;
        }
        pending = file.read(std::min(maxSize, budget));
        if (!utf8)
            utf8 = isUtf8Document(pending);
        if (*utf8) {
            if (const qsizetype malformed = checker.firstMalformed(pending); malformed >= 0) {
                pending.truncate(malformed);
                stopped = Stop::MalformedUtf8;
            }
        }
        if (cutRunWithoutMarkup())
            stopped = Stop::NoMarkup;
    }

    // Cuts the piece where a run without a '<' grows past the bound; true when it did. In UTF-16 a byte 0x3C is
    // not always a '<', which only makes runs shorter.
    bool cutRunWithoutMarkup()
    {
        for (qsizetype at = 0;;) {
            const qsizetype mark = pending.indexOf('<', at);
            const qsizetype runEnd = mark < 0 ? pending.size() : mark;
            bytesWithoutMarkup += runEnd - at;
            if (bytesWithoutMarkup > maxBytesWithoutMarkup) {
                pending.truncate(runEnd - (bytesWithoutMarkup - maxBytesWithoutMarkup));
                return true;
            }
            if (mark < 0)
                return false;
            bytesWithoutMarkup = 0;
            at = mark + 1;
        }
    }

    QFile &file;
    QByteArray pending;
    qint64 handedOn = 0;
    qint64 bytesWithoutMarkup = 0;
    std::optional<bool> utf8;
    Utf8Checker checker;
    Stop stopped = Stop::None;
};

} // namespace

namespace AliasFileReader {

QString pathInHelpFolder(const QString &helpFolderPath)
{
    return helpFolderPath + QStringLiteral("/Data/Alias.xml");
}

Result read(const QString &aliasFilePath, const EntryHandler &onEntry, const SkipHandler &onSkip,
            const std::atomic<bool> *cancelled)
{
    const auto isCancelled = [cancelled] { return cancelled && cancelled->load(std::memory_order_relaxed); };
    // Not in text mode: that strips every 0x0D byte, which corrupts UTF-16 files; the XML reader handles line ends.
    QFile file(aliasFilePath);
    switch (openRegularFileForReading(file)) {
    case RegularFileOpening::Opened:
        break;
    case RegularFileOpening::Missing:
        return {Status::Missing, {}, 0};
    case RegularFileOpening::NotRegular:
        return {Status::NotRegular, {}, 0};
    case RegularFileOpening::Failed:
        return {Status::Unopenable, file.errorString(), 0};
    }

    AliasFileSource source(file);
    QXmlStreamReader reader(&source);
    const QString mapName = QStringLiteral("Map");
    const QString linkName = QStringLiteral("Link");
    const QString idName = QStringLiteral("ResolvedId");
    while (!reader.atEnd() && !reader.hasError() && !isCancelled()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != mapName)
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        const bool hasLink = attributes.hasAttribute(linkName);
        if (!hasLink || !attributes.hasAttribute(idName)) {
            if (onSkip)
                onSkip(reader.lineNumber(), hasLink ? Skip::NoResolvedId : Skip::NoLink);
            continue;
        }
        Entry entry;
        entry.lineNumber = reader.lineNumber();
        entry.link = attributes.value(linkName);
        if (entry.link.size() > maxLinkLength) {
            if (onSkip)
                onSkip(entry.lineNumber, Skip::LinkTooLong);
            continue;
        }
        entry.idText = attributes.value(idName);
        entry.id = entry.idText.toInt(&entry.idIsNumber, 10);
        onEntry(entry);
    }
    if (isCancelled())
        return {Status::Cancelled, {}, 0};
    // Where the read was cut short, the XML reader only saw the document end early.
    switch (source.stop()) {
    case AliasFileSource::Stop::FileTooLarge:
        return {Status::Bounded,
                QStringLiteral("only the first %1 bytes were read, the rest was skipped").arg(maxFileBytes),
                reader.lineNumber()};
    case AliasFileSource::Stop::NoMarkup:
        return {Status::Bounded,
                QStringLiteral("more than %1 bytes without markup after byte %2, the rest was skipped")
                    .arg(maxBytesWithoutMarkup)
                    .arg(source.bytesHandedOn() - maxBytesWithoutMarkup),
                reader.lineNumber()};
    case AliasFileSource::Stop::MalformedUtf8:
        return {Status::ParseError, QStringLiteral("Malformed UTF-8 at byte %1.").arg(source.bytesHandedOn()),
                reader.lineNumber()};
    case AliasFileSource::Stop::None:
        break;
    }
    if (reader.hasError())
        return {Status::ParseError, reader.errorString(), reader.lineNumber()};
    return {};
}

} // namespace AliasFileReader
