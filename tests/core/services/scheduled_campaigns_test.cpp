// SPDX-License-Identifier: GPL-3.0-or-later
// The campaign scheduler over a fake clock: which waiting campaigns start, which are reported,
// the failures, the user's three answers, its settings and its wake on every whole minute.
#include "core/constants/send_states.h"
#include "core/foundation/iso_dates.h"
#include "core/foundation/preferences_service.h"
#include "core/services/campaign_starter.h"
#include "core/services/scheduled_campaigns_service.h"
#include "core/services/sending_service.h"
#include "support/campaign_rows.h"
#include "support/fake_clock.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace CampaignRows;

namespace {

// Notes each start and finishes at once, so nothing is sent and a campaign stays in the state the
// scheduler gave it. The list keeps the order of the calls.
class RecordingStarter : public CampaignStarter
{
public:
    QCoro::Task<> startCampaign(qint64 campaignId, std::optional<qint64> senderAccountId) override
    {
        started.append({campaignId, senderAccountId});
        co_return;
    }
    QList<std::pair<qint64, std::optional<qint64>>> started;
};

// Twenty seconds past the minute, so a wake on the whole minute (14:38:00) can be told from one a
// full minute later (14:38:20).
const QDateTime kNow(QDate(2025, 3, 5), QTime(14, 37, 20));

class SchedulerTest : public ::testing::Test
{
protected:
    SchedulerTest()
    {
        // The preferences are one object shared by the whole process, so they are emptied before
        // the service is built and again after each test.
        PreferencesService::instance().clear();
        scheduler = std::make_unique<ScheduledCampaignsService>(database.helper(), PreferencesService::instance(), starter,
                                                                clock);
    }
    ~SchedulerTest() override { PreferencesService::instance().clear(); }

    DbConnection &db() { return database.db(); }

    // As the rows further down label them, 1 is a tested account, 0 one never tested and 2 one
    // whose test failed.
    qint64 addSender(const QString &kind = QStringLiteral("SMTP"), int verified = 1)
    {
        return addAccount(db(), {.kind = kind, .verified = verified});
    }

    // The date is passed as raw text, so that a test can also store one that does not parse.
    qint64 waiting(const QString &name, const QString &scheduledFor, std::optional<qint64> account,
                   const QString &html = QStringLiteral("<p>Ciao</p>"))
    {
        return addCampaign(db(), {.messageId = addMessage(db(), QStringLiteral("Oggetto"), html),
                                  .accountId = account,
                                  .name = name,
                                  .state = CampaignState::inAttesa,
                                  .scheduledFor = scheduledFor});
    }

    // Runs one pass to its end without the timer, so the clock stands still meanwhile.
    void pass() { QCoro::waitFor(scheduler->checkNow()); }

    CampaignRows::TestDatabase database;
    FakeClock clock{kNow};
    RecordingStarter starter;
    // Declared last so that it is destroyed first: it works on the database, the starter and the
    // clock above.
    std::unique_ptr<ScheduledCampaignsService> scheduler;
};

// QDateTime stops at milliseconds. The extra argument lets a test place a date within a
// millisecond of a limit.
QString iso(const QDateTime &dateTime, int microsecond = 0)
{
    return IsoDates::toIso(dateTime, microsecond);
}

}

