// SPDX-License-Identifier: GPL-3.0-or-later
#include "connector_test_support.h"

#include "core/foundation/app_exception.h"

namespace {

constexpr const char *generic = "Errore durante lo scaricamento contatti: ";

struct ConnectorCase
{
    const char *type;
    const char *address; // "peer": the peer's address; anything else is used as it is
    const char *fetchFailure; // for 429 "slow down"; a text ending in ": " is a prefix
    const char *testFailure;
    const char *readFailure = generic; // the prefix of a failure to read an answer
};

const ConnectorCase connectors[] = {
    {"woocommerce", "peer", "Errore WooCommerce HTTP 429: slow down", "Risposta HTTP 429: slow down"},
    {"shopify", "peer", "Errore Shopify HTTP 429: slow down", "Errore Shopify (HTTP 429): slow down"},
    {"prestashop", "peer", "Errore PrestaShop HTTP 429: slow down", "Errore PrestaShop (HTTP 429): slow down"},
    {"magento", "peer", "Errore Magento 2 HTTP 429: slow down", "Errore Magento 2 (HTTP 429): slow down"},
    {"opencart", "peer", "Errore download OpenCart (HTTP 429): slow down", "Errore OpenCart (HTTP 429): slow down"},
    {"bigcommerce", "store1", "Errore durante il recupero dei clienti da BigCommerce (HTTP 429): slow down",
     "Errore BigCommerce (HTTP 429): slow down"},
    {"hubspot", "", "Errore HubSpot HTTP 429: slow down", "Errore HubSpot (HTTP 429): slow down"},
    {"pipedrive", "", "Errore Pipedrive HTTP 429: slow down", "Errore Pipedrive (HTTP 429): slow down"},
    {"salesforce", "peer", "Errore durante la query su Salesforce (HTTP 429): slow down", "Errore Salesforce (HTTP 429): slow down"},
    {"zohocrm", "peer", "Errore download contatti da Zoho CRM (HTTP 429): slow down", "Errore Zoho CRM (HTTP 429): slow down"},
    {"activecampaign", "peer", "Errore durante il recupero dei contatti da ActiveCampaign (HTTP 429): slow down",
     "Errore ActiveCampaign (HTTP 429): slow down"},
    {"fattureincloud", "123", "Errore Fatture in Cloud HTTP 429: slow down", "Errore Fatture in Cloud (HTTP 429): slow down"},
    {"danea", "peer", "Errore download XML Danea (HTTP 429)", "Endpoint Danea ha risposto con HTTP 429",
     "Errore durante la lettura del file XML Danea: "},
    // Odoo reads the status of no answer: the text that is no JSON-RPC answer fails it.
    {"odoo", "peer", generic, "Errore HTTP 429 dal server Odoo."},
};

void expectText(const QString &actual, const char *expected)
{
    const QString text = QString::fromUtf8(expected);
    if (text.endsWith(QLatin1String(": ")))
        EXPECT_TRUE(actual.startsWith(text)) << actual.toStdString();
    else
        EXPECT_EQ(actual, text);
}

class IntegrationServiceTest : public ConnectorTest
{
protected:
    IntegrationModel model(const ConnectorCase &c)
    {
        const QString address = QString::fromLatin1(c.address);
        return connection(QString::fromLatin1(c.type), address == QLatin1String("peer") ? base() : address, QStringLiteral("key"),
                          QStringLiteral("secret"), QStringLiteral(R"({"database":"db"})"));
    }
};

}

// Every connector turns a refusal (here a rate-limit answer) into its own text with the status
// and the whole body, for the download and for the connection test alike.
TEST_F(IntegrationServiceTest, aRateLimitAnswerIsReportedInEachConnectorsWords)
{
    peer.setHandler([](const HttpPeer::Recorded &) { return HttpPeer::Reply{429, "slow down", "text/plain"}; });
    for (const ConnectorCase &c : connectors) {
        SCOPED_TRACE(c.type);
        const Fetched fetched = fetch(model(c));
        EXPECT_FALSE(fetched.result.success);
        expectText(fetched.result.message.value_or(QString()), c.fetchFailure);
        EXPECT_TRUE(fetched.result.contacts.isEmpty());
        const IntegrationTestResult tested = test(model(c));
        EXPECT_FALSE(tested.success);
        EXPECT_EQ(tested.message, QString::fromUtf8(c.testFailure));
    }
}

