// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/field_table.h"

#include <QList>
#include <QString>
#include <optional>

class DbHelper;

// One line of the saved-message list: only what the list shows.
struct SavedMessageRow
{
    qint64 id = 0;
    QString name;
    QString subject;
    QString modifiedAt; // ISO-8601 local text

    static const FieldTable<SavedMessageRow> &fields();
};

// What the preview of a saved message is drawn from.
struct SavedMessagePreview
{
    QString html;
    QString json;
};

// A whole saved message, as handed to the caller that opened it.
struct SavedMessage
{
    qint64 id = 0;
    QString name;
    QString subject;
    QString json;
    QString html;

    static const FieldTable<SavedMessage> &fields();
};

// What the designer writes when it saves a message.
struct SavedMessageContent
{
    QString subject; // trimmed
    QString json;
    QString html;
};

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
