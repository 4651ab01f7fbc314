// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/eliding_combo_box.h"

#include <QAbstractItemView>
#include <QScrollBar>
#include <QStylePainter>

ElidingComboBox::ElidingComboBox(QWidget *parent)
    : QComboBox(parent)
{
    // The size hint comes from the minimum length below plus the icon, not from the longest item,
    // so one long label cannot widen the form.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(8);
}

void ElidingComboBox::showPopup()
{
    QAbstractItemView *list = view();
    // Set before the base class opens the list, which would otherwise be only as wide as the box.
    // Room for the scroll bar is always included, so it does not cover the longest label.
    list->setMinimumWidth(list->sizeHintForColumn(0) + list->verticalScrollBar()->sizeHint().width()
                          + 2 * list->frameWidth() + 8);
    QComboBox::showPopup();
}

void ElidingComboBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect label = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // The icon shares the label's rectangle: a 16 px icon in a 120 px field leaves 100 px for
    // text.
    const int iconRoom = option.currentIcon.isNull() ? 0 : option.iconSize.width() + 4;
    // Only the copy in the style option is shortened; currentText() still returns the full label.
    option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight, label.width() - iconRoom);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
