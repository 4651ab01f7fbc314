// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/services/scheduled_campaigns_service.h"

#include "core/constants/send_states.h"
#include "core/database/daos/send_campaign_dao.h"
#include "core/foundation/app_exception.h"
#include "core/foundation/clock.h"
#include "core/foundation/iso_dates.h"
#include "core/foundation/log.h"
#include "core/foundation/preferences_service.h"
#include "core/foundation/setting_keys.h"
#include "core/l10n/i18n.h"
#include "core/services/app_services.h"
#include "core/services/sending_service.h"

#include <QScopeGuard>
#include <algorithm>
#include <array>
#include <utility>

namespace {

// Runs a timed loop that picks out waiting campaigns whose time has come and hands them to the
// CampaignStarter. start() arms a timer for runCycle(), which awaits a checkNow() pass and then
// arms the next minute, while m_generation tells a cycle that it has been replaced. checkNow()
// sorts campaigns by lateness: early ones are left alone, due ones go through _startScheduled(),
// and later ones are listed as overdue. startNow() uses the same _startScheduled() without looking
// at the lateness. Failures and overdue entries gather in two lists until takeFailures() and
// takeOverdue() empty them.
constexpr std::array<int, 6> kMaxDelayChoices{1, 2, 4, 8, 12, 24};
constexpr qint64 kMicrosecondsPerHour = qint64(3600) * 1000 * 1000;

// Takes 64 bits so that a stored value is compared before it is narrowed to int: 4294967298 is
// refused rather than becoming 2.
bool isMaxDelayChoice(qint64 hours)
{
    return std::find(kMaxDelayChoices.begin(), kMaxDelayChoices.end(), hours) != kMaxDelayChoices.end();
}

}

QString ScheduledFailure::message() const
{
    // Only inlineImages has a text of its own; another reason gets the sender text below.
    if (reason == ScheduledFailureReason::inlineImages)
        return I18n::tr(QStringLiteral("La campagna programmata «{name}» non può essere inviata: {reason}"),
                        {{QStringLiteral("name"), campaignName},
                         {QStringLiteral("reason"), SendingService::inlineImagesBlockedMessage()}});
    return I18n::tr(QStringLiteral("La campagna programmata «{name}» non può essere inviata perché l'account mittente "
                                   "non è più valido."),
                    {{QStringLiteral("name"), campaignName}});
}

QString Scheduling::formatDateTime(const QDateTime &dateTime)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    // Pads to two digits, so 7 becomes "07".
    auto two = [](int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    return QStringLiteral("%1/%2/%3 %4:%5")
        .arg(two(date.day()), two(date.month()), QString::number(date.year()), two(time.hour()), two(time.minute()));
}

ScheduledCampaignsService &ScheduledCampaignsService::instance()
{
    return AppServices::current().scheduledCampaigns();
}

ScheduledCampaignsService::ScheduledCampaignsService(DbHelper &database, PreferencesService &preferences,
                                                     CampaignStarter &sending, Clock &clock, QObject *parent)
    : CampaignScheduler(parent)
    , m_database(database)
    , m_preferences(preferences)
    , m_sending(sending)
    , m_clock(clock)
{
}

// Defined here because the header only declares ClockTimer, and destroying m_timer needs the
// complete type.
ScheduledCampaignsService::~ScheduledCampaignsService() = default;

void ScheduledCampaignsService::start()
{
    // Comes before the enabled check, so calling start() with scheduling disabled still ends an
    // older cycle.
    stop();
    if (!isEnabled())
        return;
    // Copied after stop() has raised the number, so it matches until the next start() or stop().
    const quint64 generation = m_generation;
    m_timer = m_clock.startTimer(std::chrono::milliseconds(firstPassDelayMs),
                                 [this, generation] { runCycle(generation); });
}

void ScheduledCampaignsService::stop()
{
    // Dropping the timer cannot end a cycle that is suspended inside checkNow(); the new number
    // makes that cycle quit when it resumes.
    ++m_generation;
    m_timer.reset();
}

QCoro::Task<> ScheduledCampaignsService::runCycle(quint64 generation)
{
    // checkNow() logs the errors of its pass instead of throwing them, so a failed pass does not
    // break the chain of timers.
    co_await checkNow();
    // stop() or a new start() while the pass ran: that cycle is over.
    if (generation != m_generation)
        co_return;
    // The preference is read again after each pass; once it is off, the reset makes isRunning()
    // false.
    if (isEnabled())
        armNextMinute(generation);
    else
        m_timer.reset();
}

