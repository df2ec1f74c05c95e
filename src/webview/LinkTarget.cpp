#include "webview/LinkTarget.h"

#include "webview/NavigationPolicy.h"

#include <QDir>

namespace {

QString helpLinkText(const QString &helpFolderPath, const QUrl &url)
{
    if (!url.isLocalFile() || helpFolderPath.isEmpty())
        return url.toDisplayString();
    // Within the help the folder says nothing: the topic's path does.
    QString path = QDir(helpFolderPath).relativeFilePath(url.toLocalFile());
    if (path.startsWith(QLatin1String("..")))
        return url.toDisplayString(QUrl::PreferLocalFile);
    if (url.hasFragment())
        path += QLatin1Char('#') + url.fragment(QUrl::FullyDecoded);
    return path;
}

bool isWebUrl(const QUrl &url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

bool isMailUrl(const QUrl &url)
{
    return url.scheme() == QLatin1String("mailto");
}

} // namespace

QString LinkTarget::describe(const QString &helpFolderPath, const QUrl &url)
{
    if (url.isEmpty())
        return QString();
    // A hovered link does not tell its frame. The help's contents and topic links open in its topic frame, so
    // they are judged as a link clicked there.
    constexpr bool inMainFrame = false;
    switch (NavigationPolicy::decide(helpFolderPath, url, QWebEnginePage::NavigationTypeLinkClicked, inMainFrame)) {
    case NavigationPolicy::Decision::Accept:
        return helpLinkText(helpFolderPath, url);
    case NavigationPolicy::Decision::OpenOnDesktop:
        if (isWebUrl(url))
            return tr("Opens in the web browser: %1").arg(url.toDisplayString());
        if (isMailUrl(url))
            return tr("Opens in the mail program: %1").arg(url.path().isEmpty() ? url.toDisplayString() : url.path());
        return tr("Opens in another program: %1").arg(url.toDisplayString(QUrl::PreferLocalFile));
    case NavigationPolicy::Decision::Ignore:
    case NavigationPolicy::Decision::Block:
        return tr("Refused, not opened: %1").arg(url.toDisplayString(QUrl::PreferLocalFile));
    }
    return QString();
}
