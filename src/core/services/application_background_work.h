// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/services/background_services_manager.h"

class AuthService;
class StatSyncService;

// The background services' work in the application: the installation's tracking identities,
// the bounce mailboxes over POP3 and the tracking-server feeds.
class ApplicationBackgroundWork : public BackgroundWork
{
public:
    ApplicationBackgroundWork(AuthService &auth, StatSyncService &sync, DbHelper &database);

    QCoro::Task<QStringList> trackingIds() override;
    QCoro::Task<> processBounces() override;
    QCoro::Task<> syncSubscriptions(QString identity) override;
    QCoro::Task<> syncUnsubscribes(QString identity) override;
    QCoro::Task<> syncCampaignReads(qint64 campaignId, QString identity, QString campaignGuid) override;

private:
    AuthService &m_auth;
    StatSyncService &m_sync;
    DbHelper &m_database;
};
