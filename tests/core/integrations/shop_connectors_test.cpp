// SPDX-License-Identifier: GPL-3.0-or-later
#include "connector_test_support.h"

#include "core/integrations/connectors.h"

#include <string>

namespace {

// Runs the WooCommerce, Shopify and PrestaShop connectors against a scripted HTTP peer and checks
// both ends: what the caller gets back and which requests the shop received. All but the address
// test install a handler on the peer first and then call fetch or test, which come with the
// ConnectorTest base. The peer's request list grows over a whole test, so request counts after a
// second call are cumulative. Contacts are read from the chunks, or from result.contacts where
// fetch gets false as its last argument.
class ShopConnectorsTest : public ConnectorTest
{
};

std::string customers(int from, int count)
{
    std::string list = "[";
    // The comma goes in front of every element but the first, because JSON allows none after the
    // last.
    for (int i = 0; i < count; ++i)
        list += (i ? "," : "") + std::string(R"({"email":"c)") + std::to_string(from + i) + R"(@shop.it"})";
    return list + "]";
}

}

// WooCommerce: the consumer key and secret go both in the Basic header and in the query; the
// shop's page count drives the paging and the progress; a customer without an own address
// takes the billing one, and an empty own address drops the customer.
TEST_F(ShopConnectorsTest, wooCommerceReadsEveryPageTheShopAnnounces)
{
    // The ampersand in "page=1&" keeps page=10 or page=100 from matching, so it also needs another
    // parameter to follow the page number.
    peer.setHandler([](const HttpPeer::Recorded &request) {
        HttpPeer::Reply reply{200, "[]"};
        reply.headers = {{"X-WP-TotalPages", "2"}, {"X-WP-Total", "3"}};
        if (request.query.find("page=1&") != std::string::npos) {
            // The four entries each take another path: a full customer, a null address replaced by
            // the billing one, an empty address that drops the customer despite its billing
            // address, and a number that is skipped because it is no object.
            reply.body = R"([{"email":" anna@shop.it ","first_name":"Anna","last_name":"Neri","date_created":"2024-05-01T10:00:00 ",
                              "role":"customer","billing":{"phone":"06 1","address_1":"Via Roma 1","postcode":"00184","city":"Roma",
                              "state":"RM","country":"IT","company":"Neri Srl","email":"ignored@shop.it"}},
                             {"email":null,"first_name":null,"billing":{"email":"bill@shop.it","first_name":"Bice"}},
                             {"email":"","billing":{"email":"dropped@shop.it"}}, 7])";
        } else {
            // A null billing must count as absent and not cost the customer its place in the
            // result.
            reply.body = R"([{"email":"last@shop.it","billing":null}])";
        }
        return reply;
    });
    // The address is typed with its API path and the key with spaces around it; both have to be
    // cleaned before use. The "&" in the secret would cut the query value short if it were sent
    // unencoded.
    const Fetched fetched = fetch(connection(QStringLiteral("woocommerce"), base() + QStringLiteral("/wp-json/wc/v3/"),
                                             QStringLiteral(" ck_1 "), QStringLiteral("cs_2&x")));
    ASSERT_TRUE(fetched.result.success) << fetched.result.message.value_or(QString()).toStdString();
    EXPECT_EQ(fetched.result.total, 3);
    EXPECT_EQ(emails(fetched.chunks), (QStringList{"anna@shop.it", "bill@shop.it", "last@shop.it"}));
    const OrderedFields anna = fetched.chunks.first().first();
    // List equality is ordered, so this fixes the sequence of the fields as well as their names.
    EXPECT_EQ(keys(anna), (QStringList{"EMAIL", "NOME", "COGNOME", "TELEFONO", "INDIRIZZO", "CAP", "LOCALITA", "PROVINCIA",
                                       "NAZIONE", "RAGIONE_SOCIALE", "DATA_REGISTRAZIONE", "RUOLO"}));
    EXPECT_EQ(value(anna, "CAP"), QStringLiteral("00184"));
    EXPECT_EQ(value(anna, "RAGIONE_SOCIALE"), QStringLiteral("Neri Srl"));
    EXPECT_EQ(value(anna, "DATA_REGISTRAZIONE"), QStringLiteral("2024-05-01T10:00:00 ")); // kept as sent
    // The second customer's own first_name is null, so the billing name fills in, just as the
    // billing address did.
    EXPECT_EQ(value(fetched.chunks.first().at(1), "NOME"), QStringLiteral("Bice"));

    const auto requests = peer.requests();
    // An assertion that stops the test, since the lines below index both requests.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/wp-json/wc/v3/customers"); // the typed API path is not doubled
    EXPECT_EQ(requests[0].header("Authorization"), "Basic " + QByteArray("ck_1:cs_2&x").toBase64().toStdString());
    EXPECT_EQ(queryValue(requests[0], QStringLiteral("consumer_secret")), QStringLiteral("cs_2&x"));
    EXPECT_EQ(queryValue(requests[1], QStringLiteral("page")), QStringLiteral("2"));

    // Before page 1 the count is unknown; then each page reports its share of the two.
    ASSERT_FALSE(fetched.progress.isEmpty());
    EXPECT_EQ(fetched.progress.first().second, std::nullopt);
    // Page 2 of 2 gives exactly 1.0, so comparing doubles for equality is sound here.
    EXPECT_EQ(fetched.progress.last().second, 1.0);
    // The 3 counts the contacts kept, not the five entries that the two pages held.
    EXPECT_EQ(fetched.progress.last().first, QStringLiteral("Scaricamento pagina 2 di 2\nContatti importati: 3"));
}

