// SPDX-License-Identifier: GPL-3.0-or-later
// Magento 2, OpenCart and BigCommerce: more customer lists of online shops.
#include "core/integrations/connectors.h"

#include <algorithm>

using namespace ConnectorText;
using namespace ConnectorJson;

namespace {

// Reads customer lists from Magento 2, OpenCart and BigCommerce, one connector class for each.
// test() sends one request and judges the answer; a download fetches numbered pages in
// requestPage(), maps each customer in row() and ends in morePages() when a page comes back
// shorter than asked, with BigCommerce also stopping at a known total. Only OpenCart logs in
// first, in start(), and carries the token and cookie it gets into the page requests. The totals
// that Magento and BigCommerce send with their pages feed the progress share and total().
class MagentoConnector : public IntegrationConnector
{
public:
    // Quotes and commas come off before slashes, since a stray quote after the last slash would
    // keep that slash in the base address.
    MagentoConnector(ConnectorEnv env, IntegrationModel model)
        : IntegrationConnector(env, std::move(model))
        , m_base(chopEnd(chopEnd(field(connection().urlEndpoint).trimmed(), u"\"',"), u"/"))
    {
    }

    QCoro::Task<IntegrationTestResult> test() override
    {
        // One customer on page 1 is enough for the test, because the answer states total_count
        // whatever the page size.
        const HttpResponse answer = co_await get(searchUrl(1, 1), headers(), 10000);
        if (answer.status == 200)
            integer(json(answer), "total_count"); // a count of another kind is a broken answer
        co_return verdict(answer, I18n::tr(QStringLiteral("Connessione a Magento 2 riuscita!")),
                          I18n::tr(QStringLiteral("Errore Magento 2 (HTTP {code}): {body}"), codeAndBody(answer)));
    }

protected:
    // m_total is filled by requestPage(), so the first page reports with an empty total and later
    // ones with the total of the previous answer.
    void beforePage(const FetchRun &run) override { run.progress(progressText(run), FetchRun::share(run.kept, m_total)); }

    QCoro::Task<OrderedJson> requestPage(const FetchRun &run) override
    {
        const HttpResponse answer = co_await get(searchUrl(run.options.perPage, run.page), headers(), 25000);
        if (answer.status != 200)
            throw ConnectorFailure(I18n::tr(QStringLiteral("Errore Magento 2 HTTP {code}: {body}"), codeAndBody(answer)));
        const OrderedJson body = json(answer);
        // Checked before the fields are read: a list or a plain value has neither "total_count"
        // nor "items".
        if (!body.is_object())
            unexpected("items");
        // Taken anew from every page, so progress follows a shop whose customer count changes
        // during the download.
        m_total = integer(body, "total_count");
        co_return array(body, "items", Shape::strict);
    }

    OrderedFields row(const OrderedJson &customer) const override
    {
        return makeRow({{"EMAIL", text(customer, "email")},
                        {"NOME", text(customer, "firstname")},
                        {"COGNOME", text(customer, "lastname")}});
    }

    // A short page is the last: 250 customers at 100 a page come as 100, 100 and 50, and the third
    // ends the run.
    bool morePages(const FetchRun &run, int pageEntries) override { return pageEntries >= run.options.perPage; }

    void afterPage(const FetchRun &run) override
    {
        // Without a positive total there is no share to show, so nothing is reported here.
        if (m_total && *m_total > 0)
            run.progress(progressText(run), FetchRun::share(run.kept, m_total));
    }

    std::optional<int> total(const FetchRun &) const override
    {
        return m_total ? std::optional<int>(int(*m_total)) : std::nullopt;
    }

private:
    // The page size comes first and the page number second; swapped arguments would still compile.
    // arg() is applied to the path before the base is joined, so percent signs in the typed
    // address are left alone.
    QUrl searchUrl(int pageSize, int page) const
    {
        return QUrl(m_base + QStringLiteral("/rest/V1/customers/search?searchCriteria[pageSize]=%1&searchCriteria[currentPage]=%2")
                                 .arg(pageSize)
                                 .arg(page));
    }

