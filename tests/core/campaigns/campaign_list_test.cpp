// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/campaigns/campaign_control.h"
#include "core/campaigns/campaign_list.h"
#include "core/campaigns/campaign_recipient_store.h"
#include "core/campaigns/campaign_status.h"
#include "core/constants/send_states.h"
#include "support/campaign_rows.h"

#include <QCoroTask>
#include <functional>
#include <gtest/gtest.h>

using namespace CampaignRows;

namespace {

// Checks what the campaign list shows and what its actions change: counts per campaign and group,
// moves between groups, deletion, retry, editing and the refusal to start. The tests write
// campaigns and recipients as rows, act through the list store, then load again and compare. One
// long test applies a series of writes and after each step compares the stored counts, as read by
// the list and by the recipient store, with a count made directly from the rows. The last test
// needs no database, since it covers only the texts for states and dates.
class CampaignListTest : public ::testing::Test
{
protected:
    CampaignListTest()
        : store(database.helper())
    {
    }

    DbConnection &db() { return database.db(); }

    qint64 group(const QString &name)
    {
        return store.createGroup(name, QStringLiteral("2025-03-01T10:00:00.000"));
    }

    // An absent schedule or account is passed on as absent. The message is created first because
    // the campaign refers to it by id, and its subject contains the name so that a test can
    // recognise it.
    qint64 campaign(const QString &name, std::optional<QString> scheduled, std::optional<qint64> account = {})
    {
        return addCampaign(db(), {.messageId = addMessage(db(), QStringLiteral("Oggetto ") + name, QStringLiteral("<p>x</p>")),
                                  .accountId = account,
                                  .name = name,
                                  .scheduledFor = scheduled});
    }

    // Each tuple is state, read flag and click flag. The rows are first inserted and then updated
    // one by one, so the stored counts have to follow updates as well as inserts before any figure
    // is right.
    void recipients(qint64 campaignId, const QList<std::tuple<QString, int, int>> &rows)
    {
        const QList<qint64> ids = addNumberedRecipients(db(), campaignId, int(rows.size()));
        for (int i = 0; i < rows.size(); ++i)
            db().execute(QStringLiteral("UPDATE IN02_CONTATTI_INVIO SET IN02_STATO_INVIO = ?, IN02_LETTO = ?, "
                                        "IN02_CLICCATO = ? WHERE IN02_ID = ?"),
                         {std::get<0>(rows[i]), std::get<1>(rows[i]), std::get<2>(rows[i]), ids[i]});
    }

    // Returns a reference into the list it is given. With a list loaded on the spot, the caller
    // must copy the row or read its field within the same statement, as the tests here do; a
    // reference may be kept only for a named list.
    const CampaignRow &row(const CampaignList &list, qint64 id)
    {
        for (const CampaignRow &each : list.campaigns)
            if (each.id == id)
                return each;
        // Static, so the returned reference stays valid after a miss.
        static const CampaignRow none;
        // Records the failure and carries on. The fatal GoogleTest macros contain a plain return
        // and cannot be used in a function that returns a value.
        ADD_FAILURE() << "campaign " << id << " not listed";
        return none;
    }

    TestDatabase database;
    CampaignListStore store;
};

}

