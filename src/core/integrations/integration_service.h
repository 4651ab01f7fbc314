// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/field_table.h"
#include "core/database/models/integration_model.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class HttpClient;

// The verdict of a connection test, shown to the user as it is.
struct IntegrationTestResult
{
    bool success = false;
    QString message; // translated
};

// The outcome of a download. Rows are maps from import-row keys to texts, EMAIL first, every
// row of one service with the same keys in the same order.
struct IntegrationFetchResult
{
    bool success = false;
    std::optional<QString> message = std::nullopt; // translated; none on success
    QList<OrderedFields> contacts = {};           // the rows not handed to the page callback
    std::optional<int> total = std::nullopt;      // the service's count, where it gives one
};

struct IntegrationFetchOptions
{
    using PageCallback = std::function<QCoro::Task<>(QList<OrderedFields> rows)>;
    using ProgressCallback = std::function<void(const QString &text, std::optional<double> fraction)>;

    std::optional<int> maxPages = std::nullopt; // none: every page
    PageCallback onChunkFetched = {};           // awaited before the next page is asked for
    ProgressCallback onProgress = {};
    int perPage = 100;
};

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
class IntegrationService
{
public:
    explicit IntegrationService(HttpClient &http, IntegrationEndpoints endpoints = {});

    QCoro::Task<IntegrationTestResult> testConnection(IntegrationModel connection);
    QCoro::Task<IntegrationFetchResult> fetchContacts(IntegrationModel connection, IntegrationFetchOptions options = {});

private:
    QCoro::Task<IntegrationTestResult> probe(const IntegrationModel &connection);

    HttpClient &m_http;
    IntegrationEndpoints m_endpoints;
};
