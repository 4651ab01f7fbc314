// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class Clock;
class ClockTimer;
class DbHelper;
class PreferencesService;

// One periodic service. Title and description are Italian texts, translated where shown.
struct BackgroundServiceItem
{
    QString id;
    QString title;
    QString description;
    int defaultIntervalMinutes = 60;
    QString enabledKey;
    QString intervalKey;
    QString lastRunKey;
};

// What the services do; the manager only decides when. The application's runs the bounce
// processing and the tracking-server feeds; tests record the calls.
class BackgroundWork
{
public:
    virtual ~BackgroundWork() = default;
    virtual QCoro::Task<QStringList> trackingIds() = 0;
    virtual QCoro::Task<> processBounces() = 0;
    virtual QCoro::Task<> syncSubscriptions(QString identity) = 0;
    virtual QCoro::Task<> syncUnsubscribes(QString identity) = 0;
    virtual QCoro::Task<> syncCampaignReads(qint64 campaignId, QString identity, QString campaignGuid) = 0;
};

// Runs the four periodic services (bounces, subscriptions, unsubscribes, campaign statistics)
// while the main window is open. Each service runs on the slots of its period counted from
// local midnight, one run at a time; its switch, period and last successful run are settings.
// changed() tells the settings dialog of every start and end of a run and every new setting.
class BackgroundServicesManager : public QObject
{
    Q_OBJECT
public:
    BackgroundServicesManager(PreferencesService &preferences, DbHelper &database, BackgroundWork &work, Clock &clock,
                              QObject *parent = nullptr);
    ~BackgroundServicesManager() override;

    // bounce, subscriptions, unsubscribes, stats: the order the settings dialog shows.
    static const QList<BackgroundServiceItem> &services();
    static const BackgroundServiceItem *find(const QString &id);

    // Stores the missing defaults and arms every enabled service.
    void startAll();
    // Cancels every timer. A run under way ends by itself and arms nothing afterwards.
    void stopAll();
    bool isStarted() const { return m_started; }
    void ensureDefaultsInitialized();
    // Arms the enabled services again (while started) and notifies.
    void reloadConfig();

    bool isEnabled(const BackgroundServiceItem &item) const;
    void setEnabled(const BackgroundServiceItem &item, bool enabled);
    // The stored period when above 0, else the item's default. A period over a day (only a
    // hand-edited file holds one) counts as missing too: its timer could not be armed.
    int getIntervalMinutes(const BackgroundServiceItem &item) const;
    // A value below 1 stores the default.
    void setIntervalMinutes(const BackgroundServiceItem &item, int minutes);
    std::optional<QString> getLastRun(const BackgroundServiceItem &item) const;
    // Nothing while the service is switched off.
    std::optional<QDateTime> getNextRun(const BackgroundServiceItem &item) const;
    QDateTime getNextScheduledTime(int minutes) const;
    // The manager's clock's time, for texts relative to today.
    QDateTime now() const;
    // The first slot after `now` of a period of `minutes` (below 1: 60) counted from the local
    // midnight of now's day, the slots added as elapsed time.
    static QDateTime nextSlot(const QDateTime &now, int minutes);
    bool hasTimer(const QString &id) const { return m_timers.contains(id); }

    bool isServiceRunning(const QString &id) const { return m_running.value(id, false); }
    // One run; at once when the service already runs. Never throws: errors go to the log.
    QCoro::Task<> runService(QString id);

Q_SIGNALS:
    void changed();

private:
    void _scheduleService(const BackgroundServiceItem &item);
    QCoro::Task<> runFromTimer(QString id, quint64 generation);
    // False when there was something to sync and every call of it failed.
    QCoro::Task<bool> runWork(const QString &id, const QStringList &identities);
    QCoro::Task<bool> syncCampaignStatistics(QStringList identities);

    PreferencesService &m_preferences;
    DbHelper &m_database;
    BackgroundWork &m_work;
    Clock &m_clock;
    QHash<QString, std::shared_ptr<ClockTimer>> m_timers;
    QHash<QString, bool> m_running;
    bool m_started = false;
    // stopAll() begins a new one: a run armed by an older timer arms nothing when it ends.
    quint64 m_generation = 0;
};
