// SPDX-License-Identifier: GPL-3.0-or-later
// The recipient log's rows, its read and click rules, chips, search and dates, and the figures
// a campaign's reports start from.
#include "core/campaigns/campaign_recipient_store.h"
#include "core/campaigns/recipient_log.h"
#include "core/reports/campaign_report.h"
#include "core/campaigns/recipient_log_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

namespace Filter = RecipientLogFilter;

// Most tests here write raw recipient columns, opens and clicks through the fixture, read them
// back through the store as RecipientRecord rows, and compare the result with the read, click,
// chip and search rules. The same rules are then checked against the counts and id listings the
// store computes itself, so the two ways of answering must not drift apart. The fixture's
// campaignId owns the rows, and campaignId + 1 stands for a campaign without any. Report figures
// are checked in two steps, first from a stored campaign to a report input, then from an input to
// its rates.
class CampaignRecipientsTest : public RecipientLogFixture
{
protected:
    const RecipientRecord &byEmail(const QList<RecipientRecord> &rows, const QString &email)
    {
        for (const RecipientRecord &row : rows) {
            if (row.email == email)
                return row;
        }
        ADD_FAILURE() << email.toStdString();
        return rows.first();
    }
};

TEST_F(CampaignRecipientsTest, theLogReadsEveryRecipientInOrderWithTheFiguresOfItsOpensAndClicks)
{
    // The read and click columns are set to an explicit NULL: the row must still come back with 0
    // in both, so NULL means not read and not clicked.
    const qint64 first = addRecipient(QStringLiteral("anna@example.test"),
                                      {{QStringLiteral("IN02_STATO_INVIO"), QStringLiteral("INVIATO")},
                                       {QStringLiteral("IN02_DATA_INVIO"), QStringLiteral("2024-03-05T09:07:03")},
                                       {QStringLiteral("IN02_LETTO"), QVariant()},
                                       {QStringLiteral("IN02_CLICCATO"), QVariant()}});
    const qint64 second = addRecipient(QStringLiteral("bruno@example.test"),
                                       {{QStringLiteral("IN02_STATO_INVIO"), QStringLiteral("INVIATO")},
                                        {QStringLiteral("IN02_LETTO"), 1},
                                        {QStringLiteral("IN02_CLICCATO"), 1}});
    // The later open is stored first. The expected first-open date, 11:00 on the 5th, comes out
    // only if the smallest date is taken and not the first row.
    addOpen(second, QStringLiteral("2024-03-06T10:00:00"));
    addOpen(second, QStringLiteral("2024-03-05T11:00:00"));
    // The clicks are stored against their dates too: b at 12:00, then a at 11:30. The first-click
    // date must therefore come from a while the first URL comes from b, so the two fields may
    // describe different clicks.
    addClick(second, QStringLiteral("https://shop.example/b"), QStringLiteral("2024-03-05T12:00:00"));
    addClick(second, QStringLiteral("https://shop.example/a"), QStringLiteral("2024-03-05T11:30:00"));

    const QList<RecipientRecord> rows = store.recipients(campaignId);

    // Fatal on purpose, because the checks below index into the list.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].id, first);
    EXPECT_EQ(rows[0].letto, 0);
    EXPECT_EQ(rows[0].cliccato, 0);
    EXPECT_EQ(rows[0].countAperture, 0);
    // Without opens or clicks the date and the URL are absent optionals, not empty strings, and
    // callers can tell the two apart.
    EXPECT_FALSE(rows[0].dataPrimaApertura.has_value());
    EXPECT_FALSE(rows[0].primoUrlCliccato.has_value());
    // The send date travels as the stored text, with no parsing or reformatting at this level.
    EXPECT_EQ(rows[0].data, QStringLiteral("2024-03-05T09:07:03"));
    EXPECT_EQ(rows[1].id, second);
    EXPECT_EQ(rows[1].countAperture, 2);
    EXPECT_EQ(rows[1].countClick, 2);
    EXPECT_EQ(rows[1].dataPrimaApertura, QStringLiteral("2024-03-05T11:00:00"));
    EXPECT_EQ(rows[1].dataPrimoClick, QStringLiteral("2024-03-05T11:30:00"));
    // The first click stored, not the earliest by date.
    EXPECT_EQ(rows[1].primoUrlCliccato, QStringLiteral("https://shop.example/b"));
    EXPECT_TRUE(store.recipients(campaignId + 1).isEmpty());
}

