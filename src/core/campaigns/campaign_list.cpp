// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/campaigns/campaign_list.h"

#include "core/constants/send_states.h"
#include "core/database/db_helper.h"
#include "core/foundation/app_exception.h"
#include "core/foundation/off_thread.h"
#include "core/l10n/i18n.h"

namespace {

// The recipients' counts come from IN03_CONTEGGI_INVIO, which the schema's triggers keep with
// every recipient write: a reload reads one row per campaign, however many recipients there are.
const QString kListSql = QStringLiteral(
    "SELECT IN01_ID, IN01_GUID, IN01_NOME_CAMPAGNA, IN01_ID_GRUPPO_GC01, GC01_NOME, IN01_DATA_PROGRAMMATA, IN01_STATO,"
    " IN01_DATA_INIZIO, IN01_DATA_FINE, ME01_OGGETTO, ME01_ID, IN01_ID_MITTENTE_AC01,"
    " AC01_EMAIL_MITTENTE, AC01_NOME_MITTENTE, IN03_INVIATI, IN03_LETTI, IN03_CLICCATI, IN03_FALLITI, IN03_TOTALI"
    " FROM IN01_INVII"
    " JOIN ME01_MESSAGGI_INVIATI ON IN01_ID_MESSAGGIO_ME01 = ME01_ID"
    " LEFT JOIN GC01_GRUPPI_CAMPAGNE ON IN01_ID_GRUPPO_GC01 = GC01_ID"
    " LEFT JOIN AC01_ACCOUNT_MITTENTI ON IN01_ID_MITTENTE_AC01 = AC01_ID"
    " LEFT JOIN IN03_CONTEGGI_INVIO ON IN03_ID_INVIO_IN01 = IN01_ID"
    " ORDER BY IN01_DATA_PROGRAMMATA IS NULL, IN01_DATA_PROGRAMMATA DESC");

// Keeps SQL NULL apart from an empty string: NULL gives none, while '' gives a present but empty
// value. Columns read with a plain toString() lose that difference, so nullable ones go through
// here.
std::optional<QString> text(const QVariant &value)
{
    return value.isNull() ? std::nullopt : std::optional<QString>(value.toString());
}

// Same rule for ids: a NULL column gives none rather than 0, which toLongLong() would return and
// which would read as a real id.
std::optional<qint64> number(const QVariant &value)
{
    return value.isNull() ? std::nullopt : std::optional<qint64>(value.toLongLong());
}

}

// Runs two independent queries on the caller's connection, groups first. A campaign carries its
// group's name from the join, so it doesn't depend on the groups list; groups without campaigns
// appear only in that list.
CampaignList CampaignListStore::load(DbConnection &db)
{
    CampaignList list;
    DbCursor groups = db.cursor(QStringLiteral(
        "SELECT GC01_ID, GC01_NOME, GC01_DATA_CREAZIONE FROM GC01_GRUPPI_CAMPAGNE ORDER BY GC01_NOME ASC"));
    while (groups.next())
        list.groups << CampaignGroupRow{groups.value(0).toLongLong(), text(groups.value(1)), groups.value(2).toString()};

    DbCursor rows = db.cursor(kListSql);
    while (rows.next()) {
        CampaignRow row;
        // Values are read by position, so these indexes must follow the column order of kListSql.
        // A column added in the middle of that SELECT shifts each index after it.
        row.id = rows.value(0).toLongLong();
        row.guid = text(rows.value(1));
        row.nomeCampagna = rows.value(2).toString();
        row.idGruppo = number(rows.value(3));
        row.nomeGruppo = text(rows.value(4));
        row.dataProgrammata = text(rows.value(5));
        row.stato = rows.value(6).toString();
        row.dataInizio = text(rows.value(7));
        row.dataFine = text(rows.value(8));
        row.oggetto = rows.value(9).toString();
        row.messaggioId = rows.value(10).toLongLong();
        row.idMittente = number(rows.value(11));
        row.emailMittente = text(rows.value(12));
        row.nomeMittente = text(rows.value(13));
        // A campaign without a counts row still appears, because of the LEFT JOIN; its NULL counts
        // turn into 0 through toInt().
        row.inviati = rows.value(14).toInt();
        row.falliti = rows.value(17).toInt();
        row.totali = rows.value(18).toInt();
        // Opens and clicks stay none when there are no recipients, so "nothing to measure" differs
        // from "nobody opened". With totali 0, or no counts row, letture is none; with totali 50
        // and no opens, it is 0.
        if (row.totali > 0) {
            row.letture = rows.value(15).toInt();
            row.click = rows.value(16).toInt();
        }
        list.campaigns << std::move(row);
    }
    return list;
}

