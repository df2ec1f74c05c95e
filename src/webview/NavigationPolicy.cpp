#include "webview/NavigationPolicy.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace NavigationPolicy {

namespace {

const QChar separator = QLatin1Char('/');

// A path that begins with two separators names a file on another machine (file://host/...); cleaning it would
// make it look like a local path.
bool namesAnotherMachine(const QString &path)
{
    return path.startsWith(QStringLiteral("//"));
}

// What file://localhost/... gives as a local path: a file on this machine.
QString withoutLocalhost(const QString &path)
{
    const QLatin1String localhostPrefix("//localhost/");
    return path.startsWith(localhostPrefix, Qt::CaseInsensitive) ? path.mid(localhostPrefix.size() - 1) : path;
}

QString fileNameOf(const QString &path)
{
    const qsizetype slash = std::max(path.lastIndexOf(separator), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(slash + 1);
}

// Files that Windows hands to an interpreter, an installer or the shell instead of a viewer. A Linux desktop
// with Wine installed runs the Windows programs among them as well.
bool hasWindowsProgramSuffix(const QString &localPath)
{
    static const QStringList programSuffixes = {
        QStringLiteral("exe"),        QStringLiteral("com"),         QStringLiteral("bat"),
        QStringLiteral("cmd"),        QStringLiteral("ps1"),         QStringLiteral("psm1"),
        QStringLiteral("psd1"),       QStringLiteral("ps1xml"),      QStringLiteral("psc1"),
        QStringLiteral("vb"),         QStringLiteral("vbs"),         QStringLiteral("vbe"),
        QStringLiteral("js"),         QStringLiteral("jse"),         QStringLiteral("ws"),
        QStringLiteral("wsf"),        QStringLiteral("wsc"),         QStringLiteral("wsh"),
        QStringLiteral("sct"),        QStringLiteral("msi"),         QStringLiteral("msp"),
        QStringLiteral("mst"),        QStringLiteral("scr"),         QStringLiteral("pif"),
        QStringLiteral("lnk"),        QStringLiteral("url"),         QStringLiteral("website"),
        QStringLiteral("hta"),        QStringLiteral("chm"),         QStringLiteral("cpl"),
        QStringLiteral("msc"),        QStringLiteral("jar"),         QStringLiteral("reg"),
        QStringLiteral("inf"),        QStringLiteral("ins"),         QStringLiteral("isp"),
        QStringLiteral("scf"),        QStringLiteral("shb"),         QStringLiteral("shs"),
        QStringLiteral("appref-ms"),  QStringLiteral("application"), QStringLiteral("gadget"),
        QStringLiteral("appx"),       QStringLiteral("appxbundle"),  QStringLiteral("msix"),
        QStringLiteral("msixbundle"), QStringLiteral("diagcab"),     QStringLiteral("settingcontent-ms"),
        QStringLiteral("library-ms"), QStringLiteral("search-ms"),   QStringLiteral("searchconnector-ms"),
        QStringLiteral("dll"),        QStringLiteral("sys"),         QStringLiteral("drv"),
    };
    QString name = fileNameOf(localPath);
    // Windows drops trailing dots and spaces from file names, so "setup.exe. " still runs.
    while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot < 0 ? QString() : name.mid(dot + 1);
    return programSuffixes.contains(suffix, Qt::CaseInsensitive);
}

bool isWebOrMailScheme(const QString &scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
}

} // namespace

ProgramRules nativeProgramRules()
{
#ifdef Q_OS_WIN
    return ProgramRules::Windows;
#else
    return ProgramRules::Unix;
#endif
}

bool isInsideFolder(const QString &folderPath, const QString &localPath)
{
    if (folderPath.isEmpty() || localPath.isEmpty())
        return false;
    const QString folderOnThisMachine = withoutLocalhost(folderPath);
    const QString pathOnThisMachine = withoutLocalhost(localPath);
    if (namesAnotherMachine(folderOnThisMachine) != namesAnotherMachine(pathOnThisMachine))
        return false;
    const QString folder = QDir::cleanPath(folderOnThisMachine);
    const QString path = QDir::cleanPath(pathOnThisMachine);
    if (path == folder)
        return true;
    const QString prefix = folder.endsWith(separator) ? folder : folder + separator;
    return path.startsWith(prefix, Qt::CaseSensitive);
}

bool isProgramFile(const QString &localPath, ProgramRules rules)
{
    if (rules == ProgramRules::Windows) {
        // A colon in a file name names an alternate data stream, which no document link needs.
        return fileNameOf(localPath).contains(QLatin1Char(':')) || hasWindowsProgramSuffix(localPath);
    }
    if (hasWindowsProgramSuffix(localPath))
        return true;
    const QFileInfo info(localPath);
    const QString suffix = info.suffix();
    if (suffix.compare(QStringLiteral("desktop"), Qt::CaseInsensitive) == 0
        || suffix.compare(QStringLiteral("appimage"), Qt::CaseInsensitive) == 0)
        return true;
    // A folder is opened, not run, although it carries execute bits; a link counts as what it points to.
    return info.isFile() && info.isExecutable();
}

bool mayOpenOnDesktop(const QUrl &url, ProgramRules rules)
{
    if (!url.isValid())
        return false;
    if (isWebOrMailScheme(url.scheme()))
        return true;
    if (!url.isLocalFile())
        return false;
    // Whether a file on another machine is a program cannot be told from here.
    const QString localPath = url.toLocalFile();
    return url.host().isEmpty() && !localPath.isEmpty() && !namesAnotherMachine(localPath)
        && !isProgramFile(localPath, rules);
}

Decision decide(const QString &helpFolderPath, const QUrl &url, QWebEnginePage::NavigationType type, bool isMainFrame,
                ProgramRules rules)
{
    if (!helpFolderPath.isEmpty() && url.isLocalFile()) {
        if (type == QWebEnginePage::NavigationTypeLinkClicked && isMainFrame)
            return Decision::Ignore;
        if (isInsideFolder(helpFolderPath, url.toLocalFile()))
            return Decision::Accept;
    }
    return mayOpenOnDesktop(url, rules) ? Decision::OpenOnDesktop : Decision::Block;
}

bool isLoadable(const QUrl &url)
{
    if (url.isEmpty() || !url.isValid())
        return false;
    return url.isLocalFile() || isWebOrMailScheme(url.scheme());
}

} // namespace NavigationPolicy