TEST_F(ShopConnectorsTest, wooCommerceWithoutPageCountStopsAtAShortPage)
{
    // No paging headers are sent, so the length of each page is all the connector has to go by.
    // Page 1 holds 100 customers, the size asked for below, and calls for another; page 2 holds 3
    // and ends the run.
    peer.setHandler([](const HttpPeer::Recorded &request) {
        const bool first = request.query.find("page=1&") != std::string::npos;
        return HttpPeer::Reply{200, first ? customers(0, 100) : customers(100, 3)};
    });
    const Fetched fetched = fetch(connection(QStringLiteral("woocommerce"), base()), std::nullopt, 100, false);
    ASSERT_TRUE(fetched.result.success);
    EXPECT_EQ(fetched.result.contacts.size(), 103);
    // The total is what the shop announces, not a count of what arrived: 103 contacts were read
    // and it still stays unset.
    EXPECT_EQ(fetched.result.total, std::nullopt);
    EXPECT_EQ(peer.requests().size(), 2u);
}

// The test tries the header first and the query form when the shop refuses it; a second
// refusal reports the first answer.
TEST_F(ShopConnectorsTest, wooCommerceTestFallsBackToTheQueryCredentials)
{
    // withQuery is the status the peer gives once the credentials are in the query; the
    // header-only attempt gets 401 in both rows.
    struct Row { int withQuery; bool success; const char *message; };
    for (const Row row : {Row{200, true, "Connessione riuscita a WooCommerce!"}, Row{401, false, "Risposta HTTP 401: header refused"}}) {
        SCOPED_TRACE(row.message);
        peer.setHandler([row](const HttpPeer::Recorded &request) {
            // A request without consumer_key is the header attempt. Its body, "header refused", is
            // what the second row expects in the message, and "query answer" must not show up
            // there.
            if (request.query.find("consumer_key") == std::string::npos)
                return HttpPeer::Reply{401, "header refused", "text/plain"};
            return HttpPeer::Reply{row.withQuery, "query answer", "text/plain"};
        });
        const IntegrationTestResult result = test(connection(QStringLiteral("woocommerce"), base(), QStringLiteral("ck"), QStringLiteral("cs")));
        EXPECT_EQ(result.success, row.success);
        EXPECT_EQ(result.message, QString::fromUtf8(row.message));
    }
}

