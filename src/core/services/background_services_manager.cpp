// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/services/background_services_manager.h"

#include "core/database/db_helper.h"
#include "core/foundation/clock.h"
#include "core/foundation/iso_dates.h"
#include "core/foundation/log.h"
#include "core/foundation/preferences_service.h"
#include "core/state/async_value.h"

#include <QPointer>

namespace {

// Decides when each background service runs and records how the run went, while the work itself is
// left to BackgroundWork. A fixed table describes the services and names the preference keys for
// their switch, period and last run. Starting arms one timer per enabled service; when it fires,
// the service runs and is then armed again for its next slot. Stopping raises a generation number,
// which keeps runs that are still under way from arming timers afterwards. State is shared across
// awaits, so coroutines check that the manager still exists before they touch its members again.
BackgroundServiceItem item(const char *id, const char *title, const char *description, int minutes)
{
    const QString key = QStringLiteral("service_") + QString::fromLatin1(id);
    return {QString::fromLatin1(id),
            QString::fromUtf8(title),
            QString::fromUtf8(description),
            minutes,
            key + QStringLiteral("_enabled"),
            key + QStringLiteral("_interval"),
            key + QStringLiteral("_last_run")};
}

// Reads the exception being handled, so it must be called from inside a catch block.
QString errorText()
{
    return AsyncError::from(std::current_exception()).message;
}

}

const QList<BackgroundServiceItem> &BackgroundServicesManager::services()
{
    static const QList<BackgroundServiceItem> table = {
        item("bounce", "Controllo Bounce",
             "Verifica le caselle POP3/IMAP dei messaggi di ritorno (bounce) e aggiorna i contatti nella Block List o "
             "nel Cestino.",
             30),
        item("subscriptions", "Controllo iscrizioni",
             "Scarica dal server le nuove iscrizioni generate dai moduli web incorporati e le aggiunge a \"Nuove "
             "Iscrizioni\" o nelle sottocartelle chiave.",
             60),
        item("unsubscribes", "Controllo rimozioni",
             "Scarica dal server le richieste di disiscrizione automatica (opt-out) generate dai link nei messaggi e "
             "aggiorna i contatti nella Block List.",
             60),
        item("stats", "Aggiornamento statistiche invii",
             "Sincronizza dal server i tassi di lettura, aperture uniche e click sui link per tutte le campagne "
             "inviate.",
             240),
    };
    return table;
}

// The pointer leads into the static table and stays valid for the life of the process; an unknown
// id gives null.
const BackgroundServiceItem *BackgroundServicesManager::find(const QString &id)
{
    for (const BackgroundServiceItem &candidate : services()) {
        if (candidate.id == id)
            return &candidate;
    }
    return nullptr;
}

