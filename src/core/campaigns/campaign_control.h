// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QStringList>
#include <optional>

class AuthService;
class DbHelper;
class ScheduledCampaignsService;
class SendingService;
class StatSyncService;

// What the campaigns screen asks of the send loop, the scheduler and the tracking server. The
// application's is made over their services; tests record the calls or pass the real ones.
class CampaignControl
{
public:
    virtual ~CampaignControl() = default;

    // The reason the campaign's sender account cannot send its message (missing, not verified,
    // or Brevo with inline pictures), in the scheduler's words; none when it can start.
    virtual std::optional<QString> startRefusal(qint64 campaignId) = 0;
    virtual QCoro::Task<> start(qint64 campaignId) = 0;
    virtual void requestPause(qint64 campaignId) = 0;
    virtual bool isRunning(qint64 campaignId) const = 0;
    virtual QCoro::Task<bool> startWaitingNow(qint64 campaignId) = 0;
    virtual void cancelWaiting(qint64 campaignId) = 0;
    virtual void reschedule(qint64 campaignId, const QDateTime &when) = 0;
    virtual QCoro::Task<QStringList> trackingIds() = 0;
    virtual QCoro::Task<int> syncReads(qint64 campaignId, QString trackingId, QString campaignGuid) = 0;
};

class ServiceCampaignControl : public CampaignControl
{
public:
    ServiceCampaignControl(DbHelper &database, SendingService &sending, ScheduledCampaignsService &scheduler,
                           StatSyncService &statistics, AuthService &auth);

    std::optional<QString> startRefusal(qint64 campaignId) override { return startRefusal(m_database, campaignId); }
    // The scheduler's start rule, without the scheduler.
    static std::optional<QString> startRefusal(DbHelper &database, qint64 campaignId);
    QCoro::Task<> start(qint64 campaignId) override;
    void requestPause(qint64 campaignId) override;
    bool isRunning(qint64 campaignId) const override;
    QCoro::Task<bool> startWaitingNow(qint64 campaignId) override;
    void cancelWaiting(qint64 campaignId) override;
    void reschedule(qint64 campaignId, const QDateTime &when) override;
    QCoro::Task<QStringList> trackingIds() override;
    QCoro::Task<int> syncReads(qint64 campaignId, QString trackingId, QString campaignGuid) override;

private:
    DbHelper &m_database;
    SendingService &m_sending;
    ScheduledCampaignsService &m_scheduler;
    StatSyncService &m_statistics;
    AuthService &m_auth;
};
