// SPDX-License-Identifier: GPL-3.0-or-later
// Folder-wide maintenance of the contact store: split, duplicates, the "20" repair.
#include "core/database/daos/contact_dao.h"

#include "core/database/daos/contact_sql.h"
#include "core/foundation/event_loop.h"
#include "core/l10n/i18n.h"

#include <QRegularExpression>
#include <stdexcept>

namespace {

using namespace ContactSql;

// Statement and ids of a chunked change. The coroutines below only loop and yield; the SQL
// work lives in plain functions.
struct ChunkedChange
{
    Sql statement; // holds the {ids} marker after every value it binds
    QList<qint64> ids;
};

// One statement finds the surplus rows: each row of the scope whose folded address belongs to
// a group of several, except the lowest id of that group. Unqualified columns of the outer
// WHERE are those of c: the grouped side only offers k and keep.
ChunkedChange duplicateRemoval(DbConnection &db, FolderId folderId)
{
    const Sql scope = maintenanceScope(folderId);
    const Sql select =
        Sql{QStringLiteral("SELECT c.CO01_ID FROM CO01_CONTATTI c JOIN "
                           "(SELECT LOWER(TRIM(CO01_EMAIL)) AS k, MIN(CO01_ID) AS keep FROM CO01_CONTATTI WHERE ")}
        + scope + QStringLiteral(" AND ") + usableAddress
        + QStringLiteral(" GROUP BY k HAVING COUNT(*) > 1) g ON LOWER(TRIM(c.CO01_EMAIL)) = g.k WHERE ") + scope
        + QStringLiteral(" AND c.CO01_ID != g.keep ORDER BY c.CO01_ID");
    ChunkedChange change;
    change.ids = idsOf(db.rawQuery(select), QStringLiteral("CO01_ID"));
    if (folderId == SystemFolders::trashFolderId)
        change.statement = {QStringLiteral("DELETE FROM CO01_CONTATTI WHERE CO01_ID IN ({ids})")};
    else
        change.statement = Sql{QStringLiteral("UPDATE CO01_CONTATTI SET ")} + trashMove
                           + QStringLiteral(" WHERE CO01_ID IN ({ids})");
    return change;
}

int runChunk(DbHelper &helper, const ChunkedChange &change, qsizetype start)
{
    return helper.database().executeForIds(change.statement.sql, change.ids.mid(start, ContactDao::idChunkSize),
                                           change.statement.args, ContactDao::idChunkSize);
}

// One transaction per batch: the stored address trimmed, without its first two characters,
// trimmed again.
void commitRepairBatch(DbHelper &helper, const QList<ContactModel> &contacts)
{
    DbBatch batch = helper.database().batch();
    for (const ContactModel &contact : contacts)
        batch.execute(QStringLiteral("UPDATE CO01_CONTATTI SET CO01_EMAIL = ? WHERE CO01_ID = ?"),
                      {contact.email.trimmed().mid(2).trimmed(), idValue(contact.id.value_or(0))});
    batch.commit();
}

QString partLabel(int part, int parts)
{
    return parts >= 10 ? QStringLiteral("%1").arg(part, 2, 10, QLatin1Char('0')) : QString::number(part);
}

} // namespace

