#include "content/HelpFolder.h"

#include "content/TopicUrls.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <algorithm>
#include <optional>
#include <vector>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

namespace {

const QChar separator = QLatin1Char('/');
const QLatin1String localhostPrefix("//localhost/");

// As many as the system itself follows on one path.
constexpr int maxLinksFollowed = 40;
// Links remembered with their targets. Past this a link not seen before is refused, not forgotten: forgetting
// would let a link change unnoticed.
constexpr qsizetype maxRememberedLinks = 50000;
// Longer than any link the system stores.
constexpr qsizetype maxLinkTargetBytes = 64 * 1024;

QString machineOf(const QUrl &url)
{
    const QString host = url.host().toLower();
    return host == QLatin1String("localhost") ? QString() : host;
}

// "." and ".." taken as written, as the engine does with a file URL before it opens anything.
QByteArrayList cleanedComponents(const QByteArray &path)
{
    QByteArrayList components;
    for (const QByteArray &component : path.split('/')) {
        if (component.isEmpty() || component == ".")
            continue;
        if (component == "..") {
            if (!components.isEmpty())
                components.removeLast();
            continue;
        }
        components.append(component);
    }
    return components;
}

bool isBelowOrSame(const QByteArrayList &folder, const QByteArrayList &path)
{
    return path.size() >= folder.size() && std::equal(folder.cbegin(), folder.cend(), path.cbegin());
}

// Invalid UTF-8 turns into U+FFFD on its way into a QString, which names another file. UTF-8 on every system: the
// engine reads a file URL's bytes as UTF-8 on Windows too, whatever the local code page.
bool decodes(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

// The path of a file URL as the engine opens it: its percent-decoded bytes. An escaped separator or NUL names no
// file the engine would open by that name.
std::optional<QByteArray> pathBytes(const QUrl &url)
{
    const QString encoded = url.path(QUrl::FullyEncoded);
    if (encoded.contains(QLatin1String("%2F"), Qt::CaseInsensitive) || encoded.contains(QLatin1String("%00")))
        return std::nullopt;
    return QByteArray::fromPercentEncoding(encoded.toLatin1());
}

enum class Kind
{
    Folder,
    RegularFile,
    Special,
    Absent,
};

struct Resolution
{
    bool resolved = false;
    QByteArrayList components; // of the real path
    Kind kind = Kind::Absent;
};

#ifdef Q_OS_UNIX

// A link that names something of the process asking (/proc/self, /proc/<pid>/fd/N, .../cwd, .../root): the engine
// opens files in other threads and processes, where it names something else.
bool isProcessLinkFolder(const QByteArray &folder)
{
#ifdef Q_OS_LINUX
    struct statfs info = {};
    if (::statfs(folder.isEmpty() ? "/" : folder.constData(), &info) != 0)
        return true;
    return info.f_type == PROC_SUPER_MAGIC;
#else
    Q_UNUSED(folder);
    return false;
#endif
}

std::optional<QByteArray> linkTarget(const QByteArray &link)
{
    for (qsizetype size = 1024; size <= maxLinkTargetBytes; size *= 4) {
        QByteArray target(size, Qt::Uninitialized);
        const ssize_t length = ::readlink(link.constData(), target.data(), size_t(size));
        if (length < 0)
            return std::nullopt;
        if (length < size) {
            target.truncate(length);
            return target;
        }
    }
    return std::nullopt;
}

// A link is taken to point where it pointed when first seen: the engine opens the file a moment after the rule
// looked, so a link swapped in between would be read where the rule never looked. Once its target changes the link
// is refused for good, whatever it points at.
bool targetAsFirstSeen(const QByteArray &link, const QByteArray &target)
{
    static QMutex mutex;
    static QHash<QByteArray, QByteArray> targets;
    const QMutexLocker lock(&mutex);
    const auto found = targets.find(link);
    if (found == targets.end()) {
        if (targets.size() >= maxRememberedLinks)
            return false;
        targets.insert(link, target);
        return true;
    }
    if (*found == target)
        return true;
    found->clear();
    return false;
}

Kind kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return Kind::Folder;
    return S_ISREG(mode) ? Kind::RegularFile : Kind::Special;
}

// Walks the path one name at a time as the kernel does, on bytes and without a length limit of its own, so that
// nothing is left unresolved: a path the walk cannot finish is refused, not taken as written. Names that do not
// exist are kept as written (nothing is there to read), but a link to nothing is refused.
Resolution resolve(const QByteArray &absolutePath)
{
    struct Pending
    {
        QByteArray name;
        bool fromLink = false;
    };
    std::vector<Pending> pending; // the next name last
    const QByteArrayList written = cleanedComponents(absolutePath);
    for (auto name = written.crbegin(); name != written.crend(); ++name)
        pending.push_back({*name, false});

    Resolution result;
    result.kind = Kind::Folder;
    QByteArray real; // "/a/b"; empty for the root
    int linksFollowed = 0;
    bool absent = false;
    while (!pending.empty()) {
        const Pending next = pending.back();
        pending.pop_back();
        if (next.name.isEmpty() || next.name == ".")
            continue;
        // Only a link's target still holds "..": the path so far is real, so its parent is the real parent.
        if (next.name == "..") {
            real.truncate(std::max<qsizetype>(real.lastIndexOf('/'), 0));
            continue;
        }
        const QByteArray candidate = real + '/' + next.name;
        if (absent) {
            real = candidate;
            continue;
        }
        struct stat status = {};
        if (::lstat(candidate.constData(), &status) != 0) {
            if ((errno == ENOENT || errno == ENOTDIR) && !next.fromLink) {
                absent = true;
                real = candidate;
                continue;
            }
            return Resolution();
        }
        if (S_ISLNK(status.st_mode)) {
            if (++linksFollowed > maxLinksFollowed || isProcessLinkFolder(real))
                return Resolution();
            const std::optional<QByteArray> target = linkTarget(candidate);
            if (!target || target->isEmpty() || !targetAsFirstSeen(candidate, *target))
                return Resolution();
            if (target->startsWith('/'))
                real.clear();
            const QByteArrayList names = target->split('/');
            for (auto name = names.crbegin(); name != names.crend(); ++name)
                pending.push_back({*name, true});
            continue;
        }
        real = candidate;
        result.kind = kindOf(status.st_mode);
    }
    result.resolved = true;
    result.components = cleanedComponents(real);
    if (absent)
        result.kind = Kind::Absent;
    return result;
}

QByteArray fileSystemBytes(const QString &path)
{
    return QFile::encodeName(path);
}

#else

// Dot-dot is taken as written first, as the engine does with a file URL, so that only existing folders are asked to
// resolve.
QString nearestExistingResolved(const QString &absolute)
{
    const QString cleaned = QDir::cleanPath(absolute);
    QString existing = cleaned;
    QString rest;
    for (;;) {
        const QString canonical = QFileInfo(existing).canonicalFilePath();
        if (!canonical.isEmpty())
            return rest.isEmpty() ? canonical : QDir::cleanPath(canonical + separator + rest);
        const QFileInfo info(existing);
        const QString parent = info.absolutePath();
        if (parent == existing)
            return cleaned;
        rest = rest.isEmpty() ? info.fileName() : info.fileName() + separator + rest;
        existing = parent;
    }
}

// Where the system resolves links itself: a path that exists but does not resolve is refused.
Resolution resolve(const QByteArray &pathText)
{
    const QString path = QDir::cleanPath(QString::fromUtf8(pathText));
    const QFileInfo info(path);
    Resolution result;
    if (!info.exists() && !info.isSymLink()) {
        result.resolved = true;
        result.components = cleanedComponents(nearestExistingResolved(path).toUtf8());
        return result;
    }
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty())
        return result;
    const QFileInfo real(canonical);
    result.resolved = true;
    result.components = cleanedComponents(canonical.toUtf8());
    result.kind = real.isDir() ? Kind::Folder : real.isFile() ? Kind::RegularFile : Kind::Special;
    return result;
}