// Each case stores one combination of state and tracking columns and checks three rules against
// it. A failed state overrides every sign of tracking, and its case does not matter.
TEST_F(CampaignRecipientsTest, readAndClickRulesFollowTheStateAndEverySignOfTracking)
{
    struct Case
    {
        const char *name;
        QVariantMap columns;
        // The list and the journey judge a click differently: a click date alone is enough for the
        // list, while the journey stays false until the click flag is set.
        bool read, listClicked, journeyClicked;
    };
    // The read date in the third case is an empty string, not NULL, and still counts as read: the
    // rule looks at whether a value is present, not at what it says. A click flag implies a read,
    // but a click date alone does not.
    const QList<Case> cases{
        {"sent, nothing tracked", {{QStringLiteral("IN02_STATO_INVIO"), QStringLiteral("INVIATO")}}, false, false, false},
        {"a click without a read", {{QStringLiteral("IN02_STATO_INVIO"), QStringLiteral("INVIATO")}, {QStringLiteral("IN02_CLICCATO"), 1}},
         true, true, true},
        {"a read date only", {{QStringLiteral("IN02_STATO_INVIO"), QStringLiteral("INVIATO")}, {QStringLiteral("IN02_DATA_LETTURA"), QStringLiteral("")}},
         true, false, false},
        {"a click date only",
         {{QStringLiteral("IN02_STATO_INVIO"), QStringLiteral("INVIATO")}, {QStringLiteral("IN02_DATA_CLICK"), QStringLiteral("2024-01-01")}},
         false, true, false},
        {"failed though read",
         {{QStringLiteral("IN02_STATO_INVIO"), QStringLiteral("FALLITO")}, {QStringLiteral("IN02_LETTO"), 1}, {QStringLiteral("IN02_CLICCATO"), 1}},
         false, false, false},
        {"failed in lower case", {{QStringLiteral("IN02_STATO_INVIO"), QStringLiteral("fallito")}, {QStringLiteral("IN02_LETTO"), 1}},
         false, false, false},
    };
    // The cases are inserted in order and the log lists recipients in that order, so row i below
    // belongs to case i.
    for (int i = 0; i < cases.size(); ++i)
        addRecipient(QStringLiteral("r%1@example.test").arg(i), cases[i].columns);

    const QList<RecipientRecord> rows = store.recipients(campaignId);
    ASSERT_EQ(rows.size(), cases.size());
    for (int i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(rows[i].isContactRead(), cases[i].read);
        EXPECT_EQ(rows[i].isContactClicked(), cases[i].listClicked);
        EXPECT_EQ(rows[i].isJourneyClicked(), cases[i].journeyClicked);
    }
}

