#pragma once

#include <QByteArray>
#include <QString>

// A help folder whose default page turns every help id into a load of its own, Shown.htm?id=<id>, so that the
// viewer's log tells which id the page got last (the sample help shows ids by same-document navigation, which
// logs nothing), and the host command lines that drive it.
namespace IdLoggingHelp {

// Writes Default.htm and Shown.htm into folder.
bool write(const QString &folder);

QByteArray showIdLine(int id, bool force = false);
QByteArray showWindowLine(bool show);

// What the viewer's load line holds once id has been shown.
QString shownFragment(int id);

} // namespace IdLoggingHelp