QDateTime ScheduledCampaignsService::nextWholeMinute(const QDateTime &now)
{
    // Counted back from now in elapsed time rather than rebuilt from the calendar fields: in the
    // autumn's repeated hour those fields name two instants, and the rebuilt one can be an hour
    // away. Local offsets are whole minutes, so a whole minute here is one on the wall clock too.
    const QTime time = now.time();
    // At 10:15:42.300 this takes off 42,300 ms and adds 60 s, giving 10:16:00.000. Exactly on
    // 10:15:00.000 it also gives 10:16:00.000, never now itself.
    return now.addMSecs(-(time.second() * 1000 + time.msec())).addSecs(60);
}

void ScheduledCampaignsService::armNextMinute(quint64 generation)
{
    m_timer.reset();
    // Read after the pass, so minutes that went by during a long one are skipped and not made up
    // for.
    const QDateTime now = m_clock.now();
    qint64 waitMs = now.msecsTo(nextWholeMinute(now));
    if (waitMs <= 0)
        waitMs = 1000;
    m_timer = m_clock.startTimer(std::chrono::milliseconds(waitMs), [this, generation] { runCycle(generation); });
}

bool ScheduledCampaignsService::isEnabled() const
{
    try {
        // A preference that was never set counts as enabled.
        return m_preferences.getBool(SettingKeys::scheduledCampaignsEnabled).value_or(true);
    } catch (const std::exception &) {
        return true; // a hand-edited value of another kind
    }
}

void ScheduledCampaignsService::setEnabled(bool enabled)
{
    // Must be written before start(), which reads it back through isEnabled().
    m_preferences.setBool(SettingKeys::scheduledCampaignsEnabled, enabled);
    if (enabled)
        start();
    else
        stop();
    Q_EMIT changed();
}

int ScheduledCampaignsService::maxDelayHours() const
{
    const std::optional<qint64> hours = m_preferences.getInt(SettingKeys::scheduledCampaignsMaxDelayHours);
    // A stored number outside the choices, such as 3, gives the default of 2.
    return hours && isMaxDelayChoice(*hours) ? int(*hours) : defaultMaxDelayHours;
}

void ScheduledCampaignsService::setMaxDelayHours(int hours)
{
    if (!isMaxDelayChoice(hours))
        return;
    m_preferences.setInt(SettingKeys::scheduledCampaignsMaxDelayHours, hours);
    Q_EMIT changed();
}