TEST_F(CampaignListTest, listCountsEachCampaignsRecipientsAndOrdersGroupsAndDates)
{
    // Created before the other group, so the expected order of the two cannot come from creation
    // order.
    group(QStringLiteral("autunno"));
    const qint64 upper = group(QStringLiteral("Zeta"));
    const qint64 account = addAccount(db(), {.senderEmail = QStringLiteral("news@corvane.test")});
    const qint64 old = campaign(QStringLiteral("Vecchia"), QStringLiteral("2025-01-10T09:00:00.000"), account);
    // The account id matches no row. The campaign must still be listed, only without a sender
    // address.
    const qint64 recent = campaign(QStringLiteral("Recente"), QStringLiteral("2025-03-10T09:00:00.000"), 9999);
    const qint64 undated = campaign(QStringLiteral("Senza data"), std::nullopt);
    store.moveToGroup({recent}, upper);
    recipients(old, {{RecipientState::inviato, 1, 1}, {RecipientState::inviato, 1, 0}, {RecipientState::fallito, 0, 0},
                     {RecipientState::daInviare, 0, 0}});
    // A campaign whose message row is gone is not listed.
    const qint64 orphanMessage = addMessage(db(), QStringLiteral("x"), QStringLiteral("x"));
    addCampaign(db(), {.messageId = orphanMessage, .name = QStringLiteral("Orfana")});
    db().execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
    db().execute(QStringLiteral("DELETE FROM ME01_MESSAGGI_INVIATI WHERE ME01_ID = ?"), {orphanMessage});
    db().execute(QStringLiteral("PRAGMA foreign_keys = ON"));

    const CampaignList list = store.load();
    ASSERT_EQ(list.groups.size(), 2);
    // Bytes order: an upper-case initial sorts first.
    EXPECT_EQ(list.groups[0].nome, QStringLiteral("Zeta"));
    QList<qint64> order;
    for (const CampaignRow &each : list.campaigns)
        order << each.id;
    // Latest date first and the undated campaign last, although it was created after the others.
    EXPECT_EQ(order, (QList<qint64>{recent, old, undated}));

    const CampaignRow &counted = row(list, old);
    EXPECT_EQ(counted.inviati, 2);
    EXPECT_EQ(counted.letture, 2);
    EXPECT_EQ(counted.click, 1);
    EXPECT_EQ(counted.falliti, 1);
    EXPECT_EQ(counted.totali, 4);
    EXPECT_EQ(counted.emailMittente, QStringLiteral("news@corvane.test"));
    EXPECT_EQ(counted.oggetto, QStringLiteral("Oggetto Vecchia"));
    const CampaignRow &empty = row(list, recent);
    EXPECT_EQ(empty.nomeGruppo, QStringLiteral("Zeta"));
    // No value rather than 0: a campaign without recipients has nothing to count, while its total
    // is still reported as 0.
    EXPECT_FALSE(empty.letture);
    EXPECT_FALSE(empty.emailMittente); // its account no longer exists
    EXPECT_EQ(empty.totali, 0);

    // The order is sent, failed, queued, read, clicked. Of the four recipients two were sent, one
    // failed and one waits; both sent ones were read and one was clicked.
    EXPECT_EQ(store.figures(old), (CampaignFigures{2, 1, 1, 2, 1}));
    EXPECT_EQ(store.figures(recent), CampaignFigures{});

    // The screen's read, off the event loop on a connection of its own, lists the same.
    const CampaignList offLoop = QCoro::waitFor(store.loadInBackground());
    EXPECT_EQ(offLoop.groups, list.groups);
    EXPECT_EQ(offLoop.campaigns, list.campaigns);
}

TEST_F(CampaignListTest, groupFiguresAndGroupChangesTouchOnlyTheGroupColumn)
{
    const qint64 spring = group(QStringLiteral("Primavera"));
    const qint64 a = campaign(QStringLiteral("A"), QStringLiteral("2025-03-01T09:00:00.000"));
    const qint64 b = campaign(QStringLiteral("B"), QStringLiteral("2025-03-02T09:00:00.000"));
    recipients(a, {{RecipientState::inviato, 1, 1}, {RecipientState::fallito, 0, 0}});
    recipients(b, {{RecipientState::inviato, 0, 0}});
    store.moveToGroup({a, b}, spring);

    const GroupDetails details = CampaignListStore::groupDetails(store.load(), spring);
    // Sums over both campaigns: two campaigns, two sent, and one each failed, read and clicked.
    // The failed recipient belongs to the first campaign only, so the figures do add up across the
    // group.
    EXPECT_EQ(details, (GroupDetails{spring, QStringLiteral("Primavera"), 2, 2, 1, 1, 1}));
    // An id that matches no group yields the fallback name, so a caller gets a usable title
    // instead of an error.
    EXPECT_EQ(CampaignListStore::groupDetails(store.load(), 4242).nome, QStringLiteral("Gruppo"));

    store.removeFromGroup(a);
    EXPECT_EQ(CampaignListStore::groupDetails(store.load(), spring).campaignsCount, 1);
    store.removeFromGroup(b);
    // The group stays, empty.
    EXPECT_EQ(store.load().groups.size(), 1);

    // Both campaigns are put back first, so that dissolving acts on a filled group. It must remove
    // the group row and clear the link in the campaigns, not delete them.
    store.moveToGroup({a, b}, spring);
    store.dissolveGroup(spring);
    const CampaignList after = store.load();
    EXPECT_TRUE(after.groups.isEmpty());
    for (const CampaignRow &each : after.campaigns)
        EXPECT_FALSE(each.idGruppo);
    // Recipients and their figures are untouched.
    EXPECT_EQ(store.figures(a).totalSent, 1);
}

