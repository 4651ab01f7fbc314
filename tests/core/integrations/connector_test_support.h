// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/integrations/integration_service.h"
#include "core/net/http_client.h"
#include "support/http_peer.h"

#include <QUrlQuery>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

// A connector's service played by an HttpPeer: every fixed service address points at it, and
// every time-out is cut (tests of a stalled answer cut it further, so the call ends soon).
class ConnectorTest : public ::testing::Test
{
protected:
    // Read each time endpoints() runs, so a test has to lower it before calling fetch() or test().
    int timeoutCapMs = 5000;

    // Everything one download produced, both the final result and what the callbacks received on
    // the way.
    struct Fetched
    {
        IntegrationFetchResult result;
        // One entry per delivered chunk, in order of arrival. Stays empty when fetch() runs with
        // chunked set to false.
        QList<QList<OrderedFields>> chunks;
        QList<QPair<QString, std::optional<double>>> progress;
    };

    IntegrationEndpoints endpoints() const
    {
        IntegrationEndpoints points;
        const QString base = peer.url().toString();
        // These services share one address, so a handler can tell them apart only by path, query
        // or headers.
        points.hubspot = points.pipedrive = points.bigcommerce = points.fattureInCloud = points.zohoEurope = base;
        // The peer speaks plain HTTP, so a shop address built with https would not connect.
        points.shopifyScheme = QStringLiteral("http");
        points.timeoutCapMs = timeoutCapMs;
        return points;
    }

    // Builds a new service at each call, with the endpoints and time-out cap as they are at that
    // moment.
    IntegrationService service() { return IntegrationService(client, endpoints()); }

    // The type doubles as the connection's name. Without an extra argument extraConfig stays
    // unset, which differs from an empty string.
    static IntegrationModel connection(const QString &type, const QString &url, const QString &key = {},
                                       const QString &secret = {}, std::optional<QString> extra = std::nullopt)
    {
        IntegrationModel model;
        model.tipo = type;
        model.nomeConnessione = type;
        model.urlEndpoint = url;
        model.apiKey = key;
        model.apiSecret = secret;
        model.extraConfig = extra;
        return model;
    }

    // The peer's address without the final slash, as a user types a shop address.
    QString base() const { return peer.url().toString(); }

    // Runs a whole download and blocks until it ends. With chunked false no chunk callback is set,
    // and a test reads the contacts from the result instead.
    Fetched fetch(const IntegrationModel &model, std::optional<int> maxPages = std::nullopt, int perPage = 100,
                  bool chunked = true)
    {
        Fetched fetched;
        IntegrationFetchOptions options;
        options.maxPages = maxPages;
        options.perPage = perPage;
        // Capturing the local by reference is sound because waitFor returns only once the task is
        // finished, before fetched goes out of scope.
        options.onProgress = [&fetched](const QString &text, std::optional<double> fraction) {
            fetched.progress.append({text, fraction});
        };
        if (chunked) {
            // The rows are taken by value so that they live in the coroutine's own frame. The
            // co_return makes the lambda a coroutine even though it awaits nothing.
            options.onChunkFetched = [&fetched](QList<OrderedFields> rows) -> QCoro::Task<> {
                fetched.chunks.append(rows);
                co_return;
            };
        }
        // Held in a named local so that the service outlives the task that runs on it.
        IntegrationService running = service();
        fetched.result = QCoro::waitFor(running.fetchContacts(model, std::move(options)));
        return fetched;
    }

    IntegrationTestResult test(const IntegrationModel &model)
    {
        IntegrationService running = service();
        return QCoro::waitFor(running.testConnection(model));
    }

    // The value of `key` in a recorded request's query, decoded.
    static QString queryValue(const HttpPeer::Recorded &request, const QString &key)
    {
        return QUrlQuery(QString::fromStdString(request.query)).queryItemValue(key, QUrl::FullyDecoded);
    }

    static QStringList keys(const OrderedFields &row)
    {
        QStringList names;
        for (const auto &[key, value] : row)
            names << key;
        return names;
    }

    // Returns the text of the first field with that name. A missing field records a failure as
    // well as returning an empty string, so a test that expects an empty value still fails when
    // the field is absent.
    static QString value(const OrderedFields &row, const QString &key)
    {
        for (const auto &[name, cell] : row) {
            if (name == key)
                return cell.toString();
        }
        ADD_FAILURE() << "no " << key.toStdString() << " in the row";
        return {};
    }

    // Takes the first field of each row as the address, whatever its name, so each row must have
    // at least one field.
    static QStringList emails(const QList<OrderedFields> &rows)
    {
        QStringList list;
        for (const OrderedFields &row : rows)
            list << row.first().second.toString();
        return list;
    }

    static QStringList emails(const QList<QList<OrderedFields>> &chunks)
    {
        QStringList list;
        for (const QList<OrderedFields> &chunk : chunks)
            list << emails(chunk);
        return list;
    }

    // Declared before the client, so it is constructed first and destroyed last.
    HttpPeer peer;
    HttpClient client;
};
