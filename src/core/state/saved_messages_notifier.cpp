// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/state/saved_messages_notifier.h"

#include "core/database/db_helper.h"
#include "core/foundation/iso_dates.h"

// Keeps the list of saved messages in step with the database, sending each DAO call through
// attempt or refreshWith so that a throwing query becomes a result or a state. The constructor
// does not load the list, so callers start with refresh. A remove queries the list again and a
// rename patches the loaded rows, while insert and update leave them alone: their change shows
// only after the next refresh.
const Provider<SavedMessagesNotifier> savedMessagesProvider("savedMessagesProvider", [](ProviderScope &) {
    return std::make_unique<SavedMessagesNotifier>(DbHelper::instance());
});

SavedMessagesNotifier::SavedMessagesNotifier(DbHelper &db)
    : m_dao(db)
{
}

void SavedMessagesNotifier::refresh()
{
    refreshWith([this] { return m_dao.list(); });
}

std::optional<SavedMessagePreview> SavedMessagesNotifier::preview(qint64 id)
{
    std::optional<SavedMessagePreview> preview;
    attempt("savedMessagePreview", [&] { preview = m_dao.preview(id); });
    return preview;
}

std::optional<SavedMessage> SavedMessagesNotifier::read(qint64 id)
{
    std::optional<SavedMessage> message;
    attempt("readSavedMessage", [&] { message = m_dao.read(id); });
    return message;
}

std::optional<qint64> SavedMessagesNotifier::insert(const QString &name, const SavedMessageContent &content)
{
    std::optional<qint64> id;
    attempt("insertSavedMessage", [&] { id = m_dao.insert(name, content, IsoDates::nowIso()); });
    return id;
}

SavedMessagesNotifier::UpdateOutcome SavedMessagesNotifier::update(qint64 id, const SavedMessageContent &content)
{
    // Two flags keep three results apart: attempt gives false when the write threw, and found
    // stays false when it ran but the row was gone.
    bool found = false;
    if (!attempt("updateSavedMessage", [&] { found = m_dao.update(id, content, IsoDates::nowIso()); }))
        return UpdateOutcome::failed;
    return found ? UpdateOutcome::updated : UpdateOutcome::missing;
}

bool SavedMessagesNotifier::rename(qint64 id, const QString &name)
{
    if (!attempt("renameSavedMessage", [&] { m_dao.rename(id, name); }))
        return false;
    // Patches the loaded rows without a query; an id that is not in the list changes nothing.
    editList([&](QList<SavedMessageRow> &rows) {
        for (SavedMessageRow &row : rows)
            if (row.id == id)
                row.name = name;
    });
    return true;
}

bool SavedMessagesNotifier::remove(qint64 id)
{
    if (!attempt("deleteSavedMessage", [&] { m_dao.remove(id); }))
        return false;
    // The result speaks for the delete alone: true is returned even if this reload fails.
    refresh();
    return true;
}
