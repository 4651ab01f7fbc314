// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/campaigns/campaign_launch.h"

#include "core/constants/send_states.h"
#include "core/database/daos/send_campaign_dao.h"
#include "core/database/db_helper.h"
#include "core/database/db_schema.h"
#include "core/database/models/message_model.h"
#include "core/database/models/send_campaign_model.h"
#include "core/foundation/app_exception.h"
#include "core/foundation/iso_dates.h"
#include "core/foundation/log.h"
#include "core/foundation/off_thread.h"
#include "core/l10n/i18n.h"
#include "core/services/campaign_starter.h"
#include "core/services/sending_service.h"

#include <QUuid>
#include <SQLiteCpp/Statement.h>

namespace {

using Mode = CampaignRecipientsMode;

// Works out who receives a campaign and stores the campaign with its frozen recipient list. A
// choice of recipients either becomes an SQL condition over the contacts table or, when
// candidateCondition gives none, falls back on the contacts held by the wizard. Counting, the
// check for at least one recipient and the copy all build on that split, so the rule in
// validCondition and the one in isValid must agree. CampaignLauncher runs the counting and the
// storing off the calling thread on a connection of their own, then starts a campaign that is not
// scheduled.
bool inExcludedFolder(const std::optional<qint64> &folder)
{
    return folder == SystemFolders::trashFolderId || folder == SystemFolders::blockListFolderId
        || folder == SystemFolders::newRemovalsFolderId;
}

QString freshGuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The contacts of CO01_CONTATTI a choice takes; none for the one choice that takes the wizard's
// own list (the selected contacts, with no folder).
std::optional<DbStatementText> candidateCondition(Mode mode, const CampaignAudience &audience)
{
    // NOT IN, so contacts without a folder are never taken either.
    const DbStatementText outsideSystemFolders{
        QStringLiteral("CO01_ID_CARTELLA_CA01 NOT IN (?, ?, ?)"),
        {SystemFolders::trashFolderId, SystemFolders::blockListFolderId, SystemFolders::newRemovalsFolderId}};
    switch (mode) {
    case Mode::wholeFolder:
        // Without a folder this choice means the whole database, less the system folders.
        if (audience.hasFolder())
            return DbStatementText{QStringLiteral("CO01_ID_CARTELLA_CA01 = ?"), {*audience.folderId}};
        return outsideSystemFolders;
    case Mode::selectedInFolder:
        if (audience.hasFolder())
            return DbStatementText{QStringLiteral("CO01_ID_CARTELLA_CA01 = ? AND CO01_SELEZIONATO = 1"),
                                   {*audience.folderId}};
        // No folder means that the contacts were picked in the wizard. The callers take the
        // missing condition as the sign to go through audience.selectedContacts.
        return std::nullopt;
    case Mode::selectedInDatabase:
        return DbStatementText{QStringLiteral("CO01_SELEZIONATO = 1 AND ")} + outsideSystemFolders;
    }
    return std::nullopt;
}

// A flag read as ContactModel reads it: on only for 1, and NULL left at the model's default.
QString flagOn(const char *column, bool nullIsOn)
{
    // IS gives 0 or 1 even for NULL, where = would give NULL, so the result can be summed and
    // stored as a flag. A NULL opt-in reads as 1 and a NULL GDPR consent as 0; a stored 2 counts
    // as off in both.
    return nullIsOn ? QStringLiteral("ifnull(%1, 1) IS 1").arg(QLatin1String(column))
                    : QStringLiteral("%1 IS 1").arg(QLatin1String(column));
}

// isValid as a condition on a candidate row (its folder is settled by the candidates' own
// condition): opt-in on, and an address that address_key folds as isValid does outside the
// blocked addresses. The blocked set is read once per statement. A NULL address reads as empty,
// which no blocked address is.
DbStatementText validCondition()
{
    // The outer WHERE drops blocked contacts without an address. It must stay: a single NULL in
    // the set would keep NOT IN from ever being true, and no contact would count as valid.
    return {flagOn("CO01_OPT_IN", true)
                + QStringLiteral(" AND address_key(ifnull(CO01_EMAIL, '')) NOT IN (SELECT address FROM"
                                 " (SELECT address_key(blocked.CO01_EMAIL) AS address FROM CO01_CONTATTI AS blocked"
                                 " WHERE blocked.CO01_ID_CARTELLA_CA01 IN (?, ?)) WHERE address <> '')"),
            {SystemFolders::blockListFolderId, SystemFolders::newRemovalsFolderId}};
}

// The recipient copy's columns, each with the expression over CO01_CONTATTI that the copy made in
// SQL takes ("?" where both copies bind a value). bindRecipient binds in this order.
QList<std::pair<QString, QString>> copiedColumns()
{
    // A contact's own guid is carried over, and only a NULL or empty one is replaced. The two "?"
    // stand for the campaign id here and the send state at the end of the list.
    QList<std::pair<QString, QString>> columns{
        {QStringLiteral("IN02_ID_INVIO_IN01"), QStringLiteral("?")},
        {QStringLiteral("IN02_GUID"),
         QStringLiteral("CASE WHEN CO01_GUID IS NULL OR CO01_GUID = '' THEN (%1) ELSE CO01_GUID END").arg(DbSchema::uuidExpr)},
        {QStringLiteral("IN02_EMAIL"), QStringLiteral("ifnull(CO01_EMAIL, '')")}};
// Turns each entry of the shared person field lists into a pair of columns that differ only in
// their prefix.
#define CORVANE_RECIPIENT_COLUMN(member, kind, suffix, ...) columns.append({QStringLiteral("IN02_" suffix), QStringLiteral("CO01_" suffix)});
    // bindRecipient expands the same three lists in this order, so a field added to a list reaches
    // both copies, while reordering them here alone would put values into the wrong columns.
    CORVANE_PERSON_IDENTITY_FIELDS(CORVANE_RECIPIENT_COLUMN)
    CORVANE_PERSON_ADDRESS_FIELDS(CORVANE_RECIPIENT_COLUMN)
    CORVANE_PERSON_CUSTOM_FIELDS(CORVANE_RECIPIENT_COLUMN)
#undef CORVANE_RECIPIENT_COLUMN
    columns.append({{QStringLiteral("IN02_OPT_IN"), flagOn("CO01_OPT_IN", true)},
                    {QStringLiteral("IN02_CONSENSO_GDPR"), flagOn("CO01_CONSENSO_GDPR", false)},
                    {QStringLiteral("IN02_CONSENSO_TRACKING"), flagOn("CO01_CONSENSO_TRACKING", false)},
                    {QStringLiteral("IN02_DATA_CONSENSO"), QStringLiteral("CO01_DATA_CONSENSO")},
                    {QStringLiteral("IN02_STATO_INVIO"), QStringLiteral("?")}});
    return columns;
}

QString insertInto(const QList<std::pair<QString, QString>> &columns)
{
    QStringList targets;
    for (const auto &[target, source] : columns)
        targets << target;
    // Ends in a blank so that either SELECT or VALUES can follow directly.
    return QStringLiteral("INSERT INTO IN02_CONTATTI_INVIO (%1) ").arg(targets.join(QStringLiteral(", ")));
}

void bindText(SQLite::Statement &statement, int &index, const std::optional<QString> &text)
{
    // The index moves on in both branches. A missing text is bound as NULL and still takes its
    // place, otherwise the values after it would shift by one column.
    if (text)
        statement.bind(index++, text->toStdString());
    else
        statement.bind(index++);
}

void bindRecipient(SQLite::Statement &statement, qint64 campaignId, const ContactModel &contact)
{
    // SQLite numbers its parameters from 1.
    int index = 1;
    statement.bind(index++, static_cast<int64_t>(campaignId));
    // The same rule as the CASE expression in copiedColumns: keep a guid that is there, make one
    // for a null or empty one.
    bindText(statement, index, contact.guid && !contact.guid->isEmpty() ? *contact.guid : freshGuid());
    bindText(statement, index, contact.email);
#define CORVANE_RECIPIENT_VALUE(member, ...) bindText(statement, index, contact.member);
    CORVANE_PERSON_IDENTITY_FIELDS(CORVANE_RECIPIENT_VALUE)
    CORVANE_PERSON_ADDRESS_FIELDS(CORVANE_RECIPIENT_VALUE)
    CORVANE_PERSON_CUSTOM_FIELDS(CORVANE_RECIPIENT_VALUE)
#undef CORVANE_RECIPIENT_VALUE
    statement.bind(index++, contact.optIn ? 1 : 0);
    statement.bind(index++, contact.consensoGdpr ? 1 : 0);
    statement.bind(index++, contact.consensoTracking ? 1 : 0);
    bindText(statement, index, contact.dataConsenso);
    bindText(statement, index, RecipientState::daInviare);
}

// The wizard's own selected contacts that receive, in their order.
QList<ContactModel> validListed(DbConnection &db, const CampaignAudience &audience)
{
    // Read once for the whole list instead of once per contact.
    const QSet<QString> blocked = CampaignRecipients::blockedAddresses(db);
    QList<ContactModel> valid;
    for (const ContactModel &contact : audience.selectedContacts)
        if (contact.selezionato && CampaignRecipients::isValid(contact, blocked))
            valid << contact;
    return valid;
}

// Copies the valid recipients of a choice into the campaign; how many.
int copyRecipients(DbConnection &db, qint64 campaignId, Mode mode, const CampaignAudience &audience)
{
    const QList<std::pair<QString, QString>> columns = copiedColumns();
    if (const std::optional<DbStatementText> candidates = candidateCondition(mode, audience)) {
        // One statement. Recipients are frozen in the order the contacts were added, whichever
        // index SQLite walks.
        QStringList sources;
        for (const auto &[target, source] : columns)
            sources << source;
        // The arguments must follow the order of the question marks in the finished text. For a
        // folder choice these are the campaign id, the send state, the folder, and then the two
        // blocked folders of validCondition, five in all.
        const DbStatementText copy =
            DbStatementText{insertInto(columns) + QStringLiteral("SELECT ") + sources.join(QStringLiteral(", "))
                                + QStringLiteral(" FROM CO01_CONTATTI WHERE "),
                            {campaignId, RecipientState::daInviare}}
            + *candidates + DbStatementText{QStringLiteral(" AND ")} + validCondition()
            + DbStatementText{QStringLiteral(" ORDER BY CO01_ID")};
        return db.execute(copy);
    }
    const QList<ContactModel> recipients = validListed(db, audience);
    // Prepared once and run for each contact, with one placeholder per entry of copiedColumns.
    SQLite::Statement insert(db.handle(), (insertInto(columns) + QStringLiteral("VALUES (%1)")
                                                                    .arg(DbConnection::placeholders(int(columns.size()))))
                                              .toStdString());
    for (const ContactModel &contact : recipients) {
        bindRecipient(insert, campaignId, contact);
        insert.exec();
        // A statement has to be reset before it can be bound and run again. Old values do not
        // linger, because bindRecipient binds each parameter anew, the NULL ones included.
        insert.reset();
    }
    return int(recipients.size());
}

bool hasValidRecipient(DbConnection &db, Mode mode, const CampaignAudience &audience)
{
    const std::optional<DbStatementText> candidates = candidateCondition(mode, audience);
    if (!candidates)
        return !validListed(db, audience).isEmpty();
    // EXISTS ends at the first match, so a large contact table is not counted just to learn that
    // someone receives.
    const DbStatementText exists = DbStatementText{QStringLiteral("SELECT EXISTS (SELECT 1 FROM CO01_CONTATTI WHERE ")}
        + *candidates + DbStatementText{QStringLiteral(" AND ")} + validCondition() + DbStatementText{QStringLiteral(")")};
    return db.scalar(exists).toLongLong() == 1;
}

}

