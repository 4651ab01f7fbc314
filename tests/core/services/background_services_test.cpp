// SPDX-License-Identifier: GPL-3.0-or-later
// The four periodic services over a fake clock: their slots from local midnight (across the
// clock changes of Europe/Rome), first runs, settings, one run at a time, what a run records
// and what it logs.
#include "support/background_fakes.h"
#include "core/foundation/preferences_service.h"
#include "core/services/background_activity.h"
#include "support/campaign_rows.h"
#include "support/fake_clock.h"

#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Drives BackgroundServicesManager with a FakeClock and a RecordingWork, so hours of schedule pass
// in one call and the work is noted with its time. A fixture test stores its settings, calls
// makeManager(), arms the timers with startAll() and lets advanceTo() fire what falls due; run()
// starts a service directly, without timers. Preferences are shared by the process, so the fixture
// clears them before and after a test. Times from at() are local, and the clock-change cases need
// the Europe/Rome zone. The last test covers BackgroundActivity, which needs no clock.
QDateTime at(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

// The id has to be one the manager knows, because the result of find() is dereferenced as it is.
const BackgroundServiceItem &service(const char *id)
{
    return *BackgroundServicesManager::find(QString::fromLatin1(id));
}

// What the process writes on standard error while it lives: the developer log.
class LogCapture
{
public:
    // Redirects the file descriptor and not a stream object, so text is caught whichever library
    // writes it. The flush comes first so that output buffered earlier does not land in the file.
    LogCapture()
    {
        std::fflush(stderr);
        m_file.open();
        // Keeps a second descriptor to the real standard error, which the destructor needs to put
        // it back.
        m_saved = ::dup(2);
        ::dup2(m_file.handle(), 2);
    }
    ~LogCapture()
    {
        // Pending text must go out while descriptor 2 still points to the file; after the restore
        // it would appear on the real standard error.
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
    }
    // Opens the file a second time, so reading has its own position and does not move the one
    // being written. The result is the whole text since construction, which means a later call
    // also contains the earlier lines.
    QString text()
    {
        std::fflush(stderr);
        QFile file(m_file.fileName());
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }

private:
    QTemporaryFile m_file;
    int m_saved = -1;
};

class BackgroundServicesTest : public ::testing::Test
{
protected:
    BackgroundServicesTest() { prefs().clear(); }
    ~BackgroundServicesTest() override { prefs().clear(); }

    static PreferencesService &prefs() { return PreferencesService::instance(); }

    // The clock stands at the given time and nothing is armed until startAll(), so a test can
    // still prepare settings, database rows and failures after this call.
    void makeManager(const QDateTime &now)
    {
        clock = std::make_unique<FakeClock>(now);
        work = std::make_unique<RecordingWork>(*clock);
        manager = std::make_unique<BackgroundServicesManager>(prefs(), database.helper(), *work, *clock);
    }

    // Writes false for the services that are not listed instead of leaving them unset, since
    // startAll() stores true for an unset switch. It has to run before startAll().
    void onlyEnable(const QStringList &ids)
    {
        for (const BackgroundServiceItem &item : BackgroundServicesManager::services())
            prefs().setBool(item.enabledKey, ids.contains(item.id));
    }

    void run(const char *id) { QCoro::waitFor(manager->runService(QString::fromLatin1(id))); }

    // Members are destroyed in reverse order, so the manager goes first, before the work, the
    // clock and the database it was built with.
    CampaignRows::TestDatabase database;
    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<RecordingWork> work;
    std::unique_ptr<BackgroundServicesManager> manager;
};

}

