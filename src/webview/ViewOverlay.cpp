#include "webview/ViewOverlay.h"

#include "ui/PaletteUtils.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>

namespace {

// Room kept free at the right for the page's own vertical scroll bar.
constexpr int scrollBarAllowance = 18;
constexpr int cornerMargin = 8;
constexpr int widthShareNumerator = 2;
constexpr int widthShareDenominator = 3;

// A border a little weaker than the text, so that the message has an edge on a page of its own colour.
constexpr int borderAlpha = 140;

QString cssColor(const QColor &color)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

// Colours named, not palette roles: a style sheet's palette(tool-tip-base) may be translucent or fail to contrast.
QString styleFor(ViewOverlay::Corner corner, const QColor &background, const QColor &text)
{
    // The link bubble sits in the very corner, as in browsers; the zoom badge floats clear of the edges.
    const QString shape = corner == ViewOverlay::Corner::BottomLeft
        ? QStringLiteral("border-bottom: none; border-radius: 0; border-top-left-radius: 4px;"
                         " border-top-right-radius: 4px;")
        : QStringLiteral("border-radius: 4px;");
    QColor border = text;
    border.setAlpha(borderAlpha);
    return QStringLiteral("ViewOverlay { background-color: %1; color: %2; border: 1px solid %3; padding: 2px 6px; %4 }")
        .arg(cssColor(background), cssColor(text), cssColor(border), shape);
}

// Announced messages reach a screen reader as notifications do, named by their whole text.
class ViewOverlayAccessible final : public QAccessibleWidget
{
public:
    explicit ViewOverlayAccessible(ViewOverlay *overlay)
        : QAccessibleWidget(overlay, overlay->isAnnounced() ? QAccessible::Notification : QAccessible::StaticText)
    { }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<const ViewOverlay *>(object())->message();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *accessibleFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("ViewOverlay") && object && object->isWidgetType())
        return new ViewOverlayAccessible(static_cast<ViewOverlay *>(object));
    return nullptr;
}

} // namespace

ViewOverlay::ViewOverlay(QWidget *parent, Corner corner)
    : QLabel(parent)
    , corner(corner)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled)
    setTextFormat(Qt::PlainText);
    applyColors();
    hide();
    if (parent)
        parent->installEventFilter(this);
}

ViewOverlay::~ViewOverlay() = default;

void ViewOverlay::showMessage(const QString &message)
{
    fullMessage = message;
    if (message.isEmpty()) {
        hide();
        return;
    }
    // A label tells assistive technology of each new text, the elided ones too; a name of its own is told once,
    // in full.
    if (announced)
        setAccessibleName(message);
    fitAndPlace();
    show();
    // The engine may have put a new drawing surface over its older children since.
    raise();
}

void ViewOverlay::keepClearOf(QWidget *other)
{
    if (keptClearOf)
        keptClearOf->removeEventFilter(this);
    keptClearOf = other;
    if (keptClearOf)
        keptClearOf->installEventFilter(this);
    if (!fullMessage.isEmpty())
        fitAndPlace();
}

void ViewOverlay::applyColors()
{
    const auto [background, text] = legibleMessageColors(QGuiApplication::palette(), minimumContrast);
    const QString style = styleFor(corner, background, text);
    if (styleSheet() != style)
        setStyleSheet(style);
}

void ViewOverlay::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::ApplicationPaletteChange)
        applyColors();
}

bool ViewOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && !fullMessage.isEmpty())
        fitAndPlace();
    if (watched == keptClearOf && !fullMessage.isEmpty()) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
            fitAndPlace();
            break;
        default:
            break;
        }
    }
    return QLabel::eventFilter(watched, event);
}

void ViewOverlay::fitAndPlace()
{
    const QWidget *below = parentWidget();
    if (!below)
        return;
    const int maximumWidth = below->width() * widthShareNumerator / widthShareDenominator;
    setText(fullMessage);
    adjustSize();
    if (width() > maximumWidth) {
        const int frame = width() - fontMetrics().horizontalAdvance(fullMessage);
        setText(fontMetrics().elidedText(fullMessage, Qt::ElideMiddle, qMax(0, maximumWidth - frame)));
        adjustSize();
    }
    if (corner == Corner::BottomLeft) {
        move(0, below->height() - height());
        // Out of the pointer's way, as browsers do, so that it never hides what the reader points at.
        if (geometry().contains(below->mapFromGlobal(QCursor::pos())))
            move(below->width() - width(), y());
    } else {
        int top = cornerMargin;
        if (keptClearOf && keptClearOf->isVisible()) {
            const int otherBottom
                = below->mapFromGlobal(keptClearOf->mapToGlobal(QPoint(0, keptClearOf->height()))).y();
            top = qMax(top, otherBottom + cornerMargin);
        }
        move(below->width() - width() - scrollBarAllowance - cornerMargin, top);
    }
}