TEST_F(CampaignRecipientsTest, chipsCountAllRowsAndFiltersCombineWithTheSearch)
{
    addRecipient(QStringLiteral("anna@example.test"), {{QStringLiteral("IN02_STATO_INVIO"), QStringLiteral("INVIATO")},
                                                       {QStringLiteral("IN02_COGNOME"), QStringLiteral("rossi")},
                                                       {QStringLiteral("IN02_LETTO"), 1}});
    addRecipient(QStringLiteral("bruno@example.test"), {{QStringLiteral("IN02_STATO_INVIO"), QStringLiteral("INVIATO")},
                                                        {QStringLiteral("IN02_CLICCATO"), 1}});
    addRecipient(QStringLiteral("carla@example.test"), {{QStringLiteral("IN02_STATO_INVIO"), QStringLiteral("FALLITO")},
                                                        {QStringLiteral("IN02_DETTAGLIO_ERRORE"), QStringLiteral("550 Mailbox unavailable")}});
    addRecipient(QStringLiteral("dario@example.test"));
    addRecipient(QStringLiteral("elena@rossi.example"));
    const QList<RecipientRecord> rows = store.recipients(campaignId);

    // The counts take neither a key nor a search, so the chips keep their figures while the user
    // narrows the list.
    const auto chips = Filter::counts(rows);
    // Of five rows two are sent, two are read (bruno only through his click), one is clicked, one
    // failed and two, stored without a status, are queued. The extra parentheses keep the commas
    // inside the braces from splitting the macro's arguments.
    EXPECT_EQ((std::vector<int>(chips.begin(), chips.end())), (std::vector<int>{5, 2, 2, 1, 1, 2}));

    // A row is listed when it passes both the chip and the search. Joining the addresses in row
    // order makes one comparison check membership and order together.
    auto listed = [&](const QString &key, const QString &search) {
        QStringList emails;
        for (const RecipientRecord &row : rows) {
            if (Filter::passesFilter(row, key) && Filter::passesSearch(row, search))
                emails << row.email.value_or(QString());
        }
        return emails.join(QLatin1Char(','));
    };
    // The search ignores case and looks in several fields: anna matches by surname, elena by the
    // domain of her address.
    EXPECT_EQ(listed(Filter::all, QStringLiteral("ROSSI")), QStringLiteral("anna@example.test,elena@rossi.example"));
    // The word occurs only in carla's error detail, so that text is searched as well.
    EXPECT_EQ(listed(Filter::all, QStringLiteral("mailbox")), QStringLiteral("carla@example.test"));
    // The same search under the queued chip drops anna, who has already been sent to.
    EXPECT_EQ(listed(Filter::queued, QStringLiteral("rossi")), QStringLiteral("elena@rossi.example"));
    EXPECT_EQ(listed(Filter::read, {}), QStringLiteral("anna@example.test,bruno@example.test"));
    EXPECT_EQ(listed(Filter::clicked, {}), QStringLiteral("bruno@example.test"));
    // Neither the date nor the status is searched.
    EXPECT_EQ(listed(Filter::all, QStringLiteral("inviato")), QString());
    // A key with no chip of its own gets the label of the whole list instead of an empty text.
    EXPECT_EQ(Filter::label(QStringLiteral("ALTRO")), QStringLiteral("Tutti"));
    EXPECT_EQ(Filter::label(Filter::failed), QStringLiteral("Falliti"));
}