TEST(BackgroundSlots, nextSlotCountsWholePeriodsFromLocalMidnight)
{
    // The next slot is the first whole multiple of the period, counted from local midnight, that
    // lies strictly after now. With 50 minutes at 23:50, 1430 minutes have passed; 28 periods make
    // 1400 and 29 make 1450, which is 00:10 of the next day.
    const struct
    {
        const char *name;
        QDateTime now;
        int minutes;
        QDateTime expected;
    } rows[] = {
        {"hourly mid-hour", at(2025, 3, 5, 10, 20, 30), 60, at(2025, 3, 5, 11, 0)},
        {"fraction past a slot", at(2025, 3, 5, 10, 30, 0, 400), 30, at(2025, 3, 5, 11, 0)},
        {"exactly on a slot goes to the next", at(2025, 3, 5, 11, 0), 60, at(2025, 3, 5, 12, 0)},
        {"last period of the day ends at midnight", at(2025, 3, 5, 23, 10), 240, at(2025, 3, 6, 0, 0)},
        {"period not dividing the day runs past midnight", at(2025, 3, 5, 23, 50), 50, at(2025, 3, 6, 0, 10)},
        {"the new day counts from its own midnight", at(2025, 3, 6, 0, 10), 50, at(2025, 3, 6, 0, 50)},
        {"no period counts as an hour", at(2025, 3, 5, 10, 20), 0, at(2025, 3, 5, 11, 0)},
        // Clocks forward at 02:00: four hours of elapsed time from midnight read 05:00.
        {"spring day, before the change", at(2024, 3, 31, 1, 30), 240, at(2024, 3, 31, 5, 0)},
        {"spring day, last slot", at(2024, 3, 31, 21, 0), 240, at(2024, 4, 1, 1, 0)},
        // Clocks back at 03:00: the hour from 02:00 comes twice, four hours from midnight read 03:00.
        {"autumn day, first slot", at(2024, 10, 27, 0, 30), 240, at(2024, 10, 27, 3, 0)},
    };
    // On the spring day 21:00 is 20 elapsed hours and itself a slot, so the next one comes at 24
    // hours. That day has 23 hours, so it reads 01:00 on the following date.
    for (const auto &row : rows)
        EXPECT_EQ(BackgroundServicesManager::nextSlot(row.now, row.minutes), row.expected) << row.name;
}

TEST_F(BackgroundServicesTest, firstStartStoresDefaultsAndRunsEachServiceOnItsSlots)
{
    makeManager(at(2025, 3, 5, 10, 20, 30));
    manager->startAll();

    // Preferences start empty, so the values read here were written by startAll().
    for (const BackgroundServiceItem &item : BackgroundServicesManager::services()) {
        EXPECT_EQ(prefs().getBool(item.enabledKey), true) << item.id.toStdString();
        EXPECT_EQ(prefs().getInt(item.intervalKey), item.defaultIntervalMinutes) << item.id.toStdString();
        EXPECT_EQ(manager->getNextRun(item), BackgroundServicesManager::nextSlot(clock->now(), item.defaultIntervalMinutes));
    }
    // Campaigns with a GUID for the statistics service; the null one is never asked for.
    DbConnection &db = database.db();
    const qint64 messageId = CampaignRows::addMessage(db, QStringLiteral("Oggetto"), QStringLiteral("<p>x</p>"));
    CampaignRows::addCampaign(db, {.messageId = messageId, .guid = QStringLiteral("c-1")});

    // The target time is included: a slot at exactly 12:00 still fires.
    clock->advanceTo(at(2025, 3, 5, 12, 0));
    EXPECT_EQ(work->timesOf(QStringLiteral("bounce")),
              (QList<QDateTime>{at(2025, 3, 5, 10, 30), at(2025, 3, 5, 11, 0), at(2025, 3, 5, 11, 30), at(2025, 3, 5, 12, 0)}));
    EXPECT_EQ(work->timesOf(QStringLiteral("subscriptions")), (QList<QDateTime>{at(2025, 3, 5, 11, 0), at(2025, 3, 5, 12, 0)}));
    EXPECT_EQ(work->timesOf(QStringLiteral("unsubscribes")), (QList<QDateTime>{at(2025, 3, 5, 11, 0), at(2025, 3, 5, 12, 0)}));
    // The statistics period is 240 minutes, so after a start at 10:20:30 the first multiple from
    // midnight is 720 minutes, or 12:00.
    EXPECT_EQ(work->timesOf(QStringLiteral("reads")), (QList<QDateTime>{at(2025, 3, 5, 12, 0)}));
    EXPECT_EQ(manager->getLastRun(service("bounce")), QStringLiteral("2025-03-05T12:00:00.000"));
    EXPECT_EQ(manager->getLastRun(service("stats")), QStringLiteral("2025-03-05T12:00:00.000"));
    // One timer per service after several runs: a finished run arms its next slot once and leaves
    // no old timer behind.
    EXPECT_EQ(clock->pendingTimers(), 4);
}

