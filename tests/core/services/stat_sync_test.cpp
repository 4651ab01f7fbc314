// SPDX-License-Identifier: GPL-3.0-or-later
// The tracking server's three feeds, played by an HTTP server inside the test.
#include "core/database/dao_fixture.h"
#include "core/foundation/app_exception.h"
#include "core/net/http_client.h"
#include "core/services/stat_sync_service.h"
#include "support/http_peer.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

// What a sync task gave: its value, or the message of the AppException it threw.
template<typename T>
struct Outcome
{
    // Stays empty when the task threw, so comparing it with an expected number fails the check
    // instead of reading a value that is not there.
    std::optional<T> value;
    // Stays a null string on success. The tests compare it with QString() before they look at the
    // value, so a failure shows the service's own message.
    QString error;
};

// Runs a task to its end and turns an AppException into data, so that a test can compare the
// message like any other value. Another type of exception is not caught here.
template<typename T>
Outcome<T> outcome(QCoro::Task<T> task)
{
    // The task comes in as a parameter, not as a capture. A coroutine keeps its parameters in its
    // own frame, while captures stay in the lambda object and would dangle if that object went
    // first.
    auto catching = [](QCoro::Task<T> inner) -> QCoro::Task<Outcome<T>> {
        try {
            // Awaiting inside the try block matters: the inner task's exception is thrown again at
            // this co_await, and only there can the catch below see it.
            co_return Outcome<T>{co_await std::move(inner), {}};
        } catch (const AppException &e) {
            co_return Outcome<T>{std::nullopt, e.message()};
        }
    };
    return QCoro::waitFor(catching(std::move(task)));
}

// Points a real service and HTTP client at a local peer. A test scripts the answer with reply(),
// runs one sync through outcome(), then reads the tables to see what the answer did.
class StatSyncTest : public DaoTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the service is built on the helper it provides.
        DaoTest::SetUp();
        // The second option is the request time-out in milliseconds; 2000 leaves room for ordinary
        // local replies.
        service = std::make_unique<StatSyncService>(helper(), http, StatSyncOptions{peer.url().toString(), 2000});
    }

    // Sets the answer for each request from now on, until the next call replaces it. The content
    // type is JSON even when the body is deliberately not.
    void reply(std::string body, int status = 200, int delayMs = 0)
    {
        // Captures by copy, since the handler runs after this function has returned and its
        // parameters are gone.
        peer.setHandler([=](const HttpPeer::Recorded &) { return HttpPeer::Reply{status, body, "application/json", delayMs}; });
    }

    // Reads the GUID stored for a contact. The removals feed names contacts by GUID, so a test has
    // to build its reply from the stored value.
    QString contactGuid(qint64 id)
    {
        return conn().scalar(QStringLiteral("SELECT CO01_GUID FROM CO01_CONTATTI WHERE CO01_ID = ?"), {id}).toString();
    }

    // An unknown id gives an empty row, so the checks on its cells fail instead of dereferencing
    // an empty optional.
    DbRow contact(qint64 id)
    {
        return conn().rawQueryFirst(QStringLiteral("SELECT * FROM CO01_CONTATTI WHERE CO01_ID = ?"), {id}).value_or(DbRow());
    }

    // A snapshot of everything the feeds may change.
    QString snapshot()
    {
        QStringList lines;
        // Ordering by id makes two snapshots comparable as plain text, because SQL promises no row
        // order without it.
        for (const char *sql : {"SELECT * FROM CA01_CARTELLE ORDER BY CA01_ID", "SELECT * FROM CO01_CONTATTI ORDER BY CO01_ID",
                                "SELECT * FROM IN02_CONTATTI_INVIO ORDER BY IN02_ID"}) {
            for (const DbRow &row : conn().rawQuery(QString::fromLatin1(sql))) {
                QStringList cells;
                // Column names go in beside the values, so a failed comparison shows which cell
                // differs.
                for (auto it = row.begin(); it != row.end(); ++it)
                    cells << it.key() + QLatin1Char('=') + it.value().toString();
                lines << cells.join(QLatin1Char(','));
            }
        }
        return lines.join(QLatin1Char('\n'));
    }

    // Members are destroyed in reverse order, so the service goes before the HTTP client and the
    // peer it was set up with.
    HttpPeer peer;
    HttpClient http;
    std::unique_ptr<StatSyncService> service;
};

}