// The log asks the store for its counts and listings instead of filtering loaded rows: over
// recipients in every state, with every sign of a read or a click and names outside ASCII, each
// chip and search lists exactly the rows RecipientLogFilter passes, and counts as it counts.
TEST_F(CampaignRecipientsTest, theStoresCountsAndListingsAgreeWithTheFilterOverLoadedRows)
{
    const QString state = QStringLiteral("IN02_STATO_INVIO");
    addRecipient(QStringLiteral("anna@example.test"), {{state, QStringLiteral("INVIATO")}, {QStringLiteral("IN02_COGNOME"), QStringLiteral("Rossi")},
                                                       {QStringLiteral("IN02_LETTO"), 1}});
    addRecipient(QStringLiteral("bruno@example.test"), {{state, QStringLiteral("INVIATO")}, {QStringLiteral("IN02_CLICCATO"), 1}});
    addRecipient(QStringLiteral("carla@example.test"), {{state, QStringLiteral("FALLITO")}, {QStringLiteral("IN02_LETTO"), 1},
                                                        {QStringLiteral("IN02_DETTAGLIO_ERRORE"), QStringLiteral("550 Mailbox 100% piena")}});
    addRecipient(QStringLiteral("dario@example.test"), {{state, QStringLiteral("fallıto")}, {QStringLiteral("IN02_CLICCATO"), 1}});
    // Two edge cases in one row: a state in lower case, and a read date that is empty but not
    // NULL.
    addRecipient(QStringLiteral("elena@example.test"), {{state, QStringLiteral("inviato")}, {QStringLiteral("IN02_DATA_LETTURA"), QStringLiteral("")}});
    addRecipient(QStringLiteral("fabio@example.test"), {{state, QStringLiteral("INVIATO")}, {QStringLiteral("IN02_DATA_CLICK"), QStringLiteral("2024-01-01")}});
    const qint64 opened = addRecipient(QStringLiteral("gina@example.test"), {{state, QStringLiteral("INVIATO")},
                                                                              {QStringLiteral("IN02_NOME"), QStringLiteral("ÉLODIE")}});
    // This recipient is given an open but no read flag or date of its own, and the next one a
    // click without a flag, so the comparison also covers tracking that comes from those separate
    // records.
    addOpen(opened, QStringLiteral("2024-03-05T11:00:00"));
    const qint64 clicked = addRecipient(QStringLiteral("hugo@example.test"), {{state, QStringLiteral("INVIATO")},
                                                                               {QStringLiteral("IN02_RAGIONE_SOCIALE"), QStringLiteral("Ünal_Srl")}});
    addClick(clicked, QStringLiteral("https://shop.example/a"), QStringLiteral("2024-03-05T11:30:00"));
    addRecipient(QStringLiteral("ivo@example.test"));
    // A blank address with a state that has no chip: among the state chips it counts nowhere, but
    // it is still part of the total, and the last check finds it by its status.
    addRecipient(QStringLiteral("  "), {{state, QStringLiteral("SOSPESO")}});

    const QList<RecipientRecord> rows = store.recipients(campaignId);
    const auto expectedCounts = Filter::counts(rows);
    EXPECT_EQ(store.recipientCounts(campaignId), expectedCounts);
    // The literal figures stop the comparison above from passing on empty or trivial data. Sent,
    // failed and queued add up to 5 + 1 + 1 = 7 of the ten rows; the other three hold "inviato",
    // "fallıto" and SOSPESO, which do not match a chip's exact status.
    EXPECT_EQ(expectedCounts, (std::array<int, 6>{10, 5, 5, 3, 1, 1})) << "the fixture keeps every chip busy";
    EXPECT_EQ(store.recipientCounts(campaignId + 1), (std::array<int, 6>{}));

    // The terms are picked to trip a query: % and _ are wildcards in an SQL LIKE unless escaped,
    // the accented names need case folding beyond ASCII, "inviato" occurs only as a status, and
    // "nessuno" matches nothing. The empty term leaves the chip alone to decide.
    const QStringList searches{QString(), QStringLiteral("ROSSI"), QStringLiteral("élodie"), QStringLiteral("ünal_"),
                               QStringLiteral("100%"), QStringLiteral("_"), QStringLiteral("mailbox"), QStringLiteral("inviato"),
                               QStringLiteral("example.test"), QStringLiteral("nessuno")};
    // Every key is paired with every term, because a condition can be right by itself and wrong
    // once combined, for example through missing parentheses around an OR.
    for (const QString &key : Filter::keys) {
        for (const QString &search : searches) {
            SCOPED_TRACE((key + QStringLiteral(" / ") + search).toStdString());
            // The ids are gathered in the order of the loaded rows, so the comparison below also
            // fails if the store lists the right rows in another order.
            QList<qint64> expected;
            for (const RecipientRecord &row : rows) {
                if (Filter::passesFilter(row, key) && Filter::passesSearch(row, search))
                    expected << row.id;
            }
            EXPECT_EQ(store.listedRecipientIds(campaignId, key, search), expected);
        }
    }
    EXPECT_EQ(store.listedRecipientIds(campaignId, QStringLiteral("SOSPESO"), {}).size(), 1) << "any other key is a stored status";
}

TEST_F(CampaignRecipientsTest, recipientsByIdAreReadInTheIdsOrderAndMissingOnesAreLeftOut)
{
    const qint64 first = addRecipient(QStringLiteral("anna@example.test"), {{QStringLiteral("IN02_STATO_INVIO"), QStringLiteral("INVIATO")}});
    const qint64 second = addRecipient(QStringLiteral("bruno@example.test"));
    addClick(second, QStringLiteral("https://shop.example/b"), QStringLiteral("2024-03-05T12:00:00"));
    // These ids are kept apart from the first two, so the long request further down can be
    // compared with this list from end to end.
    QList<qint64> many;
    for (int i = 0; i < 1000; ++i)
        many << addRecipient(QStringLiteral("r%1@example.test").arg(i));

    // The ids are asked for against insertion order, with one in the middle that lies far beyond
    // the 1002 rows stored. The result must follow the request and close the gap rather than leave
    // an empty record.
    const QList<RecipientRecord> picked = store.recipientsByIds({second, first + 100000, first});
    ASSERT_EQ(picked.size(), 2);
    EXPECT_EQ(picked[0].id, second);
    // Rows picked by id carry the same click figures as rows read for a whole campaign.
    EXPECT_EQ(picked[0].countClick, 1);
    EXPECT_EQ(picked[0].primoUrlCliccato, QStringLiteral("https://shop.example/b"));
    EXPECT_EQ(picked[1].email, QStringLiteral("anna@example.test"));

    // Reversed, the list ends with r0, the first of them inserted. Sorting by id, or keeping order
    // only within each statement, would put another row at one of the ends.
    std::reverse(many.begin(), many.end());
    const QList<RecipientRecord> all = store.recipientsByIds(many); // more ids than one statement binds
    ASSERT_EQ(all.size(), many.size());
    EXPECT_EQ(all.first().id, many.first());
    EXPECT_EQ(all.last().email, QStringLiteral("r0@example.test"));
    EXPECT_TRUE(store.recipientsByIds({}).isEmpty());
}

