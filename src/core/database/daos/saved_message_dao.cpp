// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/daos/saved_message_dao.h"

#include "core/database/db_helper.h"
#include "core/mail/email_html_generator.h"
#include "core/foundation/iso_dates.h"

// Stores messages as a pair of block JSON and HTML, and serves them in three sizes: list() for the
// overview columns, read() for the stored content as it is, and preview() for HTML rebuilt from
// the JSON. Change times drive the order of list(). insert() and update() take that time from the
// caller, while rename() reads the clock itself. The DbHelper is held by reference, so it must
// outlive this object.
SavedMessageDao::SavedMessageDao(DbHelper &db)
    : m_db(db)
{
}

QList<SavedMessageRow> SavedMessageDao::list()
{
    return readModels<SavedMessageRow>(
        m_db.database(), QStringLiteral("SELECT ME02_ID, ME02_NOME, ME02_OGGETTO, ME02_DATA_MODIFICA FROM "
                                        "ME02_MESSAGGI_SALVATI ORDER BY ME02_DATA_MODIFICA DESC"));
}

std::optional<SavedMessagePreview> SavedMessageDao::preview(qint64 id)
{
    // Both forms are fetched at once, so the fallback below needs no second query.
    const auto row = m_db.database().rawQueryFirst(
        QStringLiteral("SELECT ME02_CORPO_HTML, ME02_JSON_BLOCCHI FROM ME02_MESSAGGI_SALVATI WHERE ME02_ID = ?"), {id});
    if (!row)
        return std::nullopt;
    const QString json = row->value(QStringLiteral("ME02_JSON_BLOCCHI")).toString();
    // The JSON takes precedence over the stored HTML; an empty document skips the generator.
    QString html = json.isEmpty() ? QString() : EmailHtmlGenerator::buildHtmlFromJson(json);
    // One test covers both cases: no JSON at all, and JSON that rendered to nothing.
    if (html.isEmpty())
        html = row->value(QStringLiteral("ME02_CORPO_HTML")).toString();
    // The JSON goes back unchanged even when the HTML came from the stored column.
    return SavedMessagePreview{html, json};
}

std::optional<SavedMessage> SavedMessageDao::read(qint64 id)
{
    return readModel<SavedMessage>(m_db.database(),
                                   QStringLiteral("SELECT ME02_ID, ME02_NOME, ME02_OGGETTO, ME02_JSON_BLOCCHI, "
                                                  "ME02_CORPO_HTML FROM ME02_MESSAGGI_SALVATI WHERE ME02_ID = ?"),
                                   {id});
}

qint64 SavedMessageDao::insert(const QString &name, const SavedMessageContent &content, const QString &now)
{
    // The same time is bound twice, so a new row starts with equal creation and change dates.
    return m_db.database().rawInsert(
        QStringLiteral("INSERT INTO ME02_MESSAGGI_SALVATI (ME02_NOME, ME02_OGGETTO, ME02_JSON_BLOCCHI, ME02_CORPO_HTML, "
                       "ME02_DATA_CREAZIONE, ME02_DATA_MODIFICA) VALUES (?, ?, ?, ?, ?, ?)"),
        {name, content.subject, content.json, content.html, now, now});
}

bool SavedMessageDao::update(qint64 id, const SavedMessageContent &content, const QString &now)
{
    // The count of changed rows becomes the result; the name and creation date are left alone.
    return m_db.database().execute(
               QStringLiteral("UPDATE ME02_MESSAGGI_SALVATI SET ME02_OGGETTO = ?, ME02_JSON_BLOCCHI = ?, "
                              "ME02_CORPO_HTML = ?, ME02_DATA_MODIFICA = ? WHERE ME02_ID = ?"),
               {content.subject, content.json, content.html, now, id})
        > 0;
}

void SavedMessageDao::rename(qint64 id, const QString &name)
{
    // Renaming counts as a change, so list() then sorts the message by the time of the rename.
    m_db.database().execute(
        QStringLiteral("UPDATE ME02_MESSAGGI_SALVATI SET ME02_NOME = ?, ME02_DATA_MODIFICA = ? WHERE ME02_ID = ?"),
        {name, IsoDates::nowIso(), id});
}

void SavedMessageDao::remove(qint64 id)
{
    m_db.database().execute(QStringLiteral("DELETE FROM ME02_MESSAGGI_SALVATI WHERE ME02_ID = ?"), {id});
}