TEST_F(SchedulerTest, dueCampaignsStartAndLateOnesAreReportedOnce)
{
    const qint64 account = addSender();
    // Two hours is the default maximum delay, so with now at 14:37:20 the limit falls at 12:37:20.
    const QDateTime twoHoursAgo = kNow.addSecs(-2 * 3600);
    // A campaign exactly at the limit still starts; only one beyond it is overdue.
    const qint64 exactlyMaxLate = waiting(QStringLiteral("Al limite"), iso(twoHoursAgo), account);
    const qint64 dueNow = waiting(QStringLiteral("Adesso"), iso(kNow), account);
    // One millisecond earlier plus 999 microseconds gives 12:37:19.999999, a single microsecond
    // past the limit. This catches a comparison that rounds the stored date.
    const qint64 overdue = waiting(QStringLiteral("Scaduta"), iso(twoHoursAgo.addMSecs(-1), 999), account);
    const qint64 nextMinute = waiting(QStringLiteral("Fra un minuto"), iso(kNow.addSecs(60)), account);
    // A date that cannot be read neither starts nor reports the campaign, which simply stays
    // waiting.
    const qint64 unreadable = waiting(QStringLiteral("Data rotta"), QStringLiteral("domani mattina"), account);
    const qint64 notWaiting = addCampaign(db(), {.messageId = addMessage(db(), QStringLiteral("O"), QStringLiteral("x")),
                                                 .accountId = account,
                                                 .state = CampaignState::sospeso,
                                                 .scheduledFor = iso(kNow)});
    QSignalSpy changed(scheduler.get(), &ScheduledCampaignsService::changed);

    pass();

    EXPECT_EQ(campaignState(db(), exactlyMaxLate), CampaignState::programmato);
    EXPECT_EQ(campaignState(db(), dueNow), CampaignState::programmato);
    for (qint64 id : {overdue, nextMinute, unreadable})
        EXPECT_EQ(campaignState(db(), id), CampaignState::inAttesa) << id;
    EXPECT_EQ(campaignState(db(), notWaiting), CampaignState::sospeso);
    EXPECT_EQ(starter.started, (QList<std::pair<qint64, std::optional<qint64>>>{{exactlyMaxLate, account}, {dueNow, account}}));
    // The reported date keeps milliseconds only, so the 999 microseconds are gone from the
    // expected value.
    EXPECT_EQ(scheduler->pendingOverdue(),
              QList<OverdueCampaign>({{overdue, QStringLiteral("Scaduta"), twoHoursAgo.addMSecs(-1)}}));
    // One signal for the whole pass, not one per campaign.
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(scheduler->lastRun(), QStringLiteral("2025-03-05T14:37:20.000"));
    // Taking the list empties it, while pendingOverdue() only looks. The interface can therefore
    // show each report once.
    EXPECT_EQ(scheduler->takeOverdue().size(), 1);
    EXPECT_TRUE(scheduler->takeOverdue().isEmpty());

    // A minute later: the next campaign is due; the overdue one is not reported again.
    clock.advance(std::chrono::minutes(1));
    pass();
    // The clock now reads 14:38:20, exactly the scheduled time, and equality counts as due.
    EXPECT_EQ(campaignState(db(), nextMinute), CampaignState::programmato);
    // The overdue campaign is still waiting in the database. It stays quiet because the service
    // remembers having reported it, even after the list was taken.
    EXPECT_TRUE(scheduler->pendingOverdue().isEmpty());
    // A pass that only starts campaigns emits no signal.
    EXPECT_EQ(changed.size(), 1);

    // Rescheduled (here to a time already too late), it can be reported again.
    scheduler->reschedule(overdue, kNow.addSecs(-5 * 3600));
    // Five hours before 14:37:20. Rescheduling also makes the service forget the earlier report,
    // or the next pass would skip this campaign.
    EXPECT_EQ(campaignValue(db(), overdue, QStringLiteral("IN01_DATA_PROGRAMMATA")).toString(),
              QStringLiteral("2025-03-05T09:37:20.000"));
    pass();
    EXPECT_EQ(scheduler->pendingOverdue().size(), 1);
    EXPECT_EQ(changed.size(), 2);

    // A new process remembers nothing: the campaign is reported once more.
    ScheduledCampaignsService restarted(database.helper(), PreferencesService::instance(), starter, clock);
    // The memory of what was reported lives in the service object and not in the database, so a
    // second instance begins without it.
    QCoro::waitFor(restarted.checkNow());
    EXPECT_EQ(restarted.pendingOverdue().size(), 1);
}

