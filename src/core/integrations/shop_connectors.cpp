// SPDX-License-Identifier: GPL-3.0-or-later
// WooCommerce, Shopify and PrestaShop: customer lists of online shops.
#include "core/integrations/connectors.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>

using namespace ConnectorText;
using namespace ConnectorJson;

namespace {

// Reads customer lists from WooCommerce, Shopify and PrestaShop over HTTP, one connector class for
// each. A constructor tidies the typed address, test() sends a small request and turns the answer
// into a verdict, and a download asks for one page at a time in requestPage(), maps each customer
// to common column names in row() and lets morePages() decide whether to go on. What has to
// survive between pages sits in the connector: WooCommerce keeps the counts from the headers and
// Shopify the next address, while PrestaShop works out its offset from the page number. A page
// with a status other than 200 ends in a ConnectorFailure.
constexpr int pageTimeoutMs = 25000;

// Shop addresses the users paste often end in a stray quote or comma.
QString withoutStrayEnd(const QString &address)
{
    return chopEnd(address, u"\"',");
}

class WooCommerceConnector : public IntegrationConnector
{
public:
    // The base class is initialised before the members, so connection() can already be read in
    // this list.
    WooCommerceConnector(ConnectorEnv env, IntegrationModel model)
        : IntegrationConnector(env, std::move(model))
        , m_base(Connectors::normalizeWooCommerceBaseUrl(connection().urlEndpoint))
        , m_key(field(connection().apiKey).trimmed())
        , m_secret(field(connection().apiSecret).trimmed())
    {
    }

    // Tries the Basic header first. If that request throws, the query form takes its place; a 401
    // or 404 also leads to a try with the query form.
    QCoro::Task<IntegrationTestResult> test() override
    {
        const QString path = QStringLiteral("/wp-json/wc/v3/customers?per_page=1");
        // The header may not reach PHP behind some servers: the query form is the fall-back.
        const QUrl withKeys(m_base + path + keyQuery());
        // co_await is not allowed inside a catch handler, so the handler stays empty and the unset
        // optional tells the code below to send the fall-back.
        std::optional<HttpResponse> answer;
        try {
            answer = co_await get(QUrl(m_base + path), headers(), 12000);
        } catch (const AppException &) {
        }
        // This request has no try around it: when it fails as well, the exception leaves test()
        // and the caller reports it.
        if (!answer)
            answer = co_await get(withKeys, {}, 12000);
        if (answer->status == 401 || answer->status == 404) {
            std::optional<HttpResponse> retry;
            try {
                retry = co_await get(withKeys, {}, 12000);
            } catch (const AppException &) {
            }
            // Only a 200 replaces the earlier answer. Otherwise the verdict keeps the code and
            // body that came first, and a retry that threw changes nothing.
            if (retry && retry->status == 200)
                answer = std::move(retry);
        }
        co_return verdict(*answer, I18n::tr(QStringLiteral("Connessione riuscita a WooCommerce!")),
                          I18n::tr(QStringLiteral("Risposta HTTP {code}: {body}"), codeAndBody(*answer)));
    }

protected:
    void beforePage(const FetchRun &run) override
    {
        // The fraction counts the pages already finished: page 3 of 4 starts at (3 - 1) / 4 = 0.5.
        // Before the first answer there is no page count, so no fraction is given.
        run.progress(progressText(run), m_pages && *m_pages >= 1 ? std::optional<double>(double(run.page - 1) / *m_pages)
                                                                 : std::nullopt);
    }

