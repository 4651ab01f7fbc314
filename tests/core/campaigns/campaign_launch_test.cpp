// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/campaigns/campaign_launch.h"
#include "core/constants/send_states.h"
#include "core/database/daos/contact_dao.h"
#include "core/database/models/person_fields.h"
#include "core/foundation/iso_dates.h"
#include "core/services/sending_service.h"
#include "support/campaign_rows.h"
#include "support/task_error.h"

#include <QCoroTask>
#include <gtest/gtest.h>

using namespace CampaignRows;

namespace {

using Mode = CampaignRecipientsMode;

// Exercises the launch of an e-mail campaign against a test database: who counts as a recipient,
// what is copied at launch, what is rolled back on failure, and when sending starts. A test stores
// contacts, builds a request, runs the asynchronous launcher to completion and then reads the
// tables back with plain SQL. The launcher receives a recording starter in place of a real send,
// so a test can check which campaign and sender were handed over. Contacts must be stored before
// counting or launching, because both read the database as it stands at that moment.
const QDateTime kNow(QDate(2025, 3, 5), QTime(9, 0));

// Describes one stored contact by the columns the recipient rules depend on. The defaults give an
// opted-in, unselected contact, so a test names only what differs from that.
struct ContactRow
{
    QString email;
    // No value is written as NULL, a contact outside any folder, which differs from a contact in
    // one of the special folders known to DbHelper.
    std::optional<qint64> folder;
    // Kept as a QVariant rather than a bool so that the raw column value is under the test's
    // control.
    QVariant optIn = 1;
    bool selected = false;
    QVariant guid = {};
    int trackingConsent = 0;
};

// GoogleTest builds a new fixture for each test, so rows, recorded starts and ids do not carry
// over from one test to the next. Two ordinary folders and one default sender account exist before
// a test body runs.
class CampaignLaunchTest : public ::testing::Test
{
protected:
    CampaignLaunchTest()
        : launcher(database.helper(), starter)
    {
        folder = db().insert(QStringLiteral("CA01_CARTELLE"), {{QStringLiteral("CA01_NOME"), QStringLiteral("Clienti")}});
        otherFolder = db().insert(QStringLiteral("CA01_CARTELLE"), {{QStringLiteral("CA01_NOME"), QStringLiteral("Fornitori")}});
        sender = addAccount(db(), {});
    }

    DbConnection &db() { return database.db(); }

    qint64 add(const ContactRow &row)
    {
        return db().insert(QStringLiteral("CO01_CONTATTI"),
                           {{QStringLiteral("CO01_EMAIL"), row.email},
                            {QStringLiteral("CO01_NOME"), QStringLiteral("Nome ") + row.email.section(u'@', 0, 0)},
                            {QStringLiteral("CO01_ID_CARTELLA_CA01"), row.folder ? QVariant(*row.folder) : QVariant()},
                            {QStringLiteral("CO01_OPT_IN"), row.optIn},
                            {QStringLiteral("CO01_SELEZIONATO"), row.selected ? 1 : 0},
                            {QStringLiteral("CO01_GUID"), row.guid},
                            {QStringLiteral("CO01_CONSENSO_TRACKING"), row.trackingConsent}});
    }

    // Gives a request that can be launched as it is: fixed clock, default sender, the main folder
    // as audience and no scheduled time. Tests change single fields afterwards, so an assertion
    // can be traced to the one field that was set.
    CampaignLaunchRequest request(Mode mode = Mode::wholeFolder)
    {
        CampaignLaunchRequest request;
        request.name = QStringLiteral("Primavera");
        request.subject = QStringLiteral("Novità di marzo");
        request.html = QStringLiteral("<p>Ciao {{NOME}}</p>");
        request.senderId = sender;
        request.mode = mode;
        request.audience.folderId = folder;
        request.now = kNow;
        return request;
    }

    // Blocks the test while an event loop runs the launcher's coroutine, then hands back its
    // result. The failure test does not use this helper, since it has to catch the error the task
    // ends with.
    CampaignLaunchResult launch(CampaignLaunchRequest request)
    {
        return QCoro::waitFor(launcher.launch(std::move(request)));
    }

