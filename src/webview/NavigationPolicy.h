#pragma once

#include <QString>
#include <QUrl>
#include <QWebEnginePage>

// What the main view does with a navigation: the decision is kept free of the page so tests can ask it directly.
namespace NavigationPolicy {

enum class Decision
{
    Accept, // the view shows it
    Ignore, // refused, nothing else happens
    OpenOnDesktop, // refused in the view and handed to the desktop's handler
    Block, // refused and not handed on: the desktop could run it
};

// Which desktop decides what a file does when it is opened; a parameter so both can be tested on one system.
enum class ProgramRules
{
    Windows,
    Unix
};

ProgramRules nativeProgramRules();

// True when the normalised path is the folder itself or lies below it on a separator boundary (case-sensitive).
bool isInsideFolder(const QString &folderPath, const QString &localPath);

// True when the desktop would run the file rather than open it as a document.
bool isProgramFile(const QString &localPath, ProgramRules rules);

// True for the URLs the desktop may have: web and mail links, and local files that are documents.
bool mayOpenOnDesktop(const QUrl &url, ProgramRules rules);

Decision decide(const QString &helpFolderPath, const QUrl &url, QWebEnginePage::NavigationType type, bool isMainFrame,
                ProgramRules rules = nativeProgramRules());

// True for the URLs the view may be asked to load: files, and what the desktop may open.
bool isLoadable(const QUrl &url);

} // namespace NavigationPolicy
