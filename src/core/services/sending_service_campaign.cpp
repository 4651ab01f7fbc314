// SPDX-License-Identifier: GPL-3.0-or-later
// SendingService's campaign loop: set-up, one pass over the waiting recipients, the end.
#include "core/services/sending_service.h"

#include "core/constants/send_states.h"
#include "core/database/daos/send_campaign_dao.h"
#include "core/foundation/app_exception.h"
#include "core/foundation/clock.h"
#include "core/foundation/iso_dates.h"
#include "core/foundation/log.h"
#include "core/foundation/off_thread.h"
#include "core/foundation/preferences_service.h"
#include "core/foundation/setting_keys.h"
#include "core/l10n/i18n.h"
#include "core/services/user_identity.h"

#include <QCoroFuture>
#include <QScopeGuard>
#include <QSet>
#include <stdexcept>

namespace {

constexpr qint64 kHourlyWindowMs = 3600 * 1000;

// _resolvePlaceholders in one pass over the text: the same result as replacing every key in
// table order as long as no replacement can make a new placeholder, that is while every brace
// of the text stands in a "{{name}}" without braces inside and no value has a brace. Nothing
// when that does not hold.
template<size_t N>
std::optional<QString> resolveInOnePass(const QString &text, const std::pair<const char *, QString> (&values)[N])
{
    auto hasBrace = [](QStringView part) {
        return part.contains(QLatin1Char('{')) || part.contains(QLatin1Char('}'));
    };
    for (const auto &entry : values) {
        if (hasBrace(entry.second))
            return std::nullopt;
    }
    // The keys are upper-case ASCII; each is also found all in lower case.
    auto isLowerCaseOf = [](QStringView name, QLatin1StringView key) {
        if (name.size() != key.size())
            return false;
        for (qsizetype i = 0; i < name.size(); ++i) {
            if (name[i] != QChar(key[i]).toLower())
                return false;
        }
        return true;
    };
    auto valueOf = [&](QStringView name) -> const QString * {
        for (const auto &[key, value] : values) {
            if (name == QLatin1StringView(key) || isLowerCaseOf(name, QLatin1StringView(key)))
                return &value;
        }
        return nullptr;
    };
    QString out;
    out.reserve(text.size());
    const QStringView view(text);
    qsizetype copiedUpTo = 0;
    for (qsizetype at = 0; at < view.size(); ++at) {
        const QChar c = view[at];
        if (c == QLatin1Char('}'))
            return std::nullopt;
        if (c != QLatin1Char('{'))
            continue;
        if (!view.mid(at).startsWith(QLatin1String("{{")))
            return std::nullopt;
        qsizetype end = at + 2;
        while (end < view.size() && view[end] != QLatin1Char('{') && view[end] != QLatin1Char('}'))
            ++end;
        if (!view.mid(end).startsWith(QLatin1String("}}")))
            return std::nullopt;
        if (const QString *value = valueOf(view.mid(at + 2, end - at - 2))) {
            out += view.mid(copiedUpTo, at - copiedUpTo);
            out += *value;
            copiedUpTo = end + 2;
        }
        at = end + 1;
    }
    out += view.mid(copiedUpTo);
    return out;
}

QString unsubscribeFooter(const QString &webLink)
{
    return QStringLiteral("<br><br><div style=\"text-align: center; font-size: 12px; color: #777;\">"
                          "Per cancellarti dalla mailing list <a href=\"%1\">clicca qui</a></div>")
        .arg(webLink.toHtmlEscaped());
}

QString trackingFooter(const QString &trackingLink)
{
    return QStringLiteral("<div style=\"text-align: center; font-size: 12px; color: #777; margin-top: 4px;\">"
                          "Per disattivare solo il tracciamento delle aperture <a href=\"%1\">clicca qui</a></div>")
        .arg(trackingLink.toHtmlEscaped());
}

// Not awaited by anyone: whatever the loop throws ends here, in the developer log.
QCoro::Task<> runDetached(QCoro::Task<> loop, qint64 campaignId)
{
    try {
        co_await std::move(loop);
    } catch (...) {
        Log::dev(QStringLiteral("Campaign %1: the loop ended with an error: %2")
                     .arg(campaignId)
                     .arg(AppException::textOf(std::current_exception())));
    }
}

// The recipients' outcomes as the loop writes them, one commit each before the next recipient.
// A commit returns without waiting for the disk, so a process that ends loses no outcome and
// resuming sends again at most the recipient that was in flight. The commit is then flushed to
// the disk on a worker thread while the next message goes out, and the next outcome waits for
// that flush: a power cut loses at most the last outcome, so at most the recipient before the
// one in flight goes out twice.
class OutcomeWriter
{
public:
    explicit OutcomeWriter(DbHelper &database) : m_database(database), m_campaigns(database) {}