    // Returns the copied addresses in the order of their row ids, which is the order of insertion.
    // Callers compare whole lists, so a change in the order of copying fails the test just as a
    // missing recipient does.
    QStringList frozenEmails(qint64 campaignId)
    {
        QStringList emails;
        for (const DbRow &row : db().rawQuery(QStringLiteral("SELECT IN02_EMAIL FROM IN02_CONTATTI_INVIO "
                                                             "WHERE IN02_ID_INVIO_IN01 = ? ORDER BY IN02_ID"),
                                              {campaignId}))
            emails << row.value(QStringLiteral("IN02_EMAIL")).toString();
        return emails;
    }

    // The table name is joined into the statement because SQL parameters can stand for values but
    // not for identifiers.
    int rowsIn(const QString &table) { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }

    TestDatabase database;
    RecordingStarter starter;
    // Must stay declared after the database and the starter: members are initialised in
    // declaration order, and the launcher is constructed from both.
    CampaignLauncher launcher;
    qint64 folder = 0;
    qint64 otherFolder = 0;
    qint64 sender = 0;
};

}

// One folder holding every case of the freezing rules, counted for the three choices and then
// frozen by a launch of each choice.
TEST_F(CampaignLaunchTest, recipientRulesDropExcludedContactsAndKeepDuplicates)
{
    // These rows lie outside the folder under test. The first three supply the addresses to be
    // excluded, deliberately written with blanks, mixed case and a no-break space, so the match
    // has to work on normalised addresses and not on raw text.
    add({.email = QStringLiteral(" Blocked@Example.TEST "), .folder = DbHelper::blockListFolderId});
    add({.email = QStringLiteral("ÉLODIE@Example.test\u00A0"), .folder = DbHelper::blockListFolderId});
    add({.email = QStringLiteral("removed@example.test"), .folder = DbHelper::newRemovalsFolderId});
    // The trashed and the folderless contact are both selected, so they would raise the count for
    // the whole database from 3 to 5 if selection alone decided.
    add({.email = QStringLiteral("trashed@example.test"), .folder = DbHelper::trashFolderId, .selected = true});
    add({.email = QStringLiteral("nofolder@example.test"), .folder = std::nullopt, .selected = true});

    struct Case
    {
        const char *name;
        ContactRow row;
        bool recipient;
    };
    const Case cases[] = {
        {"opt-in on", {.email = QStringLiteral("ok@example.test"), .folder = folder, .selected = true}, true},
        {"opt-in off", {.email = QStringLiteral("optout@example.test"), .folder = folder, .optIn = 0, .selected = true}, false},
        {"address block-listed in other case and blanks", {.email = QStringLiteral("blocked@example.test"), .folder = folder, .selected = true}, false},
        {"address in the new removals", {.email = QStringLiteral("REMOVED@example.test "), .folder = folder}, false},
        {"block-listed beyond ASCII: other case, a tab and a no-break space",
         {.email = QStringLiteral("\télodie@example.TEST"), .folder = folder, .selected = true}, false},
        {"first of two duplicates", {.email = QStringLiteral("twice@example.test"), .folder = folder}, true},
        {"second of two duplicates", {.email = QStringLiteral("twice@example.test"), .folder = folder, .selected = true}, true},
    };
    // Filled in the same order as the contacts are stored, because the copies are compared by
    // position. The duplicated address is expected twice: two contacts sharing an address remain
    // two recipients.
    QStringList expected;
    for (const Case &each : cases) {
        add(each.row);
        if (each.recipient)
            expected << each.row.email;
    }
    // Selected, but in the other folder: it must be missing from both folder counts and appear
    // only when the choice covers the database.
    add({.email = QStringLiteral("elsewhere@example.test"), .folder = otherFolder, .selected = true});

    const RecipientCounts counts = QCoro::waitFor(launcher.countRecipients({{}, folder}));
    // Each pair holds recipients first and excluded contacts second. Of the seven cases, the plain
    // one and the two duplicates pass, while the opt-out and the three matches with block list or
    // removals do not, giving 3 and 4.
    EXPECT_EQ(counts.of(Mode::wholeFolder), (RecipientCount{3, 4}));
    // Five of the seven are selected. The opted-in address and the second duplicate pass; the
    // opt-out and the two block-listed addresses are excluded. The removed address is unselected,
    // so it does not count as excluded here.
    EXPECT_EQ(counts.of(Mode::selectedInFolder), (RecipientCount{2, 3}));
    // Selected anywhere outside the trash, block list and removals; never without a folder.
    EXPECT_EQ(counts.of(Mode::selectedInDatabase), (RecipientCount{3, 3}));

    const CampaignLaunchResult whole = launch(request(Mode::wholeFolder));
    ASSERT_TRUE(whole.campaignId);
    EXPECT_EQ(whole.recipients, 3);
    EXPECT_EQ(frozenEmails(*whole.campaignId), expected);
    // The request still carries the main folder, yet the contact from the other folder is copied
    // too, so this mode must not be narrowed by the audience's folder.
    const CampaignLaunchResult selected = launch(request(Mode::selectedInDatabase));
    ASSERT_TRUE(selected.campaignId);
    EXPECT_EQ(frozenEmails(*selected.campaignId),
              (QStringList{QStringLiteral("ok@example.test"), QStringLiteral("twice@example.test"),
                           QStringLiteral("elsewhere@example.test")}));
    // Every frozen copy says opt-in and waits to be sent.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM IN02_CONTATTI_INVIO "
                                         "WHERE IN02_OPT_IN = 1 AND IN02_STATO_INVIO = 'DA_INVIARE'")).toInt(),
              6);
}

