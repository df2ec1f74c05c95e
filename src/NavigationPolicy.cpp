/*
 * Sorts a navigation into shown, ignored, handed to the desktop or blocked. The help folder is
 * considered first, then the URL's scheme, and last whether a local file would run as a program;
 * whatever matches nothing is blocked.
 */
#include "NavigationPolicy.h"

#include <QDir>
#include <QFileInfo>

namespace NavigationPolicy {

// Compares cleaned path text without resolving symbolic links. Cleaning comes first so that ".."
// cannot fake a match: "/help/../etc/a.htm" becomes "/etc/a.htm", which is not below "/help". An
// empty path on either side is never inside.
bool isInsideFolder(const QString &folderPath, const QString &localPath)
{
    if (folderPath.isEmpty() || localPath.isEmpty())
        return false;
    const QString folder = QDir::cleanPath(folderPath);
    const QString path = QDir::cleanPath(localPath);
    if (path == folder)
        return true;
    // The closing slash keeps siblings out: "/help" must not match "/helpers/a.htm". A root folder
    // such as "/" already ends in one and gets no second.
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.startsWith(prefix, Qt::CaseSensitive);
}

// The Windows rules look at the name alone, so the file need not exist; the Unix rules also ask
// the file system for the execute permission.
bool isProgramFile(const QString &localPath, ProgramRules rules)
{
    const QFileInfo info(localPath);
    if (rules == ProgramRules::Windows) {
        static const QStringList programSuffixes = {
            QStringLiteral("exe"), QStringLiteral("com"), QStringLiteral("bat"), QStringLiteral("cmd"),
            QStringLiteral("ps1"), QStringLiteral("psm1"), QStringLiteral("vbs"), QStringLiteral("vbe"),
            QStringLiteral("js"),  QStringLiteral("jse"), QStringLiteral("wsf"), QStringLiteral("wsh"),
            QStringLiteral("msi"), QStringLiteral("msp"), QStringLiteral("scr"), QStringLiteral("pif"),
            QStringLiteral("lnk"), QStringLiteral("url"), QStringLiteral("hta"), QStringLiteral("cpl"),
            QStringLiteral("jar"), QStringLiteral("reg"), QStringLiteral("inf"), QStringLiteral("scf"),
            QStringLiteral("msc"), QStringLiteral("appref-ms"), QStringLiteral("application"),
            QStringLiteral("gadget"), QStringLiteral("dll"), QStringLiteral("sys")};
        // Windows ignores trailing dots and spaces in file names, so "setup.exe." still runs.
        QString name = info.fileName();
        while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
            name.chop(1);
        // Only the last suffix counts: "guide.pdf.exe" gives "exe" and is a program,
        // "guide.exe.pdf" gives "pdf" and is not.
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        const QString suffix = dot < 0 ? QString() : name.mid(dot + 1);
        return programSuffixes.contains(suffix, Qt::CaseInsensitive);
    }
    // A desktop entry can launch a command without execute bits, so its suffix alone decides.
    if (info.suffix().compare(QStringLiteral("desktop"), Qt::CaseInsensitive) == 0)
        return true;
    // A folder is opened, not run, although it carries execute bits.
    return info.isFile() && info.isExecutable();
}

ProgramRules nativeProgramRules()
{
#ifdef Q_OS_WIN
    return ProgramRules::Windows;
#else
    return ProgramRules::Unix;
#endif
}

Decision decide(const QString &helpFolderPath, const QUrl &url, QWebEnginePage::NavigationType type,
                bool isMainFrame)
{
    // Without a help folder no local file is accepted into the view; it falls through to the
    // desktop checks below.
    if (!helpFolderPath.isEmpty() && url.isLocalFile()) {
        if (type == QWebEnginePage::NavigationTypeLinkClicked && isMainFrame)
            return Decision::Ignore;
        if (isInsideFolder(helpFolderPath, url.toLocalFile()))
            return Decision::Accept;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"))
        return Decision::OpenOnDesktop;
    // A local document such as a PDF without execute bits goes to the desktop, whereas
    // "tool.desktop" under the Unix rules falls through to Block.
    if (url.isLocalFile() && !url.toLocalFile().isEmpty()
        && !isProgramFile(url.toLocalFile(), nativeProgramRules()))
        return Decision::OpenOnDesktop;
    // Other schemes, such as ftp or javascript, end here too.
    return Decision::Block;
}

} // namespace NavigationPolicy
