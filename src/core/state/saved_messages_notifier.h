// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/daos/saved_message_dao.h"
#include "core/state/list_notifier.h"
#include "core/state/provider_scope.h"

#include <optional>

// The user's saved messages, as the browser lists them (newest change first). Nothing here
// throws: a failed list becomes the error state, and a failed read or write is reported
// through operationFailed (an error toast) and leaves the list as it was.
class SavedMessagesNotifier : public ListNotifier<SavedMessageRow>
{
    Q_OBJECT
public:
    explicit SavedMessagesNotifier(DbHelper &db);

    // Reads the list again. A shown list stays on screen while the query runs.
    void refresh();
    // What the preview of a message is drawn from; nothing when the message is gone or the
    // read failed.
    std::optional<SavedMessagePreview> preview(qint64 id);
    // The whole message, read afresh; nothing when it is gone or the read failed.
    std::optional<SavedMessage> read(qint64 id);
    // Stores a new message; its id, or nothing when the write failed.
    std::optional<qint64> insert(const QString &name, const SavedMessageContent &content);
    enum class UpdateOutcome { updated, missing, failed };
    // Writes the designer's message over the row; `missing` when the row was deleted meanwhile.
    UpdateOutcome update(qint64 id, const SavedMessageContent &content);
    // Gives a message a new name and a new change time. The list keeps its order (the row
    // moves only at the next refresh); false when the write failed.
    bool rename(qint64 id, const QString &name);
    // Deletes a message, then reads the list again; false when the delete failed.
    bool remove(qint64 id);

private:
    SavedMessageDao m_dao;
};

extern const Provider<SavedMessagesNotifier> savedMessagesProvider;