    QCoro::Task<OrderedJson> requestPage(const FetchRun &run) override
    {
        const QString query = QStringLiteral("/wp-json/wc/v3/customers?page=%1&per_page=%2").arg(run.page).arg(run.options.perPage);
        // Unlike the first request of test(), a page request carries the keys in the header and in
        // the query together.
        const HttpResponse answer = co_await get(QUrl(m_base + query + keyQuery()), headers(), pageTimeoutMs);
        if (answer.status != 200)
            throw ConnectorFailure(I18n::tr(QStringLiteral("Errore WooCommerce HTTP {code}: {body}"), codeAndBody(answer)));
        // Read before reportPageFraction(), which divides by m_pages and would otherwise use the
        // count of the previous page, or none on the first.
        readCount(answer, "x-wp-totalpages", m_pages);
        readCount(answer, "x-wp-total", m_total);
        reportPageFraction(run);
        const OrderedJson body = json(answer);
        // A body that is valid JSON but not a list is treated as an empty page.
        co_return body.is_array() ? body : OrderedJson::array();
    }

    OrderedFields row(const OrderedJson &customer) const override
    {
        const OrderedJson billing = object(customer, "billing");
        // The customer's own value wins even when it is an empty text; the billing value is used
        // only when the key is missing or null. With "first_name": "" and a billing first name
        // "Ada", the result stays empty.
        auto either = [&](const char *key) {
            const OrderedJson *own = member(customer, key);
            return own && !own->is_null() ? textOf(*own).trimmed() : text(billing, key);
        };
        auto untrimmed = [&](const char *key) {
            const OrderedJson *value = member(customer, key);
            return value ? textOf(*value) : QString();
        };
        return makeRow({{"EMAIL", either("email")},
                        {"NOME", either("first_name")},
                        {"COGNOME", either("last_name")},
                        {"TELEFONO", text(billing, "phone")},
                        {"INDIRIZZO", text(billing, "address_1")},
                        {"CAP", text(billing, "postcode")},
                        {"LOCALITA", text(billing, "city")},
                        {"PROVINCIA", text(billing, "state")},
                        {"NAZIONE", text(billing, "country")},
                        {"RAGIONE_SOCIALE", text(billing, "company")},
                        {"DATA_REGISTRAZIONE", untrimmed("date_created")},
                        {"RUOLO", untrimmed("role")}});
    }

    // With m_pages = 3 the run ends after page 3, however many entries it held. Without a count, a
    // page of 40 entries ends it and a page of 100 goes on.
    bool morePages(const FetchRun &run, int pageEntries) override
    {
        // The shop's page count decides when it sends one; 100 is the size every caller asks.
        return m_pages ? run.page < *m_pages : pageEntries >= 100;
    }

    void afterPage(const FetchRun &run) override { reportPageFraction(run); }

    std::optional<int> total(const FetchRun &) const override { return m_total; }

private:
    // Basic authentication joins key and secret with a colon and encodes the UTF-8 bytes: key "a"
    // and secret "b" give "a:b", sent as "YTpi".
    HttpHeaders headers() const
    {
        const QByteArray pair = (m_key + QLatin1Char(':') + m_secret).toUtf8();
        return {header("Authorization", QStringLiteral("Basic ") + QString::fromLatin1(pair.toBase64())),
                header("Accept", QStringLiteral("application/json"))};
    }

    // Starts with "&" because it is appended to paths that already hold a "?" and a first
    // parameter.
    QString keyQuery() const
    {
        return QStringLiteral("&consumer_key=") + encoded(m_key) + QStringLiteral("&consumer_secret=") + encoded(m_secret);
    }

    // Has three outcomes: a missing header leaves the earlier count in place, a whole number
    // replaces it, and a text that is no number clears it.
    static void readCount(const HttpResponse &answer, const char *name, std::optional<int> &count)
    {
        // HTTP header names ignore case, so the search does too. It compares the full name, which
        // keeps "x-wp-total" from matching "x-wp-totalpages".
        const auto present = std::find_if(answer.headers.cbegin(), answer.headers.cend(), [name](const auto &pair) {
            return pair.first.compare(QByteArray(name), Qt::CaseInsensitive) == 0;
        });
        if (present == answer.headers.cend())
            return;
        bool ok = false;
        const int value = present->second.trimmed().toInt(&ok);
        count = ok ? std::optional<int>(value) : std::nullopt;
    }