CampaignFigures CampaignListStore::figures(DbConnection &db, qint64 campaignId)
{
    DbCursor row = db.cursor(QStringLiteral("SELECT IN03_INVIATI, IN03_FALLITI, IN03_DA_INVIARE, IN03_LETTI, IN03_CLICCATI"
                                            " FROM IN03_CONTEGGI_INVIO WHERE IN03_ID_INVIO_IN01 = ?"),
                             {campaignId});
    // A campaign without a counts row gets the struct's defaults, all zeros, rather than an error.
    if (!row.next())
        return {};
    // The struct is filled by position: the SELECT order must match the field order of
    // CampaignFigures (sent, failed, queued, opened, clicked). All are ints, so a swap would
    // compile unnoticed.
    return {row.value(0).toInt(), row.value(1).toInt(), row.value(2).toInt(), row.value(3).toInt(), row.value(4).toInt()};
}

// Works only on the list already loaded, without touching the database, so its figures are as old
// as that list.
GroupDetails CampaignListStore::groupDetails(const CampaignList &list, qint64 groupId)
{
    GroupDetails details;
    details.id = groupId;
    details.nome = I18n::tr(QStringLiteral("Gruppo"));
    for (const CampaignGroupRow &group : list.groups) {
        if (group.id == groupId) {
            // A listed group with a NULL name replaces the fallback with none; the fallback
            // survives only when no listed group has this id.
            details.nome = group.nome;
            break;
        }
    }
    for (const CampaignRow &row : list.campaigns) {
        // An empty optional never equals a number, so campaigns outside any group are skipped here
        // too.
        if (row.idGruppo != groupId)
            continue;
        ++details.campaignsCount;
        details.totalSent += row.inviati;
        // A campaign without recipients has no open or click figure and adds 0. A group with one
        // campaign of 10 sent and 4 opened plus an empty one gives campaignsCount 2, totalSent 10
        // and totalOpened 4.
        details.totalOpened += row.letture.value_or(0);
        details.totalClicked += row.click.value_or(0);
        details.totalFailed += row.falliti;
    }
    return details;
}

std::optional<QString> CampaignListStore::databasePath() const
{
    return m_database.getDatabasePath();
}

CampaignList CampaignListStore::load()
{
    return load(m_database.database());
}

QCoro::Task<CampaignList> CampaignListStore::loadInBackground()
{
    const std::optional<QString> path = databasePath();
    if (!path)
        throw AppException(I18n::tr(QStringLiteral("Database non disponibile")));
    // The lambda captures a copy of the path and not this, so the read shares neither the store
    // nor the helper's connection. The load called inside is the static overload, run on the
    // connection opened here.
    auto read = [path = *path] {
        DbConnection db(path);
        return load(db);
    };
    QCoro::Task<CampaignList> reading = awaitOffThread(std::move(read));
    co_return co_await std::move(reading);
}

CampaignFigures CampaignListStore::figures(qint64 campaignId)
{
    return figures(m_database.database(), campaignId);
}

// An id that matches no row changes nothing and raises no error; the same holds for the other
// updates by id below.
void CampaignListStore::renameCampaign(qint64 campaignId, const QString &name)
{
    m_database.database().execute(QStringLiteral("UPDATE IN01_INVII SET IN01_NOME_CAMPAGNA = ? WHERE IN01_ID = ?"),
                                  {name, campaignId});
}

void CampaignListStore::renameGroup(qint64 groupId, const QString &name)
{
    m_database.database().execute(QStringLiteral("UPDATE GC01_GRUPPI_CAMPAGNE SET GC01_NOME = ? WHERE GC01_ID = ?"),
                                  {name, groupId});
}

qint64 CampaignListStore::createGroup(const QString &name, const QString &now)
{
    return m_database.database().insert(QStringLiteral("GC01_GRUPPI_CAMPAGNE"), {{QStringLiteral("GC01_NOME"), name},
                                                                                {QStringLiteral("GC01_DATA_CREAZIONE"), now}});
}

// No transaction is opened here: if the second of ids 3, 7, 9 throws, 3 is already moved and 9 is
// untouched. An empty list writes nothing.
void CampaignListStore::moveToGroup(const QList<qint64> &campaignIds, qint64 groupId)
{
    DbConnection &db = m_database.database();
    for (qint64 id : campaignIds)
        db.execute(QStringLiteral("UPDATE IN01_INVII SET IN01_ID_GRUPPO_GC01 = ? WHERE IN01_ID = ?"), {groupId, id});
}

void CampaignListStore::removeFromGroup(qint64 campaignId)
{
    m_database.database().execute(QStringLiteral("UPDATE IN01_INVII SET IN01_ID_GRUPPO_GC01 = NULL WHERE IN01_ID = ?"),
                                  {campaignId});
}

void CampaignListStore::dissolveGroup(qint64 groupId)
{
    DbConnection &db = m_database.database();
    // Campaigns are detached before the row is deleted, so none still points at the group when it
    // goes. If the delete then fails, an empty group remains and the call can be repeated.
    db.execute(QStringLiteral("UPDATE IN01_INVII SET IN01_ID_GRUPPO_GC01 = NULL WHERE IN01_ID_GRUPPO_GC01 = ?"), {groupId});
    db.execute(QStringLiteral("DELETE FROM GC01_GRUPPI_CAMPAGNE WHERE GC01_ID = ?"), {groupId});
}