TEST_F(CampaignListTest, deletingACampaignsMessageTakesItsRecipientsAlong)
{
    const qint64 id = campaign(QStringLiteral("Da eliminare"), std::nullopt);
    recipients(id, {{RecipientState::inviato, 0, 0}, {RecipientState::daInviare, 0, 0}});
    const CampaignRow listed = row(store.load(), id);
    // Takes the id of the message, not of the campaign. The two are different numbers in different
    // tables, so passing the campaign id could hit another campaign's message.
    store.deleteCampaign(listed.messaggioId);
    EXPECT_TRUE(store.load().campaigns.isEmpty());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM IN02_CONTATTI_INVIO")).toInt(), 0);
}

TEST_F(CampaignListTest, retryResetsOnlyFailedRecipientsAndClearsTheirError)
{
    const qint64 id = campaign(QStringLiteral("Ritenta"), std::nullopt);
    recipients(id, {{RecipientState::fallito, 0, 0}, {RecipientState::inviato, 0, 0}, {RecipientState::fallito, 0, 0}});
    // Written to all three rows, including the sent one. After the retry two rows have no error
    // text, which shows that the sent recipient kept its own.
    db().execute(QStringLiteral("UPDATE IN02_CONTATTI_INVIO SET IN02_DETTAGLIO_ERRORE = 'rifiutato'"));
    EXPECT_EQ(store.resetFailed(id), 2);
    // The two failed recipients are queued again and the sent one is untouched, giving 1 sent, 0
    // failed and 2 queued.
    EXPECT_EQ(store.figures(id), (CampaignFigures{1, 0, 2, 0, 0}));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM IN02_CONTATTI_INVIO WHERE IN02_DETTAGLIO_ERRORE IS NULL")).toInt(), 2);
}