SplitFolderResult ContactDao::splitFolderIntoSubfolders(int contactsPerPart, const std::optional<QString> &colour,
                                                        const std::optional<QString> &iconKey, qint64 folderId,
                                                        const QString &folderName)
{
    if (contactsPerPart < 1)
        throw std::invalid_argument("a folder is split into parts of at least one contact");
    return db().transaction([&](DbConnection &conn) {
        const QList<qint64> ids = idsOf(
            conn.rawQuery(QStringLiteral("SELECT CO01_ID FROM CO01_CONTATTI WHERE CO01_ID_CARTELLA_CA01 = ? "
                                         "ORDER BY CO01_COGNOME, CO01_NOME, CO01_ID"),
                          {idValue(folderId)}),
            QStringLiteral("CO01_ID"));
        if (ids.isEmpty())
            return SplitFolderResult{};
        const int count = int(ids.size());
        const int parts = (count + contactsPerPart - 1) / contactsPerPart;
        for (int part = 1; part <= parts; ++part) {
            const QList<qint64> partIds = ids.mid(qsizetype(part - 1) * contactsPerPart, contactsPerPart);
            const QString description = I18n::tr(QStringLiteral("Sottocartella con {count} contatti da {folder}"),
                                                 {{QStringLiteral("count"), QString::number(partIds.size())},
                                                  {QStringLiteral("folder"), folderName}});
            const qint64 subfolder =
                conn.insert(QStringLiteral("CA01_CARTELLE"),
                            {{QStringLiteral("CA01_ID_PADRE_CA01"), folderValue(folderId)},
                             {QStringLiteral("CA01_NOME"), folderName + QStringLiteral(" - Parte ") + partLabel(part, parts)},
                             {QStringLiteral("CA01_DESCRIZIONE"), description},
                             {QStringLiteral("CA01_ICONA"), iconKey.value_or(QStringLiteral("folder"))},
                             {QStringLiteral("CA01_COLORE"), colour ? QVariant(*colour) : QVariant()}});
            // Only the folder changes: selection, previous folder and the rest stay.
            conn.executeForIds(QStringLiteral("UPDATE CO01_CONTATTI SET CO01_ID_CARTELLA_CA01 = ? WHERE CO01_ID IN ({ids})"),
                               partIds, {idValue(subfolder)}, idChunkSize);
        }
        return SplitFolderResult{count, parts};
    });
}

FolderDuplicatesStats ContactDao::getDuplicatesInFolder(FolderId folderId)
{
    const Sql query = Sql{QStringLiteral("SELECT COUNT(*) AS emails, COALESCE(SUM(n - 1), 0) AS records FROM "
                                         "(SELECT COUNT(*) AS n FROM CO01_CONTATTI WHERE ")}
                      + maintenanceScope(folderId) + QStringLiteral(" AND ") + usableAddress
                      + QStringLiteral(" GROUP BY LOWER(TRIM(CO01_EMAIL)) HAVING COUNT(*) > 1)");
    const std::optional<DbRow> row = db().rawQueryFirst(query.sql, query.args);
    if (!row)
        return {};
    return {toInt(row->value(QStringLiteral("emails"))), toInt(row->value(QStringLiteral("records")))};
}

QCoro::Task<int> ContactDao::trashDuplicatesInFolder(FolderId folderId)
{
    DbHelper &helper = m_helper; // the DAO itself may be gone after the first yield
    const ChunkedChange change = duplicateRemoval(helper.database(), folderId);
    int changed = 0;
    for (qsizetype start = 0; start < change.ids.size(); start += idChunkSize) {
        if (start > 0)
            co_await yieldToEventLoop();
        changed += runChunk(helper, change, start);
    }
    co_return changed;
}

QList<ContactModel> ContactDao::getContactsStartingWith20Letter(FolderId folderId)
{
    static const QRegularExpression stray20(QStringLiteral("^20[a-zA-Z]"));
    // INSTR only narrows the scan; the pattern on the trimmed address decides. For display
    // only: the columns not read keep their defaults and the contacts are never written back.
    QList<ContactModel> contacts = readModels<ContactModel>(
        db(), Sql{QStringLiteral("SELECT CO01_ID, CO01_EMAIL, CO01_NOME, CO01_COGNOME FROM CO01_CONTATTI WHERE ")}
                  + maintenanceScope(folderId)
                  + QStringLiteral(" AND CO01_EMAIL IS NOT NULL AND INSTR(CO01_EMAIL, '20') > 0 ORDER BY CO01_ID"));
    contacts.removeIf([](const ContactModel &contact) { return !stray20.match(contact.email.trimmed()).hasMatch(); });
    return contacts;
}

QCoro::Task<int> ContactDao::fixContactsStartingWith20Letter(FolderId folderId)
{
    DbHelper &helper = m_helper; // the DAO itself may be gone after the first yield
    const QList<ContactModel> contacts = getContactsStartingWith20Letter(folderId);
    for (qsizetype start = 0; start < contacts.size(); start += repairBatchSize) {
        if (start > 0)
            co_await yieldToEventLoop();
        commitRepairBatch(helper, contacts.mid(start, repairBatchSize));
    }
    co_return int(contacts.size());
}
