// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/send_campaign_model.h"
#include "core/services/campaign_scheduler.h"
#include "core/services/scheduling_types.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <memory>
#include <optional>

class CampaignStarter;
class Clock;
class ClockTimer;
class DbHelper;
class PreferencesService;

// Starts campaigns that wait for a set time. While it runs, a pass on every whole minute of local
// time starts each waiting campaign that is due and at most the maximum delay late, reports the
// later ones once as overdue and sets SOSPESO those that cannot start, keeping the reason. It never
// opens a dialog: it keeps the failures and the overdue campaigns and emits changed(); the main
// window's shell takes them and shows them.
class ScheduledCampaignsService : public CampaignScheduler, public OverdueCampaignActions
{
    Q_OBJECT
public:
    static constexpr int defaultMaxDelayHours = 2;
    static constexpr int firstPassDelayMs = 3000;

    // The process's service (AppServices); new code takes it as a constructor argument.
    static ScheduledCampaignsService &instance();
    ScheduledCampaignsService(DbHelper &database, PreferencesService &preferences, CampaignStarter &sending,
                              Clock &clock, QObject *parent = nullptr);
    ~ScheduledCampaignsService() override;

    // The shell calls start() when the main window opens and stop() when it goes. start() arms a
    // first pass 3 seconds later when scheduling is enabled; stop() disarms (a running pass ends
    // on its own and arms nothing).
    void start();
    void stop();
    bool isRunning() const { return m_timer != nullptr; }

    bool isEnabled() const override;
    void setEnabled(bool enabled) override;
    int maxDelayHours() const override;
    void setMaxDelayHours(int hours) override;
    std::optional<QString> lastRun() const override;

    // One pass; nothing while a pass runs.
    QCoro::Task<> checkNow();

    QCoro::Task<bool> startNow(qint64 campaignId) override;
    void cancel(qint64 campaignId) override;
    void reschedule(qint64 campaignId, const QDateTime &when) override;
    // Campaigns waiting for their time; 0 when they cannot be counted, so closing never blocks.
    int countWaiting();

    QList<ScheduledFailure> pendingFailures() const override { return m_failures; }
    QList<OverdueCampaign> pendingOverdue() const override { return m_overdue; }
    QList<ScheduledFailure> takeFailures() override;
    QList<OverdueCampaign> takeOverdue() override;

    static QString formatDateTime(const QDateTime &dateTime) { return Scheduling::formatDateTime(dateTime); }
    // The next instant at which the local clock shows a whole minute.
    static QDateTime nextWholeMinute(const QDateTime &now);

private:
    QCoro::Task<> runCycle(quint64 generation);
    void armNextMinute(quint64 generation);
    QCoro::Task<std::optional<ScheduledFailure>> _startScheduled(SendCampaignModel campaign);

    DbHelper &m_database;
    PreferencesService &m_preferences;
    CampaignStarter &m_sending;
    Clock &m_clock;
    std::unique_ptr<ClockTimer> m_timer;
    quint64 m_generation = 0; // start() and stop() begin a new one: an older cycle stops re-arming
    bool m_checking = false;
    QList<ScheduledFailure> m_failures;
    QList<OverdueCampaign> m_overdue;
    QSet<qint64> m_reportedOverdueIds;
};