// The counts the screen reads are kept per campaign as recipient rows change. After every kind of
// write that reaches them (a launch's copies, the send loop, statistics syncs, a retry, a move,
// deletes) the listed and panel figures, and the summaries the recipient log and the reports
// read, equal a fresh count of the rows.
TEST_F(CampaignListTest, keptCountsFollowEveryWriteToTheRecipients)
{
    CampaignRecipientStore summaries(database.helper());
    const qint64 a = campaign(QStringLiteral("A"), QStringLiteral("2025-03-01T09:00:00.000"));
    const qint64 b = campaign(QStringLiteral("B"), QStringLiteral("2025-03-02T09:00:00.000"));
    const qint64 idle = campaign(QStringLiteral("Senza destinatari"), std::nullopt);
    // Filled by the first step and used by the later ones, so the steps depend on one another and
    // must run in the order listed.
    QList<qint64> rowsOfA;
    // Changes rows directly with SQL, bypassing the store. The counts therefore have to be kept by
    // the database side of the write, not by a particular method.
    const auto set = [&](const QString &assignments, const QList<qint64> &ids) {
        for (qint64 id : ids)
            db().execute(QStringLiteral("UPDATE IN02_CONTATTI_INVIO SET %1 WHERE IN02_ID = ?").arg(assignments), {id});
    };
    struct Step
    {
        const char *name;
        std::function<void()> write;
    };
    // After the second step, campaign A has rows 0 to 2 sent, 3 and 4 failed and 5 queued. Then
    // rows 0 and 1 are read, row 1 is clicked, and the read flag of row 2 becomes NULL, which must
    // count as unread and not turn a sum into NULL.
    const Step steps[] = {
        {"copies written", [&] {
             rowsOfA = addNumberedRecipients(db(), a, 6);
             addNumberedRecipients(db(), b, 3);
         }},
        {"sent and failed by the loop", [&] {
             set(QStringLiteral("IN02_STATO_INVIO = 'INVIATO', IN02_DATA_INVIO = '2025-03-01T09:01:00.000'"),
                 rowsOfA.mid(0, 3));
             set(QStringLiteral("IN02_STATO_INVIO = 'FALLITO', IN02_DETTAGLIO_ERRORE = '550'"), rowsOfA.mid(3, 2));
         }},
        {"reads and clicks synced", [&] {
             set(QStringLiteral("IN02_LETTO = 1"), rowsOfA.mid(0, 2));
             set(QStringLiteral("IN02_CLICCATO = 1"), rowsOfA.mid(1, 1));
             set(QStringLiteral("IN02_LETTO = NULL"), rowsOfA.mid(2, 1));
         }},
        {"the same values written again", [&] { set(QStringLiteral("IN02_LETTO = 1"), rowsOfA.mid(0, 2)); }},
        {"a column the counts ignore", [&] { set(QStringLiteral("IN02_DETTAGLIO_ERRORE = 'x'"), rowsOfA); }},
        {"failed ones retried", [&] { EXPECT_EQ(store.resetFailed(a), 2); }},
        {"a row moved to the other campaign", [&] { set(QStringLiteral("IN02_ID_INVIO_IN01 = %1").arg(b), rowsOfA.mid(0, 1)); }},
        {"a row deleted", [&] {
             db().execute(QStringLiteral("DELETE FROM IN02_CONTATTI_INVIO WHERE IN02_ID = ?"), {rowsOfA[1]});
         }},
        {"a campaign deleted", [&] { store.deleteCampaign(row(store.load(), b).messaggioId); }},
    };
    // The independent reference: it reads only the recipient rows and none of the kept counts. A
    // comparison yields 1 or 0 in SQLite, so its sum is a count. Summing no rows gives NULL, hence
    // the ifnull, and an aggregate without grouping returns one row even then, so the dereference
    // holds for an empty campaign.
    const auto recount = [&](qint64 campaignId) {
        return *db().rawQueryFirst(
            QStringLiteral("SELECT COUNT(*) AS total, ifnull(SUM(IN02_STATO_INVIO = 'INVIATO'), 0) AS sent,"
                           " ifnull(SUM(IN02_STATO_INVIO = 'FALLITO'), 0) AS failed,"
                           " ifnull(SUM(IN02_STATO_INVIO = 'DA_INVIARE'), 0) AS queued,"
                           " ifnull(SUM(IN02_LETTO), 0) AS opened, ifnull(SUM(IN02_CLICCATO), 0) AS clicked"
                           " FROM IN02_CONTATTI_INVIO WHERE IN02_ID_INVIO_IN01 = ?"),
            {campaignId});
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.write();
        // Read after the step's write and compared in number with the list, so a deleted campaign
        // has to vanish from both at once.
        const QList<CampaignSummary> summarised = summaries.campaigns();
        EXPECT_EQ(summarised.size(), store.load().campaigns.size());
        for (const CampaignSummary &summary : summarised) {
            SCOPED_TRACE(summary.nomeCampagna.value_or(QString()).toStdString());
            const DbRow counted = recount(summary.id);
            auto value = [&](const char *key) { return counted.value(QLatin1String(key)).toInt(); };
            EXPECT_EQ(summary.recipients, value("total"));
            EXPECT_EQ(summary.totalSent, value("sent"));
            EXPECT_EQ(summary.totalFailed, value("failed"));
            EXPECT_EQ(summary.totalOpened, value("opened"));
            EXPECT_EQ(summary.totalClicked, value("clicked"));
            // The single lookup must agree with the entry from the full listing.
            const std::optional<CampaignSummary> one = summaries.campaign(summary.id);
            ASSERT_TRUE(one.has_value());
            EXPECT_EQ(one->recipients, summary.recipients);
            EXPECT_EQ(one->totalOpened, summary.totalOpened);
        }
        for (const CampaignRow &listed : store.load().campaigns) {
            SCOPED_TRACE(listed.nomeCampagna.toStdString());
            const DbRow counted = recount(listed.id);
            auto value = [&](const char *key) { return counted.value(QLatin1String(key)).toInt(); };
            EXPECT_EQ(listed.totali, value("total"));
            EXPECT_EQ(listed.inviati, value("sent"));
            EXPECT_EQ(listed.falliti, value("failed"));
            EXPECT_EQ(listed.letture.value_or(0), value("opened"));
            EXPECT_EQ(listed.click.value_or(0), value("clicked"));
            // The read figure is present exactly when the campaign has recipients. The comparisons
            // above use 0 for a missing value and would not notice the difference.
            EXPECT_EQ(listed.letture.has_value(), value("total") > 0);
            EXPECT_EQ(store.figures(listed.id),
                      (CampaignFigures{value("sent"), value("failed"), value("queued"), value("opened"), value("clicked")}));
        }
    }
    // What the steps left of A, spelled out once: one sent (its read flag cleared), the two
    // retried and the one never sent waiting.
    EXPECT_EQ(store.figures(a), (CampaignFigures{1, 0, 3, 0, 0}));
    EXPECT_EQ(store.figures(idle), CampaignFigures{});
    // B went in the last step, including the row it had taken over from A.
    EXPECT_FALSE(summaries.campaign(b).has_value());
    // Nothing is left counted for the deleted campaign.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM IN03_CONTEGGI_INVIO WHERE IN03_ID_INVIO_IN01 = ?"), {b})
                  .toInt(),
              0);
}

