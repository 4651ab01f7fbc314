// SPDX-License-Identifier: GPL-3.0-or-later
// A process killed while it sends: nothing resumes the campaign by itself, the next start-up
// suspends it, resuming it finishes it, and no outcome written before the kill is lost.
#include "send_loop_fixture.h"

#include "core/constants/send_states.h"
#include "support/smtp_peer.h"

#include <QJsonArray>
#include <QProcess>

using namespace CampaignRows;

namespace {

int rowsIn(DbConnection &db, qint64 campaign, const QString &state)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM IN02_CONTATTI_INVIO WHERE IN02_ID_INVIO_IN01 = ? AND IN02_STATO_INVIO = ?"),
                     {campaign, state})
        .toInt();
}

}

TEST_F(SendLoopTest, campaignKilledMidRunIsSuspendedAtStartUpAndResumedWithoutLoss)
{
    constexpr int recipients = 120;
    SmtpPeer peer({});
    const qint64 account = addAccount(db(), {.port = peer.port(), .delayMs = 20});
    const qint64 campaign = addCampaign(
        db(), {.messageId = addMessage(db(), QStringLiteral("Oggetto {{NOME}}"), QStringLiteral("<p>Ciao</p>")), .accountId = account});
    addNumberedRecipients(db(), campaign, recipients);

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QStringLiteral(CORVANE_SEND_LOOP_CHILD), {database.path(), QString::number(campaign)});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.messages().size() >= 30 || child.state() == QProcess::NotRunning; }, 60000));
    ASSERT_EQ(child.state(), QProcess::Running) << "the child ended before it could be killed";
    child.kill(); // SIGKILL: no handler, no clean-up
    ASSERT_TRUE(child.waitForFinished());
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    // Left as the killed process had it: running, with outcomes up to the kill.
    EXPECT_EQ(campaignState(db(), campaign), CampaignState::inCorso);
    const int sentBeforeKill = rowsIn(db(), campaign, RecipientState::inviato);
    EXPECT_GE(sentBeforeKill, 29);
    EXPECT_GT(rowsIn(db(), campaign, RecipientState::daInviare), 0);

    // This process stands for the next start-up: no loop runs here, so the campaign is suspended.
    EXPECT_EQ(service->suspendInterruptedCampaigns(), 1);
    EXPECT_EQ(campaignState(db(), campaign), CampaignState::sospeso);
    EXPECT_EQ(rowsIn(db(), campaign, RecipientState::inviato), sentBeforeKill);

    db().execute(QStringLiteral("UPDATE IN01_INVII SET IN01_STATO = 'PROGRAMMATO'"));
    runToEnd(campaign);

    EXPECT_EQ(campaignState(db(), campaign), CampaignState::completato);
    for (const Outcome &row : outcomes(db(), campaign)) {
        EXPECT_EQ(row.state, RecipientState::inviato) << row.email.toStdString();
        EXPECT_FALSE(row.sentAt.isNull()) << row.email.toStdString();
    }
    QMap<QString, int> copies;
    for (const SmtpPeer::Received &message : peer.messages())
        ++copies[message.envelope.value(QStringLiteral("rcpt_tos")).toArray().at(0).toString()];
    EXPECT_EQ(copies.size(), recipients);
    // Only the recipient in flight at the kill may have been sent twice.
    int twice = 0;
    for (int n : std::as_const(copies)) {
        EXPECT_LE(n, 2);
        twice += n == 2;
    }
    EXPECT_LE(twice, 1);
}

TEST_F(SendLoopTest, startUpLeavesCampaignsThatThisProcessSendsAlone)
{
    SmtpPeer peer({});
    const qint64 account = addAccount(db(), {.port = peer.port(), .delayMs = 1000});
    const qint64 message = addMessage(db(), QStringLiteral("Oggetto"), QStringLiteral("<p>Ciao</p>"));
    const qint64 running = addCampaign(db(), {.messageId = message, .accountId = account});
    const qint64 orphan = addCampaign(db(), {.messageId = message, .accountId = account, .state = CampaignState::inCorso});
    const qint64 paused = addCampaign(db(), {.messageId = message, .accountId = account, .state = CampaignState::pausa});
    addNumberedRecipients(db(), running, 2);
    start(running);
    ASSERT_TRUE(waitUntilSleepingOrEnded(running));

    EXPECT_EQ(service->suspendInterruptedCampaigns(), 1);
    EXPECT_EQ(campaignState(db(), running), CampaignState::inCorso);
    EXPECT_EQ(campaignState(db(), orphan), CampaignState::sospeso);
    EXPECT_EQ(campaignState(db(), paused), CampaignState::pausa);
    driveToEnd(running);
}
