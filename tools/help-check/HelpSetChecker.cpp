/*
 * Judges a help folder and collects what it finds in one Report, which is then rendered as text,
 * JSON or an exit status. check() turns its argument into a Place, then checkIds reads the alias
 * map and fills the report's ids, checkHostIds compares those ids with an optional host list, and
 * checkFiles walks the folder. The order matters: the host comparison needs the ids already
 * collected, and an alias map that cannot be read ends the run before the later steps. Findings
 * are appended as they turn up, so both output formats list them in the order of the checks.
 */
#include "HelpSetChecker.h"

#include "content/AliasFileReader.h"
#include "content/CSHIdMapper.h"
#include "content/HelpFolder.h"
#include "content/TopicTitle.h"
#include "content/TopicUrls.h"
#include "core/RegularFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

#include <QStringDecoder>

#include <algorithm>
#include <map>

#ifdef Q_OS_UNIX
#include <dirent.h>
#endif

namespace HelpSetChecker {

namespace {

// Assumed when the argument is a folder; placeOf does not check that such a page exists.
const QString defaultPageName = QStringLiteral("Default.htm");
// A page's anchors are looked for in this much of it; help topics are far smaller.
constexpr qint64 maxAnchorScanBytes = 16 * 1024 * 1024;
// Shared by the id loop and the file loop: 2500 items give calls at 1000 and 2000, and none at the
// end.
constexpr qsizetype progressStep = 1000;

// The two starting points of a check, both absolute: the folder bounds what may be shown, and the
// page is what the alias map is built from.
struct Place
{
    QString helpFolder;
    QUrl defaultPage;
};

// Accepts a file: URL or a plain path; anything that is not a local file URL is taken as a path
// exactly as typed. Gives nullopt when the path is neither a folder nor a file. Any file will do
// as the default page, whatever its name, and the folder it lies in becomes the help folder.
std::optional<Place> placeOf(const QString &argument)
{
    const QUrl asUrl(argument, QUrl::StrictMode);
    const QString path = asUrl.isLocalFile() ? TopicUrls::localFileUrl(asUrl).toLocalFile() : argument;
    const QFileInfo info(path);
    if (info.isDir()) {
        // cleanPath drops a trailing slash, so "/srv/help/" becomes "/srv/help" and the join below
        // gives "/srv/help/Default.htm" with a single separator.
        const QString folder = QDir::cleanPath(info.absoluteFilePath());
        return Place{folder, QUrl::fromLocalFile(folder + QLatin1Char('/') + defaultPageName)};
    }
    if (info.isFile())
        return Place{QDir::cleanPath(info.absolutePath()), QUrl::fromLocalFile(info.absoluteFilePath())};
    return std::nullopt;
}

// Paths for the report's "where" column. With the folder /srv/help, /srv/help/a/b.htm gives
// "a/b.htm", while /srv/other/x.htm would give "../other/x.htm" and is therefore shown as the full
// path with native separators.
QString relativeToFolder(const QString &folder, const QString &path)
{
    const QString relative = QDir(folder).relativeFilePath(path);
    return relative.startsWith(QLatin1String("..")) ? QDir::toNativeSeparators(path) : relative;
}

QString skipText(AliasFileReader::Skip reason)
{
    switch (reason) {
    case AliasFileReader::Skip::NoLink:
        return QStringLiteral("Map element without a Link attribute: skipped");
    case AliasFileReader::Skip::NoResolvedId:
        return QStringLiteral("Map element without a ResolvedId attribute: skipped");
    case AliasFileReader::Skip::LinkTooLong:
        return QStringLiteral("Link attribute too long: skipped");
    }
    return QString();
}

// Searches the page's text with a pattern and does not parse the HTML. A page that cannot be
// opened as a regular file counts as not defining the anchor, so the caller reports it as missing.
bool definesAnchor(const QString &path, const QString &anchor)
{
    QFile file(path);
    if (openRegularFileForReading(file) != RegularFileOpening::Opened)
        return false;
    const QString text = QString::fromUtf8(file.read(maxAnchorScanBytes));
    // The backreference demands the same quote at both ends, or none: for the anchor top, both
    // name="top" and id=top match. The lookahead needs a delimiter after the value, which keeps
    // id=topic from matching. Escaping makes a dot or bracket in the anchor stand for itself.
    const QRegularExpression pattern(QStringLiteral("\\b(?:id|name)\\s*=\\s*([\"']?)%1\\1(?=[\\s>/\"'])")
                                         .arg(QRegularExpression::escape(anchor)));
    return pattern.match(text).hasMatch();
}

QString fileKind(const QFileInfo &info)
{
    if (info.isSymLink() && !info.exists())
        return QStringLiteral("dangling");
    return info.isDir() ? QStringLiteral("folder") : QStringLiteral("special file");
}

// Programs the desktop would run rather than show, whatever their permissions.
bool hasProgramSuffix(const QString &name)
{
    static const QStringList suffixes = {
        QStringLiteral("exe"), QStringLiteral("com"), QStringLiteral("bat"), QStringLiteral("cmd"),
        QStringLiteral("msi"), QStringLiteral("scr"), QStringLiteral("ps1"), QStringLiteral("vbs"),
        QStringLiteral("lnk"), QStringLiteral("desktop"),
    };
    // Only the text after the last dot counts, in any case: Setup.EXE matches, notes.exe.htm does
    // not.
    return suffixes.contains(QFileInfo(name).suffix(), Qt::CaseInsensitive);
}

// The names in a folder that are not valid UTF-8: Qt's folder listing leaves them out, as no QString can name
// them, so they are read as the file system's bytes. Windows names are UTF-16 and always have a QString.
QStringList namesNotUtf8(const QString &folderPath)
{
    QStringList names;
#ifdef Q_OS_UNIX
    // The path goes back to the file system's own bytes for the C call. A folder that cannot be
    // opened yields an empty list.
    DIR *folder = ::opendir(QFile::encodeName(folderPath).constData());
    if (!folder)
        return names;
    // The entries "." and ".." are returned here too; they are valid UTF-8 and so need no filter.
    while (const dirent *entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        // A new decoder for each name, so that an error in one name cannot carry over to the next.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // The decoding happens on conversion to QString, so this must come before hasError() is
        // asked. Undecodable bytes turn into replacement characters: the result can be shown in a
        // finding but no longer opens the file.
        const QString decoded = decoder(name);
        if (decoder.hasError())
            names.append(decoded);
    }
    ::closedir(folder);
#else
    Q_UNUSED(folderPath);
#endif
    return names;
}

// Works in two passes: the reader's callbacks first gather entries and skipped elements, then each
// distinct id is judged once. report.aliasFile must be set beforehand. If the map cannot be read,
// report.readable is set to false with a reason and report.ids stays empty.
void checkIds(const Place &place, Report &report, const Progress &progress)
{
    const HelpFolder folder(place.helpFolder);
    // Ordered by id, which gives the findings and report.ids ascending ids. The lines of each id
    // stay in the order they were read, so back() is the last entry, and no list here is ever
    // empty.
    std::map<int, std::vector<qint64>> linesById;
    std::vector<std::pair<int, QString>> links; // as the file gives them
    const AliasFileReader::Result read = AliasFileReader::read(
        report.aliasFile,
        [&](const AliasFileReader::Entry &entry) {
            // The entry is reported but still recorded under entry.id, so it takes part in the
            // duplicate and topic checks like the others.
            if (!entry.idIsNumber) {
                report.findings.push_back({Kind::IdNotANumber, 0, entry.lineNumber, {},
                                           QStringLiteral("ResolvedId \"%1\" is no 32-bit number: the viewer files "
                                                          "the entry under id 0")
                                               .arg(entry.idText)});
            }
            linesById[entry.id].push_back(entry.lineNumber);
            links.emplace_back(entry.id, entry.link.toString());
        },
        [&](qint64 line, AliasFileReader::Skip reason) {
            report.findings.push_back({Kind::EntrySkipped, std::nullopt, line, {}, skipText(reason)});
        });
    const QString aliasFile = QDir::toNativeSeparators(report.aliasFile);
    switch (read.status) {
    case AliasFileReader::Status::Missing:
        report.readable = false;
        report.unreadableReason = QStringLiteral("no alias map at %1").arg(aliasFile);
        return;
    case AliasFileReader::Status::NotRegular:
        report.readable = false;
        report.unreadableReason = QStringLiteral("%1 is not a regular file: the viewer reads no alias map").arg(aliasFile);
        return;
    case AliasFileReader::Status::Unopenable:
        report.readable = false;
        // Both values go into one arg() call, so a percent sign in the path is not taken for a
        // placeholder.
        report.unreadableReason = QStringLiteral("cannot open %1: %2").arg(aliasFile, read.errorString);
        return;
    default:
        break;
    }
    // These two statuses do not end the check: the entries delivered before the stop are still
    // judged below.
    if (read.status == AliasFileReader::Status::ParseError || read.status == AliasFileReader::Status::Bounded) {
        report.findings.push_back({Kind::AliasMapParseError, std::nullopt, read.errorLine, {},
                                   QStringLiteral("%1: the viewer keeps the entries before it").arg(read.errorString)});
    }

    // Later entries overwrite earlier ones, which leaves the link of the last entry for each id,
    // matching lines.back().
    std::map<int, QString> lastLink;
    for (const auto &[id, link] : links)
        lastLink[id] = link;
    for (const auto &[id, lines] : linesById) {
        if (lines.size() < 2)
            continue;
        QStringList written;
        for (const qint64 line : lines)
            written.append(QString::number(line));
        report.findings.push_back({Kind::DuplicateId, id, lines.back(), {},
                                   QStringLiteral("entries on lines %1: the viewer uses line %2 (\"%3\")")
                                       .arg(written.join(QStringLiteral(", ")))
                                       .arg(lines.back())
                                       .arg(lastLink[id])});
    }

    // The viewer's own answer for each id, from the map it builds.
    const CSHIdMapper aliasMap(place.defaultPage);
    // Counts distinct ids, not entries, so duplicates do not inflate the progress total.
    const qsizetype total = qsizetype(linesById.size());
    qsizetype done = 0;
    for (const auto &[id, lines] : linesById) {
        IdOutcome outcome;
        outcome.id = id;
        outcome.link = lastLink[id];
        outcome.topicUrl = aliasMap.getTopicUrl(id);
        // toLocalFile() leaves out the fragment, so an anchor does not become part of the file
        // name; it is read from the URL further down.
        const QString topicPath = outcome.topicUrl.toLocalFile();
        const QString where = relativeToFolder(place.helpFolder, topicPath);
        // The boundary is tested before the file: a link that leaves the folder is reported as
        // outside whether or not its target exists, and its title is not read.
        if (!folder.contains(outcome.topicUrl)) {
            outcome.result = IdOutcome::Result::Outside;
            report.findings.push_back({Kind::TopicOutside, id, lines.back(), where,
                                       QStringLiteral("Link \"%1\" leaves the help folder: the viewer refuses it")
                                           .arg(outcome.link)});
        } else if (!QFileInfo(topicPath).isFile()) {
            outcome.result = IdOutcome::Result::Missing;
            const QFileInfo info(topicPath);
            report.findings.push_back({Kind::TopicMissing, id, lines.back(), where,
                                       info.exists() ? QStringLiteral("a %1, not a page").arg(fileKind(info))
                                                     : QStringLiteral("no such file")});
        } else {
            // The result keeps its default, Topic, in this branch. A missing title or anchor adds
            // a finding but does not change it.
            outcome.title = TopicTitle::fromFile(topicPath);
            if (outcome.title.isEmpty()) {
                report.findings.push_back({Kind::TopicUntitled, id, lines.back(), where,
                                           QStringLiteral("no <title>: the waiting-topic bar names it by its path")});
            }
            // Decoded, because the page is searched for the anchor as written in its text, not in
            // percent-encoded form.
            const QString anchor = outcome.topicUrl.fragment(QUrl::FullyDecoded);
            if (!anchor.isEmpty() && !definesAnchor(topicPath, anchor)) {
                report.findings.push_back({Kind::AnchorMissing, id, lines.back(), where,
                                           QStringLiteral("no element with id or name \"%1\"").arg(anchor)});
            }
        }
        // Added for each id whatever its result, since checkHostIds must also see the ids whose
        // topic is missing or refused.
        report.ids.push_back(outcome);
        if (progress && ++done % progressStep == 0)
            progress(QStringLiteral("topics"), done, total);
    }
}

void checkHostIds(const QList<int> &hostIds, Report &report)
{
    QSet<int> inHelp;
    for (const IdOutcome &outcome : report.ids)
        inHelp.insert(outcome.id);
    // The set merges repeated host ids, so each one is reported at most once.
    const QSet<int> used(hostIds.cbegin(), hostIds.cend());
    QList<int> missing;
    for (const int id : used) {
        if (!inHelp.contains(id))
            missing.append(id);
    }
    // A QSet has no dependable order; sorting gives the same report on each run. The loop over
    // report.ids needs no sort, as those ids come from an ordered map.
    std::sort(missing.begin(), missing.end());
    for (const int id : missing) {
        report.findings.push_back({Kind::IdMissingInHelp, id, 0, {},
                                   QStringLiteral("the host uses it; the viewer shows the title page")});
    }
    for (const IdOutcome &outcome : report.ids) {
        if (!used.contains(outcome.id))
            report.findings.push_back({Kind::IdUnusedByHost, outcome.id, 0, {}, QStringLiteral("no host id")});
    }
}

// Walks everything below the help folder, including pages no id refers to. A link or special file
// gets its finding and is then skipped; what remains is tested for being a program.
void checkFiles(const Place &place, Report &report, const Progress &progress)
{
    const HelpFolder folder(place.helpFolder);
    // Links are not followed into folders: what lies behind a link is judged by the link.
    QDirIterator entries(place.helpFolder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    const auto checkNames = [&](const QString &folderPath) {
        for (const QString &name : namesNotUtf8(folderPath)) {
            report.findings.push_back({Kind::NameNotUtf8, std::nullopt, 0,
                                       relativeToFolder(place.helpFolder, folderPath + QLatin1Char('/') + name),
                                       QStringLiteral("the name is not valid UTF-8: the viewer refuses it")});
        }
    };
    // The iterator does not return the starting folder itself, so its names are checked here and
    // those of subfolders as the walk reaches them.
    checkNames(place.helpFolder);
    while (entries.hasNext()) {
        const QString path = entries.next();
        const QFileInfo info = entries.fileInfo();
        const QString where = relativeToFolder(place.helpFolder, path);
        // Counts folders and links as well as files. Names that are not valid UTF-8 get findings
        // but are not counted here.
        ++report.filesChecked;
        // The total is passed as 0 because the number of entries is not known until the walk ends.
        if (progress && report.filesChecked % progressStep == 0)
            progress(QStringLiteral("files"), report.filesChecked, 0);
        // Links to folders are left out, in step with the iterator, which does not enter them.
        if (info.isDir() && !info.isSymLink())
            checkNames(path);
        // A link whose target exists inside the folder passes on to the tests below, where
        // QFileInfo describes the target and not the link.
        if (info.isSymLink() && (!info.exists() || !folder.containsPath(path))) {
            report.findings.push_back(
                {Kind::LinkOutside, std::nullopt, 0, where,
                 QStringLiteral("symbolic link to %1%2: the viewer refuses it")
                     .arg(QDir::toNativeSeparators(info.symLinkTarget()),
                          info.exists() ? QString() : QStringLiteral(" (which does not exist)"))});
            continue;
        }
        if (info.exists() && !info.isFile() && !info.isDir()) {
            report.findings.push_back({Kind::SpecialFile, std::nullopt, 0, where,
                                       QStringLiteral("a pipe, device or socket: the viewer reads none")});
            continue;
        }
        // Either sign is enough: a page with the execute permission set is reported, and so is a
        // .bat file without it.
        if (info.isFile() && (info.isExecutable() || hasProgramSuffix(info.fileName()))) {
            report.findings.push_back({Kind::ExecutableFile, std::nullopt, 0, where,
                                       QStringLiteral("a program: the viewer never hands it to the desktop")});
        }
    }
}

QString idText(const std::optional<int> &id)
{
    return id ? QString::number(*id) : QString();
}

QString resultName(IdOutcome::Result result)
{
    switch (result) {
    case IdOutcome::Result::Topic:
        return QStringLiteral("topic");
    case IdOutcome::Result::Missing:
        return QStringLiteral("missing");
    case IdOutcome::Result::Outside:
        return QStringLiteral("refused");
    }
    return QString();
}

// Takes two passes: the first finds the widest cell of each column, the second pads to that width
// plus two spaces. With "id" above "1234" the width is 4, so "id" is padded to 6 characters. The
// last column is not padded, so long details leave no trailing blanks. Rows may differ in length.
QString table(const QList<QStringList> &rows)
{
    std::vector<qsizetype> widths;
    for (const QStringList &row : rows) {
        widths.resize(std::max(widths.size(), std::size_t(row.size())));
        for (qsizetype column = 0; column < row.size(); ++column)
            widths[column] = std::max(widths[column], row[column].size());
    }
    QString text;
    for (const QStringList &row : rows) {
        QString line;
        for (qsizetype column = 0; column < row.size(); ++column)
            line += column + 1 < row.size() ? row[column].leftJustified(widths[column] + 2) : row[column];
        text += line + QLatin1Char('\n');
    }
    return text;
}

} // namespace

// Both report formats print these strings, so changing one changes the output for whoever reads
// it. With no default label, a compiler can warn when a new Kind is left out.
QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::AliasMapParseError:
        return QStringLiteral("alias-map-parse-error");
    case Kind::EntrySkipped:
        return QStringLiteral("entry-skipped");
    case Kind::IdNotANumber:
        return QStringLiteral("id-not-a-number");
    case Kind::DuplicateId:
        return QStringLiteral("duplicate-id");
    case Kind::TopicMissing:
        return QStringLiteral("topic-missing");
    case Kind::TopicOutside:
        return QStringLiteral("topic-outside");
    case Kind::TopicUntitled:
        return QStringLiteral("topic-untitled");
    case Kind::AnchorMissing:
        return QStringLiteral("anchor-missing");
    case Kind::IdMissingInHelp:
        return QStringLiteral("id-missing-in-help");
    case Kind::IdUnusedByHost:
        return QStringLiteral("id-unused-by-host");
    case Kind::LinkOutside:
        return QStringLiteral("link-outside");
    case Kind::NameNotUtf8:
        return QStringLiteral("name-not-utf8");
    case Kind::SpecialFile:
        return QStringLiteral("special-file");
    case Kind::ExecutableFile:
        return QStringLiteral("executable-file");
    }
    return QString();
}

