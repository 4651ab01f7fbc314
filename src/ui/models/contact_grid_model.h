// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/contact_model.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <functional>
#include <optional>

// The contacts grid's rows: the listed contacts in the sort's order, one column per shown key.
// Holds the container's list itself (shared, not copied) and the positions of its sorted order.
// Cells are edited through setData: the selection box, the flags and the texts; each write goes
// to the writers the screen gives, which reload the list when the store took it.
class ContactGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role {
        keyRole = Qt::UserRole + 1, // the column's key
        flagRole,                   // opt-in and consents: the flag
        invalidEmailRole,           // the address fails the form's format check
        highlightedRole,            // the row of the highlighted contact
        idRole,                     // the contact's id (qlonglong), null without one
    };

    struct Writers
    {
        // Stores a changed contact; false when the store refused it.
        std::function<bool(const ContactModel &)> update;
        std::function<void(qint64, bool)> select;
    };

    explicit ContactGridModel(Writers writers, QObject *parent = nullptr);

    // A new list with its display order (positions into `contacts`). A list that keeps the
    // same contacts in the same places only changes the cells, so open editors, the current
    // cell and the scroll position stay.
    void setRows(QList<ContactModel> contacts, QList<int> order);
    void setColumns(const QStringList &keys);
    void setHighlightedId(std::optional<qint64> id);

    const QStringList &columns() const { return m_columns; }
    QString keyAt(int column) const { return m_columns.value(column); }
    int columnOf(const QString &key) const { return int(m_columns.indexOf(key)); }
    const ContactModel &contactAt(int row) const { return m_contacts.at(m_order.at(row)); }
    // The row showing the contact with that id, or -1.
    int rowOf(qint64 id) const;
    const QList<ContactModel> &contacts() const { return m_contacts; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    Writers m_writers;
    QList<ContactModel> m_contacts;
    QList<int> m_order;
    QStringList m_columns;
    QStringList m_labels;
    std::optional<qint64> m_highlightedId;
};
