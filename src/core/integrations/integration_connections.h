// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/field_table.h"
#include "core/database/models/integration_model.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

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

// Tests a connection to an outside service and downloads its contacts. Never throws: every
// failure is a result with a translated text. The application's is IntegrationService.
class IntegrationConnections
{
public:
    virtual ~IntegrationConnections() = default;

    virtual QCoro::Task<IntegrationTestResult> testConnection(IntegrationModel connection) = 0;
    virtual QCoro::Task<IntegrationFetchResult> fetchContacts(IntegrationModel connection,
                                                              IntegrationFetchOptions options = {}) = 0;
};