TEST_F(CampaignLaunchTest, withoutAFolderTheWizardsOwnSelectionAndTheWholeDatabaseAreUsed)
{
    add({.email = QStringLiteral("a@example.test"), .folder = folder});
    add({.email = QStringLiteral("b@example.test"), .folder = otherFolder});
    add({.email = QStringLiteral("sub@example.test"), .folder = DbHelper::newSubscriptionsFolderId});
    add({.email = QStringLiteral("trash@example.test"), .folder = DbHelper::trashFolderId});
    add({.email = QStringLiteral("loose@example.test"), .folder = std::nullopt});

    // The two models exist only in memory and are never stored. They stand for the list the wizard
    // holds, so a result containing them cannot have come from the contacts table.
    ContactModel picked;
    picked.email = QStringLiteral("picked@example.test");
    picked.idCartella = DbHelper::newSubscriptionsFolderId;
    picked.selezionato = true;
    ContactModel notPicked = picked;
    notPicked.email = QStringLiteral("notpicked@example.test");
    notPicked.selezionato = false;
    // The new-subscriptions folder counts as no folder.
    const CampaignAudience audience{{picked, notPicked}, DbHelper::newSubscriptionsFolderId};

    const RecipientCounts counts = QCoro::waitFor(launcher.countRecipients(audience));
    // Five contacts are stored, but the trashed one and the one without a folder are left out,
    // which leaves 3. They are not reported as excluded either, hence the 0.
    EXPECT_EQ(counts.of(Mode::wholeFolder), (RecipientCount{3, 0}));
    // Now the selection comes from the passed list. The unselected model is simply not part of the
    // choice, so it raises neither number.
    EXPECT_EQ(counts.of(Mode::selectedInFolder), (RecipientCount{1, 0}));
    EXPECT_EQ(QCoro::waitFor(launcher.countRecipients({{}, std::nullopt})).of(Mode::selectedInFolder),
              (RecipientCount{0, 0}));

    CampaignLaunchRequest passed = request(Mode::selectedInFolder);
    passed.audience = audience;
    const CampaignLaunchResult result = launch(passed);
    ASSERT_TRUE(result.campaignId);
    EXPECT_EQ(frozenEmails(*result.campaignId), QStringList{QStringLiteral("picked@example.test")});
}

TEST_F(CampaignLaunchTest, frozenCopyKeepsTheContactAsItWasAndLaterEditsDoNotReachIt)
{
    // A recognisable id already in lower case, so the copy can be compared exactly and told apart
    // from one generated during the launch.
    const QString guid = QStringLiteral("0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9");
    const qint64 withGuid = add({.email = QStringLiteral(" Keep.Case@Example.test"), .folder = folder, .guid = guid,
                                 .trackingConsent = 1});
    add({.email = QStringLiteral("noguid@example.test"), .folder = folder, .guid = QString()});

    const CampaignLaunchResult result = launch(request());
    ASSERT_TRUE(result.campaignId);
    // Runs after the launch on purpose: the copied name checked below must still be the old one,
    // which would fail if sending data were read through a link to the contact.
    db().execute(QStringLiteral("UPDATE CO01_CONTATTI SET CO01_NOME = 'Cambiato' WHERE CO01_ID = ?"), {withGuid});

    const DbRows rows = db().rawQuery(QStringLiteral("SELECT * FROM IN02_CONTATTI_INVIO ORDER BY IN02_ID"));
    ASSERT_EQ(rows.size(), 2);
    // The leading blank and the capitals survive. Normalising serves only the comparison with
    // excluded addresses; the copy keeps the text as stored.
    EXPECT_EQ(rows[0].value(QStringLiteral("IN02_EMAIL")).toString(), QStringLiteral(" Keep.Case@Example.test"));
    EXPECT_EQ(rows[0].value(QStringLiteral("IN02_GUID")).toString(), guid);
    EXPECT_EQ(rows[0].value(QStringLiteral("IN02_NOME")).toString(), QStringLiteral("Nome  Keep.Case"));
    EXPECT_EQ(rows[0].value(QStringLiteral("IN02_CONSENSO_TRACKING")).toInt(), 1);
    EXPECT_EQ(rows[1].value(QStringLiteral("IN02_CONSENSO_TRACKING")).toInt(), 0);
    const QString fresh = rows[1].value(QStringLiteral("IN02_GUID")).toString();
    // A contact without an id gets one at launch. Its text form is 32 hexadecimal digits plus 4
    // hyphens, 36 characters; the form with braces would have 38.
    EXPECT_EQ(fresh.size(), 36);
    EXPECT_EQ(fresh, fresh.toLower());
}

