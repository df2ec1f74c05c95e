#include "content/CSHIdMapper.h"

#include "content/TopicUrls.h"
#include "core/RegularFile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

// Far beyond any help's alias map (a million entries take about 70 MB), and a bound on what one can take.
constexpr qint64 maxAliasFileBytes = 128 * 1024 * 1024;
// The XML reader holds a token whole (a text run, a tag with its attributes), in UTF-16; a Map element is a line.
constexpr qint64 maxBytesWithoutMarkup = 1024 * 1024;
// The longest path Windows knows; a link to a topic is shorter still.
constexpr qsizetype maxLinkLength = 32767;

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
    const QString declaration = QString::fromLatin1(head.first(declarationEnd < 0 ? head.size() : declarationEnd));
    static const QRegularExpression encodingPattern(QStringLiteral("encoding\\s*=\\s*[\"']([^\"']*)[\"']"));
    const QRegularExpressionMatch match = encodingPattern.match(declaration);
    if (!match.hasMatch())
        return true;
    const QString encoding = match.captured(1);
    return encoding.compare(QLatin1String("utf-8"), Qt::CaseInsensitive) == 0
        || encoding.compare(QLatin1String("utf8"), Qt::CaseInsensitive) == 0;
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
        const qint64 budget = maxAliasFileBytes - handedOn;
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

CSHIdMapper::CSHIdMapper(const QUrl &defaultPageUrl)
    : defaultUrl(defaultPageUrl)
    // With both policies the read runs on a thread of its own; only when no thread can be started is it deferred
    // to the first lookup.
    , loaded(std::async(std::launch::async | std::launch::deferred, &CSHIdMapper::readAliasFile,
                        TopicUrls::localFileUrl(defaultPageUrl).toLocalFile(), std::cref(cancelled))
                 .share())
{ }

CSHIdMapper::~CSHIdMapper()
{
    cancelled.store(true, std::memory_order_relaxed);
    loaded.wait();
}

CSHIdMapper::Table CSHIdMapper::readAliasFile(const QString &defaultPagePath, const std::atomic<bool> &cancelled)
{
    Table table;
    const QString helpFolder = QFileInfo(defaultPagePath).dir().absolutePath();
    const QString aliasFilePath = helpFolder + QStringLiteral("/Data/Alias.xml");
    // Not in text mode: that strips every 0x0D byte, which corrupts UTF-16 files; the XML reader handles line ends.
    QFile file(aliasFilePath);
    switch (openRegularFileForReading(file)) {
    case RegularFileOpening::Opened:
        break;
    case RegularFileOpening::Missing:
        qDebug() << "Could not populate Id map. The file '" << aliasFilePath << "' does not exist.";
        return table;
    case RegularFileOpening::NotRegular:
        qDebug() << "Could not populate Id map. The file '" << aliasFilePath << "' is not a regular file.";
        return table;
    case RegularFileOpening::Failed:
        qDebug() << "Could not open file '" << aliasFilePath;
        return table;
    }

    // The link is URL text relative to the Content folder and may carry a fragment or a query of its own. The
    // folder is a path, so it is escaped first: a '#', '%' or space in it stays part of the path.
    table.contentFolderUrl = QUrl::fromLocalFile(helpFolder + QStringLiteral("/Content/")).toString(QUrl::FullyEncoded);

    AliasFileSource source(file);
    QXmlStreamReader reader(&source);
    const QString mapName = QStringLiteral("Map");
    const QString linkName = QStringLiteral("Link");
    const QString idName = QStringLiteral("ResolvedId");
    qsizetype overlongLinks = 0;
    while (!reader.atEnd() && !reader.hasError() && !cancelled.load(std::memory_order_relaxed)) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != mapName)
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        if (!attributes.hasAttribute(linkName) || !attributes.hasAttribute(idName))
            continue;
        const QStringView link = attributes.value(linkName);
        if (link.size() > maxLinkLength) {
            ++overlongLinks;
            continue;
        }
        table.entries.push_back(
            {attributes.value(idName).toInt(nullptr, 10), quint32(link.size()), table.links.size()});
        table.links += link;
    }
    if (cancelled.load(std::memory_order_relaxed))
        return Table();
    if (overlongLinks > 0)
        qDebug() << "Skipped" << overlongLinks << "entries of the alias file '" << aliasFilePath
                 << "' whose Link is longer than" << maxLinkLength << "characters.";
    // Where the read was cut short, the reader only saw the document end early.
    switch (source.stop()) {
    case AliasFileSource::Stop::FileTooLarge:
        qDebug() << "Read only the first" << maxAliasFileBytes << "bytes of the alias file '" << aliasFilePath
                 << "': the rest was skipped.";
        break;
    case AliasFileSource::Stop::MalformedUtf8:
        qDebug() << "Could not parse file '" << aliasFilePath << "': " << "malformed UTF-8 at byte"
                 << source.bytesHandedOn();
        break;
    case AliasFileSource::Stop::NoMarkup:
        qDebug() << "Stopped reading the alias file '" << aliasFilePath << "' after" << source.bytesHandedOn()
                 << "bytes: more than" << maxBytesWithoutMarkup << "bytes without markup; the rest was skipped.";
        break;
    case AliasFileSource::Stop::None:
        if (reader.hasError())
            qDebug() << "Could not parse file '" << aliasFilePath << "': " << reader.errorString();
        break;
    }

    // Of several entries for one id the last in the file wins: the sort keeps file order within an id.
    std::vector<Entry> &entries = table.entries;
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.id < b.id; });
    auto kept = entries.begin();
    for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
        const auto next = std::next(entry);
        if (next == entries.end() || next->id != entry->id)
            *kept++ = *entry;
    }
    entries.erase(kept, entries.end());
    entries.shrink_to_fit();
    table.links.squeeze();

    if (entries.empty())
        qDebug() << "Error: help id map not populated";
    return table;
}

const CSHIdMapper::Table &CSHIdMapper::table() const
{
    return loaded.get();
}

const QUrl &CSHIdMapper::getTopicUrl(int helpId) const
{
    const Table &map = table();
    const auto found = std::lower_bound(map.entries.begin(), map.entries.end(), helpId,
                                        [](const Entry &entry, int id) { return entry.id < id; });
    if (found == map.entries.end() || found->id != helpId)
        return defaultUrl;
    const auto [made, isNew] = madeUrls.try_emplace(helpId);
    if (isNew) {
        QString text = map.contentFolderUrl;
        text += QStringView(map.links).sliced(found->linkStart, found->linkLength);
        made->second = QUrl(text, QUrl::TolerantMode);
    }
    return made->second;
}

std::size_t CSHIdMapper::size() const
{
    return table().entries.size();
}
