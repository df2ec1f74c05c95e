#pragma once

#include "content/HelpFolder.h"

#include <QString>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestInfo>

// What the main view does with a navigation, and what a page may request: the decisions are kept free of the page
// so tests (and the view's link status) can ask them directly. Paths are compared once links are resolved.
namespace NavigationPolicy {

enum class Decision
{
    Accept, // the view shows it
    Ignore, // refused, nothing else happens
    OpenOnDesktop, // refused in the view and handed to the desktop's handler, when the reader or the host asked
    Block, // refused and not handed on: the desktop could run it, or has no business with it
};

// Which desktop decides what a file does when it is opened, and whose file names a file URL is read by (a host names
// a UNC path on Windows only); a parameter so both can be tested on one system.
using ProgramRules = HelpFolder::Rules;

ProgramRules nativeProgramRules();

// True for a file name with a suffix the Windows shell opens as a document, not a program.
bool hasWindowsDocumentSuffix(const QString &fileName);

// True when the file exists, is a regular file and is a document the desktop may open: by suffix under Windows
// rules (what its shell goes by), by name and content together under Unix rules.
bool isDocumentFile(const QString &localPath, ProgramRules rules);

// True for the URLs the desktop may have: web and mail links, and local files that are documents.
bool mayOpenOnDesktop(const QUrl &url, ProgramRules rules);

Decision decide(const QString &helpFolderPath, const QUrl &url, QWebEnginePage::NavigationType type, bool isMainFrame,
                ProgramRules rules = nativeProgramRules());

// True when a page may make the request: files only inside the help folder, no WebSocket at all (local help has
// no server to talk to); everything else as the engine rules.
bool mayRequest(const QString &helpFolderPath, const QUrl &url, QWebEngineUrlRequestInfo::ResourceType type,
                ProgramRules rules = nativeProgramRules());

// What the desktop is given: a mail link with only its recipients, subject and body (some mail programs attach a
// named local file), a local file by its resolved path (what was checked), anything else as it is.
QUrl urlForDesktop(const QUrl &url);

// A mail link as the desktop gets it: read decoded, as a mail program reads it, with only to, cc, bcc, subject
// and body (any separator, any letter case), no line break but in the body, and encoded anew.
QUrl cleanedMailLink(const QUrl &url);

// True for the URLs the view may be asked to load: files, and what the desktop may open.
bool isLoadable(const QUrl &url);

// True for a URL that the host asks to show and that goes to the desktop as it is, whatever its scheme: the host is
// trusted with schemes of its own (deep links back into it). Web and mail links take the view's road there, files
// keep the view's rules, and scripts, inline data and the engine's own schemes never leave.
bool isHostLinkForDesktop(const QUrl &url);

} // namespace NavigationPolicy
