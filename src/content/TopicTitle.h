#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// The name of a topic page as a reader knows it: its <title>, read from the file as text, never run.
namespace TopicTitle {

// Enough for any head in practice; a title after it is not looked for, so a huge page costs no more than this.
constexpr qint64 maxHeadBytes = 32 * 1024;

// The title of the HTML that begins with these bytes, entities resolved and white space folded; empty when there
// is none before the body. The encoding comes from a byte order mark, then a meta charset, else UTF-8 when the
// bytes are valid UTF-8 and windows-1252 when not, as browsers read a page that names none.
QString fromHtml(const QByteArray &head);

// The title of the local file at the path; empty when it is no regular file or has no title.
QString fromFile(const QString &path);

// What to call the topic behind a URL of the alias map: its title, or its path under the help's Content folder
// when the page has none or cannot be read.
QString topicName(const QUrl &topicUrl, const QUrl &defaultPageUrl);

} // namespace TopicTitle