Report check(const QString &helpFolderOrDefaultPage, const std::optional<QList<int>> &hostIds,
             const Progress &progress)
{
    Report report;
    const std::optional<Place> place = placeOf(helpFolderOrDefaultPage);
    if (!place) {
        // readable is still false from the Report's default, so this return counts as an
        // unreadable help set.
        report.unreadableReason = QStringLiteral("no help folder or default page at %1").arg(helpFolderOrDefaultPage);
        return report;
    }
    report.helpFolder = place->helpFolder;
    report.aliasFile = AliasFileReader::pathInHelpFolder(place->helpFolder);
    // Set before checkIds, which only ever turns it back to false.
    report.readable = true;
    checkIds(*place, report, progress);
    if (!report.readable)
        return report;
    // An absent list skips the comparison; an empty one does not, and then each id in the help is
    // reported as unused.
    if (hostIds)
        checkHostIds(*hostIds, report);
    checkFiles(*place, report, progress);
    return report;
}

// Matches line by line and is no C parser: a line that fits neither pattern is passed over without
// an error. A readable file with no numbers therefore gives an empty list, while nullopt means it
// could not be read. error may be null and is written only on failure. Repeated ids are kept.
std::optional<QList<int>> readHostIds(const QString &path, QString *error)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1").arg(path);
        return std::nullopt;
    }
    QString text = QString::fromUtf8(file.readAll());
    // The dot must match newlines so that a block comment can span lines; the // branch stops
    // before the newline, so the line structure stays. Each comment becomes a space, which keeps
    // the words on either side apart.
    static const QRegularExpression comments(QStringLiteral("//[^\\n]*|/\\*.*?\\*/"),
                                             QRegularExpression::DotMatchesEverythingOption);
    text.replace(comments, QStringLiteral(" "));
    static const QRegularExpression number(QStringLiteral("^\\s*(-?(?:0[xX][0-9a-fA-F]+|[0-9]+))\\s*[,;]?\\s*$"));
    // Takes a #define or an assignment with an optional const or constexpr type, and allows
    // parentheses, integer suffixes and a closing brace after the value. From "static const int
    // HELP_OPEN = (0x4D2UL);" it captures 0x4D2 without the suffix, which toLongLong would not
    // accept.
    static const QRegularExpression constant(QStringLiteral(
        "^\\s*(?:#\\s*define\\s+\\w+\\s+|(?:(?:static\\s+)?(?:constexpr|const)\\s+\\w+\\s+)?\\w+\\s*=\\s*)"
        "\\(?(-?(?:0[xX][0-9a-fA-F]+|[0-9]+))[uUlL]*\\)?\\s*[,;]?\\s*(?:[}].*)?$"));
    QList<int> ids;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        QRegularExpressionMatch match = number.match(line);
        if (!match.hasMatch())
            match = constant.match(line);
        if (!match.hasMatch())
            continue;
        bool ok = false;
        // Base 0 lets the prefix choose the radix, so 0x4D2 and 1234 give the same id.
        const qlonglong value = match.captured(1).toLongLong(&ok, 0);
        // Parsed as 64 bits and then range-checked, so a value too large for int, such as
        // 4294967295, is left out and does not wrap to -1.
        if (ok && value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
            ids.append(int(value));
    }
    return ids;
}