    QString progressText(const FetchRun &run) const
    {
        return run.withImportedLine(I18n::tr(QStringLiteral("Scaricamento pagina {page} di {total}"),
                                             {{QStringLiteral("page"), QString::number(run.page)},
                                              {QStringLiteral("total"), m_pages ? QString::number(*m_pages) : QString()}}));
    }

    void reportPageFraction(const FetchRun &run) const
    {
        // The check also keeps the division away from zero. Here the current page counts as done:
        // page 2 of 4 reports 0.5, where beforePage() reported 0.25.
        if (m_pages && *m_pages > 0)
            run.progress(progressText(run), double(run.page) / *m_pages);
    }

    QString m_base;
    QString m_key;
    QString m_secret;
    // Both counts are empty until a page answer brings a readable header; morePages() and total()
    // rely on that to tell "unknown" from zero.
    std::optional<int> m_pages;
    std::optional<int> m_total;
};

class ShopifyConnector : public IntegrationConnector
{
public:
    ShopifyConnector(ConnectorEnv env, IntegrationModel model)
        : IntegrationConnector(env, std::move(model))
    {
        static const QRegularExpression scheme(QStringLiteral("^https?://"));
        QString host = chopEnd(field(connection().urlEndpoint).remove(scheme), u"/");
        if (!host.contains(QLatin1Char('.')))
            host += endpoints().shopifySuffix;
        // The scheme comes from the endpoints, not from what was typed. nextLink() compares later
        // addresses with this origin, so both must be built from the same value.
        m_origin = endpoints().shopifyScheme + QStringLiteral("://") + host;
        m_next = QUrl(m_origin + QStringLiteral("/admin/api/2024-01/customers.json"));
    }

    QCoro::Task<IntegrationTestResult> test() override
    {
        const HttpResponse answer = co_await get(QUrl(m_origin + QStringLiteral("/admin/api/2024-01/customers/count.json")),
                                                 headers(), 10000);
        if (answer.status == 200)
            integer(json(answer), "count"); // a count of another kind is a broken answer
        co_return verdict(answer, I18n::tr(QStringLiteral("Connessione a Shopify verificata!")),
                          I18n::tr(QStringLiteral("Errore Shopify (HTTP {code}): {body}"), codeAndBody(answer)));
    }

protected:
    // The page size is known only once a run begins, so it is added here rather than in the
    // constructor. Later addresses are taken from the shop's link header and keep their own query.
    QCoro::Task<> start(FetchRun &run) override
    {
        m_next.setQuery(QStringLiteral("limit=%1").arg(run.options.perPage));
        // Nothing is awaited, but this statement is what makes the function a coroutine that can
        // return a task.
        co_return;
    }

    void beforePage(const FetchRun &run) override { run.progress(progressText(run)); }

    // The page number is not used: the address in m_next alone decides which page comes back.
    QCoro::Task<OrderedJson> requestPage(const FetchRun &) override
    {
        const HttpResponse answer = co_await get(m_next, headers(), pageTimeoutMs);
        if (answer.status != 200)
            throw ConnectorFailure(I18n::tr(QStringLiteral("Errore Shopify HTTP {code}: {body}"), codeAndBody(answer)));
        // Must be replaced with every page, because morePages() takes the next address from it; an
        // old header would lead to the same page again.
        m_link = answer.header("link");
        co_return array(json(answer), "customers", Shape::strict);
    }

    OrderedFields row(const OrderedJson &customer) const override
    {
        const OrderedJson address = object(customer, "default_address");
        // The customer's own phone is preferred, and the default address supplies one only when
        // that field is missing or null.
        const OrderedJson *phone = member(customer, "phone");
        return makeRow({{"EMAIL", text(customer, "email")},
                        {"NOME", text(customer, "first_name")},
                        {"COGNOME", text(customer, "last_name")},
                        {"TELEFONO", phone && !phone->is_null() ? textOf(*phone).trimmed() : text(address, "phone")},
                        {"RAGIONE_SOCIALE", text(address, "company")},
                        {"INDIRIZZO", text(address, "address1")},
                        {"LOCALITA", text(address, "city")},
                        {"PROVINCIA", text(address, "province")},
                        {"CAP", text(address, "zip")},
                        {"NAZIONE", text(address, "country_code")}});
    }

