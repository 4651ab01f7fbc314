// SPDX-License-Identifier: GPL-3.0-or-later
// The whole road of a campaign over the real send loop and an SMTP peer: contacts frozen by a
// launch, the counters the campaigns screen reads moving, pause, resume, a retry of the failed
// recipient, completion; and a scheduled launch started by the scheduler over the fake clock.
#include "core/campaigns/campaign_launch.h"
#include "core/campaigns/campaign_list.h"
#include "core/constants/send_states.h"
#include "core/services/scheduled_campaigns_service.h"
#include "core/services/send_loop_fixture.h"
#include "support/smtp_peer.h"

using namespace CampaignRows;

namespace {

// A campaign is launched over contacts in one folder, sent by the real loop to a local SMTP peer,
// and watched through the list store, as the campaigns screen would read it. The launcher and the
// scheduler hand campaigns to the same send service, while the store changes states and reads the
// figures back from the database. Launch times, schedule and waits hang on the fixture's fake
// clock, so a test moves time forward itself instead of sleeping.
class CampaignRoadTest : public SendLoopTest
{
protected:
    CampaignRoadTest()
        : launcher(database.helper(), *service)
        , store(database.helper())
    {
        folder = db().insert(QStringLiteral("CA01_CARTELLE"), {{QStringLiteral("CA01_NOME"), QStringLiteral("Clienti")}});
        // Three contacts are the basis of every figure below. The second is the address one of the
        // peers is told to reject.
        for (const QString &email : {QStringLiteral("anna@example.test"), QStringLiteral("refused@example.test"),
                                     QStringLiteral("carlo@example.test")})
            db().insert(QStringLiteral("CO01_CONTATTI"),
                        {{QStringLiteral("CO01_EMAIL"), email}, {QStringLiteral("CO01_ID_CARTELLA_CA01"), folder}});
    }

    CampaignLaunchRequest request(qint64 account)
    {
        CampaignLaunchRequest request;
        request.name = QStringLiteral("Marzo");
        request.subject = QStringLiteral("Ciao {{NOME}}");
        request.html = QStringLiteral("<p>Novità</p>");
        request.senderId = account;
        request.audience.folderId = folder;
        // The launch takes its time from the fake clock, the same one the scheduled time is worked
        // out from, so the two stay comparable.
        request.now = clock.now();
        return request;
    }

    // Each call loads the list again, so a row kept from an earlier call does not follow later
    // changes. A missing campaign records a failure and returns a default row, which lets the test
    // carry on to its other checks.
    CampaignRow listed(qint64 id)
    {
        for (const CampaignRow &row : store.load().campaigns)
            if (row.id == id)
                return row;
        ADD_FAILURE() << "campaign " << id << " not listed";
        return {};
    }

    CampaignLauncher launcher;
    CampaignListStore store;
    qint64 folder = 0;
};

}

TEST_F(CampaignRoadTest, launchedCampaignSendsPausesResumesRetriesAndCompletes)
{
    SmtpPeer refusing({.rejectRecipients = {QStringLiteral("refused@example.test")}});
    const qint64 account = addAccount(db(), {.port = refusing.port(), .delayMs = 1000});
    const CampaignLaunchResult launched = QCoro::waitFor(launcher.launch(request(account)));
    ASSERT_TRUE(launched.campaignId);
    const qint64 id = *launched.campaignId;
    ASSERT_TRUE(service->isCampaignRunning(id));

    // After the first send the loop waits out the account's delay: the pause lands before the next.
    ASSERT_TRUE(waitUntilSleepingOrEnded(id));
    EXPECT_EQ(listed(id).stato, CampaignState::inCorso);
    EXPECT_EQ(listed(id).inviati, 1);
    // A pause takes two steps, the stored state and then the running loop. The campaign reads as
    // sospeso only after the loop has been driven to its end.
    store.setState(id, CampaignState::pausa);
    service->pauseCampaign(id);
    driveToEnd(id);
    EXPECT_EQ(listed(id).stato, CampaignState::sospeso);
    // One of the three was sent before the pause, so two are still queued and nothing was lost.
    EXPECT_EQ(store.figures(id).totalQueued, 2);

    // Setting the campaign back to programmato comes before running it again, both for this resume
    // and for the retry below. The resumed run adds one success and one refusal: 2 sent and 1
    // failed.
    store.setState(id, CampaignState::programmato);
    runToEnd(id);
    CampaignRow done = listed(id);
    EXPECT_EQ(done.stato, CampaignState::completato);
    EXPECT_EQ(done.inviati, 2);
    EXPECT_EQ(done.falliti, 1);

    // The failed recipient goes out again through a server that takes it.
    SmtpPeer accepting({});
    // The second peer listens on its own port, so the sender account has to be pointed at it or
    // the retry would reach the refusing one again.
    db().execute(QStringLiteral("UPDATE AC01_ACCOUNT_MITTENTI SET AC01_PORTA_SMTP = ?"), {accepting.port()});
    // The return value is the number of recipients put back, here only the refused one.
    EXPECT_EQ(store.resetFailed(id), 1);
    store.setState(id, CampaignState::programmato);
    runToEnd(id);
    done = listed(id);
    EXPECT_EQ(done.stato, CampaignState::completato);
    EXPECT_EQ(done.inviati, 3);
    EXPECT_EQ(done.falliti, 0);
    // The refusing peer holds just the two messages it accepted. The single message at the other
    // peer shows that a retry does not send again to those already served.
    EXPECT_EQ(refusing.messages().size(), 2);
    ASSERT_EQ(accepting.messages().size(), 1);
    EXPECT_EQ(accepting.messages()[0].envelope.value(QStringLiteral("rcpt_tos")).toArray().first().toString(),
              QStringLiteral("refused@example.test"));
}

TEST_F(CampaignRoadTest, scheduledLaunchIsStartedByTheSchedulerWhenDue)
{
    SmtpPeer peer({});
    const qint64 account = addAccount(db(), {.port = peer.port()});
    CampaignLaunchRequest later = request(account);
    // Five minutes on the fake clock. The two advances below add up to 240 + 61 = 301 seconds, one
    // past the due time.
    later.scheduledAt = clock.now().addSecs(5 * 60);
    const qint64 id = *QCoro::waitFor(launcher.launch(later)).campaignId;
    EXPECT_EQ(listed(id).stato, CampaignState::inAttesa);
    EXPECT_FALSE(service->isCampaignRunning(id));

    ScheduledCampaignsService scheduler(database.helper(), PreferencesService::instance(), *service, clock);
    scheduler.start();
    // Passes before the time start nothing.
    clock.advanceTo(clock.now().addSecs(4 * 60));
    EXPECT_EQ(listed(id).stato, CampaignState::inAttesa);
    clock.advanceTo(clock.now().addSecs(61));
    // The start is not expected to be finished when the clock call returns, so the event loop is
    // run until the state changes or the wait times out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed(id).stato != CampaignState::inAttesa; }));
    scheduler.stop();
    driveToEnd(id);
    EXPECT_EQ(listed(id).stato, CampaignState::completato);
    EXPECT_EQ(peer.messages().size(), 3);
}
