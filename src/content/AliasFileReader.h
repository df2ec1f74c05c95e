#pragma once

#include <QString>
#include <QStringView>

#include <atomic>
#include <functional>

// Reads the Map elements of an alias map file as the viewer takes them, one by one and in file order, so that the
// viewer's map and the help-set checker see the very same entries.
namespace AliasFileReader {

// A Map element with both attributes. The views are valid only during the call.
struct Entry
{
    qint64 lineNumber = 0;
    QStringView link;
    QStringView idText;
    // What the viewer files the entry under: text that is no 32-bit decimal number gives 0.
    int id = 0;
    bool idIsNumber = false;
};

enum class Skip
{
    NoLink,
    NoResolvedId,
    LinkTooLong,
};

enum class Status
{
    Read, // to the end of the document
    Missing,
    Unopenable,
    ParseError, // the entries before the error were delivered
    Cancelled,
};

struct Result
{
    Status status = Status::Read;
    QString errorString;
    qint64 errorLine = 0;
};

using EntryHandler = std::function<void(const Entry &)>;
using SkipHandler = std::function<void(qint64 lineNumber, Skip reason)>;

// Data/Alias.xml in the help folder.
QString pathInHelpFolder(const QString &helpFolderPath);

Result read(const QString &aliasFilePath, const EntryHandler &onEntry, const SkipHandler &onSkip = {},
            const std::atomic<bool> *cancelled = nullptr);

} // namespace AliasFileReader