TEST_F(StatSyncTest, subscriptionsLandInTheFormsFolder)
{
    // Stored in mixed case and opted out. The feed sends the address in lower case with an empty
    // name, so the match must ignore case, set the opt-in and leave the names alone.
    const qint64 known = addContact({.email = QStringLiteral("Known@Example.org"), .folder = id(-2),
                                     .surname = QStringLiteral("Vecchio"), .name = QStringLiteral("Nome"), .optIn = false});
    // The same address as the last feed entry, but in a user's folder. It must neither be moved
    // nor stop a new contact from being made.
    const qint64 elsewhere = addContact({.email = QStringLiteral("user@example.org"), .folder = id(addFolder("Clienti"))});
    // Six entries, one per rule: a blank address, an address with spaces around it, a new form key
    // with spaces, the same key in other case, a known contact, and an address known only
    // elsewhere.
    reply(R"({"success":true,"subscriptions":[
        {"email":"   ","nome":"Vuoto","chiave":""},
        {"email":" nuova@example.org ","nome":"Nuova","cognome":"Iscritta","chiave":"","dataIscrizione":"2025-03-01 10:00:00"},
        {"email":"anna@example.org","nome":"Anna","cognome":null,"chiave":" Sito-Principale ","dataIscrizione":"2025-03-02"},
        {"email":"luca@example.org","chiave":"sito-PRINCIPALE"},
        {"email":"known@example.org","nome":"","chiave":"","dataIscrizione":"2025-03-03"},
        {"email":"user@example.org","nome":"Utente","chiave":""}]})");

    const Outcome<int> first = outcome(service->syncSubscriptions(QStringLiteral("user-guid")));
    ASSERT_EQ(first.error, QString());
    // Six entries less the blank address give 5. The contact that was only updated counts too.
    EXPECT_EQ(first.value, 5);

    // Pins what goes over the wire: the method, the path, the charset and a compact JSON body.
    const HttpPeer::Recorded request = peer.lastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/sub-read/index.php");
    EXPECT_EQ(request.header("Content-Type"), "application/json; charset=UTF-8");
    EXPECT_EQ(request.body, R"({"userGuid":"user-guid"})");

    const DbRows forms = conn().rawQuery(QStringLiteral("SELECT * FROM CA01_CARTELLE WHERE CA01_ID_PADRE_CA01 = -2"));
    ASSERT_EQ(forms.size(), 1) << "keys differing in case share one folder";
    const DbRow form = forms.first();
    // The first spelling, trimmed, names the folder: " Sito-Principale " becomes
    // "Sito-Principale", and the later "sito-PRINCIPALE" joins it without renaming it.
    EXPECT_EQ(form.value(QStringLiteral("CA01_NOME")), QStringLiteral("Sito-Principale"));
    EXPECT_EQ(form.value(QStringLiteral("CA01_DESCRIZIONE")), QStringLiteral("Iscrizioni dal form: Sito-Principale"));
    EXPECT_EQ(form.value(QStringLiteral("CA01_ICONA")), QStringLiteral("folder"));
    EXPECT_EQ(form.value(QStringLiteral("CA01_COLORE")), QStringLiteral("#3B82F6"));
    const qint64 formId = form.value(QStringLiteral("CA01_ID")).toLongLong();
    // Anna and Luca, the two entries whose keys differ only in case and outer spaces.
    EXPECT_EQ(contactsIn(id(formId)), 2);

    // The exact address in the query finds a row only if the outer spaces were removed before
    // storing.
    const DbRow fresh = conn()
                            .rawQueryFirst(QStringLiteral("SELECT * FROM CO01_CONTATTI WHERE CO01_EMAIL = 'nuova@example.org'"))
                            .value_or(DbRow());
    // An entry with an empty key goes straight into folder -2, not into a subfolder.
    EXPECT_EQ(fresh.value(QStringLiteral("CO01_ID_CARTELLA_CA01")).toLongLong(), -2);
    EXPECT_EQ(fresh.value(QStringLiteral("CO01_NOME")), QStringLiteral("Nuova"));
    // The date is kept as the text the server sent; the date-only value checked further down keeps
    // its short form too.
    EXPECT_EQ(fresh.value(QStringLiteral("CO01_DATA_CONSENSO")), QStringLiteral("2025-03-01 10:00:00"));
    for (const char *flag : {"CO01_OPT_IN", "CO01_CONSENSO_GDPR", "CO01_CONSENSO_TRACKING"})
        EXPECT_EQ(fresh.value(QString::fromLatin1(flag)).toInt(), 1) << flag;
    // A GUID written with hyphens and without braces has 36 characters.
    EXPECT_EQ(fresh.value(QStringLiteral("CO01_GUID")).toString().size(), 36);

    const DbRow updated = contact(known);
    EXPECT_EQ(updated.value(QStringLiteral("CO01_NOME")), QStringLiteral("Nome")) << "empty names keep the stored ones";
    EXPECT_EQ(updated.value(QStringLiteral("CO01_COGNOME")), QStringLiteral("Vecchio"));
    EXPECT_EQ(updated.value(QStringLiteral("CO01_OPT_IN")).toInt(), 1);
    EXPECT_EQ(updated.value(QStringLiteral("CO01_DATA_CONSENSO")), QStringLiteral("2025-03-03"));
    // The contact in the user's folder stays put; its folder id is looked up by name to compare.
    EXPECT_EQ(row(elsewhere).folder.toLongLong(), qint64(conn().scalar(QStringLiteral(
                                                        "SELECT CA01_ID FROM CA01_CARTELLE WHERE CA01_NOME = 'Clienti'")).toLongLong()));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CO01_CONTATTI WHERE CO01_EMAIL = 'user@example.org'")), 2)
        << "a subscriber known in a user folder gets a contact of its own in the subscriptions";

    // The same feed again finds everything in place.
    const QString before = snapshot();
    // Still 5, so the result counts the entries handled, not the rows added.
    EXPECT_EQ(outcome(service->syncSubscriptions(QStringLiteral("user-guid"))).value, 5);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(StatSyncTest, unsubscribesMoveOrRevokeTracking)
{
    const qint64 folder = addFolder(QStringLiteral("Clienti"));
    const qint64 tracked = addContact({.email = QStringLiteral("t@example.org"), .folder = id(folder)});
    const qint64 leaving = addContact({.email = QStringLiteral("l@example.org"), .folder = id(folder)});
    const qint64 listed = addContact({.email = QStringLiteral("g@example.org"), .folder = id(folder)});
    // Gives each contact the tracking consent first, so that a withdrawal can be seen.
    conn().execute(QStringLiteral("UPDATE CO01_CONTATTI SET CO01_CONSENSO_TRACKING = 1"));
    // Five entries: a tracking withdrawal, a removal without a type, and three that name no stored
    // contact, among them a bare number.
    reply(R"({"status":"success","unsubscribes":[)"
          R"({"guid":")" + contactGuid(tracked).toStdString() + R"(","type":"tracking"},)"
          R"({"guid":")" + contactGuid(leaving).toStdString() + R"("},)"
          R"({"guid":""},42,{"guid":"not-a-contact","type":"NEWSLETTER"}],)"
          R"("contactGuids":[")" + contactGuid(listed).toStdString() + R"("]})");

    const Outcome<UnsubscribeCounts> result = outcome(service->syncUnsubscribes(QStringLiteral("user-guid")));
    ASSERT_EQ(result.error, QString());
    // The total of 3 means that two of the five entries are passed over without failing the feed.
    // Newsletter is 2 though only one contact moves, so an entry that matches no contact can
    // count.
    EXPECT_EQ(result.value, (UnsubscribeCounts{.newsletter = 2, .tracking = 1, .total = 3}));
    EXPECT_EQ(peer.lastRequest().path, "/un-read/index.php");
    // Withdrawing tracking clears that one flag; the folder and the opt-in stay.
    EXPECT_EQ(row(tracked).folder.toLongLong(), folder);
    EXPECT_EQ(contact(tracked).value(QStringLiteral("CO01_CONSENSO_TRACKING")).toInt(), 0);
    EXPECT_TRUE(row(tracked).optIn);
    // An entry without a type is a full removal: the contact moves to the removals folder and
    // loses its opt-in.
    EXPECT_EQ(row(leaving).folder.toLongLong(), DbHelper::newRemovalsFolderId);
    EXPECT_FALSE(row(leaving).optIn);
    EXPECT_EQ(row(listed).folder.toLongLong(), folder) << "contactGuids count only when unsubscribes is empty";

    // With an empty unsubscribes list the GUIDs in contactGuids are used, and they count as
    // newsletter removals. The empty text and the null are skipped, which leaves 1.
    reply(R"({"status":"success","unsubscribes":[],"contactGuids":[")" + contactGuid(listed).toStdString() + R"(","",null]})");
    EXPECT_EQ(outcome(service->syncUnsubscribes(QStringLiteral("user-guid"))).value,
              (UnsubscribeCounts{.newsletter = 1, .tracking = 0, .total = 1}));
    EXPECT_EQ(row(listed).folder.toLongLong(), DbHelper::newRemovalsFolderId);
}