TEST_F(SchedulerTest, campaignsThatCannotStartAreSuspendedAndReportedOnce)
{
    const QString png = QStringLiteral("<img src=\"data:image/png;base64,iVBORw0KGgo=\">");
    // One minute late is well within the delay, so only the sender and the message decide each
    // row.
    const QString due = iso(kNow.addSecs(-60));
    const struct
    {
        const char *name;
        std::optional<qint64> account;
        QString html;
        // Doubles as the expected state: a reason means suspended, an empty value means started.
        std::optional<ScheduledFailureReason> failure; // none: started
    } rows[] = {
        {"no sender account", std::nullopt, QStringLiteral("x"), ScheduledFailureReason::senderInvalid},
        {"a sender account that is gone", 999, QStringLiteral("x"), ScheduledFailureReason::senderInvalid},
        {"a sender account never tested", addSender(QStringLiteral("SMTP"), 0), QStringLiteral("x"),
         ScheduledFailureReason::senderInvalid},
        {"a sender account whose test failed", addSender(QStringLiteral("SMTP"), 2), QStringLiteral("x"),
         ScheduledFailureReason::senderInvalid},
        {"Brevo with pictures written into the message", addSender(QStringLiteral("BREVO")), png,
         ScheduledFailureReason::inlineImages},
        {"SMTP with pictures written into the message", addSender(), png, std::nullopt},
    };
    QList<qint64> ids;
    // The row's label becomes the campaign's name, which ties each reported failure back to its
    // row.
    for (const auto &row : rows)
        ids << waiting(QString::fromLatin1(row.name), due, row.account, row.html);
    QSignalSpy changed(scheduler.get(), &ScheduledCampaignsService::changed);

    pass();

    QList<ScheduledFailure> expected;
    for (int i = 0; i < int(std::size(rows)); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(campaignState(db(), ids[i]), rows[i].failure ? CampaignState::sospeso : CampaignState::programmato);
        // Failures are expected in row order, and the list comparison below checks that order too.
        if (rows[i].failure)
            expected.append({QString::fromLatin1(rows[i].name), *rows[i].failure});
    }
    // Only the last row starts: pictures written into the message block a Brevo account but not an
    // SMTP one.
    EXPECT_EQ(starter.started.size(), 1);
    // The five failures of this pass share a single signal.
    EXPECT_EQ(changed.size(), 1);
    const QList<ScheduledFailure> failures = scheduler->takeFailures();
    EXPECT_EQ(failures, expected);
    EXPECT_TRUE(scheduler->takeFailures().isEmpty());
    EXPECT_EQ(failures[0].message(),
              QStringLiteral("La campagna programmata «no sender account» non può essere inviata perché l'account mittente "
                             "non è più valido."));
    // Index 4 is the fifth row, Brevo. The reason is taken from the sending service, so both
    // places show the same wording.
    EXPECT_EQ(failures[4].message(),
              QStringLiteral("La campagna programmata «Brevo with pictures written into the message» non può essere inviata: ")
                  + SendingService::inlineImagesBlockedMessage());

    // Suspended campaigns are not waiting any more: the next pass leaves them alone.
    pass();
    EXPECT_TRUE(scheduler->pendingFailures().isEmpty());
    EXPECT_EQ(changed.size(), 1);
}

TEST_F(SchedulerTest, missingMessageIsLeftToTheSendLoop)
{
    db().execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
    // A Brevo account is used because its check for pictures needs the message's HTML. A missing
    // message must pass that check and not suspend the campaign.
    const qint64 id = addCampaign(db(), {.messageId = 999,
                                         .accountId = addSender(QStringLiteral("BREVO")),
                                         .state = CampaignState::inAttesa,
                                         .scheduledFor = iso(kNow)});
    db().execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    pass();
    EXPECT_EQ(campaignState(db(), id), CampaignState::programmato);
    EXPECT_EQ(starter.started.size(), 1);
}

