#pragma once

#include <QString>
#include <QUrl>
#include <QWebEnginePage>

// What the main view does with a navigation: the decision is kept free of the page so tests can ask it directly.
namespace NavigationPolicy {

enum class Decision {
    Accept, // the view shows it
    Ignore, // refused, nothing else happens
    OpenOnDesktop, // refused in the view and handed to the desktop's handler
    Block, // refused and not handed on: the desktop could run it
};

enum class ProgramRules { Windows, Unix };

// True when the normalised path is the folder itself or lies below it (case-sensitive).
bool isInsideFolder(const QString &folderPath, const QString &localPath);

// True when the desktop would run the file rather than open it as a document.
bool isProgramFile(const QString &localPath, ProgramRules rules);
ProgramRules nativeProgramRules();

Decision decide(const QString &helpFolderPath, const QUrl &url, QWebEnginePage::NavigationType type,
                bool isMainFrame);

} // namespace NavigationPolicy
