// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/contacts/contact_grid_model.h"

#include "core/contacts/contact_grid_columns.h"
#include "core/contacts/email_syntax_and_typo_service.h"
#include "core/l10n/i18n.h"

namespace Columns = ContactGridColumns;
using Kind = ContactGridColumns::Kind;

// Turns a list of contact ids and a list of column keys into the grid's cells. Reads go through
// `held`, which fetches a page by way of `m_store.read` when the row is not held, and the column's
// kind then decides what each role answers. `setListing` and `setColumns` choose between a full
// reset, which takes open editors down, and a lighter update or none. Writes change nothing held
// here and announce no change: `setData` hands them to the store's functions, and the cells change
// when a listing with a new revision comes in.
ContactGridModel::ContactGridModel(Store store, QObject *parent)
    : QAbstractTableModel(parent)
    , m_store(std::move(store))
    , m_pages(pageSize, pagesKept, [](const ContactModel &contact) { return contact.id.value_or(0); },
              [](qint64 id) {
                  ContactModel blank;
                  blank.id = id;
                  return blank;
              })
{
}

void ContactGridModel::setListing(const ContactListing &listing)
{
    // The revision starts at 0, so `m_hasListing` keeps a first listing of revision 0 from passing
    // for a repeat.
    if (m_hasListing && listing.revision == m_revision)
        return;
    // Order counts: ids 1, 2, 3 followed by 1, 3, 2 is a reset, as rows 1 and 2 now show other
    // contacts.
    const bool samePlaces = m_hasListing && listing.ids == m_ids;
    m_hasListing = true;
    m_revision = listing.revision;
    if (!samePlaces) {
        beginResetModel();
        m_ids = listing.ids;
        m_pages.clear();
        endResetModel();
        return;
    }
    // Dropped before the signal, so a view that answers it by asking for cells reads the new
    // values.
    m_pages.clear();
    if (!m_ids.isEmpty() && !m_columns.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

const ContactModel &ContactGridModel::held(int row) const
{
    return m_pages.at(m_ids, row, m_store.read);
}

void ContactGridModel::setColumns(const QStringList &keys)
{
    // `applyLayout` passes the keys each time; a change of widths or sort alone must not reset the
    // model.
    if (keys == m_columns)
        return;
    beginResetModel();
    m_columns = keys;
    m_labels.clear();
    // One label per key, in step with `m_columns`: `headerData` uses the same section for both.
    for (const QString &key : keys)
        m_labels.append(key == Columns::selectKey ? QString() : Columns::label(key));
    endResetModel();
}

void ContactGridModel::setHighlightedId(std::optional<qint64> id)
{
    if (id == m_highlightedId)
        return;
    // Only the two rows concerned are announced: going from a contact at row 2 to one at row 5
    // repaints 2 and 5. An id that is not listed gives -1 and is skipped.
    const int before = m_highlightedId ? rowOf(*m_highlightedId) : -1;
    m_highlightedId = id;
    const int after = id ? rowOf(*id) : -1;
    for (const int row : {before, after}) {
        if (row >= 0)
            Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1), {highlightedRole});
    }
}

int ContactGridModel::rowCount(const QModelIndex &parent) const
{
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_ids.size());
}

int ContactGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ContactGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !checkIndex(index))
        return {};
    const ContactModel &contact = held(index.row());
    const QString &key = m_columns.at(index.column());
    const Kind kind = Columns::kind(key);
    switch (role) {
    case Qt::DisplayRole:
        if (kind == Kind::gender)
            return Columns::genderLabel(Columns::value(contact, key));
        // Shown translated, while `EditRole` below gives the value as `Columns::value` has it.
        if (key == Columns::countryKey)
            return contact.nazione ? I18n::tr(*contact.nazione) : QString();
        if (kind == Kind::tag)
            return I18n::tr(QStringLiteral("Newsletter"));
        return Columns::value(contact, key);
    case Qt::EditRole:
        return Columns::value(contact, key);
    case Qt::ToolTipRole:
        return kind == Kind::text || kind == Kind::date ? QVariant(Columns::value(contact, key)) : QVariant();
    case Qt::CheckStateRole:
        if (kind == Kind::selection)
            return contact.selezionato ? Qt::Checked : Qt::Unchecked;
        return {};
    case keyRole:
        return key;
    case flagRole:
        return kind == Kind::flag ? QVariant(Columns::flag(contact, key)) : QVariant();
    case invalidEmailRole:
        return key == Columns::emailKey && !EmailSyntaxAndTypoService::isValidEmail(contact.email);
    case highlightedRole:
        // The first test matters: with nothing highlighted, a contact without an id would
        // otherwise compare equal.
        return m_highlightedId && contact.id == m_highlightedId;
    case idRole:
        return contact.id ? QVariant(qlonglong(*contact.id)) : QVariant();
    default:
        return {};
    }
}

bool ContactGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !checkIndex(index))
        return false;
    // Copies of contact and key: a write reloads the list, and `setListing` then clears the pages
    // that a reference from `held` points into.
    const ContactModel contact = contactAt(index.row());
    const QString key = m_columns.at(index.column());
    const Kind kind = Columns::kind(key);
    if (kind == Kind::selection && role == Qt::CheckStateRole) {
        if (!contact.id || !m_store.select)
            return false;
        // `select` reports no result, so true here means only that the change was handed over.
        m_store.select(*contact.id, value.toInt() == Qt::Checked);
        return true;
    }
    if (!m_store.update)
        return false;
    if (kind == Kind::flag && role == Qt::EditRole)
        return m_store.update(Columns::withFlag(contact, key, value.toBool()));
    if ((kind == Kind::text || kind == Kind::date || kind == Kind::gender) && role == Qt::EditRole) {
        const QString text = value.toString().trimmed();
        // A contact cannot lose its address: an emptied e-mail is not written.
        if (key == Columns::emailKey && text.isEmpty())
            return false;
        // Compared without outer spaces: "Rossi " over a stored "Rossi" counts as done, with no
        // write and no reload.
        if (text == Columns::value(contact, key).trimmed())
            return true;
        return m_store.update(Columns::withText(contact, key, text));
    }
    return false;
}

Qt::ItemFlags ContactGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !checkIndex(index))
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    switch (Columns::kind(m_columns.at(index.column()))) {
    case Kind::selection:
        return flags | Qt::ItemIsUserCheckable;
    case Kind::text:
    case Kind::date:
    case Kind::gender:
    case Kind::flag:
        return flags | Qt::ItemIsEditable;
    case Kind::tag:
        return flags;
    }
    return flags;
}

QVariant ContactGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Views may ask for vertical headers too; those get nothing, and the range test guards both
    // `at` calls.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_labels.at(section);
    if (role == keyRole)
        return m_columns.at(section);
    return {};
}