TEST_F(SchedulerTest, startNowCancelAndRescheduleActOnOneCampaign)
{
    const qint64 account = addSender();
    // No scheduled date is given: startNow() has to work without one, and on a campaign that is
    // not waiting.
    const qint64 suspended = addCampaign(db(), {.messageId = addMessage(db(), QStringLiteral("O"), QStringLiteral("x")),
                                                .accountId = account,
                                                .name = QStringLiteral("Sospesa"),
                                                .state = CampaignState::sospeso});
    const qint64 unverified = waiting(QStringLiteral("Non verificata"), iso(kNow), addSender(QStringLiteral("SMTP"), 0));
    QSignalSpy changed(scheduler.get(), &ScheduledCampaignsService::changed);

    // An unknown id gives false, with no failure to report and no signal.
    EXPECT_FALSE(QCoro::waitFor(scheduler->startNow(4242)));
    EXPECT_EQ(changed.size(), 0);

    EXPECT_TRUE(QCoro::waitFor(scheduler->startNow(suspended)));
    EXPECT_EQ(campaignState(db(), suspended), CampaignState::programmato);
    EXPECT_EQ(starter.started.last(), std::make_pair(suspended, std::optional<qint64>(account)));
    // The result already tells the caller about a successful start, so no signal follows.
    EXPECT_EQ(changed.size(), 0);

    // Starting by hand applies the same sender check as a pass: the campaign is suspended, the
    // failure queued and the signal emitted once.
    EXPECT_FALSE(QCoro::waitFor(scheduler->startNow(unverified)));
    EXPECT_EQ(campaignState(db(), unverified), CampaignState::sospeso);
    EXPECT_EQ(scheduler->pendingFailures(),
              QList<ScheduledFailure>({{QStringLiteral("Non verificata"), ScheduledFailureReason::senderInvalid}}));
    EXPECT_EQ(changed.size(), 1);

    scheduler->cancel(suspended);
    EXPECT_EQ(campaignState(db(), suspended), CampaignState::annullato);
    // Rescheduling puts even a cancelled campaign back to waiting, whatever state it was in.
    scheduler->reschedule(suspended, QDateTime(QDate(2025, 3, 6), QTime(8, 15)));
    EXPECT_EQ(campaignState(db(), suspended), CampaignState::inAttesa);
    EXPECT_EQ(campaignValue(db(), suspended, QStringLiteral("IN01_DATA_PROGRAMMATA")).toString(),
              QStringLiteral("2025-03-06T08:15:00.000"));
    // Still the one signal from the failed start: cancel() and reschedule() emit none.
    EXPECT_EQ(changed.size(), 1);
}

TEST_F(SchedulerTest, settingsReadOnlyTheOfferedValues)
{
    PreferencesService &preferences = PreferencesService::instance();
    QSignalSpy changed(scheduler.get(), &ScheduledCampaignsService::changed);
    EXPECT_TRUE(scheduler->isEnabled());
    EXPECT_EQ(scheduler->maxDelayHours(), 2);
    // Empty until a first pass completes.
    EXPECT_EQ(scheduler->lastRun(), std::nullopt);

    // Values are checked when read, not only when set: 4 and 24 are offered and come back as they
    // are, while 3, 0, -1 and 25 fall back to the default of 2.
    const struct
    {
        std::optional<qint64> stored;
        int reads;
    } delays[] = {{3, 2}, {4, 4}, {24, 24}, {0, 2}, {-1, 2}, {25, 2}};
    for (const auto &row : delays) {
        // Written straight to the preferences, past the setter, as a hand-edited settings file
        // would be.
        preferences.setInt(QStringLiteral("scheduled_campaigns_max_delay_hours"), *row.stored);
        EXPECT_EQ(scheduler->maxDelayHours(), row.reads) << *row.stored;
    }
    preferences.setString(QStringLiteral("scheduled_campaigns_max_delay_hours"), QStringLiteral("dodici"));
    EXPECT_EQ(scheduler->maxDelayHours(), 2);

    // Three hours is not offered, so the setter does nothing: the odd text stays stored and no
    // signal goes out.
    scheduler->setMaxDelayHours(3);
    EXPECT_EQ(preferences.getString(QStringLiteral("scheduled_campaigns_max_delay_hours")), QStringLiteral("dodici"));
    EXPECT_EQ(changed.size(), 0);
    scheduler->setMaxDelayHours(8);
    EXPECT_EQ(scheduler->maxDelayHours(), 8);
    EXPECT_EQ(changed.size(), 1);

    // With eight hours, a campaign five hours late still starts.
    const qint64 late = waiting(QStringLiteral("Tardi"), iso(kNow.addSecs(-5 * 3600)), addSender());
    pass();
    EXPECT_EQ(campaignState(db(), late), CampaignState::programmato);

    // Text that is not a boolean counts as the default, which is enabled.
    preferences.setString(QStringLiteral("scheduled_campaigns_enabled"), QStringLiteral("sì"));
    EXPECT_TRUE(scheduler->isEnabled());
}

