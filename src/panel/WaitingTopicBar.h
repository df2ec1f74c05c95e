#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

// A slim bar laid over the top of the topic view that tells the reader a topic for the host's current context is
// held back, names it and offers to show it. It floats over the page rather than taking a row of the layout, so
// that it appearing and going never moves the text the reader is on.
class WaitingTopicBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WaitingTopicBar)
public:
    // How the bar speaks of the held topic: the one for the reader's current context, or one that came before the
    // topic that the host has shown since.
    enum class Wording
    {
        CurrentContext,
        EarlierTopic
    };

    // The bar covers the top of `overlaid` and follows its geometry; both must have the same parent.
    explicit WaitingTopicBar(QWidget *overlaid);
    ~WaitingTopicBar() override;

    // The id held now and what its topic is called. A newer id opens the bar again; the one it announces already
    // leaves it as the reader left it.
    void setWaitingTopic(int helpId, const QString &topicName, Wording wording = Wording::CurrentContext);
    // The same id, spoken of anew.
    void setWording(Wording wording);
    // No id is held any more, or its topic is on screen.
    void clearWaitingTopic();

    std::optional<int> waitingHelpId() const { return helpId; }
    // The sentence the bar says, with the topic's name in full.
    QString message() const;

signals:
    void showRequested(int helpId);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    QString sentence() const;
    void followOverlaid();
    void updateText();
    void updateIcon();

    QPointer<QWidget> overlaid;
    QLabel *iconLabel = nullptr;
    QLabel *messageLabel = nullptr;
    QPushButton *showButton = nullptr;
    QToolButton *closeButton = nullptr;
    std::optional<int> helpId;
    QString name;
    Wording wording = Wording::CurrentContext;
};