namespace CampaignRecipients {

QSet<QString> blockedAddresses(DbConnection &db)
{
    return SendCampaignDao::blockedAddresses(db);
}

bool isValid(const ContactModel &contact, const QSet<QString> &blocked)
{
    return !inExcludedFolder(contact.idCartella) && contact.optIn && !blocked.contains(contact.email.trimmed().toLower());
}

RecipientCounts count(DbConnection &db, const CampaignAudience &audience)
{
    RecipientCounts counts;
    for (Mode mode : {Mode::wholeFolder, Mode::selectedInFolder, Mode::selectedInDatabase}) {
        // The mode's numeric value is the index, so byMode needs a slot for each mode and the enum
        // values must match its positions.
        RecipientCount &count = counts.byMode[std::size_t(mode)];
        if (const std::optional<DbStatementText> candidates = candidateCondition(mode, audience)) {
            // validCondition is 1 or 0 per candidate, so its sum is the number of valid ones; over
            // no rows SUM is NULL, hence the ifnull. Its arguments come before the candidates'
            // here, since it stands first in the text.
            const DbStatementText sql = DbStatementText{QStringLiteral("SELECT COUNT(*), ifnull(SUM(")} + validCondition()
                + DbStatementText{QStringLiteral("), 0) FROM CO01_CONTATTI WHERE ")} + *candidates;
            DbCursor row = db.cursor(sql.sql, sql.args);
            // An aggregate without GROUP BY gives exactly one row, even for an empty table, so the
            // result of next() needs no test.
            row.next();
            count.valid = row.value(1).toInt();
            // With 10 candidates of which 7 are valid, 3 are reported as excluded.
            count.excluded = row.value(0).toInt() - count.valid;
            continue;
        }
        // Reached for the wizard's own list. Contacts no longer ticked there count neither as
        // valid nor as excluded.
        const QSet<QString> blocked = blockedAddresses(db);
        for (const ContactModel &contact : audience.selectedContacts)
            if (contact.selezionato)
                ++(isValid(contact, blocked) ? count.valid : count.excluded);
    }
    return counts;
}

}

