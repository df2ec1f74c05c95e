#include "content/TopicUrls.h"

#include "content/CSHIdMapper.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Written and read only here, so that every id written reads back.
const QLatin1String helpIdKey("cshid=");

// Decoded fully: the engine may hand an unreserved character of the id over escaped.
QString fragmentHead(const QUrl &url)
{
    return url.fragment(QUrl::FullyDecoded).split(QLatin1Char('?'), Qt::KeepEmptyParts).first();
}

// The topic path that the default page's fragment names: up to a '?' as the URL carries it, or a '#'. The engine
// hands a second number sign over escaped, so an escaped one ends the path too, unless the file whose name runs on
// past it is there. Escaped, a '?' or '%' is part of the name: the path is decoded only once it has been cut.
QString topicPathInFragment(const QUrl &url, const QString &contentFolder)
{
    const QString fragment = url.fragment(QUrl::PrettyDecoded);
    static const QRegularExpression separators(QStringLiteral("[?#]"));
    const QString path = QUrl::fromPercentEncoding(fragment.left(fragment.indexOf(separators)).toUtf8());
    const qsizetype firstNumberSign = path.indexOf(QLatin1Char('#'));
    if (firstNumberSign < 0)
        return path;
    // The longest name that is there, else the anchor's reading.
    for (qsizetype end = path.size(); end > firstNumberSign; end = path.lastIndexOf(QLatin1Char('#'), end - 1)) {
        if (QFileInfo(contentFolder + path.left(end)).isFile())
            return path.left(end);
    }
    return path.left(firstNumberSign);
}

QString folderOf(const QUrl &fileUrl)
{
    return QFileInfo(fileUrl.toLocalFile()).dir().path();
}

QUrl withoutFragment(const QUrl &url)
{
    return TopicUrls::localFileUrl(url.adjusted(QUrl::RemoveFragment));
}

QString contentFolderOf(const QString &folder)
{
    return folder + QDir::separator() + QStringLiteral("Content") + QDir::separator();
}

QUrl fileUnderContent(const QString &folder, const QString &relativePath)
{
    return QUrl::fromLocalFile(QDir::cleanPath(contentFolderOf(folder) + relativePath));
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
    const QUrl page = withoutFragment(pageUrl);
    // Only the default page names its topic in its fragment; on any other page the fragment is an anchor in it.
    if (page != withoutFragment(defaultPageUrl))
        return page;
    if (const std::optional<int> helpId = helpIdInUrl(pageUrl))
        return aliasMap.getTopicUrl(*helpId);
    const QString folder = folderOf(page);
    // Else the folder itself would be the topic, and its file listing the output.
    if (const QString topicPath = topicPathInFragment(pageUrl, contentFolderOf(folder)); !topicPath.isEmpty())
        return fileUnderContent(folder, topicPath);
    const QUrl titlePage = fileUnderContent(folder, QStringLiteral("_TitlePage.htm"));
    // A help set need not have a title page: the default page is its own then.
    return QFileInfo(titlePage.toLocalFile()).isFile() ? titlePage : page;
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
