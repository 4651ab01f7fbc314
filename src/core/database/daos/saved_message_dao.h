// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/saved_message_model.h"

#include <QList>
#include <QString>
#include <optional>

class DbHelper;

// Reads, writes, renames and deletes the user's saved messages (ME02_MESSAGGI_SALVATI). Synchronous;
// database errors reach the caller.
class SavedMessageDao
{
public:
    explicit SavedMessageDao(DbHelper &db);

    // Most recently changed first; documents and HTML are not read.
    QList<SavedMessageRow> list();
    // The stored document rendered to HTML, falling back to the stored HTML when the document is
    // empty or renders to nothing; nothing when the row is gone.
    std::optional<SavedMessagePreview> preview(qint64 id);
    std::optional<SavedMessage> read(qint64 id);
    // A new row named `name`, created and changed at `now` (ISO-8601 local text); its id.
    qint64 insert(const QString &name, const SavedMessageContent &content, const QString &now);
    // Subject, document, HTML and change time of the row; false when no row has that id.
    bool update(qint64 id, const SavedMessageContent &content, const QString &now);
    // Sets the name and the change time.
    void rename(qint64 id, const QString &name);
    void remove(qint64 id);

private:
    DbHelper &m_db;
};