    // Besides answering, this moves m_next on to the following page, so it has to run after
    // requestPage() has stored the link header. The number of entries plays no part: a short page
    // with a next link still goes on.
    bool morePages(const FetchRun &, int) override
    {
        m_next = nextLink(m_link);
        return !m_next.isEmpty();
    }
    void afterPage(const FetchRun &run) override { run.progress(progressText(run)); }

private:
    HttpHeaders headers() const
    {
        return {header("X-Shopify-Access-Token", field(connection().apiKey)), header("Content-Type", QStringLiteral("application/json"))};
    }

    static QString progressText(const FetchRun &run)
    {
        return run.withImportedLine(I18n::tr(QStringLiteral("Scaricamento Shopify (Pagina {page})..."),
                                             {{QStringLiteral("page"), QString::number(run.page)}}));
    }

    // The rel="next" address of a link header. The shop's token goes with every request, so a
    // link is followed only on the shop's own scheme, host and port.
    QUrl nextLink(const QByteArray &header) const
    {
        const QString links = QString::fromUtf8(header);
        if (!links.contains(QLatin1String("rel=\"next\"")))
            return {};
        static const QRegularExpression bracketed(QStringLiteral("<([^>]+)>"));
        QString next;
        // A header may list several links separated by commas. In '<A>; rel="previous", <B>;
        // rel="next"' only the second part holds both the marker and a bracketed address, so B is
        // taken.
        for (const QString &part : links.split(QLatin1Char(','))) {
            const QRegularExpressionMatch match = bracketed.match(part);
            if (part.contains(QLatin1String("rel=\"next\"")) && match.hasMatch())
                next = match.captured(1);
        }
        const QUrl url(next);
        const QUrl origin(m_origin);
        // A marker without a bracketed address ends the download in the same way as a header
        // without the marker.
        if (next.isEmpty())
            return {};
        // port(-1) gives -1 when no port is written, so an address with an explicit ":443" does
        // not equal an origin without one. Host names are compared without regard to case.
        if (url.scheme() != origin.scheme() || url.host().compare(origin.host(), Qt::CaseInsensitive) != 0
            || url.port(-1) != origin.port(-1)) {
            // Throws instead of returning an empty address, which morePages() would take for the
            // last page and so pass off a partial list as complete.
            throw AppException(I18n::tr(QStringLiteral("Il negozio indica la pagina seguente su un altro indirizzo ({host}): non viene seguita."),
                                        {{QStringLiteral("host"), url.host()}}));
        }
        return url;
    }

    QString m_origin;
    // The address requestPage() asks next; empty once the last page has been read.
    QUrl m_next;
    QByteArray m_link; // of the last answer
};

class PrestaShopConnector : public IntegrationConnector
{
public:
    PrestaShopConnector(ConnectorEnv env, IntegrationModel model)
        : IntegrationConnector(env, std::move(model))
    {
        m_base = chopEnd(withoutStrayEnd(field(connection().urlEndpoint).trimmed()), u"/");
        if (m_base.endsWith(QLatin1String("/api"), Qt::CaseInsensitive))
            m_base.chop(4);
        m_key = webserviceKey(field(connection().apiKey).trimmed());
    }

    QCoro::Task<IntegrationTestResult> test() override
    {
        const HttpResponse answer =
            co_await get(QUrl(m_base + QStringLiteral("/api/customers?output_format=JSON&limit=1&ws_key=") + encoded(m_key)), {}, 10000);
        co_return verdict(answer, I18n::tr(QStringLiteral("Connessione a PrestaShop Webservice riuscita!")),
                          I18n::tr(QStringLiteral("Errore PrestaShop (HTTP {code}): {body}"), codeAndBody(answer)));
    }

protected:
    void beforePage(const FetchRun &run) override { run.progress(progressText(run)); }