TEST_F(BackgroundServicesTest, onTheSpringClockChangeFourHourSlotsFollowElapsedTime)
{
    onlyEnable({QStringLiteral("stats")});
    makeManager(at(2024, 3, 31, 0, 30));
    DbConnection &db = database.db();
    // Without a campaign that has a GUID the statistics run would ask for nothing, and there would
    // be no "reads" times to compare.
    CampaignRows::addCampaign(db, {.messageId = CampaignRows::addMessage(db, QStringLiteral("O"), QStringLiteral("x")),
                                   .guid = QStringLiteral("c-1")});
    manager->startAll();

    // The slots from 05:00 to 21:00 are 4 to 20 elapsed hours, and 01:00 is the 24th. From there
    // the new day counts from its own midnight, so the next slot is 04:00, three hours later, and
    // then 08:00.
    clock->advanceTo(at(2024, 4, 1, 9, 0));
    EXPECT_EQ(work->timesOf(QStringLiteral("reads")),
              (QList<QDateTime>{at(2024, 3, 31, 5, 0), at(2024, 3, 31, 9, 0), at(2024, 3, 31, 13, 0), at(2024, 3, 31, 17, 0),
                                at(2024, 3, 31, 21, 0), at(2024, 4, 1, 1, 0), at(2024, 4, 1, 4, 0), at(2024, 4, 1, 8, 0)}));
    EXPECT_EQ(clock->pendingTimers(), 1);
}

TEST_F(BackgroundServicesTest, storedIntervalsAreReadLikeTheSettingsFileHoldsThem)
{
    makeManager(at(2025, 3, 5, 10, 0));
    const BackgroundServiceItem &subscriptions = service("subscriptions");
    const struct
    {
        const char *name;
        OrderedJson stored;
        // The interval in use, which can differ from the stored one: 0 and 100000 lie outside the
        // accepted range and count as the default of 60, yet startAll() leaves them stored. Text
        // and fractions are replaced by a whole number.
        int shown;
        std::optional<qint64> afterStart; // what startAll leaves stored
    } rows[] = {
        {"text holding a number", OrderedJson("120"), 120, 120},
        {"text that is no number", OrderedJson("spesso"), 60, 60},
        {"zero", OrderedJson(0), 60, 0},
        {"a fraction, truncated", OrderedJson(90.7), 90, 90},
        {"more than a day", OrderedJson(100000), 60, 100000},
    };
    for (const auto &row : rows) {
        // Clearing first means that startAll() sees this row's value and nothing left over from
        // the row before.
        prefs().clear();
        // The setter follows the type of the value, because the stored type is what the row is
        // about: "120" as text must not be saved as a number.
        if (row.stored.is_string())
            prefs().setString(subscriptions.intervalKey, QString::fromStdString(row.stored.get<std::string>()));
        else if (row.stored.is_number_integer())
            prefs().setInt(subscriptions.intervalKey, row.stored.get<qint64>());
        else
            prefs().setDouble(subscriptions.intervalKey, row.stored.get<double>());
        // Read before startAll(), so the value as it was stored is what gets interpreted, not the
        // one startAll() may have written back.
        EXPECT_EQ(manager->getIntervalMinutes(subscriptions), row.shown) << row.name;
        manager->startAll();
        EXPECT_EQ(prefs().getInt(subscriptions.intervalKey), row.afterStart) << row.name;
        manager->stopAll();
    }
    EXPECT_EQ(clock->pendingTimers(), 0);
}

