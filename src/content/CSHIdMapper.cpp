/*
 * Turns help ids into topic URLs with a table that one task reads from the alias file and that
 * does not change afterwards. The task collects the links in file order, then sorts the entries by
 * id and drops duplicates, so that a lookup is a binary search. Lookups reach the table through
 * the shared future, which makes them wait until the task is done. A URL is built only when its id
 * is first asked for.
 */
#include "content/CSHIdMapper.h"

#include "content/AliasFileReader.h"
#include "content/TopicUrls.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

// The task gets a reference to cancelled, which is declared before loaded and so exists before the
// task can start.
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
    // The task reads cancelled, so it must end before the members go. A deferred task that no
    // lookup has run yet runs here, finds the flag set and returns an empty table.
    loaded.wait();
}

CSHIdMapper::Table CSHIdMapper::readAliasFile(const QString &defaultPagePath, const std::atomic<bool> &cancelled)
{
    Table table;
    const QString helpFolder = QFileInfo(defaultPagePath).dir().absolutePath();
    // The link is URL text relative to the Content folder and may carry a fragment or a query of its own. The
    // folder is a path, so it is escaped first: a '#', '%' or space in it stays part of the path.
    table.contentFolderUrl = QUrl::fromLocalFile(helpFolder + QStringLiteral("/Content/")).toString(QUrl::FullyEncoded);

    const QString aliasFilePath = AliasFileReader::pathInHelpFolder(helpFolder);
    qsizetype overlongLinks = 0;
    const AliasFileReader::Result result = AliasFileReader::read(
        aliasFilePath,
        [&table](const AliasFileReader::Entry &entry) {
            // The start is taken before the link is appended: after links of 5 and 7 characters
            // the third starts at 12. An id text that is no number files its entry under 0.
            table.entries.push_back({entry.id, quint32(entry.link.size()), table.links.size()});
            table.links += entry.link;
        },
        [&overlongLinks](qint64, AliasFileReader::Skip reason) {
            if (reason == AliasFileReader::Skip::LinkTooLong)
                ++overlongLinks;
        },
        &cancelled);
    if (overlongLinks > 0)
        qDebug() << "Skipped" << overlongLinks << "entries of the alias file '" << aliasFilePath
                 << "' whose Link is longer than" << AliasFileReader::maxLinkLength << "characters.";
    switch (result.status) {
    case AliasFileReader::Status::Missing:
        qDebug() << "Could not populate Id map. The file '" << aliasFilePath << "' does not exist.";
        return Table();
    case AliasFileReader::Status::NotRegular:
        qDebug() << "Could not populate Id map. The file '" << aliasFilePath << "' is not a regular file.";
        return Table();
    case AliasFileReader::Status::Unopenable:
        qDebug() << "Could not open file '" << aliasFilePath;
        return Table();
    case AliasFileReader::Status::Cancelled:
        return Table();
    case AliasFileReader::Status::ParseError:
        qDebug() << "Could not parse file '" << aliasFilePath << "': " << result.errorString;
        // The entries delivered before the error are kept and can be looked up.
        break;
    case AliasFileReader::Status::Bounded:
        qDebug() << "Stopped reading the alias file '" << aliasFilePath << "':" << result.errorString;
        break;
    case AliasFileReader::Status::Read:
        break;
    }

    // Of several entries for one id the last in the file wins: the sort keeps file order within an id.
    std::vector<Entry> &entries = table.entries;
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.id < b.id; });
    // Compacts in place, keeping the last of each run of equal ids: 5, 3, 5 in the file is sorted
    // to 3, 5, 5, and the second 5 stays. The links of dropped entries remain in the string, so
    // the other starts still hold.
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

const CSHIdMapper::Entry *CSHIdMapper::find(int helpId) const
{
    const Table &map = table();
    const auto found = std::lower_bound(map.entries.begin(), map.entries.end(), helpId,
                                        [](const Entry &entry, int id) { return entry.id < id; });
    return found == map.entries.end() || found->id != helpId ? nullptr : &*found;
}

bool CSHIdMapper::contains(int helpId) const
{
    return find(helpId) != nullptr;
}

bool CSHIdMapper::isLoaded() const
{
    // A deferred task reports deferred, not ready, so this stays false until a waiting call has
    // run it.
    return loaded.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

const QUrl &CSHIdMapper::getTopicUrl(int helpId) const
{
    const Entry *found = find(helpId);
    if (!found)
        return defaultUrl;
    const Table &map = table();
    const auto [made, isNew] = madeUrls.try_emplace(helpId);
    if (isNew) {
        // Joined as text, not as a path, so that a '#' or '?' in the link still begins a fragment
        // or a query.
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
