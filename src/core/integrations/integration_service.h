// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/integrations/integration_connections.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class HttpClient;

// The fixed addresses of the services that have one, and the platform suffix of a bare
// Shopify shop name. Tests point them at a local server.
struct IntegrationEndpoints
{
    QString hubspot = QStringLiteral("https://api.hubapi.com");
    QString pipedrive = QStringLiteral("https://api.pipedrive.com");
    QString bigcommerce = QStringLiteral("https://api.bigcommerce.com");
    QString fattureInCloud = QStringLiteral("https://api-v2.fattureincloud.it");
    QString zohoEurope = QStringLiteral("https://www.zohoapis.eu");
    QString shopifySuffix = QStringLiteral(".myshopify.com");
    QString shopifyScheme = QStringLiteral("https"); // the shop's own answers name the later pages
    // Every request's time-out is cut to this when set (tests that stall a server).
    std::optional<int> timeoutCapMs = std::nullopt;
};

// Talks to the outside shops, CRMs and invoicing services: tests a connection and downloads
// its contacts page by page. Holds nothing between calls; never throws: every failure is a
// result with a translated text. Each service is a connector (integration_connector.h).
class IntegrationService : public IntegrationConnections
{
public:
    explicit IntegrationService(HttpClient &http, IntegrationEndpoints endpoints = {});

    QCoro::Task<IntegrationTestResult> testConnection(IntegrationModel connection) override;
    QCoro::Task<IntegrationFetchResult> fetchContacts(IntegrationModel connection, IntegrationFetchOptions options = {}) override;

private:
    QCoro::Task<IntegrationTestResult> probe(const IntegrationModel &connection);

    HttpClient &m_http;
    IntegrationEndpoints m_endpoints;
};
