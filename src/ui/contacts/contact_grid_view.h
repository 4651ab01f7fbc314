// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/contacts/contact_grid_layout.h"
#include "core/database/models/contact_model.h"

#include <QHash>
#include <QHeaderView>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>
#include <memory>
#include <optional>

class Clock;
class ContactGridModel;
class DateTimePickers;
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

// The contacts grid: fixed 36-pixel rows (only the rows in view are painted), a 38-pixel
// header, the layout's columns at their widths. A press highlights a row.
//
// A double click on a cell puts its whole row in edit, one row at a time: each text, date,
// gender and flag column of the row gets its editor, and the editors hold the row's values
// until it is saved. Tab saves and goes on to the next text or date column shown (Shift-Tab
// too; past the last one the edit ends), Enter or a press anywhere outside the row's editors
// saves and ends the edit; no key cancels it. A save is refused, and the row
// stays in edit, while the address is blank or changed into one that is no address. An
// emptied field is stored empty. The editors follow their contact when a save moves its row.
class ContactGridView : public QTableView
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 36;
    static constexpr int headerHeight = 38;
    // After the calendar picker of a date closes, a press outside the row waits this long
    // before it counts: the press that closed the picker does not end the edit.
    static constexpr int pickerGraceMs = 200;

    ContactGridView(ContactGridModel &model, Clock &clock, DateTimePickers &pickers, QWidget *parent = nullptr);
    ~ContactGridView() override;

    ContactGridHeader *gridHeader() const { return m_header; }
    // Columns, widths and the sort arrow from the layout.
    void applyLayout(const ContactGridLayout &layout);
    // The text and date columns Tab visits, in order.
    void setTabOrder(const QStringList &keys) { m_tabOrder = keys; }

    // Puts the contact's row in edit, the editor of `key` (a text or date column) taking the
    // focus with its text selected. False when the row is not listed, or when another row is
    // in edit and cannot be saved (it stays in edit).
    bool startEdit(qint64 contactId, const QString &key);
    // Stores the row's values when they changed; the edit goes on with `keepEditing`, ends
    // otherwise (also after a write the store refused). False when nothing was stored because
    // the values were refused or the store failed.
    bool saveEdit(bool keepEditing);
    std::optional<qint64> editedId() const;
    // Whether a press outside the row in edit is held off now: a date's calendar is open or
    // has just closed.
    bool holdsPressesOutside() const;
    // The editor of a column of the row in edit, when it is shown.
    QWidget *rowEditor(const QString &key) const { return m_editors.value(key); }

Q_SIGNALS:
    void rowPressed(int row);
    void columnMoved(const QString &key, const QString &target);
    void columnResized(const QString &key, double width);
    // At the end of a resize: the layout is saved then.
    void columnResizeFinished();
    void sortRequested(const QString &key);
    // A row in edit was stored with these values.
    void rowSaved(const ContactModel &contact);

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct RowEdit;

    void openRowEditors();
    void closeRowEditors();
    void fillEditor(const QString &key, QWidget *editor);
    void focusEditor(const QString &key, bool selectAll);
    void endEdit();
    void tabFrom(const QString &key);
    // The date field's typed text in dd/MM/yyyy, when it changed since it was stored.
    void reformatDate(const QString &key);
    // A press in a widget, with the row in edit: outside the row's editors it saves the row.
    void pressedDuringEdit(QWidget *target, const QPointF &globalPosition);
    bool isRowEditor(QWidget *widget) const;
    void markEmail(const std::optional<QString> &problem);

    ContactGridModel &m_model;
    ContactGridHeader *m_header;
    QTimer *m_resizeSettled;
    QTimer *m_pickerGrace;
    QStringList m_tabOrder;
    bool m_applying = false;
    std::unique_ptr<RowEdit> m_edit;
    QHash<QString, QWidget *> m_editors;
    QList<QPersistentModelIndex> m_editorCells;
};
