// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/campaigns/campaign_launch.h"

#include "core/constants/send_states.h"
#include "core/database/daos/send_campaign_dao.h"
#include "core/database/db_helper.h"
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

// Recipients are frozen in the order the contacts were added, whichever index SQLite walks.
QString contactsWhere(const QString &condition)
{
    return QStringLiteral("SELECT * FROM CO01_CONTATTI WHERE ") + condition + QStringLiteral(" ORDER BY CO01_ID");
}

// NOT IN, so contacts without a folder are never taken either.
const QString kOutsideSystemFolders = QStringLiteral("CO01_ID_CARTELLA_CA01 NOT IN (?, ?, ?)");

QVariantList systemFolderArgs()
{
    return {SystemFolders::trashFolderId, SystemFolders::blockListFolderId, SystemFolders::newRemovalsFolderId};
}

bool inExcludedFolder(const std::optional<qint64> &folder)
{
    return folder == SystemFolders::trashFolderId || folder == SystemFolders::blockListFolderId
        || folder == SystemFolders::newRemovalsFolderId;
}

QString freshGuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The recipient copy's columns, in the order of the values that recipientValues binds.
QString recipientInsertSql()
{
    QStringList columns{QStringLiteral("IN02_ID_INVIO_IN01"), QStringLiteral("IN02_GUID"), QStringLiteral("IN02_EMAIL")};
#define CORVANE_RECIPIENT_COLUMN(member, kind, suffix, ...) columns << QStringLiteral("IN02_" suffix);
    CORVANE_PERSON_IDENTITY_FIELDS(CORVANE_RECIPIENT_COLUMN)
    CORVANE_PERSON_ADDRESS_FIELDS(CORVANE_RECIPIENT_COLUMN)
    CORVANE_PERSON_CUSTOM_FIELDS(CORVANE_RECIPIENT_COLUMN)
#undef CORVANE_RECIPIENT_COLUMN
    columns << QStringLiteral("IN02_OPT_IN") << QStringLiteral("IN02_CONSENSO_GDPR")
            << QStringLiteral("IN02_CONSENSO_TRACKING") << QStringLiteral("IN02_DATA_CONSENSO")
            << QStringLiteral("IN02_STATO_INVIO");
    return QStringLiteral("INSERT INTO IN02_CONTATTI_INVIO (%1) VALUES (%2)")
        .arg(columns.join(QStringLiteral(", ")), DbConnection::placeholders(int(columns.size())));
}

void bindText(SQLite::Statement &statement, int &index, const std::optional<QString> &text)
{
    if (text)
        statement.bind(index++, text->toStdString());
    else
        statement.bind(index++);
}

void bindRecipient(SQLite::Statement &statement, qint64 campaignId, const ContactModel &contact)
{
    int index = 1;
    statement.bind(index++, static_cast<int64_t>(campaignId));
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

}