    QCoro::Task<OrderedJson> requestPage(const FetchRun &run) override
    {
        const int perPage = run.options.perPage;
        // The limit is written as offset and count: page 3 at 100 a page asks for "limit=200,100".
        const QString query = QStringLiteral("/api/customers?output_format=JSON&display=full&limit=%1,%2&ws_key=")
                                  .arg(perPage * (run.page - 1))
                                  .arg(perPage);
        // The encoded key is joined after the arg() calls, so a percent sign in it cannot be taken
        // for a place marker.
        const HttpResponse answer = co_await get(QUrl(m_base + query + encoded(m_key)), {}, pageTimeoutMs);
        if (answer.status != 200)
            throw ConnectorFailure(I18n::tr(QStringLiteral("Errore PrestaShop HTTP {code}: {body}"), codeAndBody(answer)));
        co_return array(json(answer), "customers", Shape::strict);
    }

    OrderedFields row(const OrderedJson &customer) const override
    {
        return makeRow({{"EMAIL", text(customer, "email")},
                        {"NOME", text(customer, "firstname")},
                        {"COGNOME", text(customer, "lastname")},
                        {"RAGIONE_SOCIALE", text(customer, "company")}});
    }

    // A page shorter than asked is the last one. When the customers fill the pages exactly, one
    // more request is needed: 200 at 100 a page lead to a third.
    bool morePages(const FetchRun &run, int pageEntries) override { return pageEntries >= run.options.perPage; }
    void afterPage(const FetchRun &run) override { run.progress(progressText(run)); }

private:
    static QString progressText(const FetchRun &run)
    {
        return run.withImportedLine(I18n::tr(QStringLiteral("Scaricamento PrestaShop (Pagina {page})..."),
                                             {{QStringLiteral("page"), QString::number(run.page)}}));
    }

    // Some users paste the key in the Base64 form of "key:" that the shop's own documents show.
    static QString webserviceKey(const QString &typed)
    {
        static const QRegularExpression base64(QStringLiteral("^[A-Za-z0-9+/=]+$"));
        if (typed.size() <= 32 || !base64.match(typed).hasMatch())
            return typed;
        // With this option a malformed input yields a failed result instead of the bytes that
        // could be read, so the check below can tell the two apart.
        const auto bytes = QByteArray::fromBase64Encoding(typed.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!bytes)
            return typed;
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString decoded = utf8(*bytes);
        // hasError() has a meaning only after the decoder has run on the bytes. Bytes that are no
        // valid UTF-8 mean the typed text merely looked like Base64.
        if (utf8.hasError())
            return typed;
        if (decoded.endsWith(QLatin1Char(':')))
            decoded.chop(1);
        return decoded;
    }

    QString m_base;
    QString m_key;
};

}

QString Connectors::normalizeWooCommerceBaseUrl(const std::optional<QString> &address)
{
    // No address gives an empty base rather than an error.
    if (!address)
        return {};
    static const QRegularExpression apiPath(QStringLiteral("/wp-json/wc/v[1-3]/?$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression restRoot(QStringLiteral("/wp-json/?$"), QRegularExpression::CaseInsensitiveOption);
    return chopEnd(address->trimmed(), u"/").remove(apiPath).remove(restRoot);
}

void Connectors::addShops(ConnectorTable &table)
{
    // The names must equal the connection's tipo, because IntegrationConnector::make() looks it up
    // as it was saved.
    table.insert(QStringLiteral("woocommerce"), &makeConnector<WooCommerceConnector>);
    table.insert(QStringLiteral("shopify"), &makeConnector<ShopifyConnector>);
    table.insert(QStringLiteral("prestashop"), &makeConnector<PrestaShopConnector>);
}