CampaignLauncher::CampaignLauncher(DbHelper &database, CampaignStarter &sending)
    : m_database(database)
    , m_sending(sending)
{
}

QString CampaignLauncher::databasePath() const
{
    // Asked for before the work leaves the calling thread, so a missing database is reported
    // before any work is queued.
    const std::optional<QString> path = m_database.getDatabasePath();
    if (!path)
        throw AppException(I18n::tr(QStringLiteral("Database non disponibile")));
    return *path;
}

QCoro::Task<RecipientCounts> CampaignLauncher::countRecipients(CampaignAudience audience)
{
    // The lambda owns its path and audience and does not capture this, so the worker opens its own
    // connection and uses neither the launcher nor m_database.
    auto work = [path = databasePath(), audience = std::move(audience)] {
        DbConnection db(path);
        return CampaignRecipients::count(db, audience);
    };
    co_return co_await awaitOffThread(std::move(work));
}

QList<CampaignGroupRow> CampaignLauncher::campaignGroups()
{
    QList<CampaignGroupRow> groups;
    const DbRows rows = m_database.database().rawQuery(
        QStringLiteral("SELECT GC01_ID, GC01_NOME, GC01_DATA_CREAZIONE FROM GC01_GRUPPI_CAMPAGNE ORDER BY GC01_NOME ASC"));
    for (const DbRow &row : rows) {
        const QVariant name = row.value(QStringLiteral("GC01_NOME"));
        // A NULL name is kept apart from an empty one, so the caller can tell them apart.
        groups << CampaignGroupRow{row.value(QStringLiteral("GC01_ID")).toLongLong(),
                                   name.isNull() ? std::nullopt : std::optional<QString>(name.toString()),
                                   row.value(QStringLiteral("GC01_DATA_CREAZIONE")).toString()};
    }
    return groups;
}

