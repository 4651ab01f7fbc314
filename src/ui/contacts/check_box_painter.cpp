// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/contacts/check_box_painter.h"

#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"

#include <QPainter>
#include <QWidget>

namespace CheckBoxPainter {

// Places a 16-pixel box inside a grid cell and paints it in one of three states. The caller gets
// the square from boxIn or centredIn and passes it to draw, which puts the painter's settings back
// when it is done.
QRect boxIn(const QRect &cell, int inset)
{
    // The 1 makes up for center() rounding down: in a cell 30 high from 0 the centre is 14, so the
    // box covers 7 to 22 and leaves 7 pixels on both sides.
    return QRect(cell.left() + inset, cell.center().y() - size / 2 + 1, size, size);
}

QRect centredIn(const QRect &cell)
{
    return QRect(cell.center() - QPoint(size / 2, size / 2), QSize(size, size));
}

void draw(QPainter *painter, const QRect &box, Qt::CheckState state, const QWidget *widget)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Half of the 1.5 pen falls outside its path, so this inset keeps the outline within the box.
    const QRectF frame = QRectF(box).adjusted(0.75, 0.75, -0.75, -0.75);
    if (state == Qt::Unchecked) {
        painter->setPen(QPen(AppTheme::color(AppColors::hint), 1.5));
        painter->setBrush(AppTheme::color(AppColors::checkBoxFill, widget));
        painter->drawRoundedRect(frame, 3, 3);
    } else {
        painter->setPen(Qt::NoPen);
        painter->setBrush(AppTheme::accentColor());
        painter->drawRoundedRect(frame, 3, 3);
        if (state == Qt::Checked) {
            // The tick is 14 pixels wide, matching the box less one pixel on either side.
            painter->drawPixmap(box.adjusted(1, 1, -1, -1),
                                AppIcons::pixmap(AppIcons::Glyph::check, AppTheme::onHeaderColor(), size - 2,
                                                 widget ? widget->devicePixelRatioF() : 2.0));
        } else {
            painter->setPen(QPen(AppTheme::onHeaderColor(), 2, Qt::SolidLine, Qt::RoundCap));
            const qreal y = frame.center().y();
            painter->drawLine(QPointF(frame.left() + 4, y), QPointF(frame.right() - 4, y));
        }
    }
    painter->restore();
}

}
