// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStyledItemDelegate>

class Clock;
class DateTimePickers;

// Paints the cells by kind (flags as glyphs, a faulty address in red with a warning, the tag
// badge, the row's highlight or stripe) and makes the editors of the row in edit: a line for
// text, a date field (its calendar button and date keys: "d" today, "+"/"-" a day, arrows a
// month), a drop-down for the gender, a box for each flag. The editors write nothing
// themselves: the view reads them when it saves the row.
class ContactCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    ContactCellDelegate(Clock &clock, DateTimePickers &pickers, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // A click anywhere in a selection cell ticks or unticks its box.
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    Clock &m_clock;
    DateTimePickers &m_pickers;
};