// Every personal column reaches the copy under its own suffix, NULL stays NULL, and the flags
// are written as 1 or 0.
TEST_F(CampaignLaunchTest, everyColumnOfTheContactReachesItsCopy)
{
    DbRow full{{QStringLiteral("CO01_EMAIL"), QStringLiteral("full@example.test")},
               {QStringLiteral("CO01_ID_CARTELLA_CA01"), folder},
               {QStringLiteral("CO01_CONSENSO_GDPR"), 1},
               {QStringLiteral("CO01_DATA_CONSENSO"), QStringLiteral("2024-06-01T10:00:00.000")}};
    QStringList suffixes;
// The field lists call this macro once per field, and only the suffix is used here. A field added
// to one of the lists is therefore covered by the test without any edit; the trailing dots absorb
// arguments that are not needed.
#define CORVANE_TEST_SUFFIX(member, kind, suffix, ...) suffixes << QStringLiteral(suffix);
    CORVANE_PERSON_IDENTITY_FIELDS(CORVANE_TEST_SUFFIX)
    CORVANE_PERSON_ADDRESS_FIELDS(CORVANE_TEST_SUFFIX)
    CORVANE_PERSON_CUSTOM_FIELDS(CORVANE_TEST_SUFFIX)
#undef CORVANE_TEST_SUFFIX
    for (const QString &suffix : suffixes)
        full.insert(QStringLiteral("CO01_") + suffix, QStringLiteral("valore ") + suffix);
    // Each value contains its own suffix, so two columns swapped during the copy would show up as
    // a mismatch, which a shared value would hide.
    db().insert(QStringLiteral("CO01_CONTATTI"), full);
    // Sets nothing beyond address and folder. It shows how unset columns arrive: personal ones as
    // NULL, flags as numbers.
    db().insert(QStringLiteral("CO01_CONTATTI"), {{QStringLiteral("CO01_EMAIL"), QStringLiteral("bare@example.test")},
                                                  {QStringLiteral("CO01_ID_CARTELLA_CA01"), folder}});

    const CampaignLaunchResult result = launch(request());
    ASSERT_TRUE(result.campaignId);
    const DbRows rows = db().rawQuery(QStringLiteral("SELECT * FROM IN02_CONTATTI_INVIO ORDER BY IN02_ID"));
    ASSERT_EQ(rows.size(), 2);
    for (const QString &suffix : suffixes) {
        SCOPED_TRACE(suffix.toStdString());
        EXPECT_EQ(rows[0].value(QStringLiteral("IN02_") + suffix), QStringLiteral("valore ") + suffix);
        EXPECT_TRUE(rows[1].value(QStringLiteral("IN02_") + suffix).isNull());
    }
    EXPECT_EQ(rows[0].value(QStringLiteral("IN02_ID_INVIO_IN01")).toLongLong(), *result.campaignId);
    EXPECT_EQ(rows[0].value(QStringLiteral("IN02_DATA_CONSENSO")).toString(), QStringLiteral("2024-06-01T10:00:00.000"));
    // For each column the first number belongs to the full contact and the second to the bare one.
    // Consent to tracking is set on neither, so both copies must hold 0.
    const std::pair<const char *, std::pair<int, int>> flags[] = {
        {"IN02_OPT_IN", {1, 1}}, {"IN02_CONSENSO_GDPR", {1, 0}}, {"IN02_CONSENSO_TRACKING", {0, 0}}};
    for (const auto &[column, expected] : flags) {
        EXPECT_EQ(rows[0].value(QLatin1String(column)).toLongLong(), expected.first) << column;
        EXPECT_EQ(rows[1].value(QLatin1String(column)).toLongLong(), expected.second) << column;
    }
    EXPECT_TRUE(rows[1].value(QStringLiteral("IN02_DATA_CONSENSO")).isNull());
    EXPECT_EQ(rows[1].value(QStringLiteral("IN02_STATO_INVIO")).toString(), RecipientState::daInviare);
}

