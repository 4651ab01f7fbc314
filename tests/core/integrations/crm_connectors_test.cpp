// SPDX-License-Identifier: GPL-3.0-or-later
#include "connector_test_support.h"

namespace {

// Runs the HubSpot, Pipedrive, Salesforce, Zoho CRM and ActiveCampaign connectors against scripted
// answers from a local HTTP peer. Each test installs a handler that picks its answer from the
// request's path or query, then calls fetch() or test() from the shared fixture. It goes on to
// check both sides: the rows, totals and progress that came out, and often the requests the peer
// recorded. The handlers answer by content, not by call count, so a wrong cursor or offset shows
// up as a wrong page, an error or an extra request. Progress reports are checked by position, so
// their number and order per page matter.
class CrmConnectorsTest : public ConnectorTest
{
};

}

// HubSpot: the token as a bearer, the cursor of each answer asked for next; a page whose
// contacts all lack an address delivers nothing but the cursor still leads on.
TEST_F(CrmConnectorsTest, hubSpotFollowsItsCursorToTheEnd)
{
    peer.setHandler([](const HttpPeer::Recorded &request) {
        if (request.query.find("after=") == std::string::npos)
            return HttpPeer::Reply{200, R"({"results":[{"properties":{"email":"","firstname":"Nobody"}}],"paging":{"next":{"after":"c 2"}}})"};
        // The cursor "c 2" holds a space, so the match succeeds only if it was percent-encoded in
        // the request. Any other cursor gets the 500 below and fails the download.
        if (request.query.find("after=c%202") != std::string::npos)
            return HttpPeer::Reply{200, R"({"results":[{"properties":{"email":"ada@crm.it","firstname":"Ada","lastname":"L","phone":"1",
                                          "company":"Acme","address":"Via 2","city":"Torino","zip":"10100","country":"Italy"}}]})"};
        return HttpPeer::Reply{500, "unexpected"};
    });
    const Fetched fetched = fetch(connection(QStringLiteral("hubspot"), QString(), QStringLiteral("pat-eu1-x")));
    ASSERT_TRUE(fetched.result.success) << fetched.result.message.value_or(QString()).toStdString();
    // Two pages were read but only one chunk arrived, as the first page's single contact has an
    // empty address.
    EXPECT_EQ(fetched.chunks.size(), 1);
    EXPECT_EQ(emails(fetched.chunks), QStringList{"ada@crm.it"});
    const OrderedFields ada = fetched.chunks.first().first();
    // Compares the order of the columns too, not just their presence.
    EXPECT_EQ(keys(ada), (QStringList{"EMAIL", "NOME", "COGNOME", "TELEFONO", "RAGIONE_SOCIALE", "INDIRIZZO", "LOCALITA", "CAP", "NAZIONE"}));
    EXPECT_EQ(value(ada, "LOCALITA"), QStringLiteral("Torino"));
    const auto requests = peer.requests();
    // ASSERT rather than EXPECT, because the lines below index into the list.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/crm/v3/objects/contacts");
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer pat-eu1-x");
    EXPECT_EQ(queryValue(requests[0], QStringLiteral("properties")),
              QStringLiteral("email,firstname,lastname,phone,company,address,city,zip,country"));
    EXPECT_EQ(fetched.progress.last().first, QStringLiteral("Scaricamento HubSpot (Pagina 2)...\nContatti importati: 1"));
}

