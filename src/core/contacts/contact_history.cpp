// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/contacts/contact_history.h"

#include "core/database/db_connection.h"
#include "core/database/db_helper.h"

namespace {

// Reads the messages recorded for one address from the database and turns each row into a history
// entry, keeping a NULL text apart from an empty one.
std::optional<QString> text(const QVariant &value)
{
    return value.isNull() ? std::nullopt : std::optional<QString>(value.toString());
}

}

QString ContactHistoryEntry::title() const
{
    // An empty campaign name counts as missing, so the subject stands in for it.
    if (nomeCampagna && !nomeCampagna->isEmpty())
        return *nomeCampagna;
    return oggetto.value_or(QString());
}

ContactHistoryStore::ContactHistoryStore(DbHelper &database)
    : m_database(database)
{
}

QList<ContactHistoryEntry> ContactHistoryStore::historyFor(const QString &email)
{
    // Missing dates sort last, as SQLite orders NULL in a descending sort.
    static const QString sql = QStringLiteral(
        "SELECT IN02_DATA_INVIO, IN02_STATO_INVIO, ME01_OGGETTO, IN01_NOME_CAMPAGNA,"
        " COALESCE(IN02_LETTO, 0), COALESCE(IN02_CLICCATO, 0),"
        " (SELECT COUNT(*) FROM ST01_APERTURE WHERE ST01_ID_CONTATTO_INVIO_IN02 = IN02_ID),"
        " (SELECT COUNT(*) FROM ST02_CLICK WHERE ST02_ID_CONTATTO_INVIO_IN02 = IN02_ID)"
        " FROM IN02_CONTATTI_INVIO"
        " JOIN IN01_INVII ON IN02_ID_INVIO_IN01 = IN01_ID"
        " JOIN ME01_MESSAGGI_INVIATI ON IN01_ID_MESSAGGIO_ME01 = ME01_ID"
        " WHERE LOWER(IN02_EMAIL) = LOWER(?)"
        " ORDER BY IN02_DATA_INVIO DESC");
    // The inner joins leave out a recipient row without its campaign or message. Opens and clicks
    // are counted in subqueries because joining both tables would multiply rows: 3 opens and 2
    // clicks would give 6.
    DbCursor rows = m_database.database().cursor(sql, {email.trimmed()});
    QList<ContactHistoryEntry> history;
    while (rows.next()) {
        ContactHistoryEntry entry;
        // Columns are read by position, so these indexes must follow the SELECT list. The flags
        // and counts cannot be NULL, thanks to COALESCE and COUNT.
        entry.data = text(rows.value(0));
        entry.stato = text(rows.value(1));
        entry.oggetto = text(rows.value(2));
        entry.nomeCampagna = text(rows.value(3));
        entry.letto = rows.value(4).toLongLong();
        entry.cliccato = rows.value(5).toLongLong();
        entry.countAperture = rows.value(6).toLongLong();
        entry.countClick = rows.value(7).toLongLong();
        history.append(entry);
    }
    return history;
}