TEST_F(BackgroundServicesTest, switchesAndIntervalsReArmAndNotify)
{
    makeManager(at(2025, 3, 5, 10, 20));
    const BackgroundServiceItem &bounce = service("bounce");
    // A stored false is respected by startAll(); the default is filled in only where nothing is
    // stored.
    prefs().setBool(bounce.enabledKey, false);
    manager->startAll();
    EXPECT_FALSE(manager->hasTimer(QStringLiteral("bounce")));
    EXPECT_EQ(manager->getNextRun(bounce), std::nullopt);
    EXPECT_EQ(clock->pendingTimers(), 3);

    // The spy is made after startAll(), so signals from the start are not counted.
    QSignalSpy changed(manager.get(), &BackgroundServicesManager::changed);
    manager->setEnabled(bounce, true);
    EXPECT_EQ(prefs().getBool(bounce.enabledKey), true);
    EXPECT_TRUE(manager->hasTimer(QStringLiteral("bounce")));
    EXPECT_EQ(manager->getNextRun(bounce), at(2025, 3, 5, 10, 30));
    // Switching on gives exactly two notifications, so an extra or a missing one fails here.
    EXPECT_EQ(changed.size(), 2);

    // From 10:20 the next multiple of 120 minutes is 720, or 12:00.
    manager->setIntervalMinutes(bounce, 120);
    EXPECT_EQ(prefs().getInt(bounce.intervalKey), 120);
    EXPECT_EQ(manager->getNextRun(bounce), at(2025, 3, 5, 12, 0));
    // Zero passed to the setter is replaced by the default of 30 before it is stored, unlike a
    // zero already in the preferences, which startAll() leaves there.
    manager->setIntervalMinutes(bounce, 0);
    EXPECT_EQ(prefs().getInt(bounce.intervalKey), 30);
    EXPECT_EQ(clock->pendingTimers(), 4);

    // Re-arming moves no other service: every slot is counted from midnight.
    EXPECT_EQ(clock->nextDue(), at(2025, 3, 5, 10, 30));
    clock->advanceTo(at(2025, 3, 5, 11, 0));
    EXPECT_EQ(work->timesOf(QStringLiteral("subscriptions")), QList<QDateTime>{at(2025, 3, 5, 11, 0)});

    // Settings changed while stopped arm nothing.
    manager->stopAll();
    manager->setEnabled(service("stats"), true);
    EXPECT_EQ(clock->pendingTimers(), 0);
}

TEST_F(BackgroundServicesTest, statisticsAskEveryCampaignWithAGuidOncePerIdentity)
{
    makeManager(at(2025, 3, 5, 10, 0));
    // With no campaign there is nothing to ask, and the run still counts as done and records its
    // time.
    run("stats");
    EXPECT_TRUE(work->calls.isEmpty());
    EXPECT_EQ(manager->getLastRun(service("stats")), QStringLiteral("2025-03-05T10:00:00.000"));

    // Whatever their state; no GUID or an empty one is skipped.
    DbConnection &db = database.db();
    const qint64 message = CampaignRows::addMessage(db, QStringLiteral("O"), QStringLiteral("x"));
    QList<qint64> ids;
    for (const char *state : {"COMPLETATO", "PROGRAMMATO", "PROGRAMMATO", "IN_CORSO"})
        ids << CampaignRows::addCampaign(db, {.messageId = message, .state = QString::fromLatin1(state)});
    // Matched with the campaigns by position: the second gets a database NULL and the third an
    // empty string, two different values that must both be skipped.
    const QVariantList guids = {QStringLiteral("g-1"), QVariant(), QStringLiteral(""), QStringLiteral("g-4")};
    for (int i = 0; i < ids.size(); ++i)
        db.execute(QStringLiteral("UPDATE IN01_INVII SET IN01_GUID = ? WHERE IN01_ID = ?"), {guids[i], ids[i]});
    const qint64 first = ids[0];
    const qint64 fourth = ids[3];
    work->identities = {QStringLiteral("id-a"), QStringLiteral("id-b")};
    run("stats");
    QStringList asked;
    for (const auto &call : work->calls)
        asked << call.what;
    // Campaigns form the outer loop and identities the inner one: two campaigns with a GUID times
    // two identities give these four calls, in this order.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("reads %1 id-a g-1").arg(first), QStringLiteral("reads %1 id-b g-1").arg(first),
                                  QStringLiteral("reads %1 id-a g-4").arg(fourth), QStringLiteral("reads %1 id-b g-4").arg(fourth)}));
}