    QCoro::Task<> write(qint64 recipientId, QString state, std::optional<QString> detail, QString now)
    {
        co_await flushed();
        m_campaigns.setRecipientOutcome(recipientId, state, detail, now);
        m_flush = m_database.database().syncCommitted();
    }

    // Completes when the last outcome is on the disk.
    QCoro::Task<> flushed()
    {
        if (!m_flush)
            co_return;
        QFuture<QString> flush = *std::exchange(m_flush, std::nullopt);
        const QString error = co_await flush;
        if (!error.isEmpty())
            throw std::runtime_error("the outcomes could not be flushed to the disk: " + error.toStdString());
    }

private:
    DbHelper &m_database;
    SendCampaignDao m_campaigns;
    std::optional<QFuture<QString>> m_flush;
};

}

// What one run reads once at set-up, and its hourly window.
struct SendingService::Run
{
    SendCampaignModel campaign;
    MessageModel message;
    SenderAccountModel account;
    QList<SendContactSnapshotModel> recipients;
    QSet<QString> blocked;
    QString userGuid;
    bool unsubscribeHeader = true;
    bool unsubscribeFooter = true;
    bool trackingFooter = true;
    QDateTime windowStart;
    int windowCount = 0; // successful sends since windowStart
};

// One recipient's message, ready for the transport.
struct SendingService::Personalised
{
    QString subject;
    QString body;
    std::optional<QString> unsubscribeToken;
};

// The message for run.recipients[index] as its transport made it, or why it could not.
struct SendingService::Prepared
{
    qsizetype index = -1;
    std::unique_ptr<ReadyMail> mail;
    std::exception_ptr error;
};

QCoro::Task<> SendingService::startCampaign(qint64 campaignId, std::optional<qint64> senderAccountId)
{
    if (m_running.value(campaignId))
        co_return;
    m_running.insert(campaignId, true);
    m_pauseRequested.insert(campaignId, false);
    runDetached(_processSendingQueue(campaignId, senderAccountId), campaignId);
}

void SendingService::pauseCampaign(qint64 campaignId)
{
    if (m_running.value(campaignId))
        m_pauseRequested.insert(campaignId, true);
}

bool SendingService::isCampaignRunning(qint64 campaignId) const
{
    return m_running.value(campaignId);
}

int SendingService::suspendInterruptedCampaigns()
{
    return SendCampaignDao(m_context.database).suspendInterrupted(m_running.keys());
}

