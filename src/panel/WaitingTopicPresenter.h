#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <optional>

class CSHIdMapper;
class DisplayPolicy;
class HelpViewerWidget;
class WaitingTopicBar;

// Shows the topics of help ids in the view and keeps the waiting-topic bar naming the id the display policy holds
// back, unless that id's topic is on screen already. The policy and the alias map belong to the panel.
class WaitingTopicPresenter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WaitingTopicPresenter)
public:
    WaitingTopicPresenter(HelpViewerWidget *view, DisplayPolicy &policy, const CSHIdMapper &idMapper);
    ~WaitingTopicPresenter() override;

    void showTopicOfId(int id);
    void updateWaitingTopic();

private:
    void handleViewUrlChanged(const QUrl &url);
    void noteUnmappedId(int id);
    static QString waitingTopicName(const QUrl &topicUrl, const QUrl &defaultPageUrl);
    // The bar is built when it first has something to say; null without a view.
    WaitingTopicBar *ensureWaitingTopicBar();

    QPointer<HelpViewerWidget> webView;
    DisplayPolicy &displayPolicy;
    const CSHIdMapper &idMapper;
    QPointer<WaitingTopicBar> waitingTopicBar;
    // The id whose topic the view was last asked for, while the view is still at that id's URL: the waiting bar
    // names no topic that is on screen already.
    std::optional<int> shownHelpId;
};
