#include "webview/HelpViewerWebEnginePage.h"

#include "webview/NavigationPolicy.h"

#include <QAction>
#include <QDebug>
#include <QDesktopServices>
#include <QFileInfo>

HelpViewerWebEnginePage::HelpViewerWebEnginePage(const QUrl &startUrl, QObject *parent)
    : QWebEnginePage(parent)
{
    if (startUrl.isLocalFile())
        helpFolderPath = QFileInfo(startUrl.toLocalFile()).absolutePath();
    connect(this, &QWebEnginePage::loadFinished, this, &HelpViewerWebEnginePage::handleLoadFinished);

    const WebAction hiddenActions[] = {ViewSource,       SavePage,           OpenLinkInThisWindow, OpenLinkInNewWindow,
                                       OpenLinkInNewTab, DownloadLinkToDisk, DownloadImageToDisk,  DownloadMediaToDisk};
    for (const WebAction webAction : hiddenActions) {
        if (QAction *hidden = action(webAction))
            hidden->setVisible(false);
    }
}

HelpViewerWebEnginePage::~HelpViewerWebEnginePage() = default;

bool HelpViewerWebEnginePage::acceptNavigationRequest(const QUrl &url, QWebEnginePage::NavigationType type,
                                                      bool isMainFrame)
{
    switch (NavigationPolicy::decide(helpFolderPath, url, type, isMainFrame)) {
    case NavigationPolicy::Decision::Accept:
        return true;
    case NavigationPolicy::Decision::Ignore:
        return false;
    case NavigationPolicy::Decision::OpenOnDesktop:
        QDesktopServices::openUrl(url);
        return false;
    case NavigationPolicy::Decision::Block:
        qDebug() << "Refused to hand the URL to the desktop:" << url;
        return false;
    }
    return false;
}

void HelpViewerWebEnginePage::handleLoadFinished(bool pageLoadedSuccessfully)
{
    qInfo() << "Loading of URL '" << url() << "' finished "
            << (pageLoadedSuccessfully ? "successfully." : "unsuccessfully");
}