std::optional<QString> ScheduledCampaignsService::lastRun() const
{
    try {
        return m_preferences.getString(SettingKeys::scheduledCampaignsLastRun);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QCoro::Task<> ScheduledCampaignsService::checkNow()
{
    // The flag stays set while the pass is suspended at a co_await, so a timer or a caller
    // arriving then cannot start the same campaigns twice.
    if (m_checking)
        co_return;
    m_checking = true;
    const auto done = qScopeGuard([this] { m_checking = false; });
    bool changedAnything = false;
    try {
        const QList<SendCampaignModel> waiting = SendCampaignDao(m_database).waitingScheduled();
        // One instant serves the whole pass: time spent awaiting one campaign does not make the
        // next one later.
        const QDateTime now = m_clock.now();
        // Multiplied in 64 bits, since a single hour is already 3,600,000,000 microseconds.
        const qint64 maxDelayUs = maxDelayHours() * kMicrosecondsPerHour;
        for (const SendCampaignModel &campaign : waiting) {
            const std::optional<IsoDates::Instant> scheduled =
                IsoDates::parseInstant(campaign.dataProgrammata.value_or(QString()));
            // Without a readable date the campaign is passed over and its state stays as it is.
            if (!scheduled)
                continue;
            // With a microsecond part of 500 and equal milliseconds, the result is 0 - 500 = -500:
            // not due yet. Leaving that part out would start the campaign early.
            const qint64 latenessUs = scheduled->dateTime.msecsTo(now) * 1000 - scheduled->microsecond;
            if (latenessUs < 0)
                continue;
            // The limit itself still counts as in time: with 2 hours, 7,200,000,000 microseconds
            // starts the campaign and one more makes it overdue.
            if (latenessUs <= maxDelayUs) {
                if (std::optional<ScheduledFailure> failure = co_await _startScheduled(campaign)) {
                    m_failures.append(*failure);
                    changedAnything = true;
                }
                continue;
            }
            const qint64 id = campaign.id.value_or(0);
            // The campaign's state is not changed here, so later passes can meet it again. The set
            // keeps it from being listed every minute, even after takeOverdue() has emptied the
            // list.
            if (m_reportedOverdueIds.contains(id))
                continue;
            m_reportedOverdueIds.insert(id);
            m_overdue.append({id, campaign.nomeCampagna, scheduled->dateTime});
            changedAnything = true;
        }
        // Reached only when no campaign threw, and records the instant the pass began with.
        m_preferences.setString(SettingKeys::scheduledCampaignsLastRun, IsoDates::toIso(now));
    } catch (...) {
        Log::dev(QStringLiteral("Errore controllo campagne programmate: ") + AppException::textOf(std::current_exception()));
    }
    // Also after an error: what the pass did collect should reach the user now.
    if (changedAnything)
        Q_EMIT changed();
}

// Makes its checks before the loop starts because the loop only logs its errors, while a failure
// returned from here can be shown to the user. An empty result means the loop was launched, not
// that mail was delivered.
QCoro::Task<std::optional<ScheduledFailure>> ScheduledCampaignsService::_startScheduled(SendCampaignModel campaign)
{
    SendCampaignDao campaigns(m_database);
    const qint64 id = campaign.id.value_or(0);
    auto fail = [&](ScheduledFailureReason reason) {
        campaigns.setState(id, CampaignState::sospeso);
        return std::optional<ScheduledFailure>(ScheduledFailure{campaign.nomeCampagna, reason});
    };
    std::optional<SenderAccountModel> account;
    if (campaign.idMittente)
        account = campaigns.senderAccount(*campaign.idMittente);
    // A campaign without an account stops here; setUpRun() would otherwise send it from the first
    // account configured.
    if (!account || account->verificato != 1)
        co_return fail(ScheduledFailureReason::senderInvalid);
    // A missing message is no failure here: the send loop suspends the campaign itself.
    const std::optional<MessageModel> message = campaigns.message(campaign.idMessaggio);
    if (message && SendingService::isBlockedForInlineImages(account->tipoConnessione, message->corpoHtml))
        co_return fail(ScheduledFailureReason::inlineImages);
    // Has to precede startCampaign(): the loop begins inside that call and may suspend the
    // campaign at once, which a later write here would undo.
    campaigns.setState(id, CampaignState::programmato);
    co_await m_sending.startCampaign(id, campaign.idMittente);
    co_return std::nullopt;
}

QCoro::Task<bool> ScheduledCampaignsService::startNow(qint64 campaignId)
{
    const std::optional<SendCampaignModel> campaign = SendCampaignDao(m_database).campaign(campaignId);
    // A campaign that is gone gives false without an entry in the failure list.
    if (!campaign)
        co_return false;
    const std::optional<ScheduledFailure> failure = co_await _startScheduled(*campaign);
    if (!failure)
        co_return true;
    m_failures.append(*failure);
    Q_EMIT changed();
    co_return false;
}

void ScheduledCampaignsService::cancel(qint64 campaignId)
{
    SendCampaignDao(m_database).setState(campaignId, CampaignState::annullato);
}

void ScheduledCampaignsService::reschedule(qint64 campaignId, const QDateTime &when)
{
    SendCampaignDao(m_database).reschedule(campaignId, IsoDates::toIso(when));
    // Lets the campaign be reported again if it misses the new time too. It follows the database
    // write, so an error there leaves the id in place.
    m_reportedOverdueIds.remove(campaignId);
}

int ScheduledCampaignsService::countWaiting()
{
    try {
        return SendCampaignDao(m_database).countWaiting();
    } catch (const std::exception &error) {
        Log::dev(QStringLiteral("Counting the waiting campaigns: ") + QString::fromUtf8(error.what()));
        return 0;
    }
}

QList<ScheduledFailure> ScheduledCampaignsService::takeFailures()
{
    // Hands over the list and leaves an empty one, so an entry is taken once; pendingFailures()
    // copies without emptying.
    return std::exchange(m_failures, {});
}

QList<OverdueCampaign> ScheduledCampaignsService::takeOverdue()
{
    return std::exchange(m_overdue, {});
}
