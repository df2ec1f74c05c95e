#include "content/CSHIdMapper.h"

#include "content/TopicUrls.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

CSHIdMapper::CSHIdMapper(const QUrl &defaultPageUrl)
    : defaultUrl(defaultPageUrl)
{
    const QString helpFolder = QFileInfo(TopicUrls::localFileUrl(defaultPageUrl).toLocalFile()).dir().absolutePath();
    const QString aliasFilePath = helpFolder + QStringLiteral("/Data/Alias.xml");
    if (!QFileInfo::exists(aliasFilePath)) {
        qDebug() << "Could not populate Id map. The file '" << aliasFilePath << "' does not exist.";
        return;
    }
    QFile file(aliasFilePath);
    // Not in text mode: that strips every 0x0D byte, which corrupts UTF-16 files; the XML reader handles line ends.
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "Could not open file '" << aliasFilePath;
        return;
    }

    // The link is URL text relative to the Content folder and may carry a fragment or a query of its own. The
    // folder is a path, so it is escaped first: a '#', '%' or space in it stays part of the path.
    const QString contentFolderUrl
        = QUrl::fromLocalFile(helpFolder + QStringLiteral("/Content/")).toString(QUrl::FullyEncoded);

    QXmlStreamReader reader(&file);
    const QString mapName = QStringLiteral("Map");
    const QString linkName = QStringLiteral("Link");
    const QString idName = QStringLiteral("ResolvedId");
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != mapName)
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        if (!attributes.hasAttribute(linkName) || !attributes.hasAttribute(idName))
            continue;
        const QString link = attributes.value(linkName).toString();
        const int id = attributes.value(idName).toInt(nullptr, 10);
        idMap[id] = QUrl(contentFolderUrl + link, QUrl::TolerantMode);
    }
    if (reader.hasError())
        qDebug() << "Could not parse file '" << aliasFilePath << "': " << reader.errorString();
    if (idMap.empty())
        qDebug() << "Error: help id map not populated";
}

const QUrl &CSHIdMapper::getTopicUrl(int helpId) const
{
    const auto found = idMap.find(helpId);
    return found != idMap.end() ? found->second : defaultUrl;
}
