#include "content/AliasFileReader.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <limits>

namespace AliasFileReader {

QString pathInHelpFolder(const QString &helpFolderPath)
{
    return helpFolderPath + QStringLiteral("/Data/Alias.xml");
}

Result read(const QString &aliasFilePath, const EntryHandler &onEntry, const SkipHandler &onSkip,
            const std::atomic<bool> *cancelled)
{
    const auto isCancelled = [cancelled] { return cancelled && cancelled->load(std::memory_order_relaxed); };
    if (!QFileInfo::exists(aliasFilePath))
        return {Status::Missing, {}, 0};
    QFile file(aliasFilePath);
    // Not in text mode: that strips every 0x0D byte, which corrupts UTF-16 files; the XML reader handles line ends.
    if (!file.open(QIODevice::ReadOnly))
        return {Status::Unopenable, file.errorString(), 0};

    QXmlStreamReader reader(&file);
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
        if (entry.link.size() > std::numeric_limits<quint32>::max()) {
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
    if (reader.hasError())
        return {Status::ParseError, reader.errorString(), reader.lineNumber()};
    return {};
}

} // namespace AliasFileReader