TEST_F(CampaignLaunchTest, immediateLaunchStartsTheSendAndScheduledOneWaits)
{
    add({.email = QStringLiteral("ok@example.test"), .folder = folder});
    CampaignLaunchRequest now = request();
    // Only read tracking is switched off. Click tracking is left alone and must still be stored as
    // 1, which proves the two settings are written independently.
    now.trackReads = false;
    now.trackingOnlyWithConsent = true;
    now.newGroupName = QStringLiteral("Autunno");
    const qint64 immediate = *launch(now).campaignId;

    EXPECT_EQ(campaignState(db(), immediate), CampaignState::programmato);
    // Without a scheduled time the launch moment itself is stored as the date, taken from the
    // request's clock. That makes the value exact and independent of when the test runs.
    EXPECT_EQ(campaignValue(db(), immediate, QStringLiteral("IN01_DATA_PROGRAMMATA")).toString(), IsoDates::toIso(kNow));
    EXPECT_EQ(campaignValue(db(), immediate, QStringLiteral("IN01_TRACCIA_LETTURE")).toInt(), 0);
    EXPECT_EQ(campaignValue(db(), immediate, QStringLiteral("IN01_TRACCIA_CLICK")).toInt(), 1);
    EXPECT_EQ(campaignValue(db(), immediate, QStringLiteral("IN01_TRACKING_SOLO_CONSENSO")).toInt(), 1);
    EXPECT_EQ(campaignValue(db(), immediate, QStringLiteral("IN01_NOME_CAMPAGNA")).toString(), QStringLiteral("Primavera"));
    EXPECT_EQ(campaignValue(db(), immediate, QStringLiteral("IN01_GUID")).toString().size(), 36);
    const qint64 group = campaignValue(db(), immediate, QStringLiteral("IN01_ID_GRUPPO_GC01")).toLongLong();
    ASSERT_EQ(launcher.campaignGroups().size(), 1);
    EXPECT_EQ(launcher.campaignGroups()[0].id, group);
    EXPECT_EQ(launcher.campaignGroups()[0].nome, QStringLiteral("Autunno"));
    const qint64 message = campaignValue(db(), immediate, QStringLiteral("IN01_ID_MESSAGGIO_ME01")).toLongLong();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT ME01_OGGETTO FROM ME01_MESSAGGI_INVIATI WHERE ME01_ID = ?"), {message}),
              QStringLiteral("Novità di marzo"));
    ASSERT_EQ(starter.starts.size(), 1);
    // The starter receives the campaign id together with the sender chosen in the request.
    EXPECT_EQ(starter.starts[0], std::make_pair(immediate, std::optional<qint64>(sender)));

    // Set one day after the request's clock, so the campaign must be stored as waiting. It reuses
    // the first launch's group by id, which is why the group table must still hold one row at the
    // end.
    CampaignLaunchRequest later = request();
    later.scheduledAt = kNow.addDays(1);
    later.groupId = group;
    const qint64 scheduled = *launch(later).campaignId;
    EXPECT_EQ(campaignState(db(), scheduled), CampaignState::inAttesa);
    EXPECT_EQ(campaignValue(db(), scheduled, QStringLiteral("IN01_DATA_PROGRAMMATA")).toString(),
              IsoDates::toIso(kNow.addDays(1)));
    EXPECT_EQ(campaignValue(db(), scheduled, QStringLiteral("IN01_ID_GRUPPO_GC01")).toLongLong(), group);
    // Still the single start from the immediate launch: scheduling must not hand anything to the
    // starter.
    EXPECT_EQ(starter.starts.size(), 1);
    EXPECT_EQ(rowsIn(QStringLiteral("GC01_GRUPPI_CAMPAGNE")), 1);
}