TEST(RecipientLogDatesTest, storedTimesAreShownAsWrittenWithoutAZoneConversion)
{
    using RecipientLogDates::formatDateShort;
    using RecipientLogDates::formatDateTime;
    // The input is stored ISO text and the output is day first. The short form checked further
    // down differs only in leaving out the seconds.
    EXPECT_EQ(formatDateTime(QStringLiteral("2024-03-05T09:07:03")), QStringLiteral("05/03/2024 09:07:03"));
    EXPECT_EQ(formatDateTime(QStringLiteral("2024-03-05T09:07:03.123456")), QStringLiteral("05/03/2024 09:07:03"));
    // On this date clocks in much of Europe jump from 02:00 to 03:00, so 02:30 does not exist
    // there as local time. Reading the text as local time, or converting it from UTC, could show
    // another hour.
    EXPECT_EQ(formatDateTime(QStringLiteral("2024-03-31T02:30:00Z")), QStringLiteral("31/03/2024 02:30:00"));
    // An absent or blank date shows a dash, while text that cannot be read as a date is shown
    // unchanged so that nothing stored is hidden.
    EXPECT_EQ(formatDateTime(std::nullopt), QStringLiteral("-"));
    EXPECT_EQ(formatDateTime(QStringLiteral("  ")), QStringLiteral("-"));
    EXPECT_EQ(formatDateTime(QStringLiteral("ieri")), QStringLiteral("ieri"));
    // This has the right shape but names a day that does not exist, since February 2024 ends on
    // the 29th. It must come back as it was, not roll over into March.
    EXPECT_EQ(formatDateTime(QStringLiteral("2024-02-30T10:00:00")), QStringLiteral("2024-02-30T10:00:00"));
    EXPECT_EQ(formatDateShort(QStringLiteral("2024-03-05T09:07:03")), QStringLiteral("05/03/2024 09:07"));
    EXPECT_EQ(formatDateShort(QStringLiteral("non una data")), QStringLiteral("non una data"));
}

TEST(RecipientRecordTest, theDisplayNameKeepsTheNamesThatAreNotBlankElseTheCompany)
{
    struct Case
    {
        std::optional<QString> nome, cognome, company;
        QString expected;
    };
    // A personal name hides the company, which is used only when both name parts are blank. In the
    // last case the first name is a present optional holding a null string, which must count as
    // blank just like an absent one.
    const QList<Case> cases{
        {QStringLiteral("Anna"), QStringLiteral("Rossi"), QStringLiteral("ACME"), QStringLiteral("Anna Rossi")},
        {QStringLiteral("  "), QStringLiteral("Rossi"), std::nullopt, QStringLiteral("Rossi")},
        {std::nullopt, std::nullopt, QStringLiteral("ACME srl"), QStringLiteral("ACME srl")},
        {QString(), QStringLiteral(" "), QStringLiteral(" "), QString()},
    };
    for (const Case &c : cases) {
        RecipientRecord record;
        record.nome = c.nome;
        record.cognome = c.cognome;
        record.ragioneSociale = c.company;
        EXPECT_EQ(record.displayName(), c.expected);
        // The register shows a dash where the record itself returns an empty name, so the
        // placeholder belongs to the cell and not to the record.
        EXPECT_EQ(RegisterCells::name(record), c.expected.isEmpty() ? QStringLiteral("-") : c.expected);
    }
}

