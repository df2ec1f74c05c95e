/*
 * Shows a strip across the top of another widget, naming a help topic that waits to be shown.
 * setWaitingTopic() stores the id, name and wording, then sets the text, places the bar over the
 * widget, shows it and announces it to assistive technology. The text is rebuilt from that stored
 * state whenever the width, font or language changes. The Show button only emits the id and the
 * close button only hides the bar; clearWaitingTopic() is what forgets the topic.
 */
#include "panel/WaitingTopicBar.h"

#include "ui/GlyphIcons.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace {

constexpr int horizontalMargin = 8;
constexpr int verticalMargin = 2;
constexpr int spacing = 8;
// How much of the highlight colour tints the window colour behind the bar, and its lower edge.
constexpr qreal backgroundTint = 0.18;
constexpr qreal edgeTint = 0.55;

// Blends each channel linearly: 0 gives base, 1 gives tint. A base channel of 1.0 and a tint
// channel of 0.0 at 0.18 give 0.82. The alpha of both colours is dropped, so the result is opaque.
QColor mixed(const QColor &base, const QColor &tint, qreal amount)
{
    return QColor::fromRgbF(float(base.redF() + (tint.redF() - base.redF()) * amount),
                            float(base.greenF() + (tint.greenF() - base.greenF()) * amount),
                            float(base.blueF() + (tint.blueF() - base.blueF()) * amount));
}

// A notification to assistive technology (on Linux, the role screen readers speak when it shows), named by its
// whole sentence, so that a reader hears what is waiting without finding the bar first.
class WaitingTopicAccessible final : public QAccessibleWidget
{
public:
    explicit WaitingTopicAccessible(WaitingTopicBar *bar)
        : QAccessibleWidget(bar, QAccessible::Notification)
    { }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<const WaitingTopicBar *>(object())->message();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *accessibleFactory(const QString &className, QObject *object)
{
    // The class name is what makes the cast below valid. Null for any other object leaves it to
    // Qt's other factories.
    if (className == QLatin1String("WaitingTopicBar") && object && object->isWidgetType())
        return new WaitingTopicAccessible(static_cast<WaitingTopicBar *>(object));
    return nullptr;
}

} // namespace

// The bar is a sibling of the widget it covers, so both geometries share one coordinate system and
// raise() can put the bar on top. The widget must not be null, as it is dereferenced at once.
WaitingTopicBar::WaitingTopicBar(QWidget *overlaid)
    : QWidget(overlaid->parentWidget())
    , overlaid(overlaid)
{
    // A static local, so the factory is installed once, with the first bar, however many bars
    // follow.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled)

    setObjectName(QStringLiteral("waitingTopicBar"));
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);

    iconLabel = new QLabel(this);
    updateIcon();

    messageLabel = new QLabel(this);
    messageLabel->setTextFormat(Qt::RichText);
    // Ignored keeps a long topic name from widening the bar's size hint or minimum width; the
    // label takes what the stretch leaves it, and updateText() elides the name to fit.
    messageLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    messageLabel->setObjectName(QStringLiteral("waitingTopicMessage"));

    showButton = new QPushButton(this);
    showButton->setObjectName(QStringLiteral("waitingTopicShowButton"));
    showButton->setAutoDefault(false);

    closeButton = new QToolButton(this);
    closeButton->setObjectName(QStringLiteral("waitingTopicCloseButton"));
    closeButton->setIcon(GlyphIcons::closeIcon());
    closeButton->setAutoRaise(true);
    retranslate();

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(horizontalMargin, verticalMargin, verticalMargin, verticalMargin);
    layout->setSpacing(spacing);
    layout->addWidget(iconLabel);
    layout->addWidget(messageLabel, 1);
    layout->addWidget(showButton);
    layout->addWidget(closeButton);

    connect(showButton, &QPushButton::clicked, this, [this] {
        if (helpId)
            emit showRequested(*helpId);
    });
    // The id stays set, which is how setWaitingTopic() knows a topic whose bar was closed.
    connect(closeButton, &QToolButton::clicked, this, &QWidget::hide);

    overlaid->installEventFilter(this);
    hide();
}

WaitingTopicBar::~WaitingTopicBar() = default;