// A body cut short (the connection drops halfway) is no page: the download fails, and the
// test fails too, instead of reading half an answer as a whole one.
TEST_F(IntegrationServiceTest, anAnswerCutShortFailsTheDownload)
{
    peer.setHandler([](const HttpPeer::Recorded &) {
        HttpPeer::Reply reply{200, R"({"customers":[{"email":"a@b.it"}],"data":[{"email":"a@b.it"}],"result":7})"};
        reply.cutShort = true;
        return reply;
    });
    for (const ConnectorCase &c : connectors) {
        SCOPED_TRACE(c.type);
        const Fetched fetched = fetch(model(c));
        EXPECT_FALSE(fetched.result.success);
        expectText(fetched.result.message.value_or(QString()), c.readFailure);
        EXPECT_TRUE(fetched.chunks.isEmpty());
    }
}

// A service that stops answering: the request's time-out ends the download with the generic
// text, which names the address without its query (where some services carry credentials).
TEST_F(IntegrationServiceTest, aStalledServiceTimesOutWithoutShowingTheCredentials)
{
    timeoutCapMs = 150;
    peer.setHandler([](const HttpPeer::Recorded &) {
        HttpPeer::Reply reply{200, "[]"};
        reply.delayMs = 600;
        return reply;
    });
    for (const ConnectorCase &c : connectors) {
        SCOPED_TRACE(c.type);
        const QString message = fetch(model(c)).result.message.value_or(QString());
        expectText(message, c.readFailure);
        EXPECT_TRUE(message.contains(QStringLiteral("Timeout"))) << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("key"))) << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("secret"))) << message.toStdString();
    }
}

// Types without a connector: the test asks a typed address once (any answer below 500 is a
// reachable server), and there is nothing to download.
TEST_F(IntegrationServiceTest, theFileSourceHasOnlyTheGenericProbe)
{
    EXPECT_EQ(test(connection(QStringLiteral("file"), QString())).message, QStringLiteral("Parametri salvati correttamente."));
    EXPECT_TRUE(test(connection(QStringLiteral("file"), QString())).success);

    struct Row { int status; bool success; };
    for (const Row row : {Row{404, true}, Row{302, true}, Row{503, false}}) {
        SCOPED_TRACE(row.status);
        peer.setHandler([row](const HttpPeer::Recorded &) { return HttpPeer::Reply{row.status, "x"}; });
        const IntegrationTestResult result = test(connection(QStringLiteral("file"), base() + QStringLiteral("/ping")));
        EXPECT_EQ(result.success, row.success);
        EXPECT_EQ(result.message, QStringLiteral("Server raggiungibile (Risposta HTTP %1).").arg(row.status));
    }
    EXPECT_EQ(peer.lastRequest().path, "/ping");

    const Fetched fetched = fetch(connection(QStringLiteral("file"), QString()));
    EXPECT_FALSE(fetched.result.success);
    EXPECT_EQ(fetched.result.message.value_or(QString()),
              QStringLiteral("Connettore per file non ancora configurato per lo scaricamento automatico."));
}

// A page callback that throws ends the download with the generic text; the pages it took
// before stay with the caller.
TEST_F(IntegrationServiceTest, aFailingPageCallbackEndsTheDownload)
{
    peer.setHandler([](const HttpPeer::Recorded &request) {
        const bool first = request.query.find("limit=0,") != std::string::npos;
        return HttpPeer::Reply{200, first ? R"({"customers":[{"email":"a@b.it"},{"email":"b@b.it"}]})"
                                          : R"({"customers":[{"email":"c@b.it"}]})"};
    });
    int calls = 0;
    IntegrationFetchOptions options;
    options.perPage = 2;
    options.onChunkFetched = [&calls](QList<OrderedFields>) -> QCoro::Task<> {
        if (++calls == 2)
            throw AppException(QStringLiteral("disco pieno"));
        co_return;
    };
    IntegrationService running = service();
    const IntegrationFetchResult result =
        QCoro::waitFor(running.fetchContacts(connection(QStringLiteral("prestashop"), base()), std::move(options)));
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message.value_or(QString()), QStringLiteral("Errore durante lo scaricamento contatti: disco pieno"));
    EXPECT_EQ(calls, 2);
}
