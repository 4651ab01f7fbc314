// SPDX-License-Identifier: GPL-3.0-or-later
#include "connector_test_support.h"

#include <string>

namespace {

// Runs the magento, opencart and bigcommerce connectors against the peer and checks how each one
// pages, logs in, falls back and decides that it is finished. The handlers choose their answer
// from the route, the page or the method of a request, and the tests then compare rows and totals
// with the requests recorded. Page sizes are kept small so that a few customers fill a page and
// force the next request.
class MoreShopConnectorsTest : public ConnectorTest
{
};

std::string customersJson(int from, int count, const char *emailKey = "email")
{
    std::string list = "[";
    for (int i = 0; i < count; ++i)
        list += (i ? "," : "") + std::string("{\"") + emailKey + "\":\"c" + std::to_string(from + i) + "@shop.it\"}";
    return list + "]";
}

}

// Magento: the bearer token, pages by search criteria, the announced total for the fractions.
TEST_F(MoreShopConnectorsTest, magentoReportsItsShareOfTheAnnouncedTotal)
{
    peer.setHandler([](const HttpPeer::Recorded &request) {
        const QString page = queryValue(request, QStringLiteral("searchCriteria[currentPage]"));
        // With two customers per page, pages 1 and 2 are full and page 3 is short, which ends the
        // download. The announced total of 4 is reached after page 2, yet page 3 is still read.
        const int count = page == QLatin1String("3") ? 1 : 2;
        // Multiplying the page by ten keeps the addresses of different pages apart: 10 and 11, 20
        // and 21, then 30.
        return HttpPeer::Reply{200, R"({"total_count":4,"items":)" + customersJson(page.toInt() * 10, count) + "}"};
    });
    // The slashes, comma and quote after the address and the blanks around the token must go, as
    // the path and the header below show.
    const Fetched fetched = fetch(connection(QStringLiteral("magento"), base() + QStringLiteral("//,\""), QStringLiteral(" tok ")),
                                  std::nullopt, 2);
    ASSERT_TRUE(fetched.result.success) << fetched.result.message.value_or(QString()).toStdString();
    EXPECT_EQ(emails(fetched.chunks).size(), 5);
    // This is the total the shop announced, not the five customers received.
    EXPECT_EQ(fetched.result.total, 4);
    const auto requests = peer.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].path, "/rest/V1/customers/search");
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer tok");
    QList<std::optional<double>> after;
    // The odd entries are those that follow a page: 2 of 4 is 0.5, 4 of 4 is 1.0.
    for (int i = 1; i < fetched.progress.size(); i += 2)
        after << fetched.progress[i].second;
    // Before the first answer no total is known, so there is no fraction.
    EXPECT_EQ(fetched.progress[0].second, std::nullopt);
    EXPECT_EQ(after, (QList<std::optional<double>>{0.5, 1.0, 1.0})); // five arrived of four announced: capped
}

// OpenCart: a login whose token and cookie go with each page; a shop without the API route is
// read through the REST extension; a failed extension reports the API route's answer.
TEST_F(MoreShopConnectorsTest, openCartFallsBackToTheRestExtension)
{
    peer.setHandler([](const HttpPeer::Recorded &request) {
        const std::string route = queryValue(request, QStringLiteral("route")).toStdString();
        if (route == "api/login") {
            HttpPeer::Reply reply{200, R"({"success":"ok","api_token":"T1"})"};
            reply.headers = {{"Set-Cookie", "OCSESSID=abc; path=/"}};
            return reply;
        }
        // This refusal sends the connector to the REST extension for the same page.
        if (route == "api/customer")
            return HttpPeer::Reply{404, "no api route", "text/plain"};
        if (queryValue(request, QStringLiteral("page")) == QLatin1String("1")) {
            // telephone is null, so phone supplies the number. newsletter comes once as text and
            // once as a number, and both must end as "1" or "0".
            return HttpPeer::Reply{200, R"({"data":[{"email":"o@shop.it","firstname":"O","telephone":null,"phone":"7","newsletter":"1"},
                                                    {"email":"p@shop.it","newsletter":0}]})"};
        }
        // Page 2 fails on both routes. The message expected below carries the 404 of the API route
        // and not this 500.
        return HttpPeer::Reply{500, "extension down", "text/plain"};
    });
    const Fetched fetched = fetch(connection(QStringLiteral("opencart"), base() + QStringLiteral("/"), QStringLiteral("api user"),
                                             QStringLiteral("k&1")),
                                  std::nullopt, 2);
    EXPECT_FALSE(fetched.result.success);
    EXPECT_EQ(fetched.result.message.value_or(QString()), QStringLiteral("Errore download OpenCart (HTTP 404): no api route"));
    // The first page was delivered before the failure and stays with the caller.
    ASSERT_EQ(fetched.chunks.size(), 1);
    const OrderedFields o = fetched.chunks[0][0];
    EXPECT_EQ(keys(o), (QStringList{"EMAIL", "NOME", "COGNOME", "TELEFONO", "OPT_IN", "CONSENSO_GDPR"}));
    EXPECT_EQ(value(o, "TELEFONO"), QStringLiteral("7"));
    EXPECT_EQ(value(o, "OPT_IN"), QStringLiteral("1"));
    EXPECT_EQ(value(fetched.chunks[0][1], "OPT_IN"), QStringLiteral("0"));

    const auto requests = peer.requests();
    ASSERT_EQ(requests.size(), 5u); // login, then two routes for each of two pages
    EXPECT_EQ(requests[0].method, "POST");
    // The values are percent-encoded; a bare ampersand in the key would start a new form field.
    EXPECT_EQ(requests[0].body, "username=api%20user&key=k%261");
    EXPECT_EQ(queryValue(requests[1], QStringLiteral("api_token")), QStringLiteral("T1"));
    EXPECT_NE(requests[1].header("Cookie").find("OCSESSID=abc"), std::string::npos);
    // Request 2 is the first one to the extension. Its header carries the secret as typed, without
    // the encoding of the form.
    EXPECT_EQ(requests[2].header("X-Oc-Merchant-Id"), "k&1");
}

