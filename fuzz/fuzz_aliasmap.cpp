// Feeds the alias map reader arbitrary file contents: the input is written as Data/Alias.xml of a help folder of
// its own and read by a new CSHIdMapper. The reader must neither crash nor misbehave, and every lookup must answer
// either a topic inside the Content folder or the default page.

#include "content/CSHIdMapper.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

void discardMessage(QtMsgType, const QMessageLogContext &, const QString &) { }

struct HelpFolder
{
    QTemporaryDir dir;
    QString aliasFile;
    QUrl defaultPage;
    QString contentPrefix;
};

HelpFolder &helpFolder()
{
    static const std::unique_ptr<HelpFolder> folder = [] {
        auto made = std::make_unique<HelpFolder>();
        QDir(made->dir.path()).mkpath(QStringLiteral("Data"));
        made->aliasFile = made->dir.filePath(QStringLiteral("Data/Alias.xml"));
        made->defaultPage = QUrl::fromLocalFile(made->dir.filePath(QStringLiteral("Default.htm")));
        made->defaultPage.setFragment(QStringLiteral("cshid=1"));
        made->contentPrefix = QDir(made->dir.path()).absolutePath() + QStringLiteral("/Content/");
        return made;
    }();
    return *folder;
}

[[noreturn]] void fail(const char *what, const QUrl &url)
{
    std::fprintf(stderr, "fuzz_aliasmap: %s: %s\n", what, qPrintable(url.toString()));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(discardMessage);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    HelpFolder &folder = helpFolder();
    {
        QFile file(folder.aliasFile);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }

    const CSHIdMapper mapper(folder.defaultPage);
    for (const int id : {0, 1, -1, 1001, 2147483647, -2147483647 - 1}) {
        const QUrl &url = mapper.getTopicUrl(id);
        if (url == folder.defaultPage)
            continue;
        if (!url.isLocalFile())
            fail("a topic that is no file URL", url);
        if (!url.toLocalFile().startsWith(folder.contentPrefix))
            fail("a topic outside the Content folder", url);
    }
    return 0;
}
