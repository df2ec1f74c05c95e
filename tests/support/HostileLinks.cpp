/*
 * Builds links for tests that reach one target file, or a copy of it in memory, by awkward ways:
 * names that are not valid UTF-8, a descriptor under /proc/self/fd, and a chain whose real path
 * exceeds PATH_MAX. The constructor makes them and records in valid whether every step succeeded,
 * while madeWays collects a description and a relative path for each. The scratch folder holds the
 * long chain, which is built and taken down through folder descriptors, one name at a time.
 */
#include "HostileLinks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Names of folders of the long chain: four links of six such folders each make a real path past PATH_MAX.
const QByteArray longName(200, 'n');
constexpr int foldersPerLink = 6;
constexpr int chainLinks = 4;

bool makeLink(const QByteArray &target, const QByteArray &at)
{
    if (::symlink(target.constData(), at.constData()) == 0)
        return true;
    qWarning("cannot link %s to %s: %s", at.constData(), target.constData(), strerror(errno));
    return false;
}

// Below the folder open at `parent`: six folders, returned open.
int makeFolders(int parent)
{
    // A duplicate, because the loop closes each folder once it has opened the next, and the caller
    // still needs its own descriptor.
    int folder = ::dup(parent);
    for (int i = 0; i < foldersPerLink && folder >= 0; ++i) {
        if (::mkdirat(folder, longName.constData(), 0700) != 0 && errno != EEXIST) {
            ::close(folder);
            return -1;
        }
        // A failure gives -1, which ends the loop and is returned as the failure.
        const int child = ::openat(folder, longName.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
        ::close(folder);
        folder = child;
    }
    return folder;
}

// Removed by descriptors: the deepest paths are too long to name.
void removeTree(int folder)
{
    ::unlinkat(folder, "next", 0);
    ::unlinkat(folder, "out", 0);
    const int child = ::openat(folder, longName.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (child >= 0) {
        // Emptied before it is removed, since AT_REMOVEDIR takes only empty folders.
        removeTree(child);
        ::close(child);
        ::unlinkat(folder, longName.constData(), AT_REMOVEDIR);
    }
}

} // namespace

HostileLinks::HostileLinks(const QString &folder, const QString &target, const QString &scratch)
    : scratch(scratch)
{
    valid = !QFileInfo::exists(scratch) && QDir().mkpath(folder) && QDir().mkpath(scratch) && make(folder, target);
}

HostileLinks::~HostileLinks()
{
    if (memoryFile >= 0)
        ::close(memoryFile);
    // Unlinked by their raw bytes, as a QString cannot carry these names unchanged.
    for (const QByteArray &made : std::as_const(undecodableLinks))
        ::unlink(made.constData());
    const int top = ::open(QFile::encodeName(scratch).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (top >= 0) {
        removeTree(top);
        ::close(top);
    }
    // removeTree empties the scratch folder but leaves the folder itself, which goes here.
    QDir(scratch).removeRecursively();
}

bool HostileLinks::make(const QString &folder, const QString &target)
{
    const QByteArray in = QFile::encodeName(folder) + '/';
    const QByteArray to = QFile::encodeName(target);
    const QByteArray name = QFile::encodeName(QFileInfo(target).fileName());
    const QByteArray targetFolder = QFile::encodeName(QFileInfo(target).absolutePath());
    // Encodes byte by byte, so invalid bytes survive: the folder name becomes d%FE, with the slash
    // after it kept.
    const auto encoded = [](const QByteArray &bytes) { return QString::fromLatin1(bytes.toPercentEncoding("/-.")); };

    // 0xFF and 0xFE occur nowhere in UTF-8; 0xC3 calls for a continuation byte, which 0x28 is not.
    undecodableLinks = {in + "u\xFF-" + name, in + "a\xC3\x28-" + name, in + "d\xFE"};
    if (!makeLink(to, undecodableLinks.at(0)) || !makeLink(to, undecodableLinks.at(1))
        || !makeLink(targetFolder, undecodableLinks.at(2)))
        return false;
    madeWays.append({"file name with a byte that is no UTF-8", encoded("u\xFF-" + name)});
    madeWays.append({"file name with a broken UTF-8 sequence", encoded("a\xC3\x28-" + name)});
    madeWays.append({"folder name with a byte that is no UTF-8", encoded("d\xFE/" + name)});

    QFile file(target);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray content = file.readAll();
    memoryFile = ::memfd_create("hostile", 0);
    if (memoryFile < 0 || ::write(memoryFile, content.constData(), size_t(content.size())) != content.size())
        return false;
    // The link resolves in whichever process follows it, so it leads to this content only within
    // this process and while memoryFile stays open.
    if (!makeLink("/proc/self/fd/" + QByteArray::number(memoryFile), in + "fd-" + name))
        return false;
    madeWays.append({"link to a descriptor of the process", encoded("fd-" + name)});
    return makeLongChain(folder, target);
}

bool HostileLinks::makeLongChain(const QString &folder, const QString &target)
{
    const QByteArray top = QFile::encodeName(scratch);
    int at = ::open(top.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    QByteArray firstTarget = top;
    bool made = at >= 0;
    for (int i = 0; made && i < chainLinks; ++i) {
        // The new folders go below `at`, and the link to the last of them is placed in `at`
        // itself, so each link starts where the one before it ends.
        const int deeper = makeFolders(at);
        QByteArray relative;
        for (int j = 0; j < foldersPerLink; ++j)
            relative += (j ? "/" : "") + longName;
        // The first link, in the help folder, names its folders from the top; the others from where they are.
        made = deeper >= 0
            && (i == 0 ? makeLink(firstTarget + '/' + relative, QFile::encodeName(folder) + "/L1")
                       : ::symlinkat(relative.constData(), at, "next") == 0);
        ::close(at);
        at = deeper;
    }
    const QByteArray outside = QFile::encodeName(QFileInfo(target).absolutePath());
    made = made && ::symlinkat(outside.constData(), at, "out") == 0;
    if (at >= 0)
        ::close(at);
    if (!made) {
        qWarning("cannot make the long chain of links under %s", top.constData());
        return false;
    }
    // 4 * 6 * 200 is 4800 bytes of names, while the text of a relative link is only 1205 bytes.
    // The 200 repeats the length of longName and has to change with it.
    static_assert(chainLinks * foldersPerLink * 200 > PATH_MAX, "the chain must end past PATH_MAX");
    // L1 and three times next make up the four links of chainLinks, and out leads back to the
    // target's folder; another number of links needs another path here.
    madeWays.append(
        {"chain of links past PATH_MAX", QStringLiteral("L1/next/next/next/out/") + QFileInfo(target).fileName()});
    return true;
}
