// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/contact_model.h"
#include "core/state/contacts_notifier.h"
#include "ui/widgets/paged_rows.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <functional>
#include <optional>

// The contacts grid's rows: the listed contacts in the list's order, one column per shown key.
// Holds the ids only; the rows are read by id a page at a time as the view asks for them, and
// a few pages are kept. Cells are edited through setData: the selection box, the flags and the
// texts; each write goes to the writers the screen gives, which reload the list when the store
// took it.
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

    // Rows per read, and pages kept: a screenful is one or two pages, and a few more keep a
    // scroll back and forth from reading again.
    static constexpr int pageSize = 200;
    static constexpr int pagesKept = 8;

    struct Store
    {
        // The rows of these ids, in their order (ids with no row left out).
        std::function<QList<ContactModel>(const QList<qint64> &)> read = {};
        // Stores a changed contact; false when the store refused it.
        std::function<bool(const ContactModel &)> update = {};
        std::function<void(qint64, bool)> select = {};
    };

    explicit ContactGridModel(Store store, QObject *parent = nullptr);

    // A new listing. One of the same revision changes nothing; one that keeps the same ids in
    // the same places drops the rows read before and only changes the cells, so open editors,
    // the current cell and the scroll position stay.
    void setListing(const ContactListing &listing);
    void setColumns(const QStringList &keys);
    void setHighlightedId(std::optional<qint64> id);

    const QStringList &columns() const { return m_columns; }
    QString keyAt(int column) const { return m_columns.value(column); }
    int columnOf(const QString &key) const { return int(m_columns.indexOf(key)); }
    // The contact of a row, read with its page when not held (a contact deleted meanwhile
    // reads as an empty contact with its id).
    ContactModel contactAt(int row) const { return held(row); }
    // The row showing the contact with that id, or -1.
    int rowOf(qint64 id) const { return int(m_ids.indexOf(id)); }
    // Stores a changed contact through the store's writer; false when it refused it.
    bool storeContact(const ContactModel &contact) { return m_store.update && m_store.update(contact); }
    // How many page reads the model has made since it was built.
    int pageReads() const { return m_pages.reads(); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    // The row's contact from the pages held, reading its page first when needed.
    const ContactModel &held(int row) const;

    Store m_store;
    QList<qint64> m_ids;
    quint64 m_revision = 0;
    bool m_hasListing = false;
    mutable PagedRows<ContactModel> m_pages;
    QStringList m_columns;
    QStringList m_labels;
    std::optional<qint64> m_highlightedId;
};
