// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/integrations/integration_connector.h"

#include "core/import_export/import_rows.h"

#include <QStringDecoder>
#include <algorithm>

// Runs the page-by-page download that paged connectors share, sends their HTTP requests, and turns
// answers into text, JSON values and import rows. The loop in fetch() owns a FetchRun and passes
// it to the connector's hooks, which read the page number and counters from it. The helpers below
// decode an answer's body and read members from it, throwing an AppException where a shape cannot
// be accepted.
void FetchRun::progress(const QString &text, std::optional<double> fraction) const
{
    // The callback is optional, and calling an empty std::function would throw.
    if (options.onProgress)
        options.onProgress(text, fraction);
}

// The count covers delivered pages only: in beforePage it leaves out the page about to be
// requested, in afterPage it includes the one just finished.
QString FetchRun::withImportedLine(const QString &firstLine) const
{
    return firstLine + QLatin1Char('\n')
           + I18n::tr(QStringLiteral("Contatti importati: {totalFetched}"), {{QStringLiteral("totalFetched"), QString::number(kept)}});
}

// For example, 250 of 1000 gives 0.25, and 300 of 200 is held at 1.0. The early return also rules
// out a division by zero.
std::optional<double> FetchRun::share(qint64 part, std::optional<qint64> whole)
{
    if (!whole || *whole < 1)
        return std::nullopt;
    return std::clamp(double(part) / double(*whole), 0.0, 1.0);
}

// ConnectorEnv holds references, so the HTTP client and the endpoints must outlive the connector.
// The connection is owned.
IntegrationConnector::IntegrationConnector(ConnectorEnv env, IntegrationModel connection)
    : m_env(env), m_connection(std::move(connection))
{
}

// The options are taken by reference and FetchRun refers to them too, so the caller must keep them
// alive until the task finishes. Exceptions from hooks and requests pass through to the caller.
QCoro::Task<IntegrationFetchResult> IntegrationConnector::fetch(const IntegrationFetchOptions &options)
{
    FetchRun run{options};
    co_await start(run);
    bool more = true;
    // Pages count from 1, so a limit of 2 requests pages 1 and 2 and stops at 3.
    while (more && !(options.maxPages && run.page > *options.maxPages)) {
        beforePage(run);
        const OrderedJson entries = co_await requestPage(run);
        // Leaves before the counters, morePages and afterPage are touched.
        if (entries.empty())
            break;
        QList<OrderedFields> rows;
        for (const OrderedJson &entry : entries) {
            if (!entry.is_object())
                continue;
            OrderedFields cells = row(entry);
            // Relies on row() putting the e-mail in the first cell.
            if (!cells.isEmpty() && !cells.first().second.toString().isEmpty())
                rows.append(std::move(cells));
        }
        // Taken before the rows are moved into the callback, after which their size can't be
        // relied on.
        const int count = int(rows.size());
        // Counts dropped entries too. With 100 entries of which 30 lack an e-mail, morePages gets
        // 100 while kept grows by 70, so a full page isn't mistaken for a short last one.
        const int pageEntries = int(entries.size());
        run.entries += pageEntries;
        // Awaiting the callback holds back the next request until this page is dealt with. Without
        // a callback the rows gather in the result.
        if (options.onChunkFetched && count > 0)
            co_await options.onChunkFetched(std::move(rows));
        else
            run.collected.append(rows);
        run.kept += count;
        // The counters are already updated here, but the page number rises only after afterPage,
        // so both hooks see the page just handled.
        more = morePages(run, pageEntries);
        afterPage(run);
        ++run.page;
    }
    co_return IntegrationFetchResult{true, std::nullopt, run.collected, total(run)};
}

QCoro::Task<HttpResponse> IntegrationConnector::send(HttpRequest request) const
{
    // The cap can only shorten a request's own timeout.
    if (m_env.endpoints.timeoutCapMs)
        request.timeoutMs = std::min(request.timeoutMs, *m_env.endpoints.timeoutCapMs);
    HttpResponse response = co_await m_env.http.send(std::move(request));
    // Only a missing answer throws here; the HTTP status is left for the caller to check.
    if (!response.received())
        throw AppException(response.errorText);
    co_return response;
}

QCoro::Task<HttpResponse> IntegrationConnector::get(QUrl url, HttpHeaders headers, int timeoutMs) const
{
    HttpRequest request = HttpRequest::get(url);
    request.headers = std::move(headers);
    request.timeoutMs = timeoutMs;
    co_return co_await send(std::move(request));
}

QString ConnectorText::field(const std::optional<QString> &value)
{
    return value.value_or(QString());
}