void WaitingTopicBar::setWaitingTopic(int id, const QString &topicName, Wording newWording)
{
    // The same id again changes at most the wording, so a bar that the reader closed stays closed:
    // after closing it for id 7, another 7 leaves it hidden, while 8 shows it.
    if (helpId == id) {
        setWording(newWording);
        return;
    }
    helpId = id;
    name = topicName;
    wording = newWording;
    updateText();
    followOverlaid();
    show();
    raise();
    // The accessible name is the whole message, so a name change is the event that fits new text.
    // It goes out after the text is set and the bar shown.
    QAccessibleEvent announcement(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&announcement);
}

// Resetting the id also lets the same topic bring the bar up again later.
void WaitingTopicBar::clearWaitingTopic()
{
    helpId.reset();
    name.clear();
    hide();
}

void WaitingTopicBar::setWording(Wording newWording)
{
    if (wording == newWording)
        return;
    wording = newWording;
    updateText();
    // A hidden bar takes the new wording silently.
    if (!isVisible())
        return;
    QAccessibleEvent announcement(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&announcement);
}

QString WaitingTopicBar::sentence() const
{
    // The %1 stays in place here, so that updateText() can measure the sentence without the name
    // and escape the two separately.
    return wording == Wording::EarlierTopic ? tr("An earlier topic is still waiting: %1")
                                            : tr("A topic for your current context is waiting: %1");
}

QString WaitingTopicBar::message() const
{
    return sentence().arg(name);
}

bool WaitingTopicBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == overlaid) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            followOverlaid();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void WaitingTopicBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor window = palette().color(QPalette::Window);
    const QColor highlight = palette().color(QPalette::Highlight);
    painter.fillRect(rect(), mixed(window, highlight, backgroundTint));
    // The edge is the bottom pixel row, drawn over the background: row 29 in a bar 30 high.
    painter.fillRect(QRect(0, height() - 1, width(), 1), mixed(window, highlight, edgeTint));
}

void WaitingTopicBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The room for the name depends on the width, so it is elided afresh.
    updateText();
}

void WaitingTopicBar::updateIcon()
{
    // A picture, not an icon: drawn again in the colours of a new palette.
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    iconLabel->setPixmap(GlyphIcons::informationIcon().pixmap(QSize(iconSize, iconSize), devicePixelRatioF()));
}

void WaitingTopicBar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ApplicationPaletteChange)
        updateIcon();
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    // A new font changes the measured widths and a new language the sentence itself; either way
    // the old elision no longer fits.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LanguageChange)
        updateText();
}

void WaitingTopicBar::retranslate()
{
    showButton->setText(tr("Show"));
    showButton->setToolTip(tr("Show the waiting topic now"));
    closeButton->setToolTip(tr("Hide this bar; the topic goes on waiting"));
    closeButton->setAccessibleName(tr("Close"));
}

void WaitingTopicBar::followOverlaid()
{
    if (!overlaid)
        return;
    // The bar lies over the top of the widget without moving it: same corner and width, with the
    // height the bar's own layout asks for.
    const QRect area = overlaid->geometry();
    setGeometry(area.x(), area.y(), area.width(), sizeHint().height());
}

// The name gives way, elided, when the window is narrow; the sentence around it stays whole.
void WaitingTopicBar::updateText()
{
    const QString sentence = this->sentence();
    QFont bold = messageLabel->font();
    bold.setBold(true);
    // What the sentence leaves for the name: a label 300 wide with a sentence of 220 leaves 80. A
    // label narrower than the sentence gives a negative number, which is raised to 0 below. The
    // name is measured in bold, as it is drawn.
    const int room = messageLabel->width() - messageLabel->fontMetrics().horizontalAdvance(sentence.arg(QString()));
    const QString shownName = QFontMetrics(bold).elidedText(name, Qt::ElideMiddle, qMax(room, 0));
    // Both parts are escaped before the tags go in, so markup characters in a topic name show as
    // text. Escaping leaves the %1 intact.
    messageLabel->setText(
        sentence.toHtmlEscaped().arg(QStringLiteral("<b>") + shownName.toHtmlEscaped() + QStringLiteral("</b>")));
    // The full message is a tooltip only when the name was shortened.
    messageLabel->setToolTip(shownName == name ? QString() : message());
}