TEST_F(SchedulerTest, passWithNothingWaitingWritesTheLastRunAndTellsNobody)
{
    QSignalSpy changed(scheduler.get(), &ScheduledCampaignsService::changed);
    pass();
    // The last run records that a pass took place, even when it found nothing to do.
    EXPECT_EQ(scheduler->lastRun(), QStringLiteral("2025-03-05T14:37:20.000"));
    EXPECT_EQ(changed.size(), 0);
}

TEST_F(SchedulerTest, databaseErrorEndsThePassWithoutTheLastRun)
{
    // Without a database path every query fails. This local scheduler hides the fixture's, which
    // has a working database.
    DbHelper broken([] { return std::optional<QString>(); });
    ScheduledCampaignsService scheduler(broken, PreferencesService::instance(), starter, clock);
    // The capture must surround the pass alone: the error is expected on standard error, and
    // fetching the text ends the capture.
    testing::internal::CaptureStderr();
    QCoro::waitFor(scheduler.checkNow());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Errore controllo campagne programmate: "), std::string::npos) << log;
    // A failed pass leaves no last run, so it cannot be taken for one that found nothing.
    EXPECT_EQ(scheduler.lastRun(), std::nullopt);
    // The count turns a database error into 0 instead of throwing.
    EXPECT_EQ(scheduler.countWaiting(), 0);
}

TEST_F(SchedulerTest, countWaitingCountsTheCampaignsWaitingForTheirTime)
{
    const qint64 account = addSender();
    waiting(QStringLiteral("Una"), iso(kNow.addSecs(3600)), account);
    // Counting goes by state alone, so a campaign with an unreadable date is included although no
    // pass will start it.
    waiting(QStringLiteral("Due"), QStringLiteral("data rotta"), account);
    addCampaign(db(), {.messageId = addMessage(db(), QStringLiteral("O"), QStringLiteral("x")), .state = CampaignState::sospeso});
    EXPECT_EQ(scheduler->countWaiting(), 2);
}

