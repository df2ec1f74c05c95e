#include "content/HelpFolder.h"

#include "content/TopicUrls.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QChar separator = QLatin1Char('/');

// What file://localhost/... gives as a local path: a file on this machine.
QString withoutLocalhost(const QString &path)
{
    const QLatin1String localhostPrefix("//localhost/");
    return path.startsWith(localhostPrefix, Qt::CaseInsensitive) ? path.mid(localhostPrefix.size() - 1) : path;
}

} // namespace

HelpFolder::HelpFolder(const QString &folderPath)
    : folderPath(folderPath)
{
}

HelpFolder HelpFolder::ofDefaultPage(const QUrl &defaultPageUrl)
{
    const QUrl local = TopicUrls::localFileUrl(defaultPageUrl);
    if (!local.isLocalFile())
        return HelpFolder();
    return HelpFolder(QFileInfo(local.toLocalFile()).absolutePath());
}

bool HelpFolder::contains(const QUrl &url) const
{
    const QUrl local = TopicUrls::localFileUrl(url);
    return local.isLocalFile() && local.host().isEmpty() && containsPath(local.toLocalFile());
}

bool HelpFolder::containsPath(const QString &localPath) const
{
    if (folderPath.isEmpty() || localPath.isEmpty())
        return false;
    return isInsideFolder(resolvedPath(folderPath), resolvedPath(localPath));
}

bool HelpFolder::namesAnotherMachine(const QString &path)
{
    return path.startsWith(QStringLiteral("//"));
}

bool HelpFolder::isInsideFolder(const QString &folderPath, const QString &localPath)
{
    if (folderPath.isEmpty() || localPath.isEmpty())
        return false;
    const QString folderOnThisMachine = withoutLocalhost(folderPath);
    const QString pathOnThisMachine = withoutLocalhost(localPath);
    // Cleaning a path on another machine would make it look like a local one.
    if (namesAnotherMachine(folderOnThisMachine) != namesAnotherMachine(pathOnThisMachine))
        return false;
    const QString folder = QDir::cleanPath(folderOnThisMachine);
    const QString path = QDir::cleanPath(pathOnThisMachine);
    if (path == folder)
        return true;
    const QString prefix = folder.endsWith(separator) ? folder : folder + separator;
    return path.startsWith(prefix, Qt::CaseSensitive);
}

QString HelpFolder::resolvedPath(const QString &path)
{
    if (path.isEmpty() || namesAnotherMachine(path))
        return path;
    // Dot-dot is taken as written first, as the engine does with a file URL, so that only existing folders are
    // asked to resolve.
    const QString cleaned = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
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