    HttpHeaders headers() const
    {
        return {header("Authorization", QStringLiteral("Bearer ") + field(connection().apiKey).trimmed())};
    }

    static QString progressText(const FetchRun &run)
    {
        return run.withImportedLine(I18n::tr(QStringLiteral("Scaricamento Magento (Pagina {page})..."),
                                             {{QStringLiteral("page"), QString::number(run.page)}}));
    }

    QString m_base;
    // Empty until the first page has been read, and total() passes that on as "unknown".
    std::optional<qint64> m_total;
};

// The login values are optional state: start() sets m_token and m_cookie when the shop supplies
// them, and requestPage() adds whichever exist.
class OpenCartConnector : public IntegrationConnector
{
public:
    OpenCartConnector(ConnectorEnv env, IntegrationModel model)
        : IntegrationConnector(env, std::move(model))
        , m_base(chopEnd(field(connection().urlEndpoint), u"/"))
        , m_user(field(connection().apiKey).trimmed())
        , m_key(field(connection().apiSecret).trimmed())
    {
    }

    // Judges the login answer in a fixed order: a status other than 200 fails, then a token or
    // "success" passes, then an "error" fails, and any other JSON body counts as a reachable
    // server. So {"error": "x"} fails and {} passes.
    QCoro::Task<IntegrationTestResult> test() override
    {
        const HttpResponse answer = co_await login();
        if (answer.status != 200)
            co_return IntegrationTestResult{false, I18n::tr(QStringLiteral("Errore OpenCart (HTTP {code}): {body}"), codeAndBody(answer))};
        const OrderedJson body = json(answer);
        // A key that is there with a null value counts as absent.
        auto present = [&](const char *key) {
            const OrderedJson *value = member(body, key);
            return value && !value->is_null();
        };
        if (present("api_token") || present("success"))
            co_return IntegrationTestResult{true, I18n::tr(QStringLiteral("Connessione ad OpenCart verificata con successo!"))};
        if (present("error")) {
            // The pointer can be dereferenced because present("error") has just found the member
            // in the same body.
            co_return IntegrationTestResult{false, I18n::tr(QStringLiteral("Errore OpenCart: {error}"),
                                                            {{QStringLiteral("error"), textOf(*member(body, "error"))}})};
        }
        co_return IntegrationTestResult{true, I18n::tr(QStringLiteral("Server OpenCart raggiungibile."))};
    }

protected:
    // The login never fails the download: without a token or a cookie the pages are still
    // asked for, and the shop's answer decides.
    QCoro::Task<> start(FetchRun &) override
    {
        // Stays empty when the login request throws, which the check below treats like a refused
        // login.
        std::optional<HttpResponse> answer;
        try {
            answer = co_await login();
        } catch (const AppException &) {
        }
        if (!answer || answer->status != 200)
            co_return;
        // A reply that is not JSON, such as an HTML page, ends the login quietly. The cookie is
        // then not taken either, as it is read further down.
        const std::optional<OrderedJson> parsed = Json::tryParse(body(*answer).toUtf8());
        if (!parsed)
            co_return;
        const OrderedJson *token = member(*parsed, "api_token");
        if (token && !token->is_null())
            m_token = textOf(*token);
        const QByteArray cookie = answer->header("set-cookie");
        if (!cookie.isEmpty())
            m_cookie = cookie;
        co_return;
    }

