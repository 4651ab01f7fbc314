// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/integrations/integration_service.h"

#include "core/integrations/connectors.h"
#include "core/integrations/integration_catalog.h"


namespace {

// Tests a saved connection and downloads its contacts by handing the work to a connector chosen by
// the connection's type string. Both public calls build a fresh connector from one shared factory
// table, await it, and turn exceptions into a failed result with a translated text. A type with no
// connector gets a plain reachability request in the test and a refusal in the download.
QString errorText(const std::exception &error)
{
    // The handlers catch std::exception, so the cast finds out whether message() is there; other
    // exceptions only offer what(), read as UTF-8.
    if (const auto *ours = dynamic_cast<const AppException *>(&error))
        return ours->message();
    return QString::fromUtf8(error.what());
}

const ConnectorTable &connectors()
{
    // Filled on the first call and reused afterwards; the language runs this initialiser once,
    // even when threads arrive together.
    static const ConnectorTable table = [] {
        ConnectorTable all;
        Connectors::addShops(all);
        Connectors::addMoreShops(all);
        Connectors::addCrms(all);
        Connectors::addErps(all);
        return all;
    }();
    return table;
}

}

// Returns null for a type the table does not hold, so callers must check before use.
std::unique_ptr<IntegrationConnector> IntegrationConnector::make(ConnectorEnv env, const IntegrationModel &connection)
{
    const ConnectorFactory factory = connectors().value(connection.tipo);
    return factory ? factory(env, connection) : nullptr;
}

IntegrationService::IntegrationService(HttpClient &http, IntegrationEndpoints endpoints)
    : m_http(http), m_endpoints(std::move(endpoints))
{
}

QCoro::Task<IntegrationTestResult> IntegrationService::testConnection(IntegrationModel connection)
{
    try {
        const auto connector = IntegrationConnector::make({m_http, m_endpoints}, connection);
        if (!connector)
            co_return co_await probe(connection);
        // Awaited inside the try, so an exception raised while the request is pending is also
        // caught below.
        co_return co_await connector->test();
    } catch (const std::exception &error) {
        co_return IntegrationTestResult{false, I18n::tr(QStringLiteral("Errore di connessione: {error}"),
                                                        {{QStringLiteral("error"), errorText(error)}})};
    }
}

QCoro::Task<IntegrationFetchResult> IntegrationService::fetchContacts(IntegrationModel connection, IntegrationFetchOptions options)
{
    try {
        const auto connector = IntegrationConnector::make({m_http, m_endpoints}, connection);
        if (!connector) {
            co_return IntegrationFetchResult{
                false, I18n::tr(QStringLiteral("Connettore per {tipo} non ancora configurato per lo scaricamento automatico."),
                                {{QStringLiteral("tipo"), connection.tipo}})};
        }
        co_return co_await connector->fetch(options);
    } catch (const ConnectorFailure &failure) {
        // This handler stands before the general one so that the connector's text is passed on
        // without the prefix added there.
        co_return IntegrationFetchResult{false, failure.message()};
    } catch (const std::exception &error) {
        co_return IntegrationFetchResult{false, I18n::tr(QStringLiteral("Errore durante lo scaricamento contatti: {error}"),
                                                         {{QStringLiteral("error"), errorText(error)}})};
    }
}

// A type without a connector: a typed address is asked once, and any answer below 500 counts.
QCoro::Task<IntegrationTestResult> IntegrationService::probe(const IntegrationModel &connection)
{
    // An address without a scheme, such as "shop.example", sends no request and counts as saved.
    const QUrl url(ConnectorText::field(connection.urlEndpoint), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        co_return IntegrationTestResult{true, I18n::tr(QStringLiteral("Parametri salvati correttamente."))};
    HttpRequest request = HttpRequest::get(url);
    // Without a cap this is 8000 ms; a cap of 500 gives 500, and one of 20000 still gives 8000.
    request.timeoutMs = std::min(8000, m_endpoints.timeoutCapMs.value_or(8000));
    const HttpResponse response = co_await m_http.send(std::move(request));
    if (!response.received())
        throw AppException(response.errorText);
    co_return IntegrationTestResult{response.status < 500,
                                    I18n::tr(QStringLiteral("Server raggiungibile (Risposta HTTP {code})."),
                                             {{QStringLiteral("code"), QString::number(response.status)}})};
}
