// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/preview/preview_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace PreviewIcons {

namespace {

// Draws on a 24 x 24 grid.
void draw(QPainter &p, Glyph glyph)
{
    // Relies on the painter icon() prepares: scaled to the grid, a round-ended pen in the wanted
    // colour and no brush, so closed shapes come out as outlines. There is no default case, so a
    // Glyph added without its own case draws nothing and gives a blank icon.
    switch (glyph) {
    case Glyph::eye: {
        QPainterPath lid;
        lid.moveTo(2, 12);
        // A quadratic curve goes only halfway to its control point, so the controls at y 2 and 22
        // give lids that peak at y 7 and 17.
        lid.quadTo(12, 2, 22, 12);
        lid.quadTo(12, 22, 2, 12);
        p.drawPath(lid);
        p.drawEllipse(QPointF(12, 12), 3.2, 3.2);
        break;
    }
    case Glyph::mail:
        p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
        p.drawPolyline(QPolygonF({QPointF(3.5, 6.5), QPointF(12, 13), QPointF(20.5, 6.5)}));
        break;
    case Glyph::desktop:
        p.drawRoundedRect(QRectF(3, 4, 18, 12), 1.5, 1.5);
        p.drawLine(QPointF(12, 16), QPointF(12, 20));
        p.drawLine(QPointF(8, 20), QPointF(16, 20));
        break;
    case Glyph::smartphone:
        p.drawRoundedRect(QRectF(7, 2.5, 10, 19), 2, 2);
        p.drawLine(QPointF(11, 18.5), QPointF(13, 18.5));
        break;
    case Glyph::search:
    case Glyph::zoom:
        p.drawEllipse(QPointF(10.5, 10.5), 6, 6);
        p.drawLine(QPointF(15, 15), QPointF(20.5, 20.5));
        // The plus is centred on the lens at (10.5, 10.5); without it the same shape is the search
        // glyph.
        if (glyph == Glyph::zoom) {
            p.drawLine(QPointF(8, 10.5), QPointF(13, 10.5));
            p.drawLine(QPointF(10.5, 8), QPointF(10.5, 13));
        }
        break;
    case Glyph::folderOpen:
        // Left open on purpose of the shape: it starts at (3, 18), the front panel's first corner,
        // so the two outlines join there.
        p.drawPolyline(QPolygonF({QPointF(3, 18), QPointF(3, 5), QPointF(9, 5), QPointF(11, 7), QPointF(19, 7),
                                  QPointF(19, 10)}));
        p.drawPolygon(QPolygonF({QPointF(3, 18), QPointF(6, 10), QPointF(22, 10), QPointF(19, 18)}));
        break;
    case Glyph::save:
        p.drawPolygon(QPolygonF({QPointF(4, 4), QPointF(17, 4), QPointF(20, 7), QPointF(20, 20), QPointF(4, 20)}));
        p.drawRect(QRectF(8, 4, 7, 5));
        p.drawRect(QRectF(7, 13, 10, 7));
        break;
    case Glyph::pencil:
        p.drawPolygon(QPolygonF({QPointF(4, 20), QPointF(5, 15.5), QPointF(16, 4.5), QPointF(19.5, 8),
                                 QPointF(8.5, 19)}));
        p.drawLine(QPointF(13.5, 7), QPointF(17, 10.5));
        break;
    case Glyph::restore: {
        QPainterPath arc;
        // Without this move, arcTo would first draw a line from the path's origin. Angles run
        // counter-clockwise from three o'clock, so 135 is the upper left, where the arrowhead's
        // tip sits, and -300 sweeps clockwise, leaving a 60 degree gap at the left.
        arc.arcMoveTo(QRectF(4, 4, 16, 16), 135);
        arc.arcTo(QRectF(4, 4, 16, 16), 135, -300);
        p.drawPath(arc);
        p.drawPolyline(QPolygonF({QPointF(4, 4.5), QPointF(6.3, 6.3), QPointF(8.5, 3.5)}));
        p.drawPolyline(QPolygonF({QPointF(12, 8), QPointF(12, 12), QPointF(15, 14)}));
        break;
    }
    case Glyph::check:
        p.drawPolyline(QPolygonF({QPointF(4.5, 12.5), QPointF(9.5, 17.5), QPointF(19.5, 6.5)}));
        break;
    case Glyph::more:
        // Fills the dots. The brush stays set, which is harmless as icon() makes a new painter for
        // each glyph.
        p.setBrush(p.pen().color());
        for (double y : {6.0, 12.0, 18.0})
            p.drawEllipse(QPointF(12, y), 1.4, 1.4);
        break;
    case Glyph::grid:
        p.drawRoundedRect(QRectF(3.5, 3.5, 7, 7), 1.5, 1.5);
        p.drawRoundedRect(QRectF(13.5, 3.5, 7, 7), 1.5, 1.5);
        p.drawRoundedRect(QRectF(3.5, 13.5, 7, 7), 1.5, 1.5);
        // A plus takes the place of the fourth tile, spanning the same 13.5 to 20.5.
        p.drawLine(QPointF(17, 13.5), QPointF(17, 20.5));
        p.drawLine(QPointF(13.5, 17), QPointF(20.5, 17));
        break;
    case Glyph::close:
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case Glyph::bookmarkAdd:
        p.drawPolygon(QPolygonF({QPointF(6, 3), QPointF(18, 3), QPointF(18, 21), QPointF(12, 16.5), QPointF(6, 21)}));
        p.drawLine(QPointF(12, 7), QPointF(12, 13));
        p.drawLine(QPointF(9, 10), QPointF(15, 10));
        break;
    case Glyph::document:
        p.drawPolygon(QPolygonF({QPointF(5, 3), QPointF(14, 3), QPointF(19, 8), QPointF(19, 21), QPointF(5, 21)}));
        p.drawLine(QPointF(8, 12), QPointF(16, 12));
        p.drawLine(QPointF(8, 16), QPointF(16, 16));
        break;
    case Glyph::trash:
        p.drawLine(QPointF(4, 6), QPointF(20, 6));
        p.drawPolyline(QPolygonF({QPointF(9, 6), QPointF(9, 3.5), QPointF(15, 3.5), QPointF(15, 6)}));
        p.drawPolygon(QPolygonF({QPointF(6, 6), QPointF(7, 21), QPointF(17, 21), QPointF(18, 6)}));
        break;
    }
}

}

// The size is in logical pixels; the pixmap holds twice as many each way, so 20 gives 40 x 40
// pixels.
QIcon icon(Glyph glyph, const QColor &color, int size)
{
    constexpr qreal ratio = 2.0;
    QPixmap pixmap(int(size * ratio), int(size * ratio));
    // A new pixmap's content is undefined until filled.
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is changed and copied into the icon.
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // For size 20 the scale is 40 / 24, about 1.67, which also widens the 1.8 pen to 3 pixels.
        p.scale(size * ratio / 24.0, size * ratio / 24.0);
        p.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        draw(p, glyph);
    }
    // Set only after painting: a painter opened on a pixmap with ratio 2 would apply that ratio on
    // top of the scale above, and the glyph would overflow.
    pixmap.setDevicePixelRatio(ratio);
    return QIcon(pixmap);
}

}
