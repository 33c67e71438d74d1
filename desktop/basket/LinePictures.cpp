/*
 * Draws the basket buttons' pictures as vector icons. linePicture wraps a picture in a
 * PictureEngine that the QIcon owns. The engine maps the target rectangle onto a 32 × 32 grid and
 * hands its painter to draw, which combines the Painter's shapes for the chosen picture. Pixmaps
 * are painted afresh at each requested size on a transparent background. The icon's disabled mode
 * passes through to Painter, which then greys every colour it uses.
 */
#include "desktop/basket/LinePictures.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace basket {
namespace {

// Base colours. Outlines use darker() shades of them, and every colour goes through tone before
// use.
const QColor Green(46, 139, 50);
const QColor Red(200, 40, 40);
const QColor Blue(30, 100, 190);
const QColor Brown(140, 95, 45);
const QColor Ink(60, 60, 60);

// Paints on a 32 × 32 grid; the painter is scaled to the target.
class Painter {
public:
    Painter(QPainter& p, bool disabled) : m_p(p), m_disabled(disabled) {}

    // When disabled, each colour turns into its grey level at alpha 140, so the picture looks
    // faded. When enabled, the colour is kept as given.
    QColor tone(const QColor& c) const {
        if (!m_disabled)
            return c;
        const int grey = qGray(c.rgb());
        return QColor(grey, grey, grey, 140);
    }

    // A filled circle with a slightly darker outline. It serves as the corner mark on the basket,
    // centred at (24, 9) with radius 7.
    void badge(const QColor& colour, QPointF centre, qreal radius) {
        m_p.setPen(QPen(tone(colour.darker(130)), 1.2));
        m_p.setBrush(tone(colour));
        m_p.drawEllipse(centre, radius, radius);
    }

