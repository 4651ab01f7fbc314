// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/campaigns/recipient_filter_chip.h"

#include "core/foundation/count_format.h"
#include "ui/theme/app_theme.h"

#include <QPainter>

namespace {

// Draws a checkable, fully rounded button with a label and a count in a small pill, painting all
// of it here instead of through the style. sizeHint() and paintEvent() each work out the same row
// of padding, label, gap and pill from these constants, so a change to one needs the same change
// in the other.
constexpr int padding = 12;
constexpr int pillGap = 8;

}

RecipientFilterChip::RecipientFilterChip(const QString &label, QRgb color, QWidget *parent)
    : QPushButton(label, parent)
    , m_label(label)
    , m_color(color)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void RecipientFilterChip::setCount(int count)
{
    m_count = count;
    // The count's width is part of sizeHint(), so the layout has to ask again; update() repaints
    // even when the size stays the same.
    updateGeometry();
    update();
}

QFont RecipientFilterChip::labelFont() const
{
    QFont bold = font();
    bold.setBold(true);
    return bold;
}

QSize RecipientFilterChip::sizeHint() const
{
    // Measured bold, so choosing a chip does not move the others.
    const QFontMetrics metrics(labelFont());
    const QString count = CountFormat::grouped(m_count);
    // The 14 leaves 7 on either side of the digits. A label 60 wide and a count 20 wide give 12 +
    // 60 + 8 + 34 + 12 = 126.
    const int pill = QFontMetrics(font()).horizontalAdvance(count) + 14;
    return QSize(padding + metrics.horizontalAdvance(m_label) + pillGap + pill + padding, metrics.height() + 16);
}

void RecipientFilterChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = AppTheme::color(m_color);
    const bool chosen = isChecked();
    const QColor border = chosen ? color : AppTheme::borderColor(this);
    QColor fill = chosen ? color : AppTheme::cardBackgroundColor(this);
    if (chosen)
        fill.setAlpha(40);
    const qreal width = chosen ? 2 : 1;
    // A pen is centred on its outline, so the frame moves in by half the pen's width to keep the
    // border whole inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
    painter.setPen(QPen(border, width));
    painter.setBrush(fill);
    painter.drawRoundedRect(frame, frame.height() / 2, frame.height() / 2);

    const QColor text = chosen ? color : AppTheme::color(AppColors::strongText, this);
    QFont label = chosen ? labelFont() : font();
    painter.setFont(label);
    painter.setPen(text);
    const int labelWidth = QFontMetrics(label).horizontalAdvance(m_label);
    painter.drawText(QRect(padding, 0, labelWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, m_label);

    const QString count = CountFormat::grouped(m_count);
    const QFontMetrics countMetrics(font());
    // The bold width is used even when the label is drawn regular, so choosing the chip moves the
    // pill by only the one pixel its border gains.
    const QRectF pill(width + padding + QFontMetrics(labelFont()).horizontalAdvance(m_label) + pillGap - 1, (height() - 18) / 2.0,
                      countMetrics.horizontalAdvance(count) + 14, 18);
    QColor pillFill = color;
    pillFill.setAlpha(chosen ? 70 : 28);
    painter.setPen(Qt::NoPen);
    painter.setBrush(pillFill);
    painter.drawRoundedRect(pill, 9, 9);
    painter.setFont(font());
    painter.setPen(chosen ? color : AppTheme::color(AppColors::strongText, this));
    painter.drawText(pill, Qt::AlignCenter, count);
}
