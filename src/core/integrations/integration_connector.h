// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/foundation/app_exception.h"
#include "core/foundation/json.h"
#include "core/integrations/integration_service.h"
#include "core/l10n/i18n.h"
#include "core/net/http_client.h"

#include <memory>

// What every connector is given: the one HTTP client and the fixed service addresses.
struct ConnectorEnv
{
    HttpClient &http;
    const IntegrationEndpoints &endpoints;
};

// A service's refusal, already in the connector's own words: reported as it is, where any
// other exception gets the service's generic text in front.
class ConnectorFailure : public AppException
{
public:
    using AppException::AppException;
};

// Where one download has got to. Lives only as long as its fetch.
struct FetchRun
{
    const IntegrationFetchOptions &options;
    int page = 1;
    int kept = 0;    // rows kept so far ({totalFetched}, {count})
    int entries = 0; // entries received so far, the ones without e-mail included
    QList<OrderedFields> collected = {};

    void progress(const QString &text, std::optional<double> fraction = std::nullopt) const;
    // "<first line>\nContatti importati: {totalFetched}".
    QString withImportedLine(const QString &firstLine) const;
    // part / whole held between 0 and 1; none while the whole is unknown or below 1.
    static std::optional<double> share(qint64 part, std::optional<qint64> whole);
    // {page} of the progress texts.
    TrArgs pageArgs() const { return {{QStringLiteral("page"), QString::number(page)}}; }
};

// One outside service: its connection test, and its download described as hooks of the one
// page loop that every paged service shares (fetch()). A connector is made for one call, so
// whatever a download keeps (cursor, total, login) lives in the connector and nowhere else.
class IntegrationConnector
{
public:
    IntegrationConnector(ConnectorEnv env, IntegrationModel connection);
    virtual ~IntegrationConnector() = default;

    virtual QCoro::Task<IntegrationTestResult> test() = 0;
    // The page loop: start, then per page: progress, request, rows, delivery, stop rule,
    // progress. A refused answer ends it with the connector's text (ConnectorFailure).
    virtual QCoro::Task<IntegrationFetchResult> fetch(const IntegrationFetchOptions &options);

    // The connector for a catalogue key; none for the file source and unknown keys.
    static std::unique_ptr<IntegrationConnector> make(ConnectorEnv env, const IntegrationModel &connection);

protected:
    // A login or lookup before the first page.
    virtual QCoro::Task<> start(FetchRun &) { co_return; }
    virtual void beforePage(const FetchRun &) {}
    // The page's entries as a JSON array; an empty one ends the download.
    virtual QCoro::Task<OrderedJson> requestPage(const FetchRun &run) = 0;
    // One entry (a JSON object) as a row, EMAIL first; an empty e-mail drops the entry.
    virtual OrderedFields row(const OrderedJson &entry) const = 0;
    // Called once the page's rows are delivered and counted; `pageEntries` counts the page's
    // entries as the service sent them.
    virtual bool morePages(const FetchRun &run, int pageEntries) = 0;
    virtual void afterPage(const FetchRun &) {}
    virtual std::optional<int> total(const FetchRun &) const { return std::nullopt; }

    // The one request path: an answer, or an AppException naming the address without its query.
    QCoro::Task<HttpResponse> send(HttpRequest request) const;
    QCoro::Task<HttpResponse> get(QUrl url, HttpHeaders headers, int timeoutMs) const;

    const IntegrationModel &connection() const { return m_connection; }
    const IntegrationEndpoints &endpoints() const { return m_env.endpoints; }

private:
    ConnectorEnv m_env;
    IntegrationModel m_connection;
};

// What the connectors share to read answers and records.
namespace ConnectorText {

// A connection field, the empty text for none.
QString field(const std::optional<QString> &value);
// The answer's body as text: the charset its content type names, else UTF-8 for JSON and
// Latin-1 for anything else.
QString body(const HttpResponse &response);
// The body decoded as JSON; throws AppException when it is not.
OrderedJson json(const HttpResponse &response);
// {code} and {body} of a failure text.
TrArgs codeAndBody(const HttpResponse &response);
// Percent-encoded as a query value (or a path segment).
QString encoded(const QString &value);
// The standard request header pair.
QPair<QByteArray, QByteArray> header(const char *name, const QString &value);
// Removes the run of `chars` at the end.
QString chopEnd(QString text, QStringView chars);

// Success with `ok` on status 200, else failure with `failure` (already filled).
IntegrationTestResult verdict(const HttpResponse &response, const QString &ok, const QString &failure);

}

namespace ConnectorJson {

// The text form of a value: texts as they are, numbers and booleans written out, null "".
QString textOf(const OrderedJson &value);
// The member, or null when the value is no object or lacks it.
const OrderedJson *member(const OrderedJson &object, const char *key);
// The member's text, trimmed ("" when absent or null).
QString text(const OrderedJson &object, const char *key);
// `first`'s text, else (when absent or null) `second`'s.
QString textElse(const OrderedJson &object, const char *first, const char *second);
// The member as an object: an empty one when absent or null; any other kind throws.
OrderedJson object(const OrderedJson &object, const char *key);
// The member as an array: empty when absent or null (or, when lenient, of another kind, or
// when `body` is no object); strict: any other kind, or a body that is no object, throws.
enum class Shape { strict, lenient };
OrderedJson array(const OrderedJson &body, const char *key, Shape shape);
// An integer member: none when absent or null; another kind throws.
std::optional<qint64> integer(const OrderedJson &object, const char *key);
// The integer written by the member's text form ("250" or 250), else none.
std::optional<qint64> integerText(const OrderedJson &object, const char *key);
// Throws the error that an answer of an unexpected shape gives.
[[noreturn]] void unexpected(const char *what);

}

// A row in the connector's fixed key order.
using RowCells = std::initializer_list<std::pair<const char *, QString>>;
OrderedFields makeRow(RowCells cells);