TEST_F(BackgroundServicesTest, aRunOnlyCountsWhenSomethingSucceeded)
{
    makeManager(at(2025, 3, 5, 10, 0));
    const BackgroundServiceItem &subscriptions = service("subscriptions");
    const QString secret = QStringLiteral("3f2a9c1e-7d44-5b21-9e0a-1c2d3e4f5a6b");
    work->identities = {secret, QStringLiteral("id-b")};
    work->failing = {secret, QStringLiteral("id-b")};
    // Created before the first run so that its messages are caught; it stays in place until the
    // test ends.
    LogCapture log;

    // Every identity failed: nothing was synchronised, and no run is recorded.
    run("subscriptions");
    EXPECT_EQ(manager->getLastRun(subscriptions), std::nullopt);
    const QString lines = log.text();
    // The log shows the first four characters of the identity and an ellipsis, enough to tell
    // identities apart without writing one in full.
    EXPECT_TRUE(lines.contains(QStringLiteral("Errore sync iscrizioni (3f2a…): server unreachable"))) << lines.toStdString();
    EXPECT_FALSE(lines.contains(secret)) << "the tracking identity is written whole";

    // One of two succeeded: the run counts.
    work->failing = {secret};
    // Moves the time so that the recorded 10:05 can only come from this run.
    clock->advance(std::chrono::minutes(5));
    run("subscriptions");
    EXPECT_EQ(manager->getLastRun(subscriptions), QStringLiteral("2025-03-05T10:05:00.000"));

    // The same rules for unsubscribes and statistics; a failure of the whole run is logged too.
    work->failing = {secret, QStringLiteral("id-b")};
    run("unsubscribes");
    EXPECT_EQ(manager->getLastRun(service("unsubscribes")), std::nullopt);
    work->bounceFails = true;
    run("bounce");
    EXPECT_EQ(manager->getLastRun(service("bounce")), std::nullopt);
    EXPECT_TRUE(log.text().contains(QStringLiteral("Errore esecuzione servizio in background (bounce): mailbox list unreadable")));
    // Here the list of identities itself cannot be read, so the run fails before any single
    // identity is tried.
    work->identitiesFail = true;
    run("subscriptions");
    EXPECT_TRUE(log.text().contains(QStringLiteral("Errore esecuzione servizio in background (subscriptions): identity unavailable")));
    // A failed run leaves the record of the last good one as it was, at 10:05.
    EXPECT_EQ(manager->getLastRun(subscriptions), QStringLiteral("2025-03-05T10:05:00.000"));
    // An unknown id ends as a log line; the exception does not reach the caller of runService().
    run("nessuno");
    EXPECT_TRUE(log.text().contains(QStringLiteral("Errore esecuzione servizio in background (nessuno): ")));
}

TEST_F(BackgroundServicesTest, aFailedTimedRunKeepsItsSchedule)
{
    onlyEnable({QStringLiteral("bounce")});
    makeManager(at(2025, 3, 5, 10, 0));
    work->bounceFails = true;
    manager->startAll();
    // Both slots fail, at 10:30 and at 11:00, and the timer is armed again after each of them. A
    // failure neither stops the service nor shifts its slots.
    clock->advanceTo(at(2025, 3, 5, 11, 0));
    EXPECT_EQ(work->timesOf(QStringLiteral("bounce")), (QList<QDateTime>{at(2025, 3, 5, 10, 30), at(2025, 3, 5, 11, 0)}));
    EXPECT_EQ(clock->nextDue(), at(2025, 3, 5, 11, 30));
}