BackgroundServicesManager::BackgroundServicesManager(PreferencesService &preferences, DbHelper &database,
                                                     BackgroundWork &work, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_database(database)
    , m_work(work)
    , m_clock(clock)
{
}

BackgroundServicesManager::~BackgroundServicesManager() = default;

void BackgroundServicesManager::startAll()
{
    // Stopping first drops old timers and begins a new generation, so a second start cannot leave
    // two chains of timers for one service.
    stopAll();
    m_started = true;
    ensureDefaultsInitialized();
    for (const BackgroundServiceItem &service : services())
        _scheduleService(service);
}

void BackgroundServicesManager::stopAll()
{
    m_timers.clear();
    m_started = false;
    ++m_generation;
}

void BackgroundServicesManager::ensureDefaultsInitialized()
{
    for (const BackgroundServiceItem &service : services()) {
        try {
            if (!m_preferences.getBool(service.enabledKey))
                m_preferences.setBool(service.enabledKey, true);
        } catch (...) {
            // A hand-edited value of another type is left as it is; it reads as switched on.
        }
        if (!m_preferences.getInt(service.intervalKey))
            m_preferences.setInt(service.intervalKey, service.defaultIntervalMinutes);
    }
}

void BackgroundServicesManager::reloadConfig()
{
    // stopAll() clears m_started, so the state has to be remembered before the call. A stopped
    // manager stays stopped and only notifies.
    const bool started = m_started;
    stopAll();
    if (started) {
        m_started = true;
        for (const BackgroundServiceItem &service : services())
            _scheduleService(service);
    }
    Q_EMIT changed();
}

bool BackgroundServicesManager::isEnabled(const BackgroundServiceItem &item) const
{
    try {
        return m_preferences.getBool(item.enabledKey).value_or(true);
    } catch (...) {
        return true;
    }
}

void BackgroundServicesManager::setEnabled(const BackgroundServiceItem &item, bool enabled)
{
    m_preferences.setBool(item.enabledKey, enabled);
    reloadConfig();
    Q_EMIT changed();
}

int BackgroundServicesManager::getIntervalMinutes(const BackgroundServiceItem &item) const
{
    const std::optional<qint64> stored = m_preferences.getInt(item.intervalKey);
    // A period of 1440 minutes is still accepted; 1441 gives the default.
    if (stored && *stored > 0 && *stored <= 24 * 60)
        return int(*stored);
    return item.defaultIntervalMinutes;
}

void BackgroundServicesManager::setIntervalMinutes(const BackgroundServiceItem &item, int minutes)
{
    m_preferences.setInt(item.intervalKey, minutes < 1 ? item.defaultIntervalMinutes : minutes);
    reloadConfig();
    Q_EMIT changed();
}

std::optional<QString> BackgroundServicesManager::getLastRun(const BackgroundServiceItem &item) const
{
    try {
        return m_preferences.getString(item.lastRunKey);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<QDateTime> BackgroundServicesManager::getNextRun(const BackgroundServiceItem &item) const
{
    if (!isEnabled(item))
        return std::nullopt;
    // Worked out from the settings and the clock, not read from a timer, so it gives a time even
    // while the manager is stopped.
    return getNextScheduledTime(getIntervalMinutes(item));
}

QDateTime BackgroundServicesManager::now() const
{
    return m_clock.now();
}

QDateTime BackgroundServicesManager::getNextScheduledTime(int minutes) const
{
    return nextSlot(m_clock.now(), minutes);
}

QDateTime BackgroundServicesManager::nextSlot(const QDateTime &now, int minutes)
{
    const QDateTime local = now.toLocalTime();
    const QDateTime midnight(local.date(), QTime(0, 0));
    // Elapsed time, not wall-clock time: on the day the clocks change, the slots after the
    // change move against the wall clock by the size of the change.
    const qint64 elapsed = midnight.secsTo(local);
    const qint64 period = qint64(minutes < 1 ? 60 : minutes) * 60;
    // At 10:17 with a period of 30 minutes, 37020 seconds have elapsed; 37020 / 1800 gives 20, and
    // slot 21 is 10:30. At exactly 10:30 the result is 11:00, since the slot must lie after now. A
    // period that does not divide the day restarts at midnight: every 7 hours gives 21:00, then
    // 04:00, then 07:00.
    return midnight.addSecs((elapsed / period + 1) * period);
}

void BackgroundServicesManager::_scheduleService(const BackgroundServiceItem &item)
{
    // Removed before the switch is looked at, so a service that is now off keeps no timer.
    m_timers.remove(item.id);
    if (!isEnabled(item))
        return;
    const QDateTime slot = getNextScheduledTime(getIntervalMinutes(item));
    // The wait is at least one second: armed 200 ms before a slot, the timer fires 800 ms after
    // it.
    const qint64 delay = std::max<qint64>(m_clock.now().msecsTo(slot), 1000);
    const QString id = item.id;
    // The generation is captured as it is when the timer is armed; reading it when the run ends
    // would hide a stop in between.
    const quint64 generation = m_generation;
    QPointer<BackgroundServicesManager> self(this);
    m_timers.insert(id, m_clock.startTimer(std::chrono::milliseconds(delay), [self, id, generation] {
        if (self)
            self->runFromTimer(id, generation);
    }));
}

QCoro::Task<> BackgroundServicesManager::runFromTimer(QString id, quint64 generation)
{
    QPointer<BackgroundServicesManager> self(this);
    // Started apart from the co_await: GCC 12 destroys a temporary argument there twice.
    QCoro::Task<> run = runService(id);
    co_await std::move(run);
    // The manager may have been destroyed during the run, so self is tested before the member is
    // read.
    if (!self || generation != m_generation)
        co_return;
    // The next slot is computed after the run ends, so slots that passed meanwhile are skipped: a
    // 30-minute service that runs from 10:00 to 10:40 is next due at 11:00.
    if (const BackgroundServiceItem *service = find(id))
        _scheduleService(*service);
}

QCoro::Task<> BackgroundServicesManager::runService(QString id)
{
    if (isServiceRunning(id))
        co_return;
    QPointer<BackgroundServicesManager> self(this);
    // Set before the first await, so a second call arriving while this one is suspended sees it
    // and returns at once.
    m_running.insert(id, true);
    Q_EMIT changed();
    try {
        // Each awaited call is started in a statement of its own: GCC 12 destroys a temporary
        // argument of a call inside a co_await expression twice.
        QCoro::Task<QStringList> asking = m_work.trackingIds();
        const QStringList identities = co_await std::move(asking);
        QCoro::Task<bool> working = runWork(id, identities);
        const bool succeeded = co_await std::move(working);
        if (!self)
            co_return;
        const BackgroundServiceItem *service = find(id);
        // runWork() reports success for an id it does not know, so an unknown service is first
        // noticed here; the exception goes to the log through the catch below.
        if (!service)
            throw std::invalid_argument("unknown service");
        // The time stored is that of the end of the run. After a failure the earlier value stays,
        // so it shows the last success.
        if (succeeded)
            m_preferences.setString(service->lastRunKey, IsoDates::toIso(m_clock.now()));
    } catch (...) {
        // The exception ends here, so control goes on to clear the running flag; otherwise the
        // service would count as running and refuse every later run.
        Log::dev(QStringLiteral("Errore esecuzione servizio in background (%1): %2").arg(id, errorText()));
    }
    if (!self)
        co_return;
    m_running.insert(id, false);
    Q_EMIT changed();
}

QCoro::Task<bool> BackgroundServicesManager::runWork(const QString &id, const QStringList &identities)
{
    if (id == QLatin1String("bounce")) {
        QCoro::Task<> processing = m_work.processBounces();
        co_await std::move(processing);
        co_return true;
    }
    if (id == QLatin1String("stats")) {
        QCoro::Task<bool> syncing = syncCampaignStatistics(identities);
        co_return co_await std::move(syncing);
    }
    const bool subscriptions = id == QLatin1String("subscriptions");
    if (!subscriptions && id != QLatin1String("unsubscribes"))
        co_return true;
    // Failures are counted per identity so that one does not stop the rest.
    int failures = 0;
    for (const QString &identity : identities) {
        try {
            QCoro::Task<> sync = subscriptions ? m_work.syncSubscriptions(identity) : m_work.syncUnsubscribes(identity);
            co_await std::move(sync);
        } catch (...) {
            ++failures;
            // The identity is the installation's key towards the server: a prefix is enough to tell.
            Log::dev(QStringLiteral("%1 (%2): %3")
                         .arg(subscriptions ? QStringLiteral("Errore sync iscrizioni")
                                            : QStringLiteral("Errore sync disiscrizioni"),
                              Log::redact(identity), errorText()));
        }
    }
    // With three identities, two failures still count as success and three do not. An empty list
    // is a success, as there was nothing to sync.
    co_return identities.isEmpty() || failures < identities.size();
}

QCoro::Task<bool> BackgroundServicesManager::syncCampaignStatistics(QStringList identities)
{
    const DbRows rows = m_database.database().rawQuery(
        QStringLiteral("SELECT IN01_ID, IN01_GUID FROM IN01_INVII WHERE IN01_GUID IS NOT NULL"));
    int calls = 0;
    int failures = 0;
    for (const DbRow &row : rows) {
        const QVariant campaignId = row.value(QStringLiteral("IN01_ID"));
        const QString guid = row.value(QStringLiteral("IN01_GUID")).toString();
        // The query drops NULL GUIDs but lets empty ones through. A campaign skipped here is not
        // counted as a call, so it cannot affect the result.
        if (campaignId.isNull() || guid.isEmpty())
            continue;
        for (const QString &identity : identities) {
            // Counts pairs of campaign and identity: three campaigns and two identities make six
            // calls, and only six failures make the whole run fail.
            ++calls;
            try {
                QCoro::Task<> sync = m_work.syncCampaignReads(campaignId.toLongLong(), identity, guid);
                co_await std::move(sync);
            } catch (...) {
                ++failures; // one campaign's failure does not stop the others
            }
        }
    }
    if (calls > 0 && failures == calls)
        Log::dev(QStringLiteral("Errore esecuzione servizio in background (stats): nessuna campagna sincronizzata"));
    co_return calls == 0 || failures < calls;
}