int exitStatus(const Report &report)
{
    // Tested first, because a report whose help folder was not found has no findings and would
    // otherwise give 0.
    if (!report.readable)
        return 2;
    return report.findings.empty() ? 0 : 1;
}

// An unreadable help set gives a single line with the reason; otherwise a summary, the id table
// and the findings follow.
QString toText(const Report &report)
{
    QString text;
    if (!report.readable)
        return QStringLiteral("help set could not be read: %1\n").arg(report.unreadableReason);
    text += QStringLiteral("help folder: %1\nalias map:   %2 (%3 ids)\nfiles:       %4\n\n")
                .arg(QDir::toNativeSeparators(report.helpFolder), QDir::toNativeSeparators(report.aliasFile))
                .arg(report.ids.size())
                .arg(report.filesChecked);
    // The headings are an ordinary first row, so table() includes them in the column widths.
    QList<QStringList> ids = {{QStringLiteral("id"), QStringLiteral("viewer"), QStringLiteral("link"),
                               QStringLiteral("title")}};
    for (const IdOutcome &outcome : report.ids)
        ids.append({QString::number(outcome.id), resultName(outcome.result), outcome.link, outcome.title});
    text += table(ids);
    if (report.findings.empty())
        return text + QStringLiteral("\nno findings\n");
    QList<QStringList> findings = {{QStringLiteral("finding"), QStringLiteral("id"), QStringLiteral("line"),
                                    QStringLiteral("where"), QStringLiteral("detail")}};
    for (const Finding &finding : report.findings) {
        findings.append({kindName(finding.kind), idText(finding.id),
                         finding.line > 0 ? QString::number(finding.line) : QString(), finding.path,
                         finding.detail});
    }
    text += QStringLiteral("\n") + table(findings);
    text += QStringLiteral("\n%1 finding(s)\n").arg(report.findings.size());
    return text;
}