namespace CampaignRecipients {

QSet<QString> blockedAddresses(DbConnection &db)
{
    return SendCampaignDao::blockedAddresses(db);
}

QList<ContactModel> candidates(DbConnection &db, Mode mode, const CampaignAudience &audience)
{
    const QVariantList outside = systemFolderArgs();
    switch (mode) {
    case Mode::wholeFolder:
        if (audience.hasFolder())
            return readModels<ContactModel>(db, contactsWhere(QStringLiteral("CO01_ID_CARTELLA_CA01 = ?")),
                                            {*audience.folderId});
        return readModels<ContactModel>(db, contactsWhere(kOutsideSystemFolders), outside);
    case Mode::selectedInFolder: {
        if (audience.hasFolder())
            return readModels<ContactModel>(
                db, contactsWhere(QStringLiteral("CO01_ID_CARTELLA_CA01 = ? AND CO01_SELEZIONATO = 1")),
                {*audience.folderId});
        QList<ContactModel> selected;
        for (const ContactModel &contact : audience.selectedContacts)
            if (contact.selezionato)
                selected << contact;
        return selected;
    }
    case Mode::selectedInDatabase:
        return readModels<ContactModel>(db, contactsWhere(QStringLiteral("CO01_SELEZIONATO = 1 AND ") + kOutsideSystemFolders),
                                        outside);
    }
    return {};
}

bool isValid(const ContactModel &contact, const QSet<QString> &blocked)
{
    return !inExcludedFolder(contact.idCartella) && contact.optIn && !blocked.contains(contact.email.trimmed().toLower());
}

QList<ContactModel> validRecipients(DbConnection &db, Mode mode, const CampaignAudience &audience)
{
    const QSet<QString> blocked = blockedAddresses(db);
    QList<ContactModel> valid = candidates(db, mode, audience);
    valid.removeIf([&](const ContactModel &contact) { return !isValid(contact, blocked); });
    return valid;
}

RecipientCounts count(DbConnection &db, const CampaignAudience &audience)
{
    const QSet<QString> blocked = blockedAddresses(db);
    RecipientCounts counts;
    for (Mode mode : {Mode::wholeFolder, Mode::selectedInFolder, Mode::selectedInDatabase}) {
        RecipientCount &count = counts.byMode[std::size_t(mode)];
        for (const ContactModel &contact : candidates(db, mode, audience))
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
    const std::optional<QString> path = m_database.getDatabasePath();
    if (!path)
        throw AppException(I18n::tr(QStringLiteral("Database non disponibile")));
    return *path;
}

QCoro::Task<RecipientCounts> CampaignLauncher::countRecipients(CampaignAudience audience)
{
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
        groups << CampaignGroupRow{row.value(QStringLiteral("GC01_ID")).toLongLong(),
                                   name.isNull() ? std::nullopt : std::optional<QString>(name.toString()),
                                   row.value(QStringLiteral("GC01_DATA_CREAZIONE")).toString()};
    }
    return groups;
}

bool CampaignLauncher::isBlockedForInlineImages(std::optional<qint64> senderId, const QString &html)
{
    if (!senderId || !html.contains(QLatin1String("data:image/")))
        return false;
    try {
        const std::optional<SenderAccountModel> account = SendCampaignDao(m_database).senderAccount(*senderId);
        return account && SendingService::isBlockedForInlineImages(account->tipoConnessione, html);
    } catch (const std::exception &error) {
        Log::dev(QStringLiteral("Reading the sender account for the inline-picture check: ") + QString::fromUtf8(error.what()));
        return false;
    }
}

CampaignLaunchResult CampaignLauncher::freeze(DbConnection &db, const CampaignLaunchRequest &request)
{
    return db.transaction([&](DbConnection &conn) {
        const QList<ContactModel> recipients = CampaignRecipients::validRecipients(conn, request.mode, request.audience);
        if (recipients.isEmpty())
            return CampaignLaunchResult{};
        const QString now = IsoDates::toIso(request.now);

        MessageModel message;
        message.oggetto = request.subject;
        message.corpoHtml = request.html;
        message.dataCreazione = now;
        const qint64 messageId = conn.insert(QStringLiteral("ME01_MESSAGGI_INVIATI"), message.toMap());

        std::optional<qint64> groupId = request.groupId;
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
        campaign.dataProgrammata = request.scheduledAt ? IsoDates::toIso(*request.scheduledAt) : now;
        campaign.stato = request.scheduledAt ? CampaignState::inAttesa : CampaignState::programmato;
        campaign.tracciaLetture = request.trackReads;
        campaign.tracciaClick = request.trackClicks;
        campaign.trackingSoloConsenso = request.trackingOnlyWithConsent;
        const qint64 campaignId = conn.insert(QStringLiteral("IN01_INVII"), campaign.toMap());

        SQLite::Statement insert(conn.handle(), recipientInsertSql().toStdString());
        for (const ContactModel &contact : recipients) {
            bindRecipient(insert, campaignId, contact);
            insert.exec();
            insert.reset();
        }
        return CampaignLaunchResult{campaignId, int(recipients.size())};
    });
}

QCoro::Task<CampaignLaunchResult> CampaignLauncher::launch(CampaignLaunchRequest request)
{
    const bool immediate = !request.scheduledAt;
    const qint64 senderId = request.senderId;
    auto work = [path = databasePath(), request = std::move(request)] {
        DbConnection db(path);
        return freeze(db, request);
    };
    const CampaignLaunchResult result = co_await awaitOffThread(std::move(work));
    if (result.campaignId && immediate)
        co_await m_sending.startCampaign(*result.campaignId, senderId);
    co_return result;
}
