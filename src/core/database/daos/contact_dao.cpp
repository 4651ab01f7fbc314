// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/daos/contact_dao.h"

#include "core/contacts/contact_grid_columns.h"
#include "core/database/daos/contact_sql.h"
#include "core/database/models/models_by_ids.h"
#include "core/l10n/i18n.h"

#include <QHash>

namespace {

using namespace ContactSql;

// A previous folder is valid when it is set, is neither the no-folder id nor the trash, and still
// has its row in the folder table. A null column makes the first test false and so the whole
// condition false, not null, which is why restoreWhere can negate it and still catch those rows.
const Sql validPreviousFolder{
    QStringLiteral("(CO01_ID_CARTELLA_PREV IS NOT NULL AND CO01_ID_CARTELLA_PREV NOT IN (?, ?) AND EXISTS "
                   "(SELECT 1 FROM CA01_CARTELLE WHERE CA01_ID = CO01_ID_CARTELLA_PREV))"),
    {idValue(SystemFolders::noFolderId), idValue(SystemFolders::trashFolderId)}};
// The selected contacts whose addresses the block list is checked against.
const Sql otherSelected =
    Sql{QStringLiteral("CO01_SELEZIONATO = 1 AND ")} + outsideTrashAndBlockList + QStringLiteral(" AND ") + usableAddress;
// Shared by the block-list check and the cleaning, so that both look at the same rows.
const Sql inBlockList = inFolder(SystemFolders::blockListFolderId);

// " AND" the contacts holding `search`, case folded, in a searched field; holds_folded takes the
// text as it is, so `%` and `_` are plain characters. Marked unlikely, SQLite reads a folder's
// rows in the table's own order through the folder index and sorts the few that match; left to
// itself it would walk the folder's listing index for its order and fetch every row from the
// table at random, several times slower.
Sql searchMatch(const QString &search)
{
    // An empty fragment adds neither a condition nor an argument, which keeps the placeholders and
    // the bound values of the whole statement in step.
    if (search.isEmpty())
        return {};
    return {QStringLiteral(" AND unlikely(holds_folded(?, CO01_NOME, CO01_COGNOME, CO01_EMAIL, CO01_RAGIONE_SOCIALE))"),
            {search.toLower()}};
}

// The listing's rows: its folder (or all) and its search.
Sql listedRows(const ContactListQuery &query)
{
    // The test is whether a folder is given, not whether its id is non-zero: folder 0 goes to
    // screenFolder, and only an absent one means all contacts. The folder's arguments come before
    // the search's, in the order of their placeholders.
    return Sql{QStringLiteral(" FROM CO01_CONTATTI WHERE ")}
           + (query.folderId ? screenFolder(*query.folderId) : outsideTrashAndBlockList) + searchMatch(query.search);
}

// The order of a grid column as SQL, with the screen's rules: flags false first (a null flag
// reads as a new contact's), dates by their day with empty and unreadable ones after every date
// (day_number is null for those), other columns lower-cased and compared by UTF-16 code unit
// (sort_key gives that order as plain bytes). Descending turns each rule round. Built only from
// the store's column names.
QString sortTerm(const QString &key, bool ascending)
{
    namespace Columns = ContactGridColumns;
    const Columns::Kind kind = Columns::kind(key);
    const auto *field = Columns::isKnown(key) ? ContactModel::fields().byName(key) : nullptr;
    // With an empty term listedOrder falls back to its fixed columns alone, so an unknown key
    // changes nothing in the order and never reaches the SQL.
    if (!field)
        return {};
    const QString &column = field->column;
    QString term;
    switch (kind) {
    case Columns::Kind::flag:
        // A stored 1 gives 1 and any other non-null value gives 0. Null makes the comparison null,
        // and COALESCE then takes the flag of a blank ContactModel.
        term = QStringLiteral("COALESCE(%1 = 1, %2)").arg(column).arg(Columns::flag(ContactModel{}, key) ? 1 : 0);
        break;
    case Columns::Kind::date:
        // The fallback is the largest signed 64-bit integer, which no day number exceeds: rows
        // without a readable date come last ascending and first descending.
        term = QStringLiteral("COALESCE(day_number(%1), 9223372036854775807)").arg(column);
        break;
    case Columns::Kind::gender:
        // A contact with no gender gets the same key as one stored as 'ND', so the two are listed
        // together.
        term = QStringLiteral("sort_key(COALESCE(%1, 'ND'))").arg(column);
        break;
    case Columns::Kind::text:
        term = QStringLiteral("sort_key(%1)").arg(column);
        break;
    // These two kinds have no SQL term and keep the list's own order, like an unknown key.
    case Columns::Kind::selection:
    case Columns::Kind::tag:
        return {};
    }
    // The term ends in a comma because listedOrder always puts more columns after it. DESC belongs
    // to this term alone, so the columns that break ties stay ascending in both directions.
    return ascending ? term + QStringLiteral(", ") : term + QStringLiteral(" DESC, ");
}

QString listedOrder(const ContactListQuery &query)
{
    const QString sort = query.sortKey ? sortTerm(*query.sortKey, query.ascending) : QString();
    // For a text column X, ascending in a folder, this gives ORDER BY sort_key(X), CO01_COGNOME,
    // CO01_NOME, CO01_ID. The id at the end settles the order of rows equal in all else, so
    // listedIds and listedContacts put them in the same sequence.
    return QStringLiteral(" ORDER BY ") + sort
           + (query.folderId ? QStringLiteral("CO01_COGNOME, CO01_NOME, CO01_ID") : QStringLiteral("CO01_ID"));
}

QSet<QString> emailSet(const DbRows &rows)
{
    QSet<QString> emails;
    for (const DbRow &row : rows) {
        const QString key = ContactDao::emailKey(row.value(QStringLiteral("email")).toString());
        // Null and blank addresses give an empty key. Were it kept, every contact without an
        // address would seem to be in the set.
        if (!key.isEmpty())
            emails.insert(key);
    }
    return emails;
}

} // namespace