TEST_F(ShopConnectorsTest, wooCommerceAddressesLoseTheirApiPath)
{
    // Spaces, letter case and any number of closing slashes do not matter, but the API path is cut
    // only at the very end: with "/x" behind it the address stays whole.
    const std::pair<const char *, const char *> rows[] = {
        {" https://shop.it/wp-json/wc/v3/ ", "https://shop.it"},
        {"https://shop.it/WP-JSON/", "https://shop.it"},
        {"https://shop.it///", "https://shop.it"},
        {"https://shop.it/wp-json/wc/v3/x", "https://shop.it/wp-json/wc/v3/x"},
    };
    // The binding named base hides the fixture's base() inside this loop.
    for (const auto &[typed, base] : rows)
        EXPECT_EQ(Connectors::normalizeWooCommerceBaseUrl(QString::fromUtf8(typed)), QString::fromUtf8(base)) << typed;
    EXPECT_EQ(Connectors::normalizeWooCommerceBaseUrl(std::nullopt), QString());
}

// Shopify pages by the shop's "next" links, with the token in its header; a link to another
// host would carry the token there, and is refused.
TEST_F(ShopConnectorsTest, shopifyFollowsNextLinksOnlyOnTheShopsHost)
{
    const std::string origin = base().toStdString();
    peer.setHandler([origin](const HttpPeer::Recorded &request) {
        HttpPeer::Reply reply{200, R"({"customers":[]})"};
        // The whole query is compared, so a stray parameter would get the empty list and break the
        // expected addresses.
        if (request.query == "limit=2") {
            reply.body = R"({"customers":[{"email":"a@shop.it","first_name":"A","phone":null,
                             "default_address":{"phone":"333","company":"A Spa","address1":"Via 1","city":"Milano",
                             "province":"MI","zip":"20121","country_code":"IT"}},{"email":"b@shop.it"}]})";
            // The "previous" link comes first on purpose: a reader that took the first link
            // without looking at its rel would go to /prev.
            reply.headers = {{"Link", "<" + origin + "/prev>; rel=\"previous\", <" + origin
                                          + "/admin/api/2024-01/customers.json?page_info=xyz&limit=2>; rel=\"next\""}};
        } else if (request.query == "page_info=xyz&limit=2") {
            reply.body = R"({"customers":[{"email":"c@shop.it"}]})";
            // This link is well formed and marked as next; only its host and port differ from the
            // shop's, which is what must stop the paging.
            reply.headers = {{"Link", "<http://localhost:1/admin/api/2024-01/customers.json?page_info=evil>; rel=\"next\""}};
        }
        return reply;
    });
    const Fetched fetched = fetch(connection(QStringLiteral("shopify"), base() + QStringLiteral("/"), QStringLiteral("shpat_1")),
                                  std::nullopt, 2);
    EXPECT_FALSE(fetched.result.success);
    EXPECT_TRUE(fetched.result.message.value_or(QString()).contains(QStringLiteral("localhost")));
    // Page 2 had already been handed over when its link was refused, so its contact is delivered
    // even though the fetch as a whole fails.
    EXPECT_EQ(emails(fetched.chunks), (QStringList{"a@shop.it", "b@shop.it", "c@shop.it"}));
    const OrderedFields a = fetched.chunks.first().first();
    // COGNOME is among the fields although this customer has no last_name.
    EXPECT_EQ(keys(a), (QStringList{"EMAIL", "NOME", "COGNOME", "TELEFONO", "RAGIONE_SOCIALE", "INDIRIZZO", "LOCALITA",
                                    "PROVINCIA", "CAP", "NAZIONE"}));
    // The customer's own phone is null, so the number comes from default_address.
    EXPECT_EQ(value(a, "TELEFONO"), QStringLiteral("333"));
    const auto requests = peer.requests();
    ASSERT_EQ(requests.size(), 2u);
    // The base was typed with a closing slash, which must not turn into a double one here.
    EXPECT_EQ(requests[0].path, "/admin/api/2024-01/customers.json");
    EXPECT_EQ(requests[0].header("X-Shopify-Access-Token"), "shpat_1");
}