void CampaignListStore::setState(qint64 campaignId, const QString &state)
{
    m_database.database().execute(QStringLiteral("UPDATE IN01_INVII SET IN01_STATO = ? WHERE IN01_ID = ?"),
                                  {state, campaignId});
}

// The state filter leaves recipients already sent or still waiting untouched, so nobody who
// received the message is queued twice. The old error text is cleared along with the state.
int CampaignListStore::resetFailed(qint64 campaignId)
{
    return m_database.database().execute(
        QStringLiteral("UPDATE IN02_CONTATTI_INVIO SET IN02_STATO_INVIO = ?, IN02_DETTAGLIO_ERRORE = NULL"
                       " WHERE IN02_ID_INVIO_IN01 = ? AND IN02_STATO_INVIO = ?"),
        {RecipientState::daInviare, campaignId, RecipientState::fallito});
}

// Takes the message's id (CampaignRow::messaggioId), not the campaign's. Both are qint64, so
// passing the wrong one compiles and would target another message.
void CampaignListStore::deleteCampaign(qint64 messageId)
{
    m_database.database().execute(QStringLiteral("DELETE FROM ME01_MESSAGGI_INVIATI WHERE ME01_ID = ?"), {messageId});
}

QString CampaignListStore::messageHtml(qint64 messageId)
{
    return m_database.database()
        .scalar(QStringLiteral("SELECT ME01_CORPO_HTML FROM ME01_MESSAGGI_INVIATI WHERE ME01_ID = ?"), {messageId})
        .toString();
}

QList<SavedMessageChoice> CampaignListStore::savedMessages()
{
    QList<SavedMessageChoice> messages;
    DbCursor rows = m_database.database().cursor(QStringLiteral(
        "SELECT ME02_ID, ME02_NOME, ME02_OGGETTO, ME02_DATA_MODIFICA FROM ME02_MESSAGGI_SALVATI ORDER BY ME02_DATA_MODIFICA DESC"));
    while (rows.next())
        messages << SavedMessageChoice{rows.value(0).toLongLong(), rows.value(1).toString(), text(rows.value(2)),
                                       text(rows.value(3))};
    return messages;
}

std::optional<CampaignMessageChoice> CampaignListStore::savedMessage(qint64 messageId)
{
    const std::optional<DbRow> row = m_database.database().rawQueryFirst(
        QStringLiteral("SELECT ME02_CORPO_HTML, ME02_JSON_BLOCCHI, ME02_OGGETTO FROM ME02_MESSAGGI_SALVATI WHERE ME02_ID = ?"),
        {messageId});
    if (!row)
        return std::nullopt;
    // A NULL body becomes an empty string, while NULL blocks or subject stay none, so the caller
    // can tell that they were not stored.
    return CampaignMessageChoice{row->value(QStringLiteral("ME02_CORPO_HTML")).toString(),
                        text(row->value(QStringLiteral("ME02_JSON_BLOCCHI"))), text(row->value(QStringLiteral("ME02_OGGETTO")))};
}

QList<SenderChoice> CampaignListStore::senderAccounts(std::optional<qint64> keep)
{
    QList<SenderChoice> accounts;
    DbCursor rows = m_database.database().cursor(
        QStringLiteral("SELECT AC01_ID, AC01_NOME_CONFIGURAZIONE, AC01_EMAIL_MITTENTE, AC01_VERIFICATO"
                       " FROM AC01_ACCOUNT_MITTENTI ORDER BY AC01_NOME_CONFIGURAZIONE ASC"));
    while (rows.next()) {
        const qint64 id = rows.value(0).toLongLong();
        const bool verified = rows.value(3).toLongLong() == 1;
        // An empty keep matches no id, leaving only verified accounts. With account 4 unverified,
        // keep = 4 still lists it, with verified false, so a campaign's current sender doesn't
        // vanish from the choices.
        if (verified || keep == id)
            accounts << SenderChoice{id, rows.value(1).toString(), rows.value(2).toString(), verified};
    }
    return accounts;
}

void CampaignListStore::saveEdit(const CampaignEdit &edit)
{
    DbConnection &db = m_database.database();
    db.execute(QStringLiteral("UPDATE ME01_MESSAGGI_INVIATI SET ME01_OGGETTO = ?, ME01_CORPO_HTML = ? WHERE ME01_ID = ?"),
               {edit.subject, edit.html, edit.messageId});
    // Without a chosen sender the account column is left out of the UPDATE altogether, because
    // binding a value there would overwrite the campaign's current account.
    if (edit.senderId)
        db.execute(QStringLiteral("UPDATE IN01_INVII SET IN01_NOME_CAMPAGNA = ?, IN01_ID_MITTENTE_AC01 = ? WHERE IN01_ID = ?"),
                   {edit.name, *edit.senderId, edit.campaignId});
    else
        db.execute(QStringLiteral("UPDATE IN01_INVII SET IN01_NOME_CAMPAGNA = ? WHERE IN01_ID = ?"),
                   {edit.name, edit.campaignId});
}
