#pragma once

#include <QString>
#include <QUrl>

// The folder that holds the default page, and the one rule of what lies inside it: every subsystem that must keep
// to the help (the view, the page's requests, print and export, the waiting topic's title) asks this rule, so they
// cannot drift apart.
class HelpFolder final
{
public:
    // Whose file names a file URL is read by: on Windows a URL's host names the machine of a UNC path
    // (file://server/share/...), elsewhere a host other than localhost names nothing this viewer can open.
    enum class Rules
    {
        Windows,
        Unix
    };
    static Rules nativeRules();

    // What the rule made of a URL. Anything but Inside is refused.
    enum class Verdict
    {
        Inside,
        Outside,
        Unresolvable, // a name that does not decode, a dangling or changed link, a process's own link, too long
        NotAFile, // a pipe, device or socket: reading one would block or never end
    };

    HelpFolder() = default;
    explicit HelpFolder(const QString &folderPath, Rules rules = nativeRules());
    static HelpFolder ofDefaultPage(const QUrl &defaultPageUrl, Rules rules = nativeRules());

    // As a file URL's local file names it: //server/share/Help for a folder on another machine.
    QString path() const;
    bool isEmpty() const { return folderPath.isEmpty(); }

    // A file URL on the folder's machine (file://localhost/ counts as local) whose path, every symbolic link
    // resolved on the file system's own bytes, lies inside the resolved folder and names a regular file, a folder
    // or nothing yet. A link inside the folder that points outside is outside; a path that cannot be resolved is
    // refused.
    Verdict judge(const QUrl &url) const;
    bool contains(const QUrl &url) const { return judge(url) == Verdict::Inside; }
    bool containsPath(const QString &localPath) const { return contains(QUrl::fromLocalFile(localPath)); }

    // The words a log line gives a verdict.
    static const char *describe(Verdict verdict);

    // True when the URL's path, as the file system's bytes, reads back as the same text: else the viewer's text
    // and the engine's open name different files.
    static bool hasDecodablePath(const QUrl &url);

    // The absolute path with every symbolic link resolved as the boundary resolves it, the part that does not exist
    // (yet) kept as written; empty when it cannot be resolved. For what the desktop is handed.
    static QString resolvedPath(const QString &path);

    // A path that begins with two separators names a file on another machine (file://host/...).
    static bool namesAnotherMachine(const QString &path);

private:
    Verdict judgePath(const QString &urlHost, const QByteArray &pathBytes) const;

    QString host; // lower case, empty for this machine
    QString folderPath; // without the host
    Rules rules = nativeRules();
};
