/*
 * Asks NavigationPolicy::mayRequest about each request the engine hands over, lets permitted ones
 * go on untouched, and blocks the rest with a debug message saying what was refused.
 */
#include "webview/PageRequestInterceptor.h"

#include "content/HelpFolder.h"
#include "content/TopicUrls.h"
#include "core/LogSink.h"
#include "webview/NavigationPolicy.h"

#include <QDebug>

PageRequestInterceptor::PageRequestInterceptor(const QString &helpFolderPath, QObject *parent)
    : QWebEngineUrlRequestInterceptor(parent)
    , helpFolderPath(helpFolderPath)
{ }

PageRequestInterceptor::~PageRequestInterceptor() = default;

void PageRequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    const QUrl url = info.requestUrl();
    if (NavigationPolicy::mayRequest(helpFolderPath, url, info.resourceType()))
        return;
    info.block(true);
    // QDebug writes its message when destroyed, so the reason added below for a local file ends up
    // in the same message.
    QDebug line = qDebug().nospace();
    line << "Refused a request of the page, resource type " << int(info.resourceType()) << " for " << LoggedUrl{url};
    if (url.isLocalFile())
        line << ": " << HelpFolder::describe(HelpFolder(helpFolderPath).judge(TopicUrls::localFileUrl(url)));
}