TEST_F(CampaignListTest, editWritesTheMessageAndTheCampaignAndKeepsTheSenderWhenNoneIsChosen)
{
    const qint64 account = addAccount(db(), {});
    const qint64 id = campaign(QStringLiteral("Prima"), std::nullopt, account);
    const CampaignRow listed = row(store.load(), id);
    // The last field is the chosen sender. Leaving it empty means no new choice, so the campaign
    // must keep the account it already has.
    store.saveEdit({id, listed.messaggioId, QStringLiteral("Dopo"), QStringLiteral("Nuovo oggetto"),
                    QStringLiteral("<p>nuovo</p>"), std::nullopt});
    const CampaignRow edited = row(store.load(), id);
    EXPECT_EQ(edited.nomeCampagna, QStringLiteral("Dopo"));
    EXPECT_EQ(edited.oggetto, QStringLiteral("Nuovo oggetto"));
    EXPECT_EQ(store.messageHtml(edited.messaggioId), QStringLiteral("<p>nuovo</p>"));
    EXPECT_EQ(edited.idMittente, account);
    EXPECT_EQ(edited.stato, CampaignState::programmato);

    const qint64 other = addAccount(db(), {.verified = 0, .name = QStringLiteral("Non verificato")});
    // Only verified accounts are offered, plus the campaign's own even when it is not.
    EXPECT_EQ(store.senderAccounts(std::nullopt).size(), 1);
    // Passing the campaign's current account adds it to the offer although it is unverified;
    // otherwise an edit could not show the sender in use.
    EXPECT_EQ(store.senderAccounts(other).size(), 2);
}

