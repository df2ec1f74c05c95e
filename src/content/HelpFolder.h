#pragma once

#include <QString>
#include <QUrl>

// The folder that holds the default page, and the one rule of what lies inside it: every subsystem that must keep
// to the help (the view, the page's requests, print and export) asks this rule, so they cannot drift apart.
class HelpFolder final
{
public:
    HelpFolder() = default;
    explicit HelpFolder(const QString &folderPath);
    static HelpFolder ofDefaultPage(const QUrl &defaultPageUrl);

    QString path() const { return folderPath; }
    bool isEmpty() const { return folderPath.isEmpty(); }

    // A local file (file://localhost/ counts as local) whose resolved path lies inside the resolved folder: a link
    // inside the folder that points outside is outside.
    bool contains(const QUrl &url) const;
    bool containsPath(const QString &localPath) const;

    // True when the normalised path is the folder itself or lies below it on a separator boundary (case-sensitive).
    // Plain text: links are not followed.
    static bool isInsideFolder(const QString &folderPath, const QString &localPath);

    // The absolute path with every symbolic link resolved; for a path that does not exist (yet), its nearest
    // existing folder is resolved and the rest kept as written.
    static QString resolvedPath(const QString &path);

    // A path that begins with two separators names a file on another machine (file://host/...).
    static bool namesAnotherMachine(const QString &path);

private:
    QString folderPath;
};
