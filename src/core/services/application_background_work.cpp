// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/services/application_background_work.h"

#include "core/services/auth_service.h"
#include "core/services/bounce_processing_service.h"
#include "core/services/stat_sync_service.h"

ApplicationBackgroundWork::ApplicationBackgroundWork(AuthService &auth, StatSyncService &sync, DbHelper &database)
    : m_auth(auth)
    , m_sync(sync)
    , m_database(database)
{
}

QCoro::Task<QStringList> ApplicationBackgroundWork::trackingIds()
{
    co_return co_await m_auth.getTrackingIds();
}

QCoro::Task<> ApplicationBackgroundWork::processBounces()
{
    BounceProcessingService service(m_database);
    // Every awaited call here is started in a statement of its own: GCC 12 destroys a
    // temporary argument of a call inside a co_await expression twice.
    QCoro::Task<int> run = service.processAllVerifiedAccounts([](const QString &) {});
    co_await std::move(run);
}

QCoro::Task<> ApplicationBackgroundWork::syncSubscriptions(QString identity)
{
    QCoro::Task<int> sync = m_sync.syncSubscriptions(identity);
    co_await std::move(sync);
}

QCoro::Task<> ApplicationBackgroundWork::syncUnsubscribes(QString identity)
{
    QCoro::Task<UnsubscribeCounts> sync = m_sync.syncUnsubscribes(identity);
    co_await std::move(sync);
}

QCoro::Task<> ApplicationBackgroundWork::syncCampaignReads(qint64 campaignId, QString identity, QString campaignGuid)
{
    QCoro::Task<int> sync = m_sync.syncCampaignReads(campaignId, identity, campaignGuid);
    co_await std::move(sync);
}
