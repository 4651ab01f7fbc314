// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/messages/saved_message_list_model.h"

#include "core/foundation/iso_dates.h"
#include "core/l10n/i18n.h"

// Keeps a copy of the message rows and two marked ids, the selected and the edited one, and tells
// views as little as possible about a change. The marks are ids, not row numbers, so they survive
// a new list; data() compares them with the row's id whenever a view asks.
SavedMessageListModel::SavedMessageListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void SavedMessageListModel::setRows(const QList<SavedMessageRow> &rows)
{
    // The sizes are compared first, because std::equal with one end given would read past a
    // shorter m_rows. Ids 4, 7, 9 against 4, 9, 7 count as a different list.
    const bool sameMessages = rows.size() == m_rows.size()
        && std::equal(rows.cbegin(), rows.cend(), m_rows.cbegin(),
                      [](const SavedMessageRow &a, const SavedMessageRow &b) { return a.id == b.id; });
    if (!sameMessages) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
        return;
    }
    // Announcing single rows spares the views a reset, which would discard an open name editor.
    for (int row = 0; row < rows.size(); ++row) {
        const SavedMessageRow &next = rows[row];
        SavedMessageRow &shown = m_rows[row];
        if (next.name == shown.name && next.subject == shown.subject && next.modifiedAt == shown.modifiedAt)
            continue;
        shown = next;
        Q_EMIT dataChanged(index(row), index(row));
    }
}

std::optional<int> SavedMessageListModel::rowOf(qint64 id) const
{
    for (int row = 0; row < m_rows.size(); ++row)
        if (m_rows[row].id == id)
            return row;
    return std::nullopt;
}

void SavedMessageListModel::setSelectedId(std::optional<qint64> id)
{
    mark(m_selected, id, SelectedRole);
}

void SavedMessageListModel::setEditingId(std::optional<qint64> id)
{
    mark(m_editing, id, EditingRole);
}

// The new id is stored before the signals, as views read data() back while handling them. Both the
// row losing the mark and the one gaining it are announced; an id without a row is passed over.
void SavedMessageListModel::mark(std::optional<qint64> &held, std::optional<qint64> id, int role)
{
    if (held == id)
        return;
    const std::optional<qint64> previous = held;
    held = id;
    for (const std::optional<qint64> &changed : {previous, id})
        if (const auto row = changed ? rowOf(*changed) : std::nullopt)
            Q_EMIT dataChanged(index(*row), index(*row), {role});
}

int SavedMessageListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SavedMessageListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SavedMessageRow &row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return row.name;
    case IdRole:
        return row.id;
    case SubtitleRole:
        return I18n::tr(QStringLiteral("Oggetto: {subject}\nModificato il: {date}"),
                        {{QStringLiteral("subject"), row.subject}, {QStringLiteral("date"), formatDate(row.modifiedAt)}});
    case SelectedRole:
        // An empty optional equals no id, so without a mark this is false.
        return m_selected == row.id;
    case EditingRole:
        return m_editing == row.id;
    default:
        return {};
    }
}

QString SavedMessageListModel::formatDate(const QString &iso)
{
    const auto parsed = IsoDates::parse(iso);
    return parsed ? parsed->toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QString();
}