// Unlike the text form, this writes the full object even when the help set could not be read, with
// the reason added under "error". Fields of a finding that do not apply are left out, so a reader
// must expect id, line and path to be absent.
QByteArray toJson(const Report &report)
{
    QJsonObject root;
    root[QLatin1String("helpFolder")] = report.helpFolder;
    root[QLatin1String("aliasMap")] = report.aliasFile;
    root[QLatin1String("readable")] = report.readable;
    if (!report.readable)
        root[QLatin1String("error")] = report.unreadableReason;
    QJsonArray ids;
    for (const IdOutcome &outcome : report.ids) {
        QJsonObject id;
        id[QLatin1String("id")] = outcome.id;
        id[QLatin1String("link")] = outcome.link;
        // Percent-encoded and with its fragment, so the anchor of the link is kept here.
        id[QLatin1String("topic")] = outcome.topicUrl.toString(QUrl::FullyEncoded);
        id[QLatin1String("title")] = outcome.title;
        id[QLatin1String("viewer")] = resultName(outcome.result);
        ids.append(id);
    }
    root[QLatin1String("ids")] = ids;
    QJsonArray findings;
    for (const Finding &finding : report.findings) {
        QJsonObject item;
        item[QLatin1String("kind")] = kindName(finding.kind);
        // Tests whether an id is present, not its value: 0 is a real id and must still be written.
        if (finding.id)
            item[QLatin1String("id")] = *finding.id;
        if (finding.line > 0)
            item[QLatin1String("line")] = finding.line;
        if (!finding.path.isEmpty())
            item[QLatin1String("path")] = finding.path;
        item[QLatin1String("detail")] = finding.detail;
        findings.append(item);
    }
    root[QLatin1String("findings")] = findings;
    root[QLatin1String("filesChecked")] = report.filesChecked;
    root[QLatin1String("exitStatus")] = exitStatus(report);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

} // namespace HelpSetChecker