// Pipedrive: the token in the query only, start positions from the answer, the first address
// and number of each person; the summary's total gives the fraction, capped at 1.
TEST_F(CrmConnectorsTest, pipedriveReadsFromEachNextStart)
{
    peer.setHandler([](const HttpPeer::Recorded &request) {
        if (request.query.find("start=0&") != std::string::npos) {
            return HttpPeer::Reply{200, R"({"data":[
                {"first_name":"Pia","last_name":"R","email":[{"value":" pia@crm.it ","primary":true},{"value":"other@crm.it"}],
                 "phone":[{"value":"055 1"}],"org_id":{"name":"Pia Srl","address":"Via 3"}},
                {"first_name":"Empty","email":[]},
                {"first_name":"Second","email":["x", {"value":"second@crm.it"}]}],
                "additional_data":{"pagination":{"more_items_in_collection":true,"next_start":3},"summary":{"total_count":1}}})"};
        }
        // This answer claims more items but gives no next_start, and it carries the total under
        // the older name.
        return HttpPeer::Reply{200, R"({"data":[{"email":[{"value":"last@crm.it"}]}],
                                        "additional_data":{"pagination":{"more_items_in_collection":true},"summary":{"total":1}}})"};
    });
    // The space in the token shows that it is encoded in the query and comes back whole once
    // decoded.
    const Fetched fetched = fetch(connection(QStringLiteral("pipedrive"), QString(), QStringLiteral("tok en")), std::nullopt, 3);
    ASSERT_TRUE(fetched.result.success) << fetched.result.message.value_or(QString()).toStdString();
    EXPECT_EQ(emails(fetched.chunks), (QStringList{"pia@crm.it", "last@crm.it"}));
    const OrderedFields pia = fetched.chunks.first().first();
    EXPECT_EQ(value(pia, "TELEFONO"), QStringLiteral("055 1"));
    EXPECT_EQ(value(pia, "RAGIONE_SOCIALE"), QStringLiteral("Pia Srl"));
    // The column exists with an empty value: value() would report a failure if it were missing.
    EXPECT_EQ(value(pia, "NAZIONE"), QString());
    const auto requests = peer.requests();
    ASSERT_EQ(requests.size(), 2u); // no next_start on the second answer ends the download
    EXPECT_EQ(queryValue(requests[0], QStringLiteral("api_token")), QStringLiteral("tok en"));
    EXPECT_EQ(queryValue(requests[1], QStringLiteral("start")), QStringLiteral("3"));
    EXPECT_EQ(requests[0].header("Authorization"), "");
    // Two reports for each of the two pages. Indexes 1 and 3 are the second report of each page,
    // which counts the contacts just kept.
    ASSERT_EQ(fetched.progress.size(), 4);
    EXPECT_EQ(fetched.progress[1].second, 1.0); // one kept of a total of 1
    EXPECT_EQ(fetched.progress[3].second, 1.0); // two kept of a total of 1 (the older member): capped

    // A paging member of another kind is a broken answer.
    peer.setHandler([](const HttpPeer::Recorded &) {
        // next_start is the string "3" here, not a number. It must fail the download, not be
        // converted or taken as the end of the list.
        return HttpPeer::Reply{200, R"({"data":[],"additional_data":{"pagination":{"next_start":"3"}}})"};
    });
    EXPECT_TRUE(fetch(connection(QStringLiteral("pipedrive"), QString(), QStringLiteral("t"))).result.message.value_or(QString()).startsWith(
        QStringLiteral("Errore durante lo scaricamento contatti: ")));
}

