// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/contacts/contact_grid_layout.h"

#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>
#include <optional>

class Clock;
class ContactGridModel;
class QTimer;

// The grid's header: bold labels with the sort arrow, the select-all box over the selection
// column, columns that move by dragging and resize at their right edge (the selection column
// does neither).
class ContactGridHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit ContactGridHeader(QWidget *parent = nullptr);

    void setAllSelected(bool all);
    bool allSelected() const { return m_allSelected; }
    void setSort(const std::optional<QString> &key, bool ascending);

Q_SIGNALS:
    void selectAllToggled(bool selected);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    QSize sizeHint() const override;

private:
    QString keyAt(int logicalIndex) const;

    bool m_allSelected = false;
    std::optional<QString> m_sortKey;
    bool m_sortAscending = true;
};

// Paints the cells by kind (flags as glyphs, a faulty address in red with a warning, the tag
// badge, the row's highlight or stripe) and gives the editors: a line for text, a line that
// takes date keys for dates ("d" today, "+"/"-" a day, arrows a month), a drop-down for the gender.
class ContactCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ContactCellDelegate(Clock &clock, QObject *parent = nullptr);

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
};

// The contacts grid: fixed 36-pixel rows (only the rows in view are painted), a 38-pixel
// header, the layout's columns at their widths. A press highlights a row, a double click edits
// a cell, Tab goes on to the next text or date column of the row (saving each cell as it goes).
class ContactGridView : public QTableView
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 36;
    static constexpr int headerHeight = 38;

    ContactGridView(ContactGridModel &model, Clock &clock, QWidget *parent = nullptr);

    ContactGridHeader *gridHeader() const { return m_header; }
    // Columns, widths and the sort arrow from the layout.
    void applyLayout(const ContactGridLayout &layout);
    // The text and date columns Tab visits, in order.
    void setTabOrder(const QStringList &keys) { m_tabOrder = keys; }
    // The cell of `key` in the contact's row, put in edit.
    bool editCell(qint64 contactId, const QString &key);

Q_SIGNALS:
    void rowPressed(int row);
    void columnMoved(const QString &key, const QString &target);
    void columnResized(const QString &key, double width);
    // At the end of a resize: the layout is saved then.
    void columnResizeFinished();
    void sortRequested(const QString &key);

protected:
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    ContactGridModel &m_model;
    ContactGridHeader *m_header;
    QTimer *m_resizeSettled;
    QStringList m_tabOrder;
    bool m_applying = false;
    std::optional<qint64> m_editedId;
    QString m_editedKey;
};
