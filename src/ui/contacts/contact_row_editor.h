// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/contact_model.h"

#include <QHash>
#include <QObject>
#include <QPersistentModelIndex>
#include <QStringList>
#include <memory>
#include <optional>

class ContactGridModel;
class ContactGridView;
class QTimer;

// The editors of the grid's row in edit, one row at a time, and the values they hold until the
// row is saved: it opens them on the row (again after a reload moved it), moves the focus on
// Tab, and saves on Tab, Enter or a press outside them. While a row is in edit the grid filters
// the application's events and hands them to `filter`.
class ContactRowEditor : public QObject
{
    Q_OBJECT
public:
    ContactRowEditor(ContactGridView &view, ContactGridModel &model);
    ~ContactRowEditor() override;

    // The text and date columns Tab visits, in order.
    void setTabOrder(const QStringList &keys) { m_tabOrder = keys; }
    // As ContactGridView::startEdit, saveEdit, editedId and holdsPressesOutside.
    bool startEdit(qint64 contactId, const QString &key);
    bool saveEdit(bool keepEditing);
    std::optional<qint64> editedId() const;
    bool holdsPressesOutside() const;
    // The editor of a column of the row in edit, when it is shown.
    QWidget *editor(const QString &key) const { return m_editors.value(key); }
    // An event the grid's filter saw while a row is in edit: true when it is taken here, false
    // when it goes on to its receiver without the grid's own handling, none when the grid's
    // own handling is to see it.
    std::optional<bool> filter(QObject *watched, QEvent *event);

Q_SIGNALS:
    // The row in edit was stored with these values.
    void saved(const ContactModel &contact);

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

    ContactGridView &m_view;
    ContactGridModel &m_model;
    QTimer *m_pickerGrace;
    QStringList m_tabOrder;
    std::unique_ptr<RowEdit> m_edit;
    QHash<QString, QWidget *> m_editors;
    QList<QPersistentModelIndex> m_editorCells;
};