// Salesforce: the query as a URI component, then the next-records addresses on the instance;
// the total announces the progress.
TEST_F(CrmConnectorsTest, salesforceQueriesThenFollowsTheNextRecords)
{
    peer.setHandler([](const HttpPeer::Recorded &request) {
        // The match is on the exact path. A leftover slash from the typed address would miss it,
        // and the first request would then get the last page.
        if (request.path == "/services/data/v58.0/query/") {
            return HttpPeer::Reply{200, R"({"totalSize":3,"done":false,"nextRecordsUrl":"/services/data/v58.0/query/01g-2000",
                "records":[{"Email":"sal@crm.it","FirstName":"Sal","Phone":"","MobilePhone":"333","Account":{"Name":"Big Co"}},
                           {"Email":"mob@crm.it","Phone":null,"MobilePhone":"444","Account":null}]})"};
        }
        return HttpPeer::Reply{200, R"({"totalSize":3,"done":true,"records":[{"Email":"end@crm.it"}]})"};
    });
    // The address ends in extra slashes and the token has spaces around it. Both must be trimmed,
    // as the path and the Authorization header below show.
    const Fetched fetched = fetch(connection(QStringLiteral("salesforce"), base() + QStringLiteral("//"), QStringLiteral(" tok ")));
    ASSERT_TRUE(fetched.result.success) << fetched.result.message.value_or(QString()).toStdString();
    EXPECT_EQ(fetched.result.total, 3);
    EXPECT_EQ(emails(fetched.chunks), (QStringList{"sal@crm.it", "mob@crm.it", "end@crm.it"}));
    EXPECT_EQ(value(fetched.chunks[0][0], "TELEFONO"), QString()); // an empty Phone stands
    // Here Phone is null, so MobilePhone takes its place. The first record has an empty Phone and
    // a MobilePhone of 333, and the empty value wins.
    EXPECT_EQ(value(fetched.chunks[0][1], "TELEFONO"), QStringLiteral("444"));
    EXPECT_EQ(value(fetched.chunks[0][0], "RAGIONE_SOCIALE"), QStringLiteral("Big Co"));
    EXPECT_EQ(value(fetched.chunks[0][0], "CONSENSO_GDPR"), QStringLiteral("1"));
    const auto requests = peer.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer tok");
    // Spaces must be sent as %20, not as plus signs, and the = of the condition as %3D. The query
    // is printed on failure because the match covers only a part of it.
    EXPECT_NE(requests[0].query.find("WHERE%20Email%20!%3D%20null%20LIMIT%20100"), std::string::npos) << requests[0].query;
    // The next-records address is relative, so it has to be joined to the instance address to
    // reach the peer.
    EXPECT_EQ(requests[1].path, "/services/data/v58.0/query/01g-2000");
    EXPECT_EQ(fetched.progress.last().first, QStringLiteral("Scaricamento Salesforce (Contatti: 3 di 3)..."));
    // Three contacts of the announced three, so the fraction is exactly 1.
    EXPECT_EQ(fetched.progress.last().second, 1.0);
}

// Zoho CRM: the token in its own scheme, 204 as the end of the list, the opt-out flag.
TEST_F(CrmConnectorsTest, zohoCrmReadsUntilNoMoreRecords)
{
    peer.setHandler([](const HttpPeer::Recorded &request) {
        if (request.query.find("page=1&") != std::string::npos) {
            // The two records cover both shapes of Account_Name, an object with a name and a plain
            // string. Only the first has an opt-out flag.
            return HttpPeer::Reply{200, R"({"data":[{"Email":"z@crm.it","First_Name":"Zia","Phone":null,"Mobile":"3",
                "Account_Name":{"name":"Zeta Spa","id":"1"},"Mailing_State":"TO","Email_Opt_Out":true},
                {"Email":"y@crm.it","Account_Name":"Ypsilon"}],"info":{"more_records":true}})"};
        }
        // No Content means an empty body, so the connector has to accept the status before it
        // tries to parse JSON.
        return HttpPeer::Reply{204, ""};
    });
    // Not chunked, so the contacts are gathered in the result itself. This covers the other way of
    // delivering rows.
    const Fetched fetched = fetch(connection(QStringLiteral("zohocrm"), base(), QStringLiteral("1000.abc")), std::nullopt, 2, false);
    ASSERT_TRUE(fetched.result.success) << fetched.result.message.value_or(QString()).toStdString();
    ASSERT_EQ(fetched.result.contacts.size(), 2);
    EXPECT_EQ(fetched.result.total, 2);
    const OrderedFields zia = fetched.result.contacts[0];
    EXPECT_EQ(value(zia, "TELEFONO"), QStringLiteral("3"));
    EXPECT_EQ(value(zia, "RAGIONE_SOCIALE"), QStringLiteral("Zeta Spa"));
    // The flag is inverted: opted out gives 0. The second record has no flag at all and counts as
    // opted in, so it gives 1.
    EXPECT_EQ(value(zia, "OPT_IN"), QStringLiteral("0"));
    EXPECT_EQ(value(fetched.result.contacts[1], "RAGIONE_SOCIALE"), QStringLiteral("Ypsilon"));
    EXPECT_EQ(value(fetched.result.contacts[1], "OPT_IN"), QStringLiteral("1"));
    // The first page said more_records, so a second request is needed to meet the 204.
    EXPECT_EQ(peer.requests().size(), 2u);
    EXPECT_EQ(peer.requests()[0].header("Authorization"), "Zoho-oauthtoken 1000.abc");
}

