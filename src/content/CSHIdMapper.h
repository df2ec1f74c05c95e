#pragma once

#include <QString>
#include <QUrl>

#include <atomic>
#include <future>
#include <unordered_map>
#include <vector>

// The help folder's alias map: help id to the file URL of its topic, read once from Data/Alias.xml. The file is
// read on a thread of its own, started by the constructor, so that the first frame need not wait for it; the first
// lookup waits for the read if it has not finished. Only a regular file is read, and only so much of it (its size,
// a run without markup, a link's length) that no file can fill memory; what is skipped is logged.
class CSHIdMapper final
{
public:
    explicit CSHIdMapper(const QUrl &defaultPageUrl);
    ~CSHIdMapper();
    Q_DISABLE_COPY_MOVE(CSHIdMapper)

    // The topic of the id, or the default page URL when the map lacks the id. The reference stays valid as long as
    // the mapper: a topic's URL is made at its id's first lookup and kept. Any thread may look up, but one at a
    // time.
    const QUrl &getTopicUrl(int helpId) const;

    // Waits for the read, as a lookup does.
    std::size_t size() const;
    bool contains(int helpId) const;
    // The read has ended: a lookup would not wait.
    bool isLoaded() const;

private:
    struct Entry
    {
        int id = 0;
        quint32 linkLength = 0;
        qsizetype linkStart = 0;
    };
    // Each id once, sorted; the links one after another in a single string.
    struct Table
    {
        std::vector<Entry> entries;
        QString links;
        QString contentFolderUrl;
    };

    static Table readAliasFile(const QString &defaultPagePath, const std::atomic<bool> &cancelled);
    const Table &table() const;
    const Entry *find(int helpId) const;

    QUrl defaultUrl;
    std::atomic<bool> cancelled{false};
    std::shared_future<Table> loaded;
    // The URLs of the ids looked up so far; nodes, so that a reference handed out stays where it is.
    mutable std::unordered_map<int, QUrl> madeUrls;
};
