#pragma once

#include <QString>
#include <QStringView>

#include <atomic>
#include <functional>

// Reads the Map elements of an alias map file as the viewer takes them, one by one and in file order, so that the
// viewer's map and the help-set checker see the very same entries. Only a regular file is read, and only so much of
// it that no file can fill memory: its first maxFileBytes, runs without markup (the XML reader holds a
// token whole), links no longer than a path.
namespace AliasFileReader {

// Far beyond any help's alias map (a million entries take about 70 MB), and a bound on what one file can take.
constexpr qint64 maxFileBytes = 128 * 1024 * 1024;
// The XML reader holds a token whole (a text run, a tag with its attributes), in UTF-16; a Map element is a line.
constexpr qint64 maxBytesWithoutMarkup = 1024 * 1024;
// The longest path Windows knows; a link to a topic is shorter still.
constexpr qsizetype maxLinkLength = 32767;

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
    NotRegular, // a FIFO, a device or a socket: as good as missing, and never waited for
    Unopenable,
    ParseError, // the entries before the error were delivered; malformed UTF-8 is one
    Bounded, // the read stopped at a bound (errorString says which); the entries before it were delivered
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