QCoro::Task<> SendingService::_processSendingQueue(qint64 campaignId, std::optional<qint64> senderAccountId)
{
    const auto forgetFlags = qScopeGuard([this, campaignId] {
        m_running.remove(campaignId);
        m_pauseRequested.remove(campaignId);
    });
    SendCampaignDao campaigns(m_context.database);
    OutcomeWriter outcomes(m_context.database);
    auto now = [this] { return IsoDates::toIso(m_context.clock.now()); };
    try {
        Run run = co_await setUpRun(campaignId, senderAccountId);
        auto isBlocked = [&run](const SendContactSnapshotModel &recipient) {
            return run.blocked.contains(recipient.email.trimmed().toLower());
        };
        // The message of the next recipient to send, made while the one before it travels.
        std::optional<Prepared> next;
        for (qsizetype index = 0; index < run.recipients.size(); ++index) {
            const SendContactSnapshotModel &recipient = run.recipients[index];
            if (m_pauseRequested.value(campaignId)) {
                campaigns.setState(campaignId, CampaignState::sospeso);
                break;
            }
            // The campaigns screen may delete a campaign while it sends; its recipients go with it.
            if (!campaigns.campaignExists(campaignId)) {
                Log::dev(QStringLiteral("Campaign %1 was deleted while sending: its loop ends").arg(campaignId));
                co_return;
            }
            const qint64 recipientId = recipient.id.value_or(0);
            if (isBlocked(recipient)) {
                co_await outcomes.write(recipientId, RecipientState::fallito,
                                        I18n::tr(QStringLiteral("Non inviato: presente in Block List o Nuove Rimozioni")),
                                        now());
                continue;
            }
            // A message made before a wait would carry the time it was made as its date.
            if (co_await honourHourlyLimit(run))
                next.reset();

            Prepared current = next && next->index == index ? std::move(*next) : prepare(run, index);
            next.reset();
            std::optional<QString> failure;
            try {
                if (current.error)
                    std::rethrow_exception(current.error);
                QCoro::Task<> delivery = current.mail->deliver();
                // The transport works on another thread: this one makes the next message meanwhile,
                // unless a delay comes between the two. A pause or a deleted campaign drops it unsent.
                qsizetype following = index + 1;
                while (following < run.recipients.size() && isBlocked(run.recipients[following]))
                    ++following;
                if (run.account.ritardoInvioMs <= 0 && following < run.recipients.size())
                    next = prepare(run, following);
                co_await std::move(delivery);
            } catch (...) {
                failure = AppException::textOf(std::current_exception());
            }
            co_await outcomes.write(recipientId, failure ? RecipientState::fallito : RecipientState::inviato, failure,
                                    now());
            if (!failure)
                ++run.windowCount;

            if (run.account.ritardoInvioMs > 0)
                co_await m_context.clock.sleep(std::chrono::milliseconds(run.account.ritardoInvioMs));
        }
        co_await outcomes.flushed();
        finishRun(campaignId);
    } catch (...) {
        // The campaigns screen shows the campaign suspended; the reason is for the developer.
        Log::dev(QStringLiteral("Campaign %1 suspended: %2").arg(campaignId).arg(AppException::textOf(std::current_exception())));
        campaigns.setState(campaignId, CampaignState::sospeso);
    }
}