TEST_F(ShopConnectorsTest, shopifyTestNeedsAJsonCount)
{
    struct Row { const char *body; bool success; const char *start; };
    // Status 200 alone does not pass: the body must be JSON and the count a number, so "12" in
    // quotes fails like the HTML page does.
    for (const Row row : {Row{R"({"count":12})", true, "Connessione a Shopify verificata!"},
                          Row{"<html>", false, "Errore di connessione: "},
                          Row{R"({"count":"12"})", false, "Errore di connessione: "}}) {
        SCOPED_TRACE(row.body);
        peer.setHandler([row](const HttpPeer::Recorded &) { return HttpPeer::Reply{200, row.body}; });
        const IntegrationTestResult result = test(connection(QStringLiteral("shopify"), base(), QStringLiteral("t")));
        EXPECT_EQ(result.success, row.success);
        EXPECT_TRUE(result.message.startsWith(QString::fromUtf8(row.start))) << result.message.toStdString();
    }
    EXPECT_EQ(peer.lastRequest().path, "/admin/api/2024-01/customers/count.json");
}

// PrestaShop: the key travels as ws_key (a key pasted in its Base64 "key:" form is decoded),
// pages are an offset and a size, and a full page asks for another.
TEST_F(ShopConnectorsTest, prestaShopPagesByOffsetWithTheWebserviceKey)
{
    peer.setHandler([](const HttpPeer::Recorded &request) {
        // The raw query is searched, so the comma between offset and size has to arrive unencoded
        // for the first page to be served. That page holds two entries but one usable address: the
        // entries received make it full, not the contacts kept.
        if (request.query.find("limit=0,2") != std::string::npos)
            return HttpPeer::Reply{200, R"({"customers":[{"email":"a@p.it","firstname":"A","lastname":"B","company":"C"},{"email":" "}]})"};
        return HttpPeer::Reply{200, R"({"customers":[]})"};
    });
    // These 32 characters are also well-formed Base64, so that alone must not be a reason to
    // decode a key; the last check of this test relies on it.
    const QString key = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ123456");
    const QString pasted = QString::fromLatin1((key + QLatin1Char(':')).toLatin1().toBase64());
    // The address ends in a pasted quote, comma and apostrophe, and the request must still go to
    // /api/customers.
    const Fetched fetched = fetch(connection(QStringLiteral("prestashop"), base() + QStringLiteral("/api/\",'"), pasted),
                                  std::nullopt, 2, false);
    ASSERT_TRUE(fetched.result.success) << fetched.result.message.value_or(QString()).toStdString();
    EXPECT_EQ(emails(fetched.result.contacts), QStringList{"a@p.it"});
    EXPECT_EQ(keys(fetched.result.contacts.first()), (QStringList{"EMAIL", "NOME", "COGNOME", "RAGIONE_SOCIALE"}));
    const auto requests = peer.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/api/customers");
    EXPECT_EQ(queryValue(requests[0], QStringLiteral("ws_key")), key);
    // Offset 2, size 2: the offset moves on by the page size, not by the one contact kept.
    EXPECT_EQ(queryValue(requests[1], QStringLiteral("limit")), QStringLiteral("2,2"));
    EXPECT_EQ(requests[0].header("Authorization"), "");

    // A plain key of 32 characters is sent as typed.
    test(connection(QStringLiteral("prestashop"), base(), key));
    EXPECT_EQ(queryValue(peer.lastRequest(), QStringLiteral("ws_key")), key);
}

// maxPages bounds the requests whatever the stop rule says; below 1 nothing is asked.
TEST_F(ShopConnectorsTest, thePreviewAsksForOnePage)
{
    // Every request gets a full page, so the stop rule would never end this run and only maxPages
    // can.
    peer.setHandler([](const HttpPeer::Recorded &) { return HttpPeer::Reply{200, R"({"customers":)" + customers(0, 2) + "}"}; });
    const Fetched preview = fetch(connection(QStringLiteral("prestashop"), base()), 1, 2, false);
    EXPECT_EQ(preview.result.contacts.size(), 2);
    EXPECT_EQ(peer.requests().size(), 1u);
    const Fetched none = fetch(connection(QStringLiteral("prestashop"), base()), 0, 2, false);
    EXPECT_TRUE(none.result.success);
    EXPECT_TRUE(none.result.contacts.isEmpty());
    // Still the one request of the first fetch: with maxPages 0 the second succeeds without asking
    // the shop.
    EXPECT_EQ(peer.requests().size(), 1u);
}