TEST_F(MoreShopConnectorsTest, openCartTestTellsThreeLoginAnswersApart)
{
    struct Row { const char *body; bool success; const char *message; };
    // An error object is shown as compact JSON and an error text as it is. An answer with neither
    // token nor error still counts as a reachable server.
    const Row rows[] = {
        {R"({"api_token":"x"})", true, "Connessione ad OpenCart verificata con successo!"},
        {R"({"error":{"key":"wrong"}})", false, R"(Errore OpenCart: {"key":"wrong"})"},
        {R"({"error":"Attenzione: chiave errata"})", false, "Errore OpenCart: Attenzione: chiave errata"},
        {R"({})", true, "Server OpenCart raggiungibile."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.body);
        peer.setHandler([row](const HttpPeer::Recorded &) { return HttpPeer::Reply{200, row.body}; });
        const IntegrationTestResult result = test(connection(QStringLiteral("opencart"), base()));
        EXPECT_EQ(result.success, row.success);
        EXPECT_EQ(result.message, QString::fromUtf8(row.message));
    }
}

// An OpenCart login that times out does not stop the download: the page goes without token.
TEST_F(MoreShopConnectorsTest, openCartGoesOnWithoutALogin)
{
    // The cap lies well below the 900 ms delay of the login, so the login runs out of time while
    // the page, sent at once, arrives.
    timeoutCapMs = 300;
    peer.setHandler([](const HttpPeer::Recorded &request) {
        if (request.method == "POST") {
            HttpPeer::Reply slow{200, R"({"api_token":"late"})"};
            slow.delayMs = 900;
            return slow;
        }
        // The page is a bare array without a data object around it. Its one customer is fewer than
        // the 100 per page asked for.
        return HttpPeer::Reply{200, "[" + std::string(R"({"email":"a@shop.it"})") + "]"};
    });
    const Fetched fetched = fetch(connection(QStringLiteral("opencart"), base()), std::nullopt, 100, false);
    ASSERT_TRUE(fetched.result.success);
    EXPECT_EQ(fetched.result.total, 1);
    EXPECT_EQ(queryValue(peer.lastRequest(), QStringLiteral("api_token")), QString());
    EXPECT_EQ(peer.lastRequest().header("Cookie"), "");
}

// BigCommerce: the store's path on the public API, the client id only when given, and the total
// that ends the download once every customer is kept.
TEST_F(MoreShopConnectorsTest, bigCommerceStopsWhenTheTotalIsReached)
{
    // In the first row two customers are kept and the total is 2, so one request is enough. In the
    // second the customer without an address is dropped, one of 2 is kept, and an empty page 2
    // ends the download. Its total is text and must still read as 2.
    struct Row { const char *firstPage; int requests; int kept; };
    for (const Row row : {Row{R"({"data":[{"email":"a@b.it"},{"email":"b@b.it"}],"meta":{"pagination":{"total":2}}})", 1, 2},
                          Row{R"({"data":[{"email":"a@b.it"},{"phone":"1"}],"meta":{"pagination":{"total":"2"}}})", 2, 1}}) {
        SCOPED_TRACE(row.firstPage);
        peer.setHandler([row](const HttpPeer::Recorded &request) {
            return HttpPeer::Reply{200, queryValue(request, QStringLiteral("page")) == QLatin1String("1") ? row.firstPage : R"({"data":[]})"};
        });
        const size_t before = peer.requests().size();
        IntegrationService running = service();
        // No page callback is set, so the rows are read from the result.
        IntegrationFetchOptions options;
        options.perPage = 2;
        const IntegrationFetchResult result =
            QCoro::waitFor(running.fetchContacts(connection(QStringLiteral("bigcommerce"), QStringLiteral("ab12/"), QStringLiteral("tok")), options));
        ASSERT_TRUE(result.success);
        EXPECT_EQ(result.contacts.size(), row.kept);
        EXPECT_EQ(result.total, 2);
        // The answer says nothing about consent, so this value is the connector's default.
        EXPECT_EQ(value(result.contacts[0], "OPT_IN"), QStringLiteral("1"));
        const auto requests = peer.requests();
        ASSERT_EQ(int(requests.size() - before), row.requests);
        // Index before is the first request of this row; the slash after the store name is gone
        // from the path.
        EXPECT_EQ(requests[before].path, "/stores/ab12/v3/customers");
        EXPECT_EQ(requests[before].header("X-Auth-Token"), "tok");
        EXPECT_EQ(requests[before].header("X-Auth-Client"), ""); // no client id typed
    }
}