QByteArray fileSystemBytes(const QString &path)
{
    return path.toUtf8();
}

#endif

} // namespace

HelpFolder::Rules HelpFolder::nativeRules()
{
#ifdef Q_OS_WIN
    return Rules::Windows;
#else
    return Rules::Unix;
#endif
}

HelpFolder::HelpFolder(const QString &path, Rules rules)
    : rules(rules)
{
    QString local = path;
    if (local.startsWith(localhostPrefix, Qt::CaseInsensitive)) {
        local = local.mid(localhostPrefix.size() - 1);
    } else if (namesAnotherMachine(local)) {
        const qsizetype slash = local.indexOf(separator, 2);
        host = (slash < 0 ? local.mid(2) : local.mid(2, slash - 2)).toLower();
        local = slash < 0 ? QString(separator) : local.mid(slash);
    }
    folderPath = local;
}

HelpFolder HelpFolder::ofDefaultPage(const QUrl &defaultPageUrl, Rules rules)
{
    if (!defaultPageUrl.isLocalFile())
        return HelpFolder();
    const QString file = TopicUrls::localFileUrl(defaultPageUrl).toLocalFile();
    // The system's own path functions would take the host for a folder of this machine.
    if (namesAnotherMachine(file))
        return HelpFolder(file.left(file.lastIndexOf(separator)), rules);
    return HelpFolder(QFileInfo(file).absolutePath(), rules);
}