QString ContactDao::sqlLower(const QString &text)
{
    QString folded = text;
    for (QChar &c : folded) {
        // The distance between the cases is 32 in ASCII: 'A' is 65 and becomes 97, 'a'. Characters
        // outside the range pass unchanged.
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return folded;
}

QString ContactDao::emailKey(const QString &email)
{
    return email.trimmed().toLower();
}

QList<ContactModel> ContactDao::getContactsByFolder(qint64 folderId, const QString &search)
{
    return listedContacts(db(), {.folderId = folderId, .search = search});
}

QList<ContactModel> ContactDao::getAllContacts(const QString &search)
{
    return listedContacts(db(), {.search = search});
}

ContactIdList ContactDao::listedIds(DbConnection &db, const ContactListQuery &query)
{
    // Select list, rows and order are joined as text and arguments together, so each bound value
    // stays with its placeholder. The cursor below reads columns by position: 0 is the id, 1 the
    // mark.
    const Sql statement = Sql{QStringLiteral("SELECT CO01_ID, CO01_SELEZIONATO")} + listedRows(query) + listedOrder(query);
    DbCursor cursor = db.cursor(statement.sql, statement.args);
    ContactIdList list;
    while (cursor.next()) {
        list.ids.append(cursor.value(0).toLongLong());
        // Counted while the ids are read, which spares a second query. A null mark converts to 0
        // and is not counted.
        list.selectedCount += cursor.value(1).toLongLong() == 1 ? 1 : 0;
    }
    return list;
}

QList<ContactModel> ContactDao::listedContacts(DbConnection &db, const ContactListQuery &query, bool selectedOnly)
{
    // The extra condition must stand between the rows and the order: it continues the WHERE clause
    // that listedRows opened and would be a syntax error after ORDER BY.
    return readModels<ContactModel>(db, Sql{QStringLiteral("SELECT *")} + listedRows(query)
                                            + (selectedOnly ? QStringLiteral(" AND CO01_SELEZIONATO = 1") : QString())
                                            + listedOrder(query));
}

QList<qint64> ContactDao::listedUnselectedWithAddressIn(DbConnection &db, const ContactListQuery &query,
                                                        const QSet<QString> &keys)
{
    QList<qint64> ids;
    // No address can match an empty set, so the folder is not read at all.
    if (keys.isEmpty())
        return ids;
    // The addresses are compared in C++ because SQL's LOWER does not fold non-ASCII letters as
    // emailKey does. The result is in id order whatever the query's sort key.
    const Sql statement = Sql{QStringLiteral("SELECT CO01_ID, CO01_EMAIL")} + listedRows(query)
                          + QStringLiteral(" AND CO01_SELEZIONATO != 1 ORDER BY CO01_ID");
    DbCursor cursor = db.cursor(statement.sql, statement.args);
    while (cursor.next()) {
        if (keys.contains(emailKey(cursor.value(1).toString())))
            ids.append(cursor.value(0).toLongLong());
    }
    return ids;
}

int ContactDao::scopeSize(DbConnection &db, const ContactListQuery &query)
{
    // Only the folder is copied into the new query; the search stays empty and so adds no
    // condition.
    return toInt(db.scalar(Sql{QStringLiteral("SELECT COUNT(*)")} + listedRows({.folderId = query.folderId})));
}

QList<ContactModel> ContactDao::contactsByIds(DbConnection &db, const QList<qint64> &ids)
{
    // An IN list promises no order of its own, so the lambda gives each row's id by which the rows
    // are matched to the ids asked for.
    return readModelsByIds<ContactModel>(db, QStringLiteral("SELECT * FROM CO01_CONTATTI WHERE CO01_ID IN (%1)"), ids,
                                         [](const ContactModel &contact) { return contact.id.value_or(0); });
}

FolderContactCounts ContactDao::getContactsCountByFolder()
{
    // SQLite answers this from IDX_CO01_CARTELLA_SELEZIONE, which holds both columns, without
    // reading the table.
    const DbRows rows = db().rawQuery(QStringLiteral(
        "SELECT CO01_ID_CARTELLA_CA01, COUNT(*) as total, "
        "SUM(CASE WHEN CO01_SELEZIONATO = 1 THEN 1 ELSE 0 END) as selected "
        "FROM CO01_CONTATTI GROUP BY CO01_ID_CARTELLA_CA01"));
    FolderContactCounts counts;
    FolderContactStats noFolderStats;
    for (const DbRow &row : rows) {
        const QVariant folder = row.value(QStringLiteral("CO01_ID_CARTELLA_CA01"));
        const FolderContactStats stats{toInt(row.value(QStringLiteral("total"))),
                                       toInt(row.value(QStringLiteral("selected")))};
        // GROUP BY makes separate groups of the null folder and the no-folder id, though both mean
        // a contact without a folder. They are added up: 3 contacts with 1 selected and 2 contacts
        // with 2 selected give 5 and 3.
        if (folder.isNull() || folder.toLongLong() == SystemFolders::noFolderId) {
            noFolderStats.total += stats.total;
            noFolderStats.selected += stats.selected;
        } else {
            counts[folder.toLongLong()] = stats;
        }
    }
    // The same figures are stored under the empty key and under 0, even when they are zero, so
    // either lookup finds them. Adding up the whole map would count these contacts twice. Other
    // folders without contacts have no entry.
    counts[std::nullopt] = noFolderStats;
    counts[0] = noFolderStats;
    return counts;
}

qint64 ContactDao::insertContact(const ContactModel &contact)
{
    ContactModel row = contact;
    // The GUID has to be settled here, since updateContact never writes it. One that the caller
    // supplies is kept as it is.
    if (!contact.guid || contact.guid->isEmpty())
        row = contact.copyWith({.guid = RowValues::newGuid()});
    return db().insert(QStringLiteral("CO01_CONTATTI"), row.toMap());
}

int ContactDao::updateContact(const ContactModel &contact)
{
    DbRow values = contact.toMap();
    // Taken out of the values so that a model with a missing or different GUID cannot overwrite
    // the stored one.
    values.remove(QStringLiteral("CO01_GUID"));
    // A model without id binds null, and a comparison with null matches no row: the result is then
    // 0 and nothing changes.
    return db().update(QStringLiteral("CO01_CONTATTI"), values, QStringLiteral("CO01_ID = ?"),
                       {contact.id ? idValue(*contact.id) : QVariant()});
}

int ContactDao::updateContactSelection(qint64 contactId, bool selected)
{
    // IS NOT treats null as a value like any other, so a row with a null mark is written as well;
    // with != it would be passed over.
    return db().execute(QStringLiteral("UPDATE CO01_CONTATTI SET CO01_SELEZIONATO = ? WHERE CO01_ID = ? "
                                       "AND CO01_SELEZIONATO IS NOT ?"),
                        {selected ? 1 : 0, idValue(contactId), selected ? 1 : 0});
}

int ContactDao::trashOrDeleteContact(qint64 contactId)
{
    DbConnection &conn = db();
    // Read as an optional row and not as a single value, because an unknown id must be told from a
    // contact whose folder is null: the first ends here, the second goes to the trash.
    const std::optional<DbRow> row = conn.rawQueryFirst(
        QStringLiteral("SELECT CO01_ID_CARTELLA_CA01 FROM CO01_CONTATTI WHERE CO01_ID = ?"), {idValue(contactId)});
    if (!row)
        return 0;
    const QVariant folder = row->value(QStringLiteral("CO01_ID_CARTELLA_CA01"));
    if (!folder.isNull() && folder.toLongLong() == SystemFolders::trashFolderId)
        return conn.execute(QStringLiteral("DELETE FROM CO01_CONTATTI WHERE CO01_ID = ?"), {idValue(contactId)});
    // The arguments of the trash move come before the id, as SET comes before WHERE.
    return conn.execute(Sql{QStringLiteral("UPDATE CO01_CONTATTI SET ")} + trashMove
                        + Sql{QStringLiteral(" WHERE CO01_ID = ?"), {idValue(contactId)}});
}

int ContactDao::updateSelectionAllVisibleContacts(bool selected)
{
    // The new mark is bound first and the values of the folder condition after it, in the order of
    // the text.
    return db().execute(Sql{QStringLiteral("UPDATE CO01_CONTATTI SET CO01_SELEZIONATO = ? WHERE "), {selected ? 1 : 0}}
                        + outsideTrashAndBlockList);
}

int ContactDao::updateSelectionInFolder(qint64 folderId, bool selected)
{
    return db().execute(Sql{QStringLiteral("UPDATE CO01_CONTATTI SET CO01_SELEZIONATO = ? WHERE "), {selected ? 1 : 0}}
                        + screenFolder(folderId));
}

int ContactDao::updateSelectionForContacts(const QList<qint64> &contactIds, bool selected)
{
    if (contactIds.isEmpty())
        return 0;
    return db().transaction([&](DbConnection &conn) {
        return conn.executeForIds(
            QStringLiteral("UPDATE CO01_CONTATTI SET CO01_SELEZIONATO = ? WHERE CO01_ID IN ({ids})"), contactIds,
            {selected ? 1 : 0});
    });
}

int ContactDao::trashSelectedContacts(FolderId folderId)
{
    // The null test is needed because NULL != ? is null in SQL, not true; without it contacts with
    // no folder would never be trashed from the all-contacts view.
    const Sql scope = folderId ? screenFolder(*folderId)
                               : Sql{QStringLiteral("(CO01_ID_CARTELLA_CA01 IS NULL OR CO01_ID_CARTELLA_CA01 != ?)"),
                                     {idValue(SystemFolders::trashFolderId)}};
    return db().execute(Sql{QStringLiteral("UPDATE CO01_CONTATTI SET ")} + trashMove
                        + QStringLiteral(" WHERE CO01_SELEZIONATO = 1 AND ") + scope);
}

int ContactDao::deleteSelectedPermanentFromTrash()
{
    return db().execute(Sql{QStringLiteral("DELETE FROM CO01_CONTATTI WHERE CO01_SELEZIONATO = 1 AND ")}
                        + inFolder(SystemFolders::trashFolderId));
}

void ContactDao::trashContactsByIds(const QList<qint64> &contactIds)
{
    if (contactIds.isEmpty())
        return;
    // The id list is filled in from a plain text, so the move is taken apart into its SQL and its
    // arguments. Its placeholders precede {ids}, and its values must be bound before the ids.
    db().executeForIds(QStringLiteral("UPDATE CO01_CONTATTI SET ") + trashMove.sql
                           + QStringLiteral(" WHERE CO01_ID IN ({ids})"),
                       contactIds, trashMove.args, idChunkSize);
}

int ContactDao::restoreContactsByIds(const QList<qint64> &contactIds)
{
    if (contactIds.isEmpty())
        return 0;
    // One statement would see each row once; across chunks a repeated id would meet its row
    // already restored (no previous folder) and send it on to the recovery folder.
    QList<qint64> ids;
    QSet<qint64> seen;
    for (const qint64 id : contactIds) {
        if (!seen.contains(id)) {
            seen.insert(id);
            ids << id;
        }
    }
    // The transaction covers all the chunks and also a recovery folder made on the way, so a
    // failure leaves neither half-restored contacts nor a stray folder.
    return db().transaction([&](DbConnection &conn) {
        int restored = 0;
        // The last chunk may be shorter, as mid stops at the end of the list: with chunks of 500,
        // 1200 ids would run as 500, 500 and 200.
        for (qsizetype start = 0; start < ids.size(); start += idChunkSize) {
            const QList<qint64> chunk = ids.mid(start, idChunkSize);
            QVariantList args;
            for (const qint64 id : chunk)
                args << idValue(id);
            // restoreWhere does not ask whether the contacts are in the trash; the ids must be
            // those of trashed contacts. A recovery folder made for one chunk is found again by
            // name for the next.
            restored += restoreWhere(
                conn, {QStringLiteral("CO01_ID IN (") + DbConnection::placeholders(int(chunk.size())) + QLatin1Char(')'),
                       args});
        }
        return restored;
    });
}

int ContactDao::restoreAllTrash()
{
    // The search for rows needing the recovery folder, its creation and the update must see the
    // same data, so they share one transaction.
    return db().transaction([&](DbConnection &conn) {
        return restoreWhere(conn, inFolder(SystemFolders::trashFolderId));
    });
}

int ContactDao::emptyTrash()
{
    return db().execute(Sql{QStringLiteral("DELETE FROM CO01_CONTATTI WHERE ")} + inFolder(SystemFolders::trashFolderId));
}

// Runs inside the caller's transaction. The recovery folder is looked up (or made) only when
// some row of the condition has no valid previous folder.
int ContactDao::restoreWhere(DbConnection &conn, const DbStatementText &condition)
{
    // One row is enough to answer, hence LIMIT 1. The brackets keep the caller's condition whole,
    // so that an OR inside it could not escape the AND that follows.
    const bool needsRecovery = !conn.rawQuery(Sql{QStringLiteral("SELECT 1 FROM CO01_CONTATTI WHERE (")} + condition
                                              + QStringLiteral(") AND NOT ") + validPreviousFolder
                                              + QStringLiteral(" LIMIT 1"))
                                    .isEmpty();
    // Null stands in when every row has a valid previous folder; the ELSE branch that would use it
    // is then never taken.
    const QVariant recoveryFolder = needsRecovery ? idValue(ensureRestoredFolder(conn)) : QVariant();
    // SQLite works out all the assignments from the row as it was, so the CASE still reads the
    // previous folder that the same statement clears. A contact whose previous folder 7 still
    // exists returns to 7; one whose previous folder is null or the trash goes to the recovery
    // folder. Values are bound in text order: the validity test, the recovery id, then the
    // condition.
    return conn.execute(Sql{QStringLiteral("UPDATE CO01_CONTATTI SET CO01_ID_CARTELLA_CA01 = CASE WHEN ")}
                        + validPreviousFolder
                        + Sql{QStringLiteral(" THEN CO01_ID_CARTELLA_PREV ELSE ? END, "
                                             "CO01_ID_CARTELLA_PREV = NULL, CO01_SELEZIONATO = 0 WHERE "),
                              {recoveryFolder}}
                        + condition);
}

qint64 ContactDao::ensureRestoredFolder(DbConnection &conn)
{
    const QString name = I18n::tr(QStringLiteral("Ripristinati"));
    // Found by its translated name, so the folder depends on the interface language. Positive ids
    // leave out the system folders and a null parent leaves out sub-folders. A top-level folder of
    // that name made by the user is reused, and among several the lowest id wins.
    const QVariant existing = conn.scalar(
        QStringLiteral("SELECT CA01_ID FROM CA01_CARTELLE WHERE CA01_NOME = ? AND CA01_ID > 0 "
                       "AND CA01_ID_PADRE_CA01 IS NULL ORDER BY CA01_ID LIMIT 1"),
        {name});
    if (!existing.isNull())
        return existing.toLongLong();
    return conn.insert(QStringLiteral("CA01_CARTELLE"),
                       {{QStringLiteral("CA01_NOME"), name},
                        {QStringLiteral("CA01_DESCRIZIONE"),
                         I18n::tr(QStringLiteral(
                             "Contatti ripristinati dal Cestino la cui cartella originale non esiste più"))},
                        {QStringLiteral("CA01_ICONA"), QStringLiteral("folder")},
                        {QStringLiteral("CA01_COLORE"), QStringLiteral("#F59E0B")}});
}

int ContactDao::moveSelectedToFolder(FolderId targetFolderId, FolderId sourceFolderId)
{
    const Sql source = sourceFolderId ? screenFolder(*sourceFolderId) : outsideTrashAndBlockList;
    // An empty target equals neither system folder in the comparisons below, so it ends in the
    // plain move together with 0 and ordinary folders.
    Sql assignments;
    if (targetFolderId == SystemFolders::trashFolderId)
        assignments = trashMove;
    else if (targetFolderId == SystemFolders::blockListFolderId)
        assignments = blockListMove;
    else
        assignments = plainMove(targetFolderId);
    // The new values are bound before those of the source condition. Only the rows still marked as
    // selected when the statement runs are moved.
    return db().execute(Sql{QStringLiteral("UPDATE CO01_CONTATTI SET ")} + assignments
                        + QStringLiteral(" WHERE CO01_SELEZIONATO = 1 AND ") + source);
}

void ContactDao::moveContactsToFolderByIds(const QList<qint64> &contactIds, qint64 folderId)
{
    if (contactIds.isEmpty())
        return;
    const Sql move = plainMove(folderId);
    db().executeForIds(QStringLiteral("UPDATE CO01_CONTATTI SET ") + move.sql + QStringLiteral(" WHERE CO01_ID IN ({ids})"),
                       contactIds, move.args, idChunkSize);
}

BlockListCleaningStats ContactDao::checkBlockListMatchesForOtherSelectedContacts()
{
    return blockListMatchesForOtherSelected(db());
}

BlockListCleaningStats ContactDao::blockListMatchesForOtherSelected(DbConnection &conn)
{
    BlockListCleaningStats stats;
    stats.selectedCount =
        toInt(conn.scalar(Sql{QStringLiteral("SELECT COUNT(*) FROM CO01_CONTATTI WHERE ")} + otherSelected));
    // Without selected contacts the subquery below would be empty and could match nothing, so the
    // block list is not read.
    if (stats.selectedCount == 0)
        return stats;
    // The rows counted are the block list's, not the selected contacts: an address held by two
    // block-list rows and three selected contacts gives 2 matches against a selected count of 3.
    // Both sides are folded by the same SQL functions.
    const DbRows matches = conn.rawQuery(
        Sql{QStringLiteral("SELECT CO01_ID, CO01_EMAIL FROM CO01_CONTATTI WHERE ")} + inBlockList
        + QStringLiteral(" AND LOWER(TRIM(CO01_EMAIL)) IN (SELECT LOWER(TRIM(CO01_EMAIL)) FROM CO01_CONTATTI WHERE ")
        + otherSelected + QStringLiteral(")"));
    stats.blockListMatches = int(matches.size());
    // Only the first five matches are looked at for samples; one with an empty address is skipped
    // and not replaced by a later one.
    for (qsizetype i = 0; i < matches.size() && i < 5; ++i) {
        const QString email = matches.at(i).value(QStringLiteral("CO01_EMAIL")).toString();
        if (!email.isEmpty())
            stats.sampleEmails << email;
    }
    return stats;
}

CleanBlockListResult ContactDao::cleanBlockListFromOtherSelectedContacts(bool setOptIn, bool deselect)
{
    return db().transaction([&](DbConnection &conn) {
        const int selectedCount =
            toInt(conn.scalar(Sql{QStringLiteral("SELECT COUNT(*) FROM CO01_CONTATTI WHERE ")} + otherSelected));
        // Leaving here also skips the opt-in and the deselection, even when selected contacts
        // without a usable address exist.
        if (selectedCount == 0)
            return CleanBlockListResult{};
        // Must come before the deselection, because the subquery finds the addresses through the
        // selection mark.
        const int deleted = conn.execute(
            Sql{QStringLiteral("DELETE FROM CO01_CONTATTI WHERE ")} + inBlockList
            + QStringLiteral(" AND LOWER(TRIM(CO01_EMAIL)) IN (SELECT DISTINCT LOWER(TRIM(CO01_EMAIL)) FROM CO01_CONTATTI WHERE ")
            + otherSelected + QStringLiteral(")"));
        // Wider than the condition of the deletion: it does not ask for a usable address, so
        // selected contacts without one are opted in and deselected too.
        const Sql selectedOutside = Sql{QStringLiteral(" WHERE CO01_SELEZIONATO = 1 AND ")} + outsideTrashAndBlockList;
        if (setOptIn)
            conn.execute(Sql{QStringLiteral("UPDATE CO01_CONTATTI SET CO01_OPT_IN = 1")} + selectedOutside);
        // Comes last since it clears the very mark that selectedOutside tests; run earlier, it
        // would leave the opt-in update with no rows.
        if (deselect)
            conn.execute(Sql{QStringLiteral("UPDATE CO01_CONTATTI SET CO01_SELEZIONATO = 0")} + selectedOutside);
        return CleanBlockListResult{deleted};
    });
}

QSet<QString> ContactDao::getClickedContactEmails()
{
    // Either sign of a click is enough, the flag on the recipient or a recorded click. EXISTS,
    // unlike a join, does not repeat the recipient for each click.
    return emailSet(db().rawQuery(QStringLiteral(
        "SELECT DISTINCT LOWER(IN02_EMAIL) AS email FROM IN02_CONTATTI_INVIO i WHERE i.IN02_CLICCATO = 1 "
        "OR EXISTS (SELECT 1 FROM ST02_CLICK c WHERE c.ST02_ID_CONTATTO_INVIO_IN02 = i.IN02_ID)")));
}

QSet<QString> ContactDao::getInteractedContactEmails()
{
    // Both click tests of getClickedContactEmails are repeated here, so a recipient counted as
    // having clicked is in this set even if no opening was recorded.
    return emailSet(db().rawQuery(QStringLiteral(
        "SELECT DISTINCT LOWER(IN02_EMAIL) AS email FROM IN02_CONTATTI_INVIO i "
        "WHERE i.IN02_LETTO = 1 OR i.IN02_CLICCATO = 1 "
        "OR EXISTS (SELECT 1 FROM ST01_APERTURE o WHERE o.ST01_ID_CONTATTO_INVIO_IN02 = i.IN02_ID) "
        "OR EXISTS (SELECT 1 FROM ST02_CLICK c WHERE c.ST02_ID_CONTATTO_INVIO_IN02 = i.IN02_ID)")));
}

void ContactDao::updateContactsEmails(const QMap<qint64, QString> &emailsById)
{
    if (emailsById.isEmpty())
        return;
    // The updates take effect together at the commit. An id with no row simply changes nothing.
    DbBatch batch = db().batch();
    for (auto it = emailsById.cbegin(); it != emailsById.cend(); ++it)
        batch.execute(QStringLiteral("UPDATE CO01_CONTATTI SET CO01_EMAIL = ? WHERE CO01_ID = ?"),
                      {it.value(), idValue(it.key())});
    batch.commit();
}

void ContactDao::handleBounceContact(bool addToBlockList, bool deleteContact, const QString &bouncedEmail)
{
    if (!addToBlockList && !deleteContact)
        return;
    // Folded like SQL's LOWER, so that the comparison below agrees on non-ASCII addresses.
    const QString email = sqlLower(bouncedEmail.trimmed());
    DbConnection &conn = db();
    // Copies are sought in every folder, trash and block list included. The id order decides which
    // one goes to the block list below: the oldest id.
    const QList<qint64> matches = idsOf(
        conn.rawQuery(
            QStringLiteral("SELECT CO01_ID FROM CO01_CONTATTI WHERE LOWER(CO01_EMAIL) = ? ORDER BY CO01_ID"), {email}),
        QStringLiteral("CO01_ID"));
    // This choice comes before deletion: with both flags set, only this branch runs.
    if (addToBlockList) {
        if (matches.isEmpty()) {
            // An address unknown to the contacts still has to be blocked, so a contact is made to
            // hold it, with the opt-in off; insertContact gives it a GUID.
            ContactModel bounce;
            bounce.idCartella = SystemFolders::blockListFolderId;
            bounce.nome = QStringLiteral("Bounce");
            bounce.cognome = QStringLiteral("Sconosciuto");
            bounce.email = email;
            bounce.optIn = false;
            insertContact(bounce);
            return;
        }
        // With matches 4, 9 and 12, contact 4 moves to the block list and 9 and 12 go to the
        // trash. The previous folder of contact 4 is left as it was.
        conn.execute(QStringLiteral("UPDATE CO01_CONTATTI SET CO01_ID_CARTELLA_CA01 = ?, CO01_OPT_IN = 0 "
                                    "WHERE CO01_ID = ?"),
                     {idValue(SystemFolders::blockListFolderId), idValue(matches.first())});
        // The other copies go to the trash with the trash itself as their previous folder, which
        // a restore does not take back: they would come back in the recovery folder.
        if (matches.size() > 1)
            conn.executeForIds(QStringLiteral("UPDATE CO01_CONTATTI SET CO01_ID_CARTELLA_PREV = ?, "
                                              "CO01_ID_CARTELLA_CA01 = ?, CO01_OPT_IN = 0 WHERE CO01_ID IN ({ids})"),
                               matches.mid(1),
                               {idValue(SystemFolders::trashFolderId), idValue(SystemFolders::trashFolderId)},
                               int(matches.size()));
        return;
    }
    // Every copy is trashed by one statement. The previous folder receives the folder the contact
    // was in, although the same SET changes it, because SQLite reads the old values on the
    // right-hand side.
    if (!matches.isEmpty())
        conn.execute(QStringLiteral("UPDATE CO01_CONTATTI SET CO01_ID_CARTELLA_PREV = CO01_ID_CARTELLA_CA01, "
                                    "CO01_ID_CARTELLA_CA01 = ?, CO01_OPT_IN = 0 WHERE LOWER(CO01_EMAIL) = ?"),
                     {idValue(SystemFolders::trashFolderId), email});
}