    // Round caps and joins make the bars meet cleanly where they cross in a plus or an X.
    void bar(QPointF from, QPointF to, const QColor& colour, qreal width) {
        m_p.setPen(QPen(tone(colour), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        m_p.drawLine(from, to);
    }

    // half is each arm's length from the centre, so the sign spans 2 × half. Example: centre (16,
    // 16) with half 8 reaches from 8 to 24 each way.
    void plusSign(QPointF c, qreal half, const QColor& colour, qreal width) {
        bar({c.x() - half, c.y()}, {c.x() + half, c.y()}, colour, width);
        bar({c.x(), c.y() - half}, {c.x(), c.y() + half}, colour, width);
    }

    // A trapezoid wider at its top, three slats and an arc as the handle. In Qt's sixteenths of a
    // degree, 0 to 180 × 16 is the upper half of the 14 × 18 ellipse.
    void basket() {
        QPainterPath body;
        body.moveTo(3, 13);
        body.lineTo(25, 13);
        body.lineTo(22, 27);
        body.lineTo(6, 27);
        body.closeSubpath();
        m_p.setPen(QPen(tone(Brown.darker(140)), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        m_p.setBrush(tone(QColor(214, 170, 110)));
        m_p.drawPath(body);
        // The slats go through bar, which tones them, so they grey along with the rest.
        for (qreal x : {9.0, 14.0, 19.0})
            bar({x, 16}, {x, 24}, Brown.darker(140), 1.2);
        m_p.setBrush(Qt::NoBrush);
        m_p.setPen(QPen(tone(Brown.darker(140)), 1.8, Qt::SolidLine, Qt::RoundCap));
        m_p.drawArc(QRectF(7, 3, 14, 18), 0, 180 * 16);
    }

    // Fills the grid from 3 to 29 each way, with corners of radius 6.
    void roundSquare(const QColor& colour) {
        m_p.setPen(QPen(tone(colour.darker(140)), 1.2));
        m_p.setBrush(tone(colour));
        m_p.drawRoundedRect(QRectF(3, 3, 26, 26), 6, 6);
    }

    // One outline serves both directions by swapping the y values. Up puts the tip at 3, the
    // head's base at 15 and the shaft end at 29; down mirrors these to 29, 17 and 3.
    void arrow(bool up) {
        QPainterPath path;
        const qreal tip = up ? 3 : 29, base = up ? 15 : 17, end = up ? 29 : 3;
        path.moveTo(16, tip);
        path.lineTo(29, base);
        path.lineTo(21, base);
        path.lineTo(21, end);
        path.lineTo(11, end);
        path.lineTo(11, base);
        path.lineTo(3, base);
        path.closeSubpath();
        m_p.setPen(QPen(tone(Blue.darker(140)), 1.2, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
        m_p.setBrush(tone(Blue));
        m_p.drawPath(path);
    }

    // A white sheet with four grey rows, which DeleteLine marks with a red cross.
    void lines() {
        m_p.setPen(QPen(tone(Ink), 1));
        m_p.setBrush(tone(Qt::white));
        m_p.drawRect(QRectF(4, 3, 20, 26));
        for (qreal y : {8.0, 13.0, 18.0, 23.0})
            bar({7, y}, {21, y}, QColor(120, 120, 120), 1.5);
    }

    // Two 150° arcs, starting at 30° and at 210°, leave gaps at 0°–30° and 180°–210°, and the two
    // arrowheads sit in those gaps. An open arc with two short strokes goes in the middle.
    void refresh() {
        m_p.setBrush(Qt::NoBrush);
        m_p.setPen(QPen(tone(Green), 2.6, Qt::SolidLine, Qt::RoundCap));
        const QRectF ring(4, 4, 24, 24);
        m_p.drawArc(ring, 30 * 16, 150 * 16);
        m_p.drawArc(ring, 210 * 16, 150 * 16);
        m_p.setPen(Qt::NoPen);
        m_p.setBrush(tone(Green));
        m_p.drawPolygon(QPolygonF({QPointF(0.5, 15), QPointF(8, 15), QPointF(4.2, 20.5)}));
        m_p.drawPolygon(QPolygonF({QPointF(24, 17), QPointF(31.5, 17), QPointF(27.8, 11.5)}));
        m_p.setPen(QPen(tone(Ink), 1.8, Qt::SolidLine, Qt::RoundCap));
        m_p.drawArc(QRectF(11.5, 10, 10, 12), 45 * 16, 270 * 16);
        bar({10, 14.5}, {17, 14.5}, Ink, 1.4);
        bar({10, 17.5}, {17, 17.5}, Ink, 1.4);
    }

    // The same path is drawn wide and dark, then narrower and lighter on top, which gives the tick
    // an outline.
    void tick() {
        QPainterPath path;
        path.moveTo(5, 17);
        path.lineTo(13, 25);
        path.lineTo(27, 7);
        m_p.setBrush(Qt::NoBrush);
        m_p.setPen(QPen(tone(Green.darker(130)), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        m_p.drawPath(path);
        m_p.setPen(QPen(tone(Green.lighter(130)), 3.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        m_p.drawPath(path);
    }

private:
    QPainter& m_p;
    bool m_disabled;
};

// Shapes drawn later cover earlier ones, so each badge and its sign come after the basket they
// mark.
void draw(LinePicture picture, QPainter& p, bool disabled) {
    Painter d(p, disabled);
    switch (picture) {
    case LinePicture::AddToOrder:
        d.basket();
        d.badge(Green, {24, 9}, 7);
        d.plusSign({24, 9}, 4, Qt::white, 2.2);
        break;
    case LinePicture::RemoveFromOrder:
        d.basket();
        d.badge(Red, {24, 9}, 7);
        d.bar({20, 9}, {28, 9}, Qt::white, 2.2);
        break;
    case LinePicture::Plus:
        d.roundSquare(Green);
        d.plusSign({16, 16}, 8, Qt::white, 4);
        break;
    case LinePicture::Minus:
        d.roundSquare(Red);
        d.bar({8, 16}, {24, 16}, Qt::white, 4);
        break;
    case LinePicture::Prior:
        d.arrow(true);
        break;
    case LinePicture::Next:
        d.arrow(false);
        break;
    case LinePicture::DeleteLine:
        d.lines();
        d.bar({15, 15}, {29, 29}, Red, 3.2);
        d.bar({29, 15}, {15, 29}, Red, 3.2);
        break;
    case LinePicture::RefreshPrices:
        d.refresh();
        break;
    case LinePicture::Ok:
        d.tick();
        break;
    }
}

class PictureEngine : public QIconEngine {
public:
    explicit PictureEngine(LinePicture picture) : m_picture(picture) {}

    // save and restore leave the caller's painter as it was. Scaling by rect size over 32 fits the
    // grid to any rectangle and stretches it when the rectangle is not square.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.topLeft());
        painter->scale(rect.width() / 32.0, rect.height() / 32.0);
        draw(m_picture, *painter, mode == QIcon::Disabled);
        painter->restore();
    }

    // The fill comes first because a new QPixmap's contents are undefined.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }

    // The picture is the engine's only state, so a copy is just a new engine for the same picture.
    QIconEngine* clone() const override { return new PictureEngine(m_picture); }

private:
    LinePicture m_picture;
};

} // namespace

// The QIcon takes ownership of the engine.
QIcon linePicture(LinePicture picture) { return QIcon(new PictureEngine(picture)); }

} // namespace basket