QCoro::Task<SendingService::Run> SendingService::setUpRun(qint64 campaignId, std::optional<qint64> senderAccountId)
{
    SendCampaignDao campaigns(m_context.database);
    const std::optional<SendCampaignModel> campaign = campaigns.campaign(campaignId);
    if (!campaign)
        throw AppException(I18n::tr(QStringLiteral("Campagna non trovata")));
    std::optional<qint64> accountId = senderAccountId ? senderAccountId : campaign->idMittente;
    if (!accountId || *accountId < 1)
        accountId = campaigns.firstSenderAccountId();
    if (!accountId)
        throw AppException(I18n::tr(QStringLiteral("Nessun account mittente configurato per l'invio")));
    campaigns.markRunning(campaignId, *accountId, IsoDates::toIso(m_context.clock.now()));

    const std::optional<MessageModel> message = campaigns.message(campaign->idMessaggio);
    if (!message)
        throw AppException(I18n::tr(QStringLiteral("Messaggio associato alla campagna non trovato")));
    const std::optional<SenderAccountModel> account = campaigns.senderAccount(*accountId);
    if (!account)
        throw AppException(I18n::tr(QStringLiteral("Account mittente non trovato")));
    if (isBlockedForInlineImages(account->tipoConnessione, message->corpoHtml))
        throw AppException(inlineImagesBlockedMessage());

    Run run;
    run.campaign = *campaign;
    run.message = *message;
    run.account = *account;
    // An immediate launch to 100,000 contacts reads as many rows here: on a connection of its
    // own off the event loop, so the window goes on drawing meanwhile.
    if (const std::optional<QString> path = m_context.database.getDatabasePath()) {
        auto read = [path = *path, campaignId] {
            DbConnection db(path);
            return std::pair(SendCampaignDao::recipientsToSend(db, campaignId), SendCampaignDao::blockedAddresses(db));
        };
        std::tie(run.recipients, run.blocked) = co_await awaitOffThread(std::move(read));
    } else {
        run.recipients = campaigns.recipientsToSend(campaignId);
        run.blocked = campaigns.blockedAddresses();
    }
    run.windowStart = m_context.clock.now();
    run.userGuid = co_await m_context.identity.getTrackingId();
    const PreferencesService &preferences = m_context.preferences;
    run.unsubscribeHeader = preferences.getBool(SettingKeys::autoUnsubscribeHeader).value_or(true);
    run.unsubscribeFooter = preferences.getBool(SettingKeys::autoUnsubscribeFooter).value_or(true);
    run.trackingFooter = preferences.getBool(SettingKeys::autoUnsubscribeTrackingFooter).value_or(true);
    const QString campaignGuid = campaign->guid.value_or(QString());
    if ((campaign->tracciaLetture || campaign->tracciaClick) && !run.userGuid.isEmpty() && !campaignGuid.isEmpty())
        co_await m_links.notifyCampaignStart(m_http, run.userGuid, campaignGuid);
    co_return run;
}

QCoro::Task<bool> SendingService::honourHourlyLimit(Run &run)
{
    const int limit = run.account.limiteOrario;
    if (limit <= 0 || run.windowCount < limit)
        co_return false;
    const QDateTime windowEnd = run.windowStart.addMSecs(kHourlyWindowMs);
    const bool waits = m_context.clock.now() < windowEnd;
    if (waits)
        co_await m_context.clock.sleepUntil(windowEnd);
    run.windowStart = m_context.clock.now();
    run.windowCount = 0;
    co_return waits;
}

SendingService::Personalised SendingService::personalise(const Run &run, const SendContactSnapshotModel &recipient) const
{
    QString body = _resolvePlaceholders(run.message.corpoHtml, recipient);

    const QString user = run.userGuid.isEmpty() ? TrackingLinks::nilGuid() : run.userGuid;
    const QString campaign = run.campaign.guid.value_or(TrackingLinks::fallbackGuid(run.campaign.id.value_or(0)));
    const QString contact = recipient.guid.value_or(TrackingLinks::fallbackGuid(recipient.id.value_or(0)));

    const bool openPixel =
        run.campaign.tracciaLetture && (!run.campaign.trackingSoloConsenso || recipient.consensoTracking == 1);
    if (openPixel)
        body = TrackingLinks::insertAtClosingPoint(body, m_links.openPixelHtml(user, campaign, contact));

    QString webLink;
    QString trackingLink;
    std::optional<QString> nativeToken;
    if (TrackingLinks::canMakeTokens(user, contact)) {
        webLink = m_links.unsubscribeUrl(m_links.token(TokenKind::Web, user, contact));
        trackingLink = m_links.unsubscribeUrl(m_links.token(TokenKind::Tracking, user, contact));
        nativeToken = m_links.token(TokenKind::Native, user, contact);
        for (const char *tag : {"{{UNSUBSCRIBE_URL}}", "{{DISISCRIZIONE_URL}}", "{{LINK_DISISCRIZIONE}}"})
            body.replace(QLatin1String(tag), webLink);
        for (const char *tag :
             {"{{UNSUBSCRIBE_TRACKING_URL}}", "{{DISISCRIZIONE_TRACKING_URL}}", "{{LINK_DISISCRIZIONE_TRACKING}}"})
            body.replace(QLatin1String(tag), trackingLink);
    }

    if (run.campaign.tracciaClick)
        body = m_links.rewriteClicks(body, user, campaign, contact);
    if (run.unsubscribeFooter && !webLink.isEmpty())
        body = TrackingLinks::insertAtClosingPoint(body, unsubscribeFooter(webLink));
    if (run.trackingFooter && openPixel && !trackingLink.isEmpty())
        body = TrackingLinks::insertAtClosingPoint(body, trackingFooter(trackingLink));

    Personalised mail;
    mail.subject = _resolvePlaceholders(run.message.oggetto, recipient);
    mail.body = std::move(body);
    if (run.unsubscribeHeader)
        mail.unsubscribeToken = nativeToken;
    return mail;
}

