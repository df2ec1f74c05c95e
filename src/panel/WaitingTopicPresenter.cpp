#include "panel/WaitingTopicPresenter.h"

#include "content/CSHIdMapper.h"
#include "content/HelpFolder.h"
#include "content/TopicTitle.h"
#include "content/TopicUrls.h"
#include "panel/DisplayPolicy.h"
#include "panel/WaitingTopicBar.h"
#include "webview/HelpViewerWidget.h"

#include <QDebug>
#include <QTimer>

namespace {

// How often an id waits for the alias map to be read before it is looked up there.
constexpr int aliasMapRetryMs = 100;

} // namespace

WaitingTopicPresenter::WaitingTopicPresenter(HelpViewerWidget *view, DisplayPolicy &policy, const CSHIdMapper &idMapper)
    : webView(view)
    , displayPolicy(policy)
    , idMapper(idMapper)
{
    if (webView)
        connect(webView, &QWebEngineView::urlChanged, this, &WaitingTopicPresenter::handleViewUrlChanged);
}

WaitingTopicPresenter::~WaitingTopicPresenter() = default;

void WaitingTopicPresenter::updateWaitingTopic()
{
    const std::optional<int> held = displayPolicy.getPendingHelpId();
    if (!held || held == shownHelpId) {
        if (waitingTopicBar)
            waitingTopicBar->clearWaitingTopic();
        return;
    }
    WaitingTopicBar *bar = ensureWaitingTopicBar();
    if (!bar || !webView)
        return;
    const WaitingTopicBar::Wording wording = displayPolicy.heldIdIsOlderThanShown()
        ? WaitingTopicBar::Wording::EarlierTopic
        : WaitingTopicBar::Wording::CurrentContext;
    // Named once per id: the file is read only when the id held changes.
    if (bar->waitingHelpId() != held)
        bar->setWaitingTopic(*held, waitingTopicName(idMapper.getTopicUrl(*held), webView->getDefaultUrl()), wording);
    else
        bar->setWording(wording);
}

void WaitingTopicPresenter::showTopicOfId(int id)
{
    if (!webView)
        return;
    shownHelpId = id;
    webView->loadTopicForId(id);
    noteUnmappedId(id);
}

void WaitingTopicPresenter::handleViewUrlChanged(const QUrl &url)
{
    // Another page is on screen now: a held id of the topic that was there is worth naming again.
    if (!shownHelpId || TopicUrls::helpIdInUrl(url) == shownHelpId)
        return;
    shownHelpId.reset();
    updateWaitingTopic();
}

QString WaitingTopicPresenter::waitingTopicName(const QUrl &topicUrl, const QUrl &defaultPageUrl)
{
    // A file outside the help folder is not read, not even for its title: it is named by what the alias map says.
    if (topicUrl.isLocalFile() && !HelpFolder::ofDefaultPage(defaultPageUrl).contains(topicUrl))
        return topicUrl.fileName();
    return TopicTitle::topicName(topicUrl, defaultPageUrl);
}

WaitingTopicBar *WaitingTopicPresenter::ensureWaitingTopicBar()
{
    if (waitingTopicBar || !webView)
        return waitingTopicBar;
    waitingTopicBar = new WaitingTopicBar(webView);
    webView->keepZoomLevelClearOf(waitingTopicBar);
    connect(waitingTopicBar, &WaitingTopicBar::showRequested, this, [this] {
        if (const std::optional<int> held = displayPolicy.showHeld())
            showTopicOfId(*held);
        updateWaitingTopic();
    });
    return waitingTopicBar;
}

void WaitingTopicPresenter::noteUnmappedId(int id)
{
    // The help's pages show their title page for an id they do not know, as designed; support should still learn
    // of it. Asked only once the map has been read, so that showing an id never waits for the file.
    if (!idMapper.isLoaded()) {
        QTimer::singleShot(aliasMapRetryMs, this, [this, id] { noteUnmappedId(id); });
        return;
    }
    if (!idMapper.contains(id))
        qInfo() << "Help id" << id << "is not in the alias map; the help shows its title page.";
}