// The cycle: a first pass 3 seconds after start(), then one on every whole minute of local time,
// also across both daylight-saving changes of Europe/Rome.
TEST_F(SchedulerTest, minuteCycleWakesOnEveryWholeMinuteOfLocalTime)
{
    // The daylight-saving rows are in UTC because a local time in the repeated hour is ambiguous.
    // On 30 March 00:59:10 UTC is 01:59:10 CET, and 01:00 UTC is already 03:00 CEST.
    const struct
    {
        const char *name;
        QDateTime start;           // local
        QDateTime firstMinute;     // the wake-up after the first pass
    } rows[] = {
        {"an ordinary afternoon", kNow, QDateTime(QDate(2025, 3, 5), QTime(14, 38))},
        {"spring: 01:59 CET is followed by 03:00 CEST", QDateTime(QDate(2025, 3, 30), QTime(0, 59, 10), Qt::UTC),
         QDateTime(QDate(2025, 3, 30), QTime(1, 0), Qt::UTC)},
        {"autumn: 02:59 CEST is followed by the second 02:00, in CET",
         QDateTime(QDate(2025, 10, 26), QTime(0, 59, 10), Qt::UTC), QDateTime(QDate(2025, 10, 26), QTime(1, 0), Qt::UTC)},
        {"autumn, the repeated hour: 02:30 CET is followed by 02:31 CET",
         QDateTime(QDate(2025, 10, 26), QTime(1, 30, 10), Qt::UTC), QDateTime(QDate(2025, 10, 26), QTime(1, 31), Qt::UTC)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row has its own clock and service, so no timer from an earlier row is counted.
        FakeClock rowClock(row.start);
        ScheduledCampaignsService cycle(database.helper(), PreferencesService::instance(), starter, rowClock);
        cycle.start();
        // One timer at a time: each wake arranges the next, so a second pending timer would mean
        // two cycles running side by side.
        ASSERT_EQ(rowClock.pendingTimers(), 1);
        EXPECT_EQ(rowClock.nextDue(), row.start.addSecs(3));
        rowClock.advanceTo(rowClock.nextDue());
        // The last run is written in local time, so the rows given in UTC are converted before
        // comparing.
        EXPECT_EQ(cycle.lastRun(), IsoDates::toIso(row.start.addSecs(3).toLocalTime()));
        ASSERT_EQ(rowClock.pendingTimers(), 1);
        // From 14:37:23 the next wake is 14:38:00, not 14:38:23. Comparing in UTC compares
        // instants, so the two passes through the repeated hour stay distinct.
        EXPECT_EQ(rowClock.nextDue().toUTC(), row.firstMinute.toUTC());
        rowClock.advanceTo(rowClock.nextDue());
        // From the second wake on, the steps are 60 real seconds, also right after a clock change.
        EXPECT_EQ(rowClock.nextDue().toUTC(), row.firstMinute.addSecs(60).toUTC());
        cycle.stop();
        EXPECT_EQ(rowClock.pendingTimers(), 0);
    }
}

TEST_F(SchedulerTest, switchingSchedulingOffStopsTheCycle)
{
    // Start() obeys the setting and arms no timer while scheduling is off.
    scheduler->setEnabled(false);
    scheduler->start();
    EXPECT_EQ(clock.pendingTimers(), 0);
    EXPECT_FALSE(scheduler->isRunning());

    QSignalSpy changed(scheduler.get(), &ScheduledCampaignsService::changed);
    // Switching on through the service starts the cycle by itself, again with the first pass after
    // 3 seconds.
    scheduler->setEnabled(true);
    EXPECT_EQ(changed.size(), 1);
    ASSERT_EQ(clock.pendingTimers(), 1);
    EXPECT_EQ(clock.nextDue(), kNow.addSecs(3));
    clock.advanceTo(clock.nextDue());
    EXPECT_EQ(clock.pendingTimers(), 1);

    // Switched off behind the service's back: the cycle ends after its next pass.
    PreferencesService::instance().setBool(QStringLiteral("scheduled_campaigns_enabled"), false);
    clock.advanceTo(clock.nextDue());
    // The setting is looked at again when the next wake is arranged, so no new timer appears and
    // the service counts as stopped.
    EXPECT_EQ(clock.pendingTimers(), 0);
    EXPECT_FALSE(scheduler->isRunning());

    PreferencesService::instance().setBool(QStringLiteral("scheduled_campaigns_enabled"), true);
    scheduler->start();
    // Stopped before its first pass, the cycle must also drop the 3-second timer.
    scheduler->stop();
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST(SchedulingFormat, dateTimeIsDayMonthYearHoursMinutes)
{
    // Seconds are dropped, not rounded: 09:07:59 shows as 09:07.
    EXPECT_EQ(ScheduledCampaignsService::formatDateTime(QDateTime(QDate(2025, 3, 5), QTime(9, 7, 59))),
              QStringLiteral("05/03/2025 09:07"));
    // Day, month, hours and minutes are padded to two digits, but a year below 1000 is not padded
    // to four.
    EXPECT_EQ(ScheduledCampaignsService::formatDateTime(QDateTime(QDate(987, 12, 31), QTime(23, 0))),
              QStringLiteral("31/12/987 23:00"));
}