// A start from the screen is refused as the scheduler refuses one, before anything starts.
TEST_F(CampaignListTest, startIsRefusedForAMissingOrUnverifiedSenderAndForBrevoWithInlinePictures)
{
    const qint64 verified = addAccount(db(), {});
    const qint64 unverified = addAccount(db(), {.verified = 0});
    const qint64 brevo = addAccount(db(), {.kind = QStringLiteral("BREVO")});
    // Shared by two cases below: the same message is refused for the Brevo account and accepted
    // for the verified SMTP one, so the refusal depends on the pair and not on the content alone.
    const qint64 pictures = addMessage(db(), QStringLiteral("s"), QStringLiteral("<img src=\"data:image/png;base64,AA\">"));
    struct Case
    {
        const char *name;
        std::optional<qint64> account;
        qint64 message;
        bool refused;
    };
    const qint64 plain = addMessage(db(), QStringLiteral("s"), QStringLiteral("<p>x</p>"));
    const Case cases[] = {
        {"verified account", verified, plain, false},
        {"no account", std::nullopt, plain, true},
        {"deleted account", 9999, plain, true},
        {"unverified account", unverified, plain, true},
        {"Brevo with inline pictures", brevo, pictures, true},
        {"verified SMTP with inline pictures", verified, pictures, false},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        // A new campaign per case, so the answer depends only on the account and message of that
        // case.
        const qint64 id = addCampaign(db(), {.messageId = each.message, .accountId = each.account,
                                             .name = QStringLiteral("Campagna")});
        const std::optional<QString> refusal = ServiceCampaignControl::startRefusal(database.helper(), id);
        EXPECT_EQ(refusal.has_value(), each.refused);
        if (refusal) {
            // The refusal has to name the campaign in its text, so whoever reads it can tell which
            // one did not start.
            EXPECT_TRUE(refusal->contains(QStringLiteral("«Campagna»")));
        }
    }
}

TEST(CampaignStatusTest, labelsTooltipsAndDates)
{
    struct Case
    {
        QString state;
        QString label;
    };
    // A known state is recognised in lower case too, while an unknown one is shown exactly as
    // stored, so an unexpected value stays visible.
    const Case cases[] = {
        {QStringLiteral("IN_ATTESA"), QStringLiteral("In attesa")},
        {QStringLiteral("pausa"), QStringLiteral("In pausa")},
        {QStringLiteral("SOSPESO"), QStringLiteral("Sospeso")},
        {QStringLiteral("Strano"), QStringLiteral("Strano")},
        {QString(), QString()},
    };
    for (const Case &each : cases)
        EXPECT_EQ(CampaignStatus::label(each.state), each.label) << each.state.toStdString();
    // The tooltip joins label and scheduled time, down to the minute.
    EXPECT_EQ(CampaignStatus::tooltip(QStringLiteral("IN_ATTESA"), QStringLiteral("2025-03-05T09:07:00.000")),
              QStringLiteral("In attesa: Programmata per il 05/03/2025 09:07."));
    // Text that is not a date becomes a dash inside the tooltip, whereas formatDate returns such
    // text unchanged, as the last line of this test shows.
    EXPECT_EQ(CampaignStatus::tooltip(QStringLiteral("IN_ATTESA"), QStringLiteral("domani")),
              QStringLiteral("In attesa: Programmata per il -."));
    EXPECT_EQ(CampaignStatus::tooltip(QStringLiteral("Strano"), std::nullopt), QStringLiteral("Strano"));
    // This format keeps the seconds, unlike the tooltip. Blank text and a missing value both give
    // a dash.
    EXPECT_EQ(CampaignStatus::formatDate(QStringLiteral("2025-03-05T09:07:03.000")), QStringLiteral("05/03/2025 09:07:03"));
    EXPECT_EQ(CampaignStatus::formatDate(QStringLiteral("  ")), QStringLiteral("-"));
    EXPECT_EQ(CampaignStatus::formatDate(std::nullopt), QStringLiteral("-"));
    EXPECT_EQ(CampaignStatus::formatDate(QStringLiteral("ieri")), QStringLiteral("ieri"));
}