TEST_F(StatSyncTest, readsAndClicksMarkTheCampaignsRecipients)
{
    conn().execute(QStringLiteral("INSERT INTO ME01_MESSAGGI_INVIATI (ME01_ID, ME01_OGGETTO, ME01_CORPO_HTML, "
                                  "ME01_DATA_CREAZIONE) VALUES (1, 'o', 'h', '2025-03-01')"));
    // Two sends of one message, so the test can tell marking by send from marking by GUID alone.
    conn().execute(QStringLiteral("INSERT INTO IN01_INVII (IN01_ID, IN01_ID_MESSAGGIO_ME01) VALUES (1, 1), (2, 1)"));
    // Adds a recipient to a send and returns its row id, the key for reading it back.
    auto recipient = [&](int campaign, const char *guid) {
        return conn().insert(QStringLiteral("IN02_CONTATTI_INVIO"), {{QStringLiteral("IN02_ID_INVIO_IN01"), campaign},
                                                                     {QStringLiteral("IN02_GUID"), QString::fromLatin1(guid)},
                                                                     {QStringLiteral("IN02_EMAIL"), QStringLiteral("x@y.it")}});
    };
    const qint64 reader = recipient(1, "c1");
    const qint64 unsubscriber = recipient(1, "c2");
    const qint64 clicker = recipient(1, "c3");
    // Shares the GUID "c1" with the reader but belongs to send 2, so a sync of send 1 must leave
    // it unmarked.
    const qint64 otherCampaign = recipient(2, "c1");
    // The clicks of c2 go to unsubscribe links, one with /un/ in its path and one with the Italian
    // word for it. Other entries have an unknown, empty or absent GUID.
    reply(R"({"status":"success",
        "data_reads":[{"ST02_GUID_CONTATTO":"c1","ST02_IP_ADDRESS":"10.0.0.1","ST02_DATA_LETTURA":"2025-03-05 09:00:00"},
                      {"ST02_GUID_CONTATTO":"unknown","ST02_IP_ADDRESS":"10.0.0.9"},{"ST02_GUID_CONTATTO":""}],
        "data_clicks":[{"ST03_GUID_CONTATTO":"c2","ST03_URL":"https://t.example.org/un/abc"},
                       {"ST03_GUID_CONTATTO":"c2","ST03_URL":"https://shop.example/Disiscriviti"},
                       {"ST03_GUID_CONTATTO":"c3","ST03_URL":"https://shop.example/offerte","ST03_DATA":"2025-03-05 10:00:00"},
                       {"ST03_URL":"https://shop.example/x"}]})");

    const Outcome<int> result = outcome(service->syncCampaignReads(1, QStringLiteral("user-guid"), QStringLiteral("camp-guid")));
    ASSERT_EQ(result.error, QString());
    // The reader and the clicker are the two recipients marked.
    EXPECT_EQ(result.value, 2);
    EXPECT_EQ(peer.lastRequest().path, "/rd-camp/");
    EXPECT_EQ(peer.lastRequest().body, R"({"userGuid":"user-guid","campaignGuid":"camp-guid"})");
    // Queries again at each call, so the checks see the rows as the sync left them.
    auto recipientRow = [&](qint64 rowId) {
        return conn().rawQueryFirst(QStringLiteral("SELECT * FROM IN02_CONTATTI_INVIO WHERE IN02_ID = ?"), {rowId}).value_or(DbRow());
    };
    EXPECT_EQ(recipientRow(reader).value(QStringLiteral("IN02_LETTO")).toInt(), 1);
    EXPECT_EQ(recipientRow(reader).value(QStringLiteral("IN02_IP_ADDRESS")), QStringLiteral("10.0.0.1"));
    EXPECT_EQ(recipientRow(reader).value(QStringLiteral("IN02_DATA_LETTURA")), QStringLiteral("2025-03-05 09:00:00"));
    // Following an unsubscribe link counts neither as a click nor as a read.
    EXPECT_EQ(recipientRow(unsubscriber).value(QStringLiteral("IN02_CLICCATO")).toInt(), 0);
    EXPECT_EQ(recipientRow(unsubscriber).value(QStringLiteral("IN02_LETTO")).toInt(), 0);
    EXPECT_EQ(recipientRow(clicker).value(QStringLiteral("IN02_CLICCATO")).toInt(), 1);
    EXPECT_EQ(recipientRow(clicker).value(QStringLiteral("IN02_LETTO")).toInt(), 1) << "a click means the message was read";
    EXPECT_EQ(recipientRow(clicker).value(QStringLiteral("IN02_DATA_CLICK")), QStringLiteral("2025-03-05 10:00:00"));
    EXPECT_EQ(recipientRow(otherCampaign).value(QStringLiteral("IN02_LETTO")).toInt(), 0);
}