bool CampaignLauncher::isBlockedForInlineImages(std::optional<qint64> senderId, const QString &html)
{
    // The text search comes first and spares the account query for a message without embedded
    // pictures.
    if (!senderId || !html.contains(QLatin1String("data:image/")))
        return false;
    try {
        const std::optional<SenderAccountModel> account = SendCampaignDao(m_database).senderAccount(*senderId);
        return account && SendingService::isBlockedForInlineImages(account->tipoConnessione, html);
    } catch (const std::exception &error) {
        // A failed read is logged and answered as not blocked, so this check alone does not hold
        // up the wizard.
        Log::dev(QStringLiteral("Reading the sender account for the inline-picture check: ") + QString::fromUtf8(error.what()));
        return false;
    }
}

std::optional<QString> CampaignLauncher::inlineImagesRefusal(std::optional<qint64> senderId, const QString &html)
{
    if (!isBlockedForInlineImages(senderId, html))
        return std::nullopt;
    return SendingService::inlineImagesBlockedMessage();
}

CampaignLaunchResult CampaignLauncher::freeze(DbConnection &db, const CampaignLaunchRequest &request)
{
    // Message, group, campaign and recipients are written in one transaction, so a failure part
    // way leaves none of them behind.
    return db.transaction([&](DbConnection &conn) {
        // Tested before the first insert. The empty result has no campaign id, which is how launch
        // sees that nothing was stored.
        if (!hasValidRecipient(conn, request.mode, request.audience))
            return CampaignLaunchResult{};
        // Taken once from the request, so the message, a new group and an immediate campaign carry
        // the same time.
        const QString now = IsoDates::toIso(request.now);

        MessageModel message;
        message.oggetto = request.subject;
        message.corpoHtml = request.html;
        message.dataCreazione = now;
        // The message goes in first because the campaign row needs its id.
        const qint64 messageId = conn.insert(QStringLiteral("ME01_MESSAGGI_INVIATI"), message.toMap());

        std::optional<qint64> groupId = request.groupId;
        // A new group name takes precedence over a chosen group id.
        if (request.newGroupName)
            groupId = conn.insert(QStringLiteral("GC01_GRUPPI_CAMPAGNE"),
                                  {{QStringLiteral("GC01_NOME"), *request.newGroupName},
                                   {QStringLiteral("GC01_DATA_CREAZIONE"), now}});

        SendCampaignModel campaign;
        campaign.idMessaggio = messageId;
        campaign.idMittente = request.senderId;
        campaign.guid = freshGuid();
        campaign.nomeCampagna = request.name;
        campaign.idGruppo = groupId;
        // A scheduled campaign gets its own date and the waiting state in the next line; an
        // immediate one gets the present time and the state programmato.
        campaign.dataProgrammata = request.scheduledAt ? IsoDates::toIso(*request.scheduledAt) : now;
        campaign.stato = request.scheduledAt ? CampaignState::inAttesa : CampaignState::programmato;
        campaign.tracciaLetture = request.trackReads;
        campaign.tracciaClick = request.trackClicks;
        campaign.trackingSoloConsenso = request.trackingOnlyWithConsent;
        const qint64 campaignId = conn.insert(QStringLiteral("IN01_INVII"), campaign.toMap());

        // Comes last because each recipient row carries the campaign's id. It uses the same
        // conditions as the check at the top, within the same transaction.
        return CampaignLaunchResult{campaignId, copyRecipients(conn, campaignId, request.mode, request.audience)};
    });
}

QCoro::Task<CampaignLaunchResult> CampaignLauncher::launch(CampaignLaunchRequest request)
{
    // Both values are read before the request is moved into the lambda, after which its contents
    // can no longer be relied on.
    const bool immediate = !request.scheduledAt;
    const qint64 senderId = request.senderId;
    auto work = [path = databasePath(), request = std::move(request)] {
        DbConnection db(path);
        return freeze(db, request);
    };
    const CampaignLaunchResult result = co_await awaitOffThread(std::move(work));
    // Sending begins only when the transaction is over and a campaign was stored. The start is
    // awaited, so for an immediate campaign the result is returned only after startCampaign's task
    // has finished; a scheduled one returns as soon as it is saved.
    if (result.campaignId && immediate)
        co_await m_sending.startCampaign(*result.campaignId, senderId);
    co_return result;
}
