#include "content/TopicUrls.h"

#include "content/CSHIdMapper.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Written and read only here, so that every id written reads back.
const QLatin1String helpIdKey("cshid=");

// Decoded fully: a topic path handed over as URL text arrives with its anchor's '#' (and any '%') escaped.
QString fragmentHead(const QUrl &url)
{
    return url.fragment(QUrl::FullyDecoded).split(QLatin1Char('?'), Qt::KeepEmptyParts).first();
}

// The folder of the page's local file. A page that is no file (an engine page such as about:blank) has no folder
// of its own; topics named in its fragment are taken from the help folder, the default page's.
QString pageFolder(const QUrl &url, const QUrl &defaultUrl)
{
    return QFileInfo(TopicUrls::localFileUrl(url.isLocalFile() ? url : defaultUrl).toLocalFile()).dir().path();
}

QUrl withoutFragment(const QUrl &url)
{
    return TopicUrls::localFileUrl(url.adjusted(QUrl::RemoveFragment));
}

QUrl fileUnderContent(const QString &folder, const QString &relativePath)
{
    const QString joined = folder + QDir::separator() + QStringLiteral("Content") + QDir::separator() + relativePath;
    return QUrl::fromLocalFile(QDir::cleanPath(joined));
}

} // namespace

namespace TopicUrls {

QUrl helpIdUrl(const QUrl &defaultPageUrl, int helpId)
{
    QUrl url = defaultPageUrl;
    url.setFragment(helpIdKey + QString::number(helpId), QUrl::TolerantMode);
    return url;
}

std::optional<int> helpIdInUrl(const QUrl &url)
{
    if (!url.hasFragment())
        return std::nullopt;
    // With the minus sign that helpIdUrl() writes for a negative id.
    static const QRegularExpression helpIdPattern(QLatin1Char('^') + helpIdKey + QStringLiteral("(-?[0-9]+)$"));
    const QRegularExpressionMatch match = helpIdPattern.match(fragmentHead(url));
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toInt(nullptr, 10);
}

QUrl currentTopicUrl(const QUrl &pageUrl, const QUrl &defaultPageUrl, const CSHIdMapper &aliasMap)
{
    const QString folder = pageFolder(pageUrl, defaultPageUrl);
    if (pageUrl.hasFragment()) {
        if (const std::optional<int> helpId = helpIdInUrl(pageUrl))
            return aliasMap.getTopicUrl(*helpId);
        const QString topicPath = fragmentHead(pageUrl).split(QLatin1Char('#'), Qt::KeepEmptyParts).first();
        // Else the folder itself would be the topic, and its file listing the output.
        if (!topicPath.isEmpty())
            return fileUnderContent(folder, topicPath);
    }
    if (withoutFragment(pageUrl) == withoutFragment(defaultPageUrl))
        return fileUnderContent(folder, QStringLiteral("_TitlePage.htm"));
    return withoutFragment(pageUrl);
}

QUrl defaultPageFromText(const QString &text, bool *takenAsPath)
{
    const QString path = QDir::fromNativeSeparators(text);
    const bool asPath = !text.isEmpty() && QDir::isAbsolutePath(path);
    if (takenAsPath)
        *takenAsPath = asPath;
    return localFileUrl(asPath ? QUrl::fromLocalFile(path) : QUrl(text, QUrl::TolerantMode));
}

QUrl localFileUrl(const QUrl &url)
{
    if (!url.isLocalFile() || url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        return url;
    QUrl local = url;
    local.setHost(QString());
    return local;
}

} // namespace TopicUrls
