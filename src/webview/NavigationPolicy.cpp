#include "webview/NavigationPolicy.h"

#include "content/HelpFolder.h"
#include "content/TopicUrls.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>

#include <algorithm>

namespace NavigationPolicy {

namespace {

const QChar separator = QLatin1Char('/');

QString fileNameOf(const QString &path)
{
    const qsizetype slash = std::max(path.lastIndexOf(separator), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(slash + 1);
}

bool isWebOrMailScheme(const QString &scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
}

// Markup that a browser or an editor opens as a page may carry scripts of its own (HTML, SVG, XML with style
// sheets): outside the folder the desktop is given inert documents only.
bool isActiveMarkup(const QMimeType &type)
{
    const QString name = type.name();
    return name == QLatin1String("text/html") || name.endsWith(QLatin1String("+xml"))
        || name.endsWith(QLatin1String("/xml")) || type.inherits(QStringLiteral("application/xml"))
        || type.inherits(QStringLiteral("text/html"));
}

// Documents by their MIME type: what a viewer shows rather than what a shell, an interpreter or an installer runs.
bool isDocumentMimeType(const QMimeType &type)
{
    if (!type.isValid() || type.isDefault() || isActiveMarkup(type))
        return false;
    static const QStringList names = {
        QStringLiteral("application/pdf"),
        QStringLiteral("text/plain"),
        QStringLiteral("text/csv"),
        QStringLiteral("text/markdown"),
        QStringLiteral("text/rtf"),
        QStringLiteral("application/rtf"),
        QStringLiteral("application/msword"),
        QStringLiteral("application/vnd.ms-excel"),
        QStringLiteral("application/vnd.ms-powerpoint"),
    };
    // Macro-enabled office formats carry their own MIME types (vnd.ms-word.document.macroEnabled.12, ...) and stay
    // out; the script types (text/x-python, application/x-shellscript, application/x-desktop) only inherit
    // text/plain, so comparing names, not inheritance, keeps them out too.
    static const QStringList prefixes = {
        QStringLiteral("image/"),
        QStringLiteral("audio/"),
        QStringLiteral("video/"),
        QStringLiteral("application/vnd.openxmlformats-officedocument."),
        QStringLiteral("application/vnd.oasis.opendocument."),
    };
    const QString name = type.name();
    return names.contains(name)
        || std::any_of(prefixes.cbegin(), prefixes.cend(), [&name](const QString &p) { return name.startsWith(p); });
}

// The name says what the desktop takes the file for, the content what it is: both must be a document, or the
// content the container the named type is stored in (an office file is a zip archive, an HTML file plain text), or
// content with no magic of its own (some audio files), which the desktop too can only take by its name. Programs,
// scripts and desktop entries all have their magic.
bool isDocumentByNameAndContent(const QString &path)
{
    const QMimeDatabase database;
    const QMimeType byName = database.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    if (!isDocumentMimeType(byName))
        return false;
    const QMimeType byContent = database.mimeTypeForFile(path, QMimeDatabase::MatchContent);
    return byContent.isDefault() || isDocumentMimeType(byContent) || byName.inherits(byContent.name());
}

} // namespace

ProgramRules nativeProgramRules()
{
    return HelpFolder::nativeRules();
}

bool hasWindowsDocumentSuffix(const QString &fileName)
{
    static const QStringList documentSuffixes = {
        QStringLiteral("pdf"),  QStringLiteral("txt"), QStringLiteral("csv"),  QStringLiteral("rtf"),
        QStringLiteral("png"),  QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"),
        QStringLiteral("bmp"),  QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("webp"),
        QStringLiteral("mp3"),  QStringLiteral("wav"), QStringLiteral("wma"),  QStringLiteral("m4a"),
        QStringLiteral("flac"), QStringLiteral("ogg"), QStringLiteral("mp4"),  QStringLiteral("m4v"),
        QStringLiteral("mov"),  QStringLiteral("avi"), QStringLiteral("wmv"),  QStringLiteral("mkv"),
        QStringLiteral("webm"), QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("xls"),
        QStringLiteral("xlsx"), QStringLiteral("ppt"), QStringLiteral("pptx"), QStringLiteral("odt"),
        QStringLiteral("ods"),  QStringLiteral("odp"), QStringLiteral("odg"),
    };
    QString name = fileNameOf(fileName);
    // A colon in a file name names an alternate data stream, which no document link needs.
    if (name.contains(QLatin1Char(':')))
        return false;
    // Windows drops trailing dots and spaces from file names, so "setup.exe. " still runs.
    while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 && documentSuffixes.contains(name.mid(dot + 1), Qt::CaseInsensitive);
}

bool isDocumentFile(const QString &localPath, ProgramRules rules)
{
    if (localPath.isEmpty() || HelpFolder::namesAnotherMachine(localPath))
        return false;
    const QString path = HelpFolder::resolvedPath(localPath);
    // Devices, pipes, folders and files that are not there yet are no documents.
    const QFileInfo file(path);
    if (!file.isFile())
        return false;
    // Whatever its name and content, a file that may be run is no document: a desktop may run it.
    if (file.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther))
        return false;
    if (rules == ProgramRules::Windows)
        return hasWindowsDocumentSuffix(path) && hasWindowsDocumentSuffix(localPath);
    return isDocumentByNameAndContent(path);
}

bool mayOpenOnDesktop(const QUrl &url, ProgramRules rules)
{
    if (!url.isValid())
        return false;
    if (isWebOrMailScheme(url.scheme()))
        return true;
    if (!url.isLocalFile())
        return false;
    // What a file on another machine is cannot be told from here, nor what a name that does not decode names.
    return url.host().isEmpty() && HelpFolder::hasDecodablePath(url) && isDocumentFile(url.toLocalFile(), rules);
}

Decision decide(const QString &helpFolderPath, const QUrl &requested, QWebEnginePage::NavigationType type,
                bool isMainFrame, ProgramRules rules)
{
    // file://localhost/ names this machine, as no host does.
    const QUrl url = TopicUrls::localFileUrl(requested);
    if (!helpFolderPath.isEmpty() && url.isLocalFile()) {
        if (type == QWebEnginePage::NavigationTypeLinkClicked && isMainFrame)
            return Decision::Ignore;
        if (HelpFolder(helpFolderPath, rules).contains(url))
            return Decision::Accept;
    }
    return mayOpenOnDesktop(url, rules) ? Decision::OpenOnDesktop : Decision::Block;
}

bool mayRequest(const QString &helpFolderPath, const QUrl &requested, QWebEngineUrlRequestInfo::ResourceType type,
                ProgramRules rules)
{
    const QUrl url = TopicUrls::localFileUrl(requested);
    if (type == QWebEngineUrlRequestInfo::ResourceTypeWebSocket)
        return false;
    if (url.scheme() != QLatin1String("file"))
        return true;
    return HelpFolder(helpFolderPath, rules).contains(url);
}

QUrl urlForDesktop(const QUrl &url)
{
    if (url.isLocalFile())
        return QUrl::fromLocalFile(HelpFolder::resolvedPath(url.toLocalFile()));
    if (url.scheme() != QLatin1String("mailto"))
        return url;
    return cleanedMailLink(url);
}

QUrl cleanedMailLink(const QUrl &url)
{
    static const QStringList kept = {QStringLiteral("to"), QStringLiteral("cc"), QStringLiteral("bcc"),
                                     QStringLiteral("subject"), QStringLiteral("body")};
    // A mail program decodes the whole link before it reads it, so "%3F" starts a query and "%26" or ";" another
    // field, and a line break in a header field starts a header of its own: the link is read as decoded, and what
    // it keeps is encoded anew.
    const QString address = url.path(QUrl::FullyDecoded);
    const qsizetype queryInAddress = address.indexOf(QLatin1Char('?'));
    QString fields = queryInAddress >= 0 ? address.mid(queryInAddress + 1) : QString();
    if (url.hasQuery())
        fields += QLatin1Char('&') + url.query(QUrl::FullyDecoded);
    static const QRegularExpression fieldSeparators(QStringLiteral("[&;]"));
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]"));
    QStringList query;
    for (const QString &field : fields.split(fieldSeparators, Qt::SkipEmptyParts)) {
        const qsizetype equals = field.indexOf(QLatin1Char('='));
        const QString name = field.left(equals).trimmed().toLower();
        if (equals < 0 || !kept.contains(name))
            continue;
        QString value = field.mid(equals + 1);
        if (name != QLatin1String("body"))
            value.remove(lineBreaks);
        query.append(name + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value, "@:/,")));
    }
    QUrl cleaned;
    cleaned.setScheme(QStringLiteral("mailto"));
    cleaned.setPath(address.left(queryInAddress).remove(lineBreaks), QUrl::DecodedMode);
    if (!query.isEmpty())
        cleaned.setQuery(query.join(QLatin1Char('&')), QUrl::StrictMode);
    return cleaned;
}

bool isHostLinkForDesktop(const QUrl &url)
{
    static const QStringList keptBack = {
        QStringLiteral("file"),        QStringLiteral("javascript"),       QStringLiteral("vbscript"),
        QStringLiteral("data"),        QStringLiteral("blob"),             QStringLiteral("filesystem"),
        QStringLiteral("about"),       QStringLiteral("qrc"),              QStringLiteral("view-source"),
        QStringLiteral("chrome"),      QStringLiteral("chrome-error"),     QStringLiteral("chrome-extension"),
        QStringLiteral("chrome-untrusted"), QStringLiteral("chrome-search"), QStringLiteral("devtools"),
        QStringLiteral("ws"),          QStringLiteral("wss"),
    };
    if (!url.isValid() || url.scheme().isEmpty() || isWebOrMailScheme(url.scheme()))
        return false;
    return !keptBack.contains(url.scheme(), Qt::CaseInsensitive);
}

bool isLoadable(const QUrl &url)
{
    if (url.isEmpty() || !url.isValid())
        return false;
    return url.isLocalFile() || isWebOrMailScheme(url.scheme());
}

} // namespace NavigationPolicy