TEST_F(CampaignLaunchTest, launchWithoutValidRecipientsWritesNothing)
{
    add({.email = QStringLiteral("optout@example.test"), .folder = folder, .optIn = 0});
    CampaignLaunchRequest launchRequest = request();
    // A new group is requested as well, so the test would notice a group created before the
    // recipients turn out to be none.
    launchRequest.newGroupName = QStringLiteral("Vuoto");
    const CampaignLaunchResult result = launch(launchRequest);
    EXPECT_FALSE(result.campaignId);
    for (const QString &table : {QStringLiteral("ME01_MESSAGGI_INVIATI"), QStringLiteral("GC01_GRUPPI_CAMPAGNE"),
                                QStringLiteral("IN01_INVII"), QStringLiteral("IN02_CONTATTI_INVIO")})
        EXPECT_EQ(rowsIn(table), 0) << table.toStdString();
    EXPECT_TRUE(starter.starts.isEmpty());
}

// A failure at any of the four writes leaves no message, group, campaign or recipient behind,
// and starts nothing.
TEST_F(CampaignLaunchTest, failureAtAnyWriteLeavesNothingBehind)
{
    add({.email = QStringLiteral("a@example.test"), .folder = folder});
    add({.email = QStringLiteral("b@example.test"), .folder = folder});
    const QStringList tables{QStringLiteral("ME01_MESSAGGI_INVIATI"), QStringLiteral("GC01_GRUPPI_CAMPAGNE"),
                             QStringLiteral("IN01_INVII"), QStringLiteral("IN02_CONTATTI_INVIO")};
    // Each round makes one table refuse its insert, so the rollback is checked from a different
    // depth of the launch. The contacts stay in place between rounds, while the four tables must
    // be empty again.
    for (const QString &failing : tables) {
        SCOPED_TRACE(failing.toStdString());
        // The second recipient's insert fails, so the batch is cut in its middle.
        const QString condition = failing == QStringLiteral("IN02_CONTATTI_INVIO")
            ? QStringLiteral(" WHEN NEW.IN02_EMAIL = 'b@example.test'")
            : QString();
        // In SQLite, RAISE(ABORT) undoes only the failing statement and leaves an open transaction
        // active. Rows written earlier in the launch therefore disappear only if the launcher
        // itself rolls back.
        db().execute(QStringLiteral("CREATE TRIGGER fail_launch BEFORE INSERT ON %1%2 BEGIN "
                                    "SELECT RAISE(ABORT, 'disk full'); END")
                         .arg(failing, condition));
        CampaignLaunchRequest failingRequest = request();
        failingRequest.newGroupName = QStringLiteral("Gruppo");
        // Wraps the launch in a task without a result. The lambda is a named local because its
        // coroutine reaches the captured request through the closure, which has to outlive the
        // running task.
        auto attempt = [&]() -> QCoro::Task<> { co_await launcher.launch(failingRequest); };
        EXPECT_TRUE(taskError(attempt()));
        // Dropped before the counts and the next round, since the trigger name is reused and
        // creating it twice would fail.
        db().execute(QStringLiteral("DROP TRIGGER fail_launch"));
        for (const QString &table : tables)
            EXPECT_EQ(rowsIn(table), 0) << table.toStdString();
        EXPECT_TRUE(starter.starts.isEmpty());
    }
}

TEST_F(CampaignLaunchTest, inlinePicturesAreRefusedOnlyForBrevoAccounts)
{
    const QString pictures = QStringLiteral("<img src=\"data:image/png;base64,AAAA\">");
    const qint64 brevo = addAccount(db(), {.kind = QStringLiteral("brevo")});
    // Both conditions are needed: a Brevo account and a picture embedded as a data URI. A linked
    // picture, another kind of account, no account or an unknown id each leave the message
    // unblocked.
    EXPECT_TRUE(launcher.isBlockedForInlineImages(brevo, pictures));
    EXPECT_FALSE(launcher.isBlockedForInlineImages(brevo, QStringLiteral("<img src=\"https://x.test/a.png\">")));
    EXPECT_FALSE(launcher.isBlockedForInlineImages(sender, pictures));
    EXPECT_FALSE(launcher.isBlockedForInlineImages(std::nullopt, pictures));
    EXPECT_FALSE(launcher.isBlockedForInlineImages(9999, pictures));
    // The wizard's question gives the reason it shows.
    EXPECT_EQ(launcher.inlineImagesRefusal(brevo, pictures), SendingService::inlineImagesBlockedMessage());
    EXPECT_EQ(launcher.inlineImagesRefusal(sender, pictures), std::nullopt);
}
