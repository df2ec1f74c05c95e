/*
 * Writes two fixed pages and builds the JSON command lines and the log fragment that go with them.
 * The first page turns a fragment such as #cshid=7 into a load of Shown.htm?id=7, the text that
 * shownFragment(7) gives.
 */
#include "IdLoggingHelp.h"

#include "TestTools.h"

#include <QDir>

namespace IdLoggingHelp {

namespace {

const char *const defaultPage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Ids</title></head><body>
<script>
function showId() {
    var id = /^#cshid=(-?\d+)$/.exec(location.hash);
    if (id)
        location.replace('Shown.htm?id=' + id[1]);
}
window.addEventListener('hashchange', showId);
showId();
</script>
</body></html>
)";
const char *const shownPage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Shown</title></head><body><p>Shown</p></body></html>
)";

} // namespace

bool write(const QString &folder)
{
    const QDir dir(folder);
    return writeFile(dir.filePath(QStringLiteral("Default.htm")), defaultPage)
        && writeFile(dir.filePath(QStringLiteral("Shown.htm")), shownPage);
}

// The line feed ends the command: id 7 with force gives
// {"command":{"showId":{"id":7,"force":true}}}.
QByteArray showIdLine(int id, bool force)
{
    return QByteArray(R"({"command":{"showId":{"id":)") + QByteArray::number(id) + R"(,"force":)"
        + (force ? "true" : "false") + "}}}\n";
}

QByteArray showWindowLine(bool show)
{
    return QByteArray(R"({"command":{"showWindow":)") + (show ? "true" : "false") + "}}\n";
}

QString shownFragment(int id)
{
    // The closing quote keeps id 1 from matching a line for id 12.
    return QStringLiteral("Shown.htm?id=%1\"").arg(id);
}

} // namespace IdLoggingHelp
