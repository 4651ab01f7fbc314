// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/contacts/contact_grid_layout.h"
#include "core/database/models/contact_model.h"
#include "ui/contacts/contact_grid_header.h"

#include <QTableView>
#include <memory>
#include <optional>

class Clock;
class ContactGridModel;
class ContactRowEditor;
class DateTimePickers;
class QTimer;

// The contacts grid: fixed 36-pixel rows (only the rows in view are painted), a 38-pixel
// header, the layout's columns at their widths. A press highlights a row.
//
// A double click on a cell puts its whole row in edit, one row at a time (`ContactRowEditor`):
// each text, date, gender and flag column of the row gets its editor, and the editors hold the
// row's values until it is saved. Tab saves and goes on to the next text or date column shown
// (Shift-Tab too; past the last one the edit ends), Enter or a press anywhere outside the row's
// editors saves and ends the edit; no key cancels it. A save is refused, and the row stays in
// edit, while the address is blank or changed into one that is no address. An emptied field is
// stored empty. The editors follow their contact when a save moves its row.
class ContactGridView : public QTableView
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 36;
    static constexpr int headerHeight = 38;
    // How far a cell's content (and a header's label) stands from the cell's sides.
    static constexpr int cellPadding = 8;
    // After the calendar picker of a date closes, a press outside the row waits this long
    // before it counts: the press that closed the picker does not end the edit.
    static constexpr int pickerGraceMs = 200;

    ContactGridView(ContactGridModel &model, Clock &clock, DateTimePickers &pickers, QWidget *parent = nullptr);
    ~ContactGridView() override;

    ContactGridHeader *gridHeader() const { return m_header; }
    // Columns, widths and the sort arrow from the layout.
    void applyLayout(const ContactGridLayout &layout);
    // The text and date columns Tab visits, in order.
    void setTabOrder(const QStringList &keys);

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
    QWidget *rowEditor(const QString &key) const;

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
    ContactGridModel &m_model;
    ContactGridHeader *m_header;
    QTimer *m_resizeSettled;
    bool m_applying = false;
    std::unique_ptr<ContactRowEditor> m_rowEditor;
};