TEST_F(StatSyncTest, aFailedOrMalformedReplyChangesNothing)
{
    // Opted out, with the address the good entry below carries. If that entry were applied before
    // the bad one was found, the opt-in or a new folder would show in the snapshot.
    const qint64 known = addContact({.email = QStringLiteral("a@example.org"), .folder = id(-2), .optIn = false});
    const std::string guid = contactGuid(known).toStdString();
    // One failing reply, the sync call it is meant for and the full message expected.
    struct Case
    {
        const char *name;
        int feed; // 0 subscriptions, 1 unsubscribes, 2 reads
        int status;
        std::string body;
        QString error;
    };
    // Each message is built from a prefix for the feed, then "Exception: " and the cause. The
    // server's own reason is used when it gives one. The text "true" does not pass for a boolean,
    // and one bad entry refuses the whole reply.
    const Case cases[] = {
        {"reads, status 500", 2, 500, "boom", "Impossibile sincronizzare le letture: Exception: Errore HTTP 500: boom"},
        {"subscriptions refused with a reason", 0, 200, R"({"success":false,"error":"Utente sconosciuto"})",
         "Impossibile sincronizzare le iscrizioni: Exception: Utente sconosciuto"},
        {"unsubscribes refused without a reason", 1, 200, R"({"status":"error"})",
         "Impossibile sincronizzare le rimozioni: Exception: Errore sconosciuto dal server."},
        {"subscriptions, success not a boolean", 0, 200, R"({"success":"true","subscriptions":[{"email":"n@x.it"}]})",
         "Impossibile sincronizzare le iscrizioni: Exception: Errore sconosciuto dal server."},
        {"subscriptions, a bad entry after a good one", 0, 200,
         R"({"success":true,"subscriptions":[{"email":"a@example.org","chiave":"nuovo"},"oops"]})",
         "Impossibile sincronizzare le iscrizioni: Exception: Risposta del server non valida."},
        {"unsubscribes, list of the wrong kind", 1, 200,
         R"({"status":"success","unsubscribes":{"guid":")" + guid + R"("}})",
         "Impossibile sincronizzare le rimozioni: Exception: Risposta del server non valida."},
        {"reads, a bad click after a good read", 2, 200,
         R"({"status":"success","data_reads":[{"ST02_GUID_CONTATTO":"c1"}],"data_clicks":[7]})",
         "Impossibile sincronizzare le letture: Exception: Risposta del server non valida."},
    };
    for (const Case &c : cases) {
        reply(c.body, c.status);
        // Taken again for each case, since the cases share one database.
        const QString before = snapshot();
        QString error;
        if (c.feed == 0)
            error = outcome(service->syncSubscriptions(QStringLiteral("g"))).error;
        else if (c.feed == 1)
            error = outcome(service->syncUnsubscribes(QStringLiteral("g"))).error;
        else
            error = outcome(service->syncCampaignReads(1, QStringLiteral("g"), QStringLiteral("c"))).error;
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(snapshot(), before) << c.name;
    }

    // Only the prefix is compared, because what follows depends on the JSON parser's wording.
    reply("{not json");
    EXPECT_TRUE(outcome(service->syncSubscriptions(QStringLiteral("g")))
                    .error.startsWith(QLatin1String("Impossibile sincronizzare le iscrizioni: Exception: ")));
}