TEST_F(CampaignRecipientsTest, aReportStartsFromTheCampaignsTotalsAndItsRealState)
{
    addRecipient(QStringLiteral("a@example.test"), {{QStringLiteral("IN02_STATO_INVIO"), QStringLiteral("INVIATO")},
                                                    {QStringLiteral("IN02_LETTO"), 1}, {QStringLiteral("IN02_CLICCATO"), 1}});
    addRecipient(QStringLiteral("b@example.test"), {{QStringLiteral("IN02_STATO_INVIO"), QStringLiteral("FALLITO")}});
    addRecipient(QStringLiteral("c@example.test"));
    // Clearing the start date leaves the planned date as the one the report can show, which is
    // what the date check below expects.
    db().execute(QStringLiteral("UPDATE IN01_INVII SET IN01_STATO = 'SOSPESO', IN01_DATA_INIZIO = NULL,"
                                " IN01_DATA_PROGRAMMATA = '2024-05-01T08:00:00' WHERE IN01_ID = ?"),
                 {campaignId});

    const std::optional<CampaignSummary> summary = store.campaign(campaignId);
    ASSERT_TRUE(summary.has_value());
    EXPECT_EQ(summary->recipients, 3);
    const CampaignReportInput input = CampaignReportInput::fromSummary(*summary);
    EXPECT_EQ(input.campaignName, QStringLiteral("Saldi di primavera"));
    EXPECT_EQ(input.dateText, QStringLiteral("2024-05-01T08:00:00"));
    EXPECT_EQ(input.stateText, QStringLiteral("SOSPESO"));
    EXPECT_EQ(input.stateTone, ReportStateTone::stopped);
    // This total counts attempted sends: one sent plus one failed makes 2, and the third
    // recipient, still queued, is left out. The failed one is therefore included here and counted
    // again in the failed total.
    EXPECT_EQ(input.totalSent, 2);
    EXPECT_EQ(input.totalFailed, 1);
    EXPECT_EQ(input.totalOpened, 1);
    EXPECT_EQ(input.totalClicked, 1);

    EXPECT_FALSE(store.campaign(campaignId + 1).has_value());

    // With no name the title falls back to the subject, and with neither to a fixed text. A
    // missing date likewise becomes a readable phrase, not an empty string.
    CampaignSummary unnamed;
    unnamed.oggetto = QStringLiteral("Oggetto");
    EXPECT_EQ(CampaignReportInput::fromSummary(unnamed).campaignName, QStringLiteral("Oggetto"));
    EXPECT_EQ(CampaignReportInput::fromSummary(unnamed).dateText, QStringLiteral("Data non disponibile"));
    EXPECT_EQ(CampaignReportInput::fromSummary(CampaignSummary{}).campaignName, QStringLiteral("Campagna senza nome"));
}

TEST(ReportRatesTest, ratesHaveOneDecimalAndAreZeroWithoutAnAttemptedSend)
{
    struct Case
    {
        int total, failed, opened, clicked;
        const char *open, *click, *fail, *success;
        int delivered;
    };
    // Failure and success are shares of the attempted total: 10 failed of 100 give 10.0 and 90.0,
    // with 90 delivered. With nothing attempted success is 0.0 too, not 100.0, and neither that
    // case nor the one where all five failed may divide by zero. One open in three shows the
    // rounding to 33.3.
    const Case cases[] = {
        {10, 0, 4, 1, "40.0", "10.0", "0.0", "100.0", 10},
        {100, 10, 0, 0, "0.0", "0.0", "10.0", "90.0", 90},
        {5, 5, 0, 0, "0.0", "0.0", "100.0", "0.0", 0},
        {0, 0, 0, 0, "0.0", "0.0", "0.0", "0.0", 0},
        {3, 0, 1, 0, "33.3", "0.0", "0.0", "100.0", 3},
    };
    for (const Case &c : cases) {
        CampaignReportInput input;
        input.totalSent = c.total;
        input.totalFailed = c.failed;
        input.totalOpened = c.opened;
        input.totalClicked = c.clicked;
        // The rates come back as finished text with a dot as decimal separator, so the comparison
        // is on characters and needs no tolerance.
        const ReportRates rates = ReportRates::of(input);
        EXPECT_EQ(rates.open, QLatin1String(c.open));
        EXPECT_EQ(rates.click, QLatin1String(c.click));
        EXPECT_EQ(rates.fail, QLatin1String(c.fail));
        EXPECT_EQ(rates.success, QLatin1String(c.success));
        EXPECT_EQ(rates.delivered, c.delivered);
    }
    // The pair pins a page boundary: 52 entries still fit on two pages and the 53rd opens a third.
    // An empty register takes no page at all.
    EXPECT_EQ(ReportPaging::registerPages(53), 3);
    EXPECT_EQ(ReportPaging::registerPages(52), 2);
    EXPECT_EQ(ReportPaging::registerPages(0), 0);
}

}
