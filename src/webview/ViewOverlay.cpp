#include "webview/ViewOverlay.h"

#include <QCursor>
#include <QEvent>

namespace {

// Room kept free at the right for the page's own vertical scroll bar.
constexpr int scrollBarAllowance = 18;
constexpr int cornerMargin = 8;
constexpr int widthShareNumerator = 2;
constexpr int widthShareDenominator = 3;

QString styleFor(ViewOverlay::Corner corner)
{
    // The link bubble sits in the very corner, as in browsers; the zoom badge floats clear of the edges.
    const QString shape = corner == ViewOverlay::Corner::BottomLeft
        ? QStringLiteral("border-bottom: none; border-radius: 0; border-top-left-radius: 4px;"
                         " border-top-right-radius: 4px;")
        : QStringLiteral("border-radius: 4px;");
    return QStringLiteral("ViewOverlay { background: palette(tool-tip-base); color: palette(tool-tip-text);"
                          " border: 1px solid palette(mid); padding: 2px 6px; %1 }")
        .arg(shape);
}

} // namespace

ViewOverlay::ViewOverlay(QWidget *parent, Corner corner)
    : QLabel(parent)
    , corner(corner)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextFormat(Qt::PlainText);
    setStyleSheet(styleFor(corner));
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
    fitAndPlace();
    show();
    // The engine may have put a new drawing surface over its older children since.
    raise();
}

bool ViewOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && !fullMessage.isEmpty())
        fitAndPlace();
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
        move(below->width() - width() - scrollBarAllowance - cornerMargin, cornerMargin);
    }
}