// The missing GUID is reported without the feed's prefix, and the peer's empty request list shows
// that the check comes before the network.
TEST_F(StatSyncTest, missingGuidsAreRefusedBeforeAnyRequest)
{
    EXPECT_EQ(outcome(service->syncSubscriptions({})).error, QStringLiteral("GUID utente mancante."));
    EXPECT_EQ(outcome(service->syncUnsubscribes({})).error, QStringLiteral("GUID utente mancante."));
    // Here the user's GUID is given and only the campaign's is missing; one of the two is enough
    // to refuse.
    EXPECT_EQ(outcome(service->syncCampaignReads(1, QStringLiteral("u"), {})).error,
              QStringLiteral("GUID utente o GUID campagna mancanti."));
    EXPECT_TRUE(peer.requests().empty());
}

TEST_F(StatSyncTest, aStalledServerFailsAtTheTimeOut)
{
    // Replaces the service from SetUp with one that gives up after 300 milliseconds.
    service = std::make_unique<StatSyncService>(helper(), http, StatSyncOptions{peer.url().toString(), 300});
    // A valid reply that arrives after 2000 milliseconds: a service that waited for it would
    // succeed and leave the error empty.
    reply(R"({"status":"success","unsubscribes":[]})", 200, 2000);
    QElapsedTimer clock;
    clock.start();
    const Outcome<UnsubscribeCounts> result = outcome(service->syncUnsubscribes(QStringLiteral("g")));
    // Below the peer's delay of 2000, yet far enough above 300 for a slow machine to pass.
    EXPECT_LT(clock.elapsed(), 1900);
    // The message gives the limit in seconds, so 300 milliseconds read as 0.3.
    EXPECT_TRUE(result.error.startsWith(QLatin1String("Impossibile sincronizzare le rimozioni: Exception: Timeout della richiesta dopo 0.3 secondi")))
        << result.error.toStdString();
}