QString ConnectorText::body(const HttpResponse &response)
{
    const QByteArray type = response.header("Content-Type").toLower();
    QByteArray charset;
    // A type of application/json; charset="UTF-8" ends up as utf-8: lower-cased, cut at the next
    // semicolon, trimmed and stripped of quotes.
    const qsizetype at = type.indexOf("charset=");
    if (at >= 0) {
        charset = type.mid(at + 8);
        charset = charset.left(charset.indexOf(';') < 0 ? charset.size() : charset.indexOf(';')).trimmed();
        charset.replace('"', QByteArray());
    }
    if (charset.isEmpty())
        charset = type.contains("application/json") ? QByteArray("utf-8") : QByteArray("iso-8859-1");
    QStringDecoder decoder(charset.constData());
    // An unknown charset name falls back to Latin-1, which maps every byte to a character.
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Latin1);
    return decoder(response.body);
}

OrderedJson ConnectorText::json(const HttpResponse &response)
{
    // Decoded and encoded again, so the parser gets UTF-8 whatever charset the service used.
    return Json::parse(body(response).toUtf8());
}

TrArgs ConnectorText::codeAndBody(const HttpResponse &response)
{
    return {{QStringLiteral("code"), QString::number(response.status)}, {QStringLiteral("body"), body(response)}};
}

QString ConnectorText::encoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QPair<QByteArray, QByteArray> ConnectorText::header(const char *name, const QString &value)
{
    return qMakePair(QByteArray(name), value.toUtf8());
}

QString ConnectorText::chopEnd(QString text, QStringView chars)
{
    // The characters form a set, not a suffix: "abc//" with "/" gives "abc".
    while (!text.isEmpty() && chars.contains(text.back()))
        text.chop(1);
    return text;
}

IntegrationTestResult ConnectorText::verdict(const HttpResponse &response, const QString &ok, const QString &failure)
{
    // Other 2xx codes count as failure too.
    if (response.status == 200)
        return {true, ok};
    return {false, failure};
}

QString ConnectorJson::textOf(const OrderedJson &value)
{
    switch (value.type()) {
    case OrderedJson::value_t::null:
    case OrderedJson::value_t::discarded:
        return {};
    case OrderedJson::value_t::string:
        return Json::qstr(value.get<std::string>());
    case OrderedJson::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case OrderedJson::value_t::number_integer:
        return QString::number(value.get<qint64>());
    // Kept apart from the signed case because values above the qint64 range would not fit there.
    case OrderedJson::value_t::number_unsigned:
        return QString::number(value.get<quint64>());
    case OrderedJson::value_t::number_float:
        return ImportCells::numberText(value.get<double>());
    // Arrays and objects come out as their JSON text.
    default:
        return QString::fromUtf8(Json::dump(value));
    }
}

// The pointer leads into the given object, so it must not be used after that object is gone.
const OrderedJson *ConnectorJson::member(const OrderedJson &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

QString ConnectorJson::text(const OrderedJson &object, const char *key)
{
    const OrderedJson *value = member(object, key);
    return value ? textOf(*value).trimmed() : QString();
}

QString ConnectorJson::textElse(const OrderedJson &object, const char *first, const char *second)
{
    const OrderedJson *value = member(object, first);
    // An empty text in the first member counts as present and does not fall back to the second.
    return value && !value->is_null() ? textOf(*value).trimmed() : text(object, second);
}

OrderedJson ConnectorJson::object(const OrderedJson &object, const char *key)
{
    const OrderedJson *value = member(object, key);
    if (!value || value->is_null())
        return OrderedJson::object();
    if (!value->is_object())
        unexpected(key);
    return *value;
}

OrderedJson ConnectorJson::array(const OrderedJson &body, const char *key, Shape shape)
{
    if (!body.is_object()) {
        if (shape == Shape::strict)
            unexpected(key);
        return OrderedJson::array();
    }
    const OrderedJson *value = member(body, key);
    // Absent or null gives an empty array even when strict.
    if (!value || value->is_null())
        return OrderedJson::array();
    if (value->is_array())
        return *value;
    if (shape == Shape::strict)
        unexpected(key);
    return OrderedJson::array();
}

std::optional<qint64> ConnectorJson::integer(const OrderedJson &object, const char *key)
{
    const OrderedJson *value = member(object, key);
    if (!value || value->is_null())
        return std::nullopt;
    // The text "250" throws here, whereas integerText accepts it.
    if (!value->is_number_integer())
        unexpected(key);
    return Json::wholeNumber(*value);
}

std::optional<qint64> ConnectorJson::integerText(const OrderedJson &object, const char *key)
{
    const OrderedJson *value = member(object, key);
    if (!value)
        return std::nullopt;
    bool ok = false;
    // A null becomes the empty text, which fails to parse and so gives none.
    const qint64 number = textOf(*value).toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

void ConnectorJson::unexpected(const char *what)
{
    throw AppException(I18n::tr(QStringLiteral("Risposta del servizio di forma inattesa: {field}"),
                                {{QStringLiteral("field"), QString::fromLatin1(what)}}));
}

OrderedFields makeRow(RowCells cells)
{
    OrderedFields row;
    row.reserve(qsizetype(cells.size()));
    // Appends in the order given, which is how the e-mail stays first.
    for (const auto &[key, value] : cells)
        row.append({QString::fromLatin1(key), value});
    return row;
}