// Uses the connection check, not a download, to see which address the connector builds from what
// the user typed.
TEST_F(CrmConnectorsTest, zohoCrmAddressesGetAScheme)
{
    // Without an address the European API is asked (here the peer).
    const IntegrationTestResult european = test(connection(QStringLiteral("zohocrm"), QString(), QStringLiteral("t")));
    EXPECT_EQ(european.message, QStringLiteral("Connessione a Zoho CRM verificata con successo!"));
    EXPECT_EQ(peer.lastRequest().path, "/crm/v3/Contacts");
    // A bare host gets https in front, which the plain peer cannot speak.
    const QString bare = base().mid(7);
    const IntegrationTestResult secure = test(connection(QStringLiteral("zohocrm"), bare + QStringLiteral("/"), QStringLiteral("t")));
    EXPECT_FALSE(secure.success);
    // The failure message quotes the address that was tried, which is how the test sees the added
    // scheme.
    EXPECT_TRUE(secure.message.contains(QStringLiteral("https://") + bare)) << secure.message.toStdString();
}

// ActiveCampaign: the offset grows by every entry received, those without an address too, and
// stops once it reaches the announced total.
TEST_F(CrmConnectorsTest, activeCampaignStopsAtTheAnnouncedTotal)
{
    peer.setHandler([](const HttpPeer::Recorded &request) {
        // Any offset other than 0 gets the second page, so an extra request would not fail by
        // itself: it shows in the repeated addresses and the request count below.
        if (request.query.find("offset=0") != std::string::npos)
            return HttpPeer::Reply{200, R"({"contacts":[{"email":"a@ac.it","cdate":"2024-01-02T03:04:05-05:00"},{"email":""}],"meta":{"total":"4"}})"};
        return HttpPeer::Reply{200, R"({"contacts":[{"email":"c@ac.it"},{"email":"d@ac.it"}],"meta":{"total":"4"}})"};
    });
    const Fetched fetched = fetch(connection(QStringLiteral("activecampaign"), base(), QStringLiteral("ak")), std::nullopt, 2);
    ASSERT_TRUE(fetched.result.success);
    EXPECT_EQ(emails(fetched.chunks), (QStringList{"a@ac.it", "c@ac.it", "d@ac.it"}));
    // The creation date is passed on as text, with its -05:00 offset kept and no conversion to
    // UTC.
    EXPECT_EQ(value(fetched.chunks[0][0], "DATA_CONSENSO"), QStringLiteral("2024-01-02T03:04:05-05:00"));
    // This is the announced total, not the number of rows: only three of the four entries have an
    // address.
    EXPECT_EQ(fetched.result.total, 4);
    const auto requests = peer.requests();
    ASSERT_EQ(requests.size(), 2u);
    // Both entries of the first page count, so the offset goes from 0 to 2, then to 4, which meets
    // the total and ends the download. Counting only kept contacts would ask for offset 1 and
    // receive an entry twice from a real list.
    EXPECT_EQ(queryValue(requests[1], QStringLiteral("offset")), QStringLiteral("2"));
    EXPECT_EQ(requests[0].header("Api-Token"), "ak");
    EXPECT_EQ(fetched.progress.first().first, QStringLiteral("Scaricamento ActiveCampaign (Contatti: 1 di 4)..."));
    // The text and the fraction count different things. After the first page one contact is kept,
    // hence "1 di 4", but two entries were received, and 2 / 4 = 0.5.
    EXPECT_EQ(fetched.progress.first().second, 0.5);
}
