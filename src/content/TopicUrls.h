#pragma once

#include <QUrl>

#include <optional>

class CSHIdMapper;

// The URL forms through which help ids and topics are addressed, free of any view so tests can ask them directly.
namespace TopicUrls {

// The default page with the fragment cshid=<id>, in decimal with a minus sign for a negative id; the help pages
// pick the topic from it. Any fragment of the default page goes, its query stays.
QUrl helpIdUrl(const QUrl &defaultPageUrl, int helpId);

// The help id that a URL's fragment names, up to any '?': what helpIdUrl() wrote. Digits beyond the 32-bit range
// give 0.
std::optional<int> helpIdInUrl(const QUrl &url);

// The topic file behind the page on screen, for loading on its own. On the default page: the alias map's topic for a
// help id, the file under Content that the fragment names, else the title page (the default page itself when the
// help has none). Any other page is its own topic: its fragment is an anchor in it.
QUrl currentTopicUrl(const QUrl &pageUrl, const QUrl &defaultPageUrl, const CSHIdMapper &aliasMap);

// A file URL whose host is localhost names this machine: the same URL without the host. Others are returned as
// they are.
QUrl localFileUrl(const QUrl &url);

// The default page as the command line gives it: URL text, or an absolute local path (native separators too), which
// is what an integrator who gives one means. takenAsPath tells which it was.
QUrl defaultPageFromText(const QString &text, bool *takenAsPath = nullptr);

} // namespace TopicUrls
