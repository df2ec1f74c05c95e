#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

// Checks a help set with the viewer's own rules (its alias map reader, its help-folder boundary, its topic URLs and
// titles), so that what the checker accepts is what the viewer shows.
namespace HelpSetChecker {

enum class Kind
{
    AliasMapParseError, // the viewer keeps the entries before the error
    EntrySkipped, // a Map element the viewer ignores
    IdNotANumber, // the viewer files the entry under id 0
    DuplicateId, // the last entry in the file wins
    TopicMissing,
    TopicOutside, // the viewer refuses to show, print or export it
    TopicUntitled, // the waiting-topic bar shows the path instead
    AnchorMissing,
    IdMissingInHelp, // the host uses it; the viewer shows the title page
    IdUnusedByHost,
    LinkOutside, // a symbolic link in the folder that points outside (or nowhere): the viewer refuses it
    NameNotUtf8,
    SpecialFile, // a pipe, device or socket: the viewer reads none
    ExecutableFile, // the viewer never hands a program to the desktop
};

// The stable name of a kind, as the JSON report and the text report's first column give it.
QString kindName(Kind kind);

struct Finding
{
    Kind kind = Kind::EntrySkipped;
    std::optional<int> id;
    qint64 line = 0; // in the alias map; 0 when none
    QString path; // relative to the help folder where it lies inside
    QString detail;
};

// What the viewer does with one id of the alias map.
struct IdOutcome
{
    enum class Result
    {
        Topic, // prints and exports the topic, names it by its title
        Missing, // the topic file is not there
        Outside, // refused
    };
    int id = 0;
    QString link;
    QUrl topicUrl;
    QString title;
    Result result = Result::Topic;
};

struct Report
{
    QString helpFolder;
    QString aliasFile;
    bool readable = false; // false: the help set could not be read at all
    QString unreadableReason;
    std::vector<IdOutcome> ids;
    std::vector<Finding> findings;
    qsizetype filesChecked = 0;
};

// Called now and then with what has been done of how much, for progress on large sets.
using Progress = std::function<void(const QString &stage, qsizetype done, qsizetype total)>;

// The help folder, or a default page in it (a path or a file: URL).
Report check(const QString &helpFolderOrDefaultPage, const std::optional<QList<int>> &hostIds = std::nullopt,
             const Progress &progress = {});

// The ids of a host's list: one decimal or 0x hexadecimal number per line, or C and C++ constants
// (#define NAME 1234, NAME = 1234 in an enum, const int NAME = 1234;). Comments (// and /* */) are ignored.
std::optional<QList<int>> readHostIds(const QString &path, QString *error);

QString toText(const Report &report);
QByteArray toJson(const Report &report);

// 0 clean, 1 findings, 2 could not be read.
int exitStatus(const Report &report);

} // namespace HelpSetChecker