TEST_F(BackgroundServicesTest, oneRunPerServiceAtATime)
{
    onlyEnable({QStringLiteral("bounce")});
    makeManager(at(2025, 3, 5, 10, 0));
    Gate gate;
    work->bounceGate = &gate;
    QSignalSpy changed(manager.get(), &BackgroundServicesManager::changed);

    // A QCoro task starts at the call and runs until it first has to wait, here at the gate, so
    // the service is already marked as running on the next line.
    auto first = manager->runService(QStringLiteral("bounce"));
    EXPECT_TRUE(manager->isServiceRunning(QStringLiteral("bounce")));
    EXPECT_EQ(changed.size(), 1);
    // A second request, and the timer's slot, are lost while the first run goes on.
    QCoro::waitFor(manager->runService(QStringLiteral("bounce")));
    // Arms the 10:30 slot, which passes while the first run still waits. It does no work and is
    // not made up for later; the next one due is 11:00.
    manager->startAll();
    clock->advanceTo(at(2025, 3, 5, 10, 40));
    EXPECT_EQ(work->timesOf(QStringLiteral("bounce")).size(), 1);
    EXPECT_EQ(clock->nextDue(), at(2025, 3, 5, 11, 0));

    // Switched off meanwhile: the run still ends and records itself, and nothing is armed.
    manager->setEnabled(service("bounce"), false);
    gate.open();
    QCoro::waitFor(std::move(first));
    EXPECT_FALSE(manager->isServiceRunning(QStringLiteral("bounce")));
    // The record holds the time at which the run ended, 10:40, not the 10:00 at which it began.
    EXPECT_EQ(manager->getLastRun(service("bounce")), QStringLiteral("2025-03-05T10:40:00.000"));
    EXPECT_EQ(clock->pendingTimers(), 0);
}

TEST_F(BackgroundServicesTest, aTimedRunThatOutlivesStopArmsNothing)
{
    onlyEnable({QStringLiteral("bounce")});
    makeManager(at(2025, 3, 5, 10, 0));
    Gate gate;
    work->bounceGate = &gate;
    manager->startAll();
    clock->advanceTo(at(2025, 3, 5, 10, 30));
    ASSERT_TRUE(manager->isServiceRunning(QStringLiteral("bounce")));
    // Stopping comes while the run waits at the gate, so its end, which would normally arm the
    // next slot, happens after the stop and must leave no timer.
    manager->stopAll();
    gate.open();
    // The timer started this run, so the test holds no task to wait for; qWaitFor() processes
    // events until the service is idle or its time limit passes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager->isServiceRunning(QStringLiteral("bounce")); }));
    EXPECT_EQ(clock->pendingTimers(), 0);
}

TEST(BackgroundActivity, overlappingHoldsKeepItRunningAndAPauseHoldsItStill)
{
    // Collects the callback's values in order, so a repeated switch would show up as well as a
    // missing one.
    QList<bool> switched;
    BackgroundActivity activity([&](bool on) { switched << on; });
    {
        // Held through a pointer so that the test can release it before the scope ends.
        auto oldShell = std::make_unique<BackgroundActivity::Hold>(activity.hold());
        EXPECT_EQ(switched, QList<bool>{true});
        // A language change: the new shell holds before the old one lets go.
        BackgroundActivity::Hold newShell = activity.hold();
        oldShell.reset();
        EXPECT_EQ(switched, QList<bool>{true});
        EXPECT_TRUE(activity.isRunning());
        {
            // A pause switches off although two shells still hold. Holds go on being counted
            // meanwhile, and the end of the pause looks at that count.
            const BackgroundActivity::Hold swap = activity.pause();
            EXPECT_FALSE(activity.isRunning());
            // A shell made during the swap does not start anything.
            BackgroundActivity::Hold another = activity.hold();
            EXPECT_EQ(switched, (QList<bool>{true, false}));
        }
        // The hold made during the pause is destroyed before the pause, in reverse order of
        // declaration. The new shell's hold is still there, so the activity switches on again.
        EXPECT_EQ(switched, (QList<bool>{true, false, true}));
    }
    EXPECT_EQ(switched, (QList<bool>{true, false, true, false}));
    // A pause with no shell leaves it stopped.
    { const BackgroundActivity::Hold swap = activity.pause(); }
    // Without a hold a pause has nothing to stop and nothing to resume, so the callback is not
    // called at either end.
    EXPECT_EQ(switched.size(), 4);
}