QString HelpFolder::path() const
{
    return host.isEmpty() ? folderPath : QStringLiteral("//") + host + folderPath;
}

HelpFolder::Verdict HelpFolder::judge(const QUrl &url) const
{
    if (folderPath.isEmpty() || !url.isValid() || !url.isLocalFile())
        return Verdict::Outside;
    const QString urlHost = machineOf(url);
    if (urlHost != host || (!urlHost.isEmpty() && rules != Rules::Windows))
        return Verdict::Outside;
    const std::optional<QByteArray> bytes = pathBytes(url);
    if (!bytes || !decodes(*bytes))
        return Verdict::Unresolvable;
    return judgePath(urlHost, *bytes);
}

HelpFolder::Verdict HelpFolder::judgePath(const QString &urlHost, const QByteArray &pathBytes) const
{
    Resolution folder;
    Resolution file;
#ifdef Q_OS_WIN
    const auto onSystem = [&urlHost](QByteArray path) -> QByteArray {
        // "/C:/Help" names a drive's folder, "//server/share" another machine's.
        if (!urlHost.isEmpty())
            return "//" + urlHost.toUtf8() + path;
        if (path.size() > 2 && path.at(0) == '/' && path.at(2) == ':')
            path.remove(0, 1);
        return path;
    };
    folder = resolve(onSystem(fileSystemBytes(folderPath)));
    file = resolve(onSystem(pathBytes));
#else
    if (urlHost.isEmpty()) {
        const QString absoluteFolder = QDir::isAbsolutePath(folderPath) ? folderPath : QDir(folderPath).absolutePath();
        folder = resolve(fileSystemBytes(absoluteFolder));
        file = resolve(pathBytes);
    } else {
        // Another machine's files cannot be asked from here: the path is taken as written.
        folder = {true, cleanedComponents(folderPath.toUtf8()), Kind::Folder};
        file = {true, cleanedComponents(pathBytes), Kind::Absent};
    }
#endif
    // A folder that is not there (yet) holds nothing, but its pages still load and fail as missing pages do.
    if (!folder.resolved || (folder.kind != Kind::Folder && folder.kind != Kind::Absent))
        return Verdict::Outside;
    if (!file.resolved)
        return Verdict::Unresolvable;
    if (!isBelowOrSame(folder.components, file.components))
        return Verdict::Outside;
    return file.kind == Kind::Special ? Verdict::NotAFile : Verdict::Inside;
}

const char *HelpFolder::describe(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Inside:
        return "inside the help folder";
    case Verdict::Outside:
        return "outside the help folder";
    case Verdict::Unresolvable:
        return "a path that cannot be resolved";
    case Verdict::NotAFile:
        return "not a regular file";
    }
    return "";
}

bool HelpFolder::hasDecodablePath(const QUrl &url)
{
    const std::optional<QByteArray> bytes = pathBytes(url);
    return bytes && decodes(*bytes);
}

bool HelpFolder::namesAnotherMachine(const QString &path)
{
    return path.startsWith(QStringLiteral("//"));
}

QString HelpFolder::resolvedPath(const QString &path)
{
    if (path.isEmpty() || namesAnotherMachine(path))
        return path;
    const QString absolute = QFileInfo(path).absoluteFilePath();
#ifdef Q_OS_UNIX
    const Resolution resolution = resolve(QFile::encodeName(absolute));
    if (!resolution.resolved)
        return QString();
    return QFile::decodeName('/' + resolution.components.join('/'));
#else
    return nearestExistingResolved(absolute);
#endif
}
