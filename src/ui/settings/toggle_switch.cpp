// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/toggle_switch.h"

#include "ui/theme/app_theme.h"

#include <QPainter>

// Paints a checkable button as a sliding switch, leaving clicks, keyboard toggling and the checked
// state to QAbstractButton. The size is fixed from sizeHint(), and each paint derives track, thumb
// and colours from the widget's rectangle and its checked, enabled and focus state.
ToggleSwitch::ToggleSwitch(QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = track.height() / 2;
    QColor fill = isChecked() ? AppTheme::accentColor() : AppTheme::color(AppColors::neutralBorder, this);
    if (!isChecked())
        fill.setAlpha(255);
    // Replaces the on and off colours alike, so a disabled switch shows its state by the thumb's
    // place alone.
    if (!isEnabled())
        fill = AppTheme::disabledButtonBackground(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, radius, radius);
    // At 40 x 22 the track is 38 x 20, so the thumb is 16 wide, at x 21 when on and x 3 when off.
    const qreal thumb = track.height() - 4;
    const qreal x = isChecked() ? track.right() - thumb - 2 : track.left() + 2;
    painter.setBrush(AppTheme::onHeaderColor());
    painter.drawEllipse(QRectF(x, track.top() + 2, thumb, thumb));
    if (hasFocus()) {
        painter.setPen(QPen(AppTheme::accentColor(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius + 1, radius + 1);
    }
}
