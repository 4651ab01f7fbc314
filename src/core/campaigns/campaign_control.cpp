// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/campaigns/campaign_control.h"

#include "core/database/daos/send_campaign_dao.h"
#include "core/services/auth_service.h"
#include "core/services/scheduled_campaigns_service.h"
#include "core/services/sending_service.h"
#include "core/services/stat_sync_service.h"

// Passes the campaigns screen's requests on to the service in charge: the send loop for start,
// pause and running state, the scheduler for waiting campaigns, the account service for tracking
// ids and the statistics service for reads. Only startRefusal decides something itself, from the
// database alone. The services are held by reference, so they must outlive this object and any
// task it has handed out.
ServiceCampaignControl::ServiceCampaignControl(DbHelper &database, SendingService &sending,
                                               ScheduledCampaignsService &scheduler, StatSyncService &statistics,
                                               AuthService &auth)
    : m_database(database)
    , m_sending(sending)
    , m_scheduler(scheduler)
    , m_statistics(statistics)
    , m_auth(auth)
{
}

// The scheduler's own rule, so that a start from the screen is refused as a scheduled one is.
std::optional<QString> ServiceCampaignControl::startRefusal(DbHelper &database, qint64 campaignId)
{
    SendCampaignDao campaigns(database);
    const std::optional<SendCampaignModel> campaign = campaigns.campaign(campaignId);
    if (!campaign)
        return std::nullopt; // gone: the loop ends at once by itself
    std::optional<SenderAccountModel> account;
    // A campaign without a sender id leaves the account empty and is refused below just like one
    // whose account no longer exists.
    if (campaign->idMittente)
        account = campaigns.senderAccount(*campaign->idMittente);
    // Begins with the sender reason, which the first check reports as it stands; the picture check
    // replaces it. So an unverified account is reported as such even if its message has inline
    // pictures too.
    ScheduledFailure failure{campaign->nomeCampagna, ScheduledFailureReason::senderInvalid};
    if (!account || account->verificato != 1)
        return failure.message();
    const std::optional<MessageModel> message = campaigns.message(campaign->idMessaggio);
    // A message that cannot be found is no ground for refusal here.
    if (message && SendingService::isBlockedForInlineImages(account->tipoConnessione, message->corpoHtml)) {
        failure.reason = ScheduledFailureReason::inlineImages;
        return failure.message();
    }
    return std::nullopt;
}

QCoro::Task<> ServiceCampaignControl::start(qint64 campaignId)
{
    // Awaited through, so the caller's task ends when the service's own task does.
    co_await m_sending.startCampaign(campaignId);
}

void ServiceCampaignControl::requestPause(qint64 campaignId)
{
    m_sending.pauseCampaign(campaignId);
}

bool ServiceCampaignControl::isRunning(qint64 campaignId) const
{
    return m_sending.isCampaignRunning(campaignId);
}

QCoro::Task<bool> ServiceCampaignControl::startWaitingNow(qint64 campaignId)
{
    co_return co_await m_scheduler.startNow(campaignId);
}

void ServiceCampaignControl::cancelWaiting(qint64 campaignId)
{
    m_scheduler.cancel(campaignId);
}

void ServiceCampaignControl::reschedule(qint64 campaignId, const QDateTime &when)
{
    m_scheduler.reschedule(campaignId, when);
}

QCoro::Task<QStringList> ServiceCampaignControl::trackingIds()
{
    co_return co_await m_auth.getTrackingIds();
}

QCoro::Task<int> ServiceCampaignControl::syncReads(qint64 campaignId, QString trackingId, QString campaignGuid)
{
    // The strings are this coroutine's own copies, so they can be moved on whatever the caller
    // does with its own.
    co_return co_await m_statistics.syncCampaignReads(campaignId, std::move(trackingId), std::move(campaignGuid));
}