    QCoro::Task<OrderedJson> requestPage(const FetchRun &run) override
    {
        const QString paging = QStringLiteral("&page=%1&limit=%2").arg(run.page).arg(run.options.perPage);
        QString api = m_base + QStringLiteral("/index.php?route=api/customer") + paging;
        if (m_token)
            api += QStringLiteral("&api_token=") + encoded(*m_token);
        const HttpResponse answer = co_await get(QUrl(api), cookie(), 15000);
        HttpResponse page = answer;
        // Any status but 200 leads to a second try at the extension's route, which takes the key
        // in a header and gets no token. If the first gives 404 and the second 200, the second
        // body is read.
        if (answer.status != 200) {
            HttpHeaders extension = cookie();
            extension.prepend(header("X-Oc-Merchant-Id", m_key));
            page = co_await get(QUrl(m_base + QStringLiteral("/index.php?route=extension/feed/rest_api/customers") + paging),
                                extension, 15000);
            if (page.status != 200) {
                // Both routes have failed; the text quotes the first answer, not the one from the
                // extension.
                throw ConnectorFailure(I18n::tr(QStringLiteral("Errore download OpenCart (HTTP {code}): {body}"),
                                                codeAndBody(answer)));
            }
        }
        const OrderedJson body = json(page);
        if (body.is_array())
            co_return body;
        // The list may be the body itself or sit under one of these keys, tried in this order. A
        // key whose value is not a list is passed over, and when none fits the page is empty,
        // which morePages() takes as the end.
        for (const char *key : {"customers", "data"}) {
            const OrderedJson *list = member(body, key);
            if (list && list->is_array())
                co_return *list;
        }
        co_return OrderedJson::array();
    }

    OrderedFields row(const OrderedJson &customer) const override
    {
        const OrderedJson *newsletter = member(customer, "newsletter");
        // Accepts the number 1 and the text "1"; true, "yes" or a missing field all give "0". The
        // type is checked first because get() throws on a value of another kind.
        const bool optIn = newsletter
                           && ((newsletter->is_number_integer() && newsletter->get<qint64>() == 1)
                               || (newsletter->is_string() && newsletter->get<std::string>() == "1"));
        // OPT_IN follows the newsletter field, while CONSENSO_GDPR is the same fixed value for
        // every customer.
        return makeRow({{"EMAIL", text(customer, "email")},
                        {"NOME", text(customer, "firstname")},
                        {"COGNOME", text(customer, "lastname")},
                        {"TELEFONO", textElse(customer, "telephone", "phone")},
                        {"OPT_IN", optIn ? QStringLiteral("1") : QStringLiteral("0")},
                        {"CONSENSO_GDPR", QStringLiteral("1")}});
    }

    bool morePages(const FetchRun &run, int pageEntries) override { return pageEntries >= run.options.perPage; }

    void afterPage(const FetchRun &run) override
    {
        run.progress(run.withImportedLine(I18n::tr(QStringLiteral("Scaricamento OpenCart (Pagina {page})..."),
                                                   {{QStringLiteral("page"), QString::number(run.page)}})));
    }

    // No total is read from the shop's pages, so the number kept so far stands in for it.
    std::optional<int> total(const FetchRun &run) const override { return run.kept; }

private:
    // Shared by test() and start(), which treat a failed request differently: test() lets the
    // exception out, start() swallows it and goes on.
    QCoro::Task<HttpResponse> login() const
    {
        HttpRequest request;
        request.method = "POST";
        request.url = QUrl(m_base + QStringLiteral("/index.php?route=api/login"));
        request.headers = {header("Content-Type", QStringLiteral("application/x-www-form-urlencoded"))};
        // Both values are percent-encoded so that a "&" or "=" inside them cannot split the form:
        // the key "a&b" is sent as "a%26b".
        request.body = "username=" + QUrl::toPercentEncoding(m_user) + "&key=" + QUrl::toPercentEncoding(m_key);
        request.timeoutMs = 10000;
        co_return co_await send(std::move(request));
    }

    HttpHeaders cookie() const
    {
        // An empty list means the request carries no Cookie header at all.
        if (!m_cookie)
            return {};
        return {qMakePair(QByteArray("Cookie"), *m_cookie)};
    }

    QString m_base;
    QString m_user;
    QString m_key;
    std::optional<QString> m_token;
    std::optional<QByteArray> m_cookie;
};

class BigCommerceConnector : public IntegrationConnector
{
public:
    // The address field holds the store's identifier here, not a web address: "abc123/" leads to
    // "/stores/abc123/v3/customers" on the configured host.
    BigCommerceConnector(ConnectorEnv env, IntegrationModel model)
        : IntegrationConnector(env, std::move(model))
        , m_customers(endpoints().bigcommerce + QStringLiteral("/stores/")
                      + encoded(chopEnd(field(connection().urlEndpoint), u"/")) + QStringLiteral("/v3/customers"))
    {
    }

