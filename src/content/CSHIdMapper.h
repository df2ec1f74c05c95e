#pragma once

#include <QUrl>

#include <map>

// The help folder's alias map: help id to the file URL of its topic, read once from Data/Alias.xml.
class CSHIdMapper final
{
public:
    explicit CSHIdMapper(const QUrl &defaultPageUrl);

    // The topic of the id, or the default page URL when the map lacks the id.
    const QUrl &getTopicUrl(int helpId) const;

    std::size_t size() const { return idMap.size(); }

private:
    std::map<int, QUrl> idMap;
    QUrl defaultUrl;
};