SendingService::Prepared SendingService::prepare(const Run &run, qsizetype index) const
{
    Prepared prepared;
    prepared.index = index;
    const SendContactSnapshotModel &recipient = run.recipients[index];
    try {
        Personalised mail = personalise(run, recipient);
        prepared.mail = prepareEmail(std::move(mail.body), recipient.email, run.account, std::move(mail.subject),
                                     std::move(mail.unsubscribeToken));
    } catch (...) {
        prepared.error = std::current_exception();
    }
    return prepared;
}

void SendingService::finishRun(qint64 campaignId)
{
    SendCampaignDao campaigns(m_context.database);
    if (campaigns.countRecipientsToSend(campaignId) == 0)
        campaigns.markCompleted(campaignId, IsoDates::toIso(m_context.clock.now()));
}

QString SendingService::_resolvePlaceholders(QString text, const SendContactSnapshotModel &recipient)
{
    // Nothing to replace, and nothing a replacement could bring in: most subjects end here.
    if (!text.contains(QLatin1String("{{")))
        return text;
    const SendContactSnapshotModel &r = recipient;
    auto v = [](const std::optional<QString> &field) { return field.value_or(QString()); };
    const std::pair<const char *, QString> values[] = {
        {"NOME", v(r.nome)},
        {"COGNOME", v(r.cognome)},
        {"RAGIONE_SOCIALE", v(r.ragioneSociale)},
        {"EMAIL", r.email},
        {"TELEFONO", v(r.telefono)},
        {"INDIRIZZO", v(r.indirizzo)},
        {"CAP", v(r.cap)},
        {"LOCALITA", v(r.localita)},
        {"CITTA", v(r.localita)},
        {"PROVINCIA", v(r.provincia)},
        {"NAZIONE", v(r.nazione)},
        {"CODICE_FISCALE", v(r.codiceFiscale)},
        {"PARTITA_IVA", v(r.partitaIva)},
        {"GENERE", v(r.genere)},
        {"DATA_NASCITA", v(r.dataNascita)},
        {"ALFPERS1", v(r.alfpers1)},
        {"ALFPERS2", v(r.alfpers2)},
        {"ALFPERS3", v(r.alfpers3)},
        {"ALFPERS4", v(r.alfpers4)},
        {"ALFPERS5", v(r.alfpers5)},
        {"ALFPERS6", v(r.alfpers6)},
        {"ALFPERS7", v(r.alfpers7)},
        {"ALFPERS8", v(r.alfpers8)},
        {"ALFPERS9", v(r.alfpers9)},
        {"ALFPERS10", v(r.alfpers10)},
        {"DATAPERS1", v(r.datapers1)},
        {"DATAPERS2", v(r.datapers2)},
        {"DATAPERS3", v(r.datapers3)},
        {"DATAPERS4", v(r.datapers4)},
        {"DATAPERS5", v(r.datapers5)},
    };
    if (std::optional<QString> resolved = resolveInOnePass(text, values))
        return *resolved;
    for (const auto &[key, value] : values) {
        const QString upper = QStringLiteral("{{") + QLatin1String(key) + QStringLiteral("}}");
        text.replace(upper, value);
        text.replace(upper.toLower(), value);
    }
    return text;
}