    QCoro::Task<IntegrationTestResult> test() override
    {
        const HttpResponse answer = co_await get(QUrl(m_customers + QStringLiteral("?limit=1")), headers(), 10000);
        co_return verdict(answer, I18n::tr(QStringLiteral("Connessione a BigCommerce verificata!")),
                          I18n::tr(QStringLiteral("Errore BigCommerce (HTTP {code}): {body}"), codeAndBody(answer)));
    }

protected:
    QCoro::Task<OrderedJson> requestPage(const FetchRun &run) override
    {
        const HttpResponse answer =
            co_await get(QUrl(m_customers + QStringLiteral("?page=%1&limit=%2").arg(run.page).arg(run.options.perPage)), headers(), 15000);
        if (answer.status != 200) {
            throw ConnectorFailure(I18n::tr(QStringLiteral("Errore durante il recupero dei clienti da BigCommerce (HTTP {code}): {body}"),
                                            codeAndBody(answer)));
        }
        const OrderedJson body = json(answer);
        // Looked for on each page until one supplies it, then kept for the rest of the run. Each
        // level is checked before the next is read, so an answer without "meta" or "pagination"
        // simply leaves the total unknown.
        if (!m_total) {
            const OrderedJson *meta = member(body, "meta");
            const OrderedJson *pagination = meta ? member(*meta, "pagination") : nullptr;
            if (pagination && pagination->is_object())
                m_total = integerText(*pagination, "total");
        }
        co_return array(body, "data", Shape::lenient);
    }

    OrderedFields row(const OrderedJson &customer) const override
    {
        return makeRow({{"EMAIL", text(customer, "email")},
                        {"NOME", text(customer, "first_name")},
                        {"COGNOME", text(customer, "last_name")},
                        {"TELEFONO", text(customer, "phone")},
                        {"RAGIONE_SOCIALE", text(customer, "company")},
                        {"OPT_IN", QStringLiteral("1")},
                        {"CONSENSO_GDPR", QStringLiteral("1")}});
    }

    bool morePages(const FetchRun &run, int pageEntries) override
    {
        // The total saves a request when the pages fill exactly: with 200 customers at 100 a page,
        // run.kept reaches 200 after page 2 and no third page is asked. Without a total only a
        // short page ends the run.
        return pageEntries >= run.options.perPage && !(m_total && run.kept >= *m_total);
    }

    void afterPage(const FetchRun &run) override
    {
        const QString count = QString::number(run.kept);
        // The text names the total only when it is known, so the user never sees an empty "di".
        const QString text = m_total ? I18n::tr(QStringLiteral("Scaricamento BigCommerce (Clienti: {count} di {total})..."),
                                                {{QStringLiteral("count"), count}, {QStringLiteral("total"), QString::number(*m_total)}})
                                     : I18n::tr(QStringLiteral("Scaricamento BigCommerce (Clienti: {count})..."),
                                                {{QStringLiteral("count"), count}});
        run.progress(text, FetchRun::share(run.kept, m_total));
    }

    // Falls back to the number kept so far when no page has stated a total.
    std::optional<int> total(const FetchRun &run) const override { return m_total ? int(*m_total) : run.kept; }

private:
    HttpHeaders headers() const
    {
        HttpHeaders list{header("X-Auth-Token", field(connection().apiKey).trimmed())};
        const QString client = field(connection().apiSecret).trimmed();
        // The second credential is optional, so its header is left out rather than sent empty.
        if (!client.isEmpty())
            list.append(header("X-Auth-Client", client));
        list.append(header("Accept", QStringLiteral("application/json")));
        return list;
    }

    QString m_customers;
    std::optional<qint64> m_total;
};

}

void Connectors::addMoreShops(ConnectorTable &table)
{
    // addShops() and the other groups fill the same table, so a name used here must not be used
    // there.
    table.insert(QStringLiteral("magento"), &makeConnector<MagentoConnector>);
    table.insert(QStringLiteral("opencart"), &makeConnector<OpenCartConnector>);
    table.insert(QStringLiteral("bigcommerce"), &makeConnector<BigCommerceConnector>);
}
