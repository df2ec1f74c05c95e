#include "ui/GlyphIcons.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>

namespace {

// In units of the glyph's square side.
constexpr qreal crossInset = 0.28;
constexpr qreal crossStroke = 0.11;
constexpr qreal discInset = 0.06;
constexpr qreal stemWidth = 0.13;
constexpr qreal stemTop = 0.43;
constexpr qreal stemBottom = 0.76;
constexpr qreal dotCentre = 0.29;
constexpr qreal dotRadius = 0.08;

enum class Glyph
{
    Close,
    Information
};

class GlyphIconEngine final : public QIconEngine
{
public:
    explicit GlyphIconEngine(Glyph glyph)
        : glyph(glyph)
    { }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        const QPalette palette = QGuiApplication::palette();
        const QPalette::ColorGroup group = mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active;
        const qreal side = qMin(rect.width(), rect.height());
        const QRectF square(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2, side, side);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (glyph == Glyph::Close) {
            QPen pen(palette.color(group, QPalette::WindowText), side * crossStroke, Qt::SolidLine, Qt::RoundCap);
            painter->setPen(pen);
            const QRectF cross
                = square.adjusted(side * crossInset, side * crossInset, -side * crossInset, -side * crossInset);
            painter->drawLine(cross.topLeft(), cross.bottomRight());
            painter->drawLine(cross.topRight(), cross.bottomLeft());
        } else {
            painter->setPen(Qt::NoPen);
            painter->setBrush(palette.color(group, QPalette::Highlight));
            painter->drawEllipse(
                square.adjusted(side * discInset, side * discInset, -side * discInset, -side * discInset));
            painter->setBrush(palette.color(group, QPalette::HighlightedText));
            const qreal centreX = square.center().x();
            painter->drawRoundedRect(QRectF(centreX - side * stemWidth / 2, square.top() + side * stemTop,
                                            side * stemWidth, side * (stemBottom - stemTop)),
                                     side * stemWidth / 3, side * stemWidth / 3);
            painter->drawEllipse(QPointF(centreX, square.top() + side * dotCentre), side * dotRadius, side * dotRadius);
        }
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap drawn(size);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return drawn;
    }

    QIconEngine *clone() const override { return new GlyphIconEngine(glyph); }
    QString key() const override { return QStringLiteral("HelpViewerGlyphIcon"); }

private:
    Glyph glyph = Glyph::Close;
};

} // namespace

namespace GlyphIcons {

QIcon closeIcon()
{
    return QIcon(new GlyphIconEngine(Glyph::Close));
}

QIcon informationIcon()
{
    return QIcon(new GlyphIconEngine(Glyph::Information));
}

} // namespace GlyphIcons
