// SPDX-License-Identifier: GPL-3.0-or-later
// HubSpot, Pipedrive, Salesforce, Zoho CRM and ActiveCampaign: contacts of CRM services.
#include "core/integrations/connectors.h"

#include <algorithm>

using namespace ConnectorText;
using namespace ConnectorJson;

namespace {

// {count} and {total} of the progress of the services that report a total.
TrArgs countArgs(const FetchRun &run, std::optional<qint64> total)
{
    // An unknown total becomes empty text; callers then choose a message without {total}.
    return {{QStringLiteral("count"), QString::number(run.kept)},
            {QStringLiteral("total"), total ? QString::number(*total) : QString()}};
}

// Members that these services send with a fixed kind: another kind is a broken answer.
const OrderedJson &objectMember(const OrderedJson &object, const char *key)
{
    // Static because a reference to it is returned. An empty object instead of a null pointer lets
    // calls be nested: a missing outer member just yields another empty object.
    static const OrderedJson none = OrderedJson::object();
    const OrderedJson *value = member(object, key);
    // Absent and null are treated alike; only a value of another kind counts as broken.
    if (!value || value->is_null())
        return none;
    if (!value->is_object())
        unexpected(key);
    return *value;
}

// Pages by cursor: requestPage() stores the cursor that came with the answer, morePages() looks
// whether there is one, and the next requestPage() sends it back.
class HubSpotConnector : public IntegrationConnector
{
public:
    using IntegrationConnector::IntegrationConnector;

    QCoro::Task<IntegrationTestResult> test() override
    {
        // One contact is enough to show whether the key is accepted.
        const HttpResponse answer = co_await get(QUrl(endpoints().hubspot + QStringLiteral("/crm/v3/objects/contacts?limit=1")), headers(), 10000);
        co_return verdict(answer, I18n::tr(QStringLiteral("Connessione ad HubSpot riuscita!")),
                          I18n::tr(QStringLiteral("Errore HubSpot (HTTP {code}): {body}"), codeAndBody(answer)));
    }

protected:
    void beforePage(const FetchRun &run) override { run.progress(progressText(run)); }

    QCoro::Task<OrderedJson> requestPage(const FetchRun &run) override
    {
        // The properties listed here have to match those row() reads: a column added there needs
        // its name here as well.
        QString query = QStringLiteral("/crm/v3/objects/contacts?limit=%1&properties=email,firstname,lastname,phone,company,address,city,zip,country")
                            .arg(run.options.perPage);
        // The first page goes out without a cursor. It is appended after arg() has run, so a
        // percent sign in it cannot be mistaken for a placeholder.
        if (run.page > 1 && !m_cursor.isEmpty())
            query += QStringLiteral("&after=") + encoded(m_cursor);
        const HttpResponse answer = co_await get(QUrl(endpoints().hubspot + query), headers(), 25000);
        if (answer.status != 200)
            throw ConnectorFailure(I18n::tr(QStringLiteral("Errore HubSpot HTTP {code}: {body}"), codeAndBody(answer)));
        const OrderedJson body = json(answer);
        if (!body.is_object())
            unexpected("results");
        const OrderedJson *after = nullptr;
        // Missing "paging" or "next" ends as an empty object without "after", which clears the
        // cursor and so ends the fetch.
        const OrderedJson &next = objectMember(objectMember(body, "paging"), "next");
        after = member(next, "after");
        // Replaced on every page; keeping the old one would request the same page again.
        m_cursor = after ? textOf(*after) : QString();
        // Strict, in contrast to the three connectors further down, which take an unfamiliar shape
        // as an empty page.
        co_return array(body, "results", Shape::strict);
    }

    OrderedFields row(const OrderedJson &contact) const override
    {
        // The values sit one level down, inside the contact's "properties". A contact without that
        // member gives blank fields.
        const OrderedJson &p = objectMember(contact, "properties");
        return makeRow({{"EMAIL", text(p, "email")},
                        {"NOME", text(p, "firstname")},
                        {"COGNOME", text(p, "lastname")},
                        {"TELEFONO", text(p, "phone")},
                        {"RAGIONE_SOCIALE", text(p, "company")},
                        {"INDIRIZZO", text(p, "address")},
                        {"LOCALITA", text(p, "city")},
                        {"CAP", text(p, "zip")},
                        {"NAZIONE", text(p, "country")}});
    }

    // The number of entries plays no part: a short page with a cursor is still followed by
    // another.
    bool morePages(const FetchRun &, int) override { return !m_cursor.isEmpty(); }
    // No share is passed along, since no total is read from the answers.
    void afterPage(const FetchRun &run) override { run.progress(progressText(run)); }

private:
    HttpHeaders headers() const
    {
        return {header("Authorization", QStringLiteral("Bearer ") + field(connection().apiKey)),
                header("Content-Type", QStringLiteral("application/json"))};
    }

    static QString progressText(const FetchRun &run) { return run.withImportedLine(I18n::tr(QStringLiteral("Scaricamento HubSpot (Pagina {page})..."), run.pageArgs())); }

    // Empty means both that no page was read yet and that none follows; morePages() is concerned
    // with the second.
    QString m_cursor;
};

// Pages by offset, with the service naming the next one. requestPage() records that offset and the
// "more" flag, and morePages() moves the position forward.
class PipedriveConnector : public IntegrationConnector
{
public:
    using IntegrationConnector::IntegrationConnector;

    QCoro::Task<IntegrationTestResult> test() override
    {
        // The key travels in the query, hence the empty header list.
        const HttpResponse answer = co_await get(QUrl(endpoints().pipedrive + QStringLiteral("/v1/persons?limit=1&api_token=") + token()), {}, 10000);
        co_return verdict(answer, I18n::tr(QStringLiteral("Connessione a Pipedrive riuscita!")),
                          I18n::tr(QStringLiteral("Errore Pipedrive (HTTP {code}): {body}"), codeAndBody(answer)));
    }

protected:
    void beforePage(const FetchRun &run) override { run.progress(progressText(run)); }

    QCoro::Task<OrderedJson> requestPage(const FetchRun &run) override
    {
        // The token is joined on afterwards, not passed through arg(): a percent sequence in it
        // could be taken for a placeholder.
        const QString query = QStringLiteral("/v1/persons?limit=%1&start=%2&api_token=").arg(run.options.perPage).arg(m_start);
        const HttpResponse answer = co_await get(QUrl(endpoints().pipedrive + query + token()), {}, 25000);
        if (answer.status != 200)
            throw ConnectorFailure(I18n::tr(QStringLiteral("Errore Pipedrive HTTP {code}: {body}"), codeAndBody(answer)));
        const OrderedJson body = json(answer);
        if (!body.is_object())
            unexpected("data");
        const OrderedJson &additional = objectMember(body, "additional_data");
        const OrderedJson &pagination = objectMember(additional, "pagination");
        const OrderedJson *more = member(pagination, "more_items_in_collection");
        // Absent and null mean no further page; any other value that is not a boolean is a broken
        // answer.
        if (more && !more->is_null() && !more->is_boolean())
            unexpected("more_items_in_collection");
        m_nextStart = integer(pagination, "next_start");
        m_more = more && more->is_boolean() && more->get<bool>();
        const OrderedJson &summary = objectMember(additional, "summary");
        // "total_count" is preferred and "total" is the fallback. With neither the total is
        // unknown, even if an earlier page had given one.
        const std::optional<qint64> count = integer(summary, "total_count");
        m_total = count ? count : integer(summary, "total");
        co_return array(body, "data", Shape::strict);
    }

    OrderedFields row(const OrderedJson &person) const override
    {
        // A person without an organisation gets a blank company and address.
        const OrderedJson &organisation = objectMember(person, "org_id");
        // The last three columns are left blank, so the rows have the same columns in the same
        // order as HubSpot's.
        return makeRow({{"EMAIL", firstValue(person, "email")},
                        {"NOME", text(person, "first_name")},
                        {"COGNOME", text(person, "last_name")},
                        {"TELEFONO", firstValue(person, "phone")},
                        {"RAGIONE_SOCIALE", text(organisation, "name")},
                        {"INDIRIZZO", text(organisation, "address")},
                        {"LOCALITA", QString()},
                        {"CAP", QString()},
                        {"NAZIONE", QString()}});
    }

    // Changes state as well as answering: it moves the start offset, so it must run after
    // requestPage() and before the next one. With a first page at 0 and "next_start" 100, the
    // second request starts at 100.
    bool morePages(const FetchRun &, int) override
    {
        // The flag alone is not enough: without a next offset the same page would be fetched
        // again.
        if (!m_more || !m_nextStart)
            return false;
        m_start = *m_nextStart;
        return true;
    }

    // The share is worked out from the rows kept, not from the entries received.
    void afterPage(const FetchRun &run) override { run.progress(progressText(run), FetchRun::share(run.kept, m_total)); }

private:
    // Encoded because it becomes part of the URL.
    QString token() const { return encoded(field(connection().apiKey)); }

    static QString progressText(const FetchRun &run) { return run.withImportedLine(I18n::tr(QStringLiteral("Scaricamento Pipedrive (Pagina {page})..."), run.pageArgs())); }

    // A person's addresses and numbers are lists of objects: only the first one is read.
    static QString firstValue(const OrderedJson &person, const char *key)
    {
        const OrderedJson *list = member(person, key);
        if (!list || list->is_null())
            return {};
        if (!list->is_array())
            unexpected(key);
        // An empty list, or a first entry that is not an object, gives a blank field, whereas a
        // member that is no list at all is a broken answer.
        if (list->empty() || !list->front().is_object())
            return {};
        return text(list->front(), "value");
    }

    // Offset of the request to send; the next member holds the offset proposed by the last answer
    // until morePages() accepts it.
    qint64 m_start = 0;
    std::optional<qint64> m_nextStart;
    bool m_more = false;
    std::optional<qint64> m_total;
};

// Salesforce, Zoho CRM and ActiveCampaign read the records leniently: an answer of another
// shape is an empty page.
class SalesforceConnector : public IntegrationConnector
{
public:
    // The base class is built first, so connection() can be used for the second member. The
    // parameter has been moved from by then and must not be read. Final slashes go because the
    // paths appended later start with one.
    SalesforceConnector(ConnectorEnv env, IntegrationModel model)
        : IntegrationConnector(env, std::move(model)), m_base(chopEnd(field(connection().urlEndpoint), u"/"))
    {
    }

    QCoro::Task<IntegrationTestResult> test() override
    {
        // A count answers without sending contact records.
        const HttpResponse answer = co_await get(queryUrl(QStringLiteral("SELECT count() FROM Contact")), headers(), 10000);
        co_return verdict(answer, I18n::tr(QStringLiteral("Connessione a Salesforce verificata con successo!")),
                          I18n::tr(QStringLiteral("Errore Salesforce (HTTP {code}): {body}"), codeAndBody(answer)));
    }

protected:
    QCoro::Task<OrderedJson> requestPage(const FetchRun &run) override
    {
        // Without a stored path the query itself is sent; otherwise the path from the last answer
        // is appended to the base address. Contacts without an address are already left out by the
        // service.
        const QUrl url = m_next.isEmpty()
                             ? queryUrl(QStringLiteral("SELECT Id, FirstName, LastName, Email, Phone, MobilePhone, MailingStreet, "
                                                       "MailingCity, MailingPostalCode, MailingCountry, Account.Name FROM Contact "
                                                       "WHERE Email != null LIMIT %1")
                                            .arg(run.options.perPage))
                             : QUrl(m_base + m_next);
        const HttpResponse answer = co_await get(url, headers(), 20000);
        if (answer.status != 200) {
            throw ConnectorFailure(I18n::tr(QStringLiteral("Errore durante la query su Salesforce (HTTP {code}): {body}"),
                                            codeAndBody(answer)));
        }
        const OrderedJson body = json(answer);
        // Set by the first answer that holds a total and kept from then on.
        if (!m_total)
            m_total = integerText(body, "totalSize");
        const OrderedJson *done = member(body, "done");
        // A missing or non-boolean "done" counts as not done; morePages() still stops if no next
        // path came along.
        m_done = done && done->is_boolean() && done->get<bool>();
        m_next = text(body, "nextRecordsUrl");
        co_return array(body, "records", Shape::lenient);
    }

    OrderedFields row(const OrderedJson &contact) const override
    {
        // The query's Account.Name comes back as an object nested in the contact, and as null for
        // a contact without a company, hence the kind check before reading it.
        const OrderedJson *account = member(contact, "Account");
        // The two consent columns are fixed at 1 for every contact; nothing in the answer is
        // consulted for them.
        return makeRow({{"EMAIL", text(contact, "Email")},
                        {"NOME", text(contact, "FirstName")},
                        {"COGNOME", text(contact, "LastName")},
                        {"TELEFONO", textElse(contact, "Phone", "MobilePhone")},
                        {"INDIRIZZO", text(contact, "MailingStreet")},
                        {"LOCALITA", text(contact, "MailingCity")},
                        {"CAP", text(contact, "MailingPostalCode")},
                        {"NAZIONE", text(contact, "MailingCountry")},
                        {"RAGIONE_SOCIALE", account && account->is_object() ? text(*account, "Name") : QString()},
                        {"OPT_IN", QStringLiteral("1")},
                        {"CONSENSO_GDPR", QStringLiteral("1")}});
    }

    // Needs both: an answer that is not the last one and a path to follow.
    bool morePages(const FetchRun &, int) override { return !m_done && !m_next.isEmpty(); }

    void afterPage(const FetchRun &run) override
    {
        // The message naming a total is used only when one is known.
        run.progress(m_total ? I18n::tr(QStringLiteral("Scaricamento Salesforce (Contatti: {count} di {total})..."), countArgs(run, m_total))
                             : I18n::tr(QStringLiteral("Scaricamento Salesforce (Contatti: {count})..."), countArgs(run, m_total)),
                     FetchRun::share(run.kept, m_total));
    }

    // Falls back to the rows kept so far when the service gave no total.
    std::optional<int> total(const FetchRun &run) const override { return m_total ? int(*m_total) : run.kept; }

private:
    QUrl queryUrl(const QString &soql) const
    {
        // The query is encoded as a whole, apart from the listed signs: "SELECT count() FROM
        // Contact" becomes "SELECT%20count()%20FROM%20Contact". StrictMode takes the result as
        // already encoded and does not try to repair it.
        return QUrl(m_base + QStringLiteral("/services/data/v58.0/query/?q=")
                        + QString::fromLatin1(QUrl::toPercentEncoding(soql, "!~*'()")),
                    QUrl::StrictMode);
    }

    HttpHeaders headers() const
    {
        // Trimmed, so that blanks or a line break copied along with the key do not end up in the
        // header.
        return {header("Authorization", QStringLiteral("Bearer ") + field(connection().apiKey).trimmed()),
                header("Content-Type", QStringLiteral("application/json"))};
    }

    QString m_base;
    QString m_next;
    bool m_done = false;
    std::optional<qint64> m_total;
};

// Pages by number: the page comes from the run, and the connector itself remembers only whether
// the service announced more.
class ZohoCrmConnector : public IntegrationConnector
{
public:
    ZohoCrmConnector(ConnectorEnv env, IntegrationModel model)
        : IntegrationConnector(env, std::move(model))
    {
        m_base = chopEnd(field(connection().urlEndpoint), u"/").trimmed();
        if (m_base.isEmpty())
            m_base = endpoints().zohoEurope;
        // An address typed as a host name alone gets https; an explicit http is respected.
        if (!m_base.startsWith(QLatin1String("http://")) && !m_base.startsWith(QLatin1String("https://")))
            m_base.prepend(QStringLiteral("https://"));
    }

    QCoro::Task<IntegrationTestResult> test() override
    {
        const HttpResponse answer = co_await get(QUrl(m_base + QStringLiteral("/crm/v3/Contacts?per_page=1")), headers(), 10000);
        co_return verdict(answer, I18n::tr(QStringLiteral("Connessione a Zoho CRM verificata con successo!")),
                          I18n::tr(QStringLiteral("Errore Zoho CRM (HTTP {code}): {body}"), codeAndBody(answer)));
    }

protected:
    QCoro::Task<OrderedJson> requestPage(const FetchRun &run) override
    {
        const HttpResponse answer = co_await get(
            QUrl(m_base + QStringLiteral("/crm/v3/Contacts?page=%1&per_page=%2").arg(run.page).arg(run.options.perPage)), headers(), 15000);
        // Has to come before json(), as a 204 carries no body. The "more" flag keeps its old
        // value, but an empty page is shorter than a full one, so morePages() ends the fetch
        // anyway.
        if (answer.status == 204) // the end of the list
            co_return OrderedJson::array();
        if (answer.status != 200) {
            throw ConnectorFailure(I18n::tr(QStringLiteral("Errore download contatti da Zoho CRM (HTTP {code}): {body}"),
                                            codeAndBody(answer)));
        }
        const OrderedJson body = json(answer);
        const OrderedJson *info = member(body, "info");
        // Missing "info" or "more_records" leaves the flag false, which makes this the last page.
        const OrderedJson *more = info ? member(*info, "more_records") : nullptr;
        m_more = more && more->is_boolean() && more->get<bool>();
        co_return array(body, "data", Shape::lenient);
    }

    OrderedFields row(const OrderedJson &contact) const override
    {
        // Two shapes are accepted: an object with a "name", or a plain value used as the company
        // itself. Null and absent leave the company empty.
        const OrderedJson *account = member(contact, "Account_Name");
        QString company;
        if (account && account->is_object())
            company = text(*account, "name");
        else if (account && !account->is_null())
            company = textOf(*account).trimmed();
        const OrderedJson *optOut = member(contact, "Email_Opt_Out");
        // Only a boolean true counts as opted out and gives OPT_IN "0"; a missing, null or textual
        // value gives "1".
        const bool optedOut = optOut && optOut->is_boolean() && optOut->get<bool>();
        // CONSENSO_GDPR is fixed at 1 and does not follow the opt-out. PROVINCIA is a column the
        // other connectors here do not supply.
        return makeRow({{"EMAIL", text(contact, "Email")},
                        {"NOME", text(contact, "First_Name")},
                        {"COGNOME", text(contact, "Last_Name")},
                        {"TELEFONO", textElse(contact, "Phone", "Mobile")},
                        {"RAGIONE_SOCIALE", company},
                        {"INDIRIZZO", text(contact, "Mailing_Street")},
                        {"LOCALITA", text(contact, "Mailing_City")},
                        {"CAP", text(contact, "Mailing_Zip")},
                        {"PROVINCIA", text(contact, "Mailing_State")},
                        {"NAZIONE", text(contact, "Mailing_Country")},
                        {"OPT_IN", optedOut ? QStringLiteral("0") : QStringLiteral("1")},
                        {"CONSENSO_GDPR", QStringLiteral("1")}});
    }

    // Both signals must agree: with 200 per page, a page of 150 ends the fetch even if the service
    // announced more.
    bool morePages(const FetchRun &run, int pageEntries) override { return m_more && pageEntries >= run.options.perPage; }

    void afterPage(const FetchRun &run) override { run.progress(run.withImportedLine(I18n::tr(QStringLiteral("Scaricamento Zoho CRM (Pagina {page})..."), run.pageArgs()))); }

    // No total is read from the answers, so the rows kept stand in for it.
    std::optional<int> total(const FetchRun &run) const override { return run.kept; }

private:
    HttpHeaders headers() const
    {
        // This service expects its own scheme word in place of "Bearer".
        return {header("Authorization", QStringLiteral("Zoho-oauthtoken ") + field(connection().apiKey).trimmed())};
    }

    QString m_base;
    bool m_more = false;
};

// Pages by offset, but keeps no offset of its own: it uses the run's count of entries received.
// The total, when given, spares a last empty request.
class ActiveCampaignConnector : public IntegrationConnector
{
public:
    // As with Salesforce, the address is read from the base class after the model was moved there,
    // and loses its final slashes.
    ActiveCampaignConnector(ConnectorEnv env, IntegrationModel model)
        : IntegrationConnector(env, std::move(model)), m_base(chopEnd(field(connection().urlEndpoint), u"/"))
    {
    }

    QCoro::Task<IntegrationTestResult> test() override
    {
        const HttpResponse answer = co_await get(QUrl(m_base + QStringLiteral("/api/3/contacts?limit=1")), headers(), 10000);
        co_return verdict(answer, I18n::tr(QStringLiteral("Connessione ad ActiveCampaign verificata!")),
                          I18n::tr(QStringLiteral("Errore ActiveCampaign (HTTP {code}): {body}"), codeAndBody(answer)));
    }

protected:
    QCoro::Task<OrderedJson> requestPage(const FetchRun &run) override
    {
        const HttpResponse answer = co_await get(
            QUrl(m_base + QStringLiteral("/api/3/contacts?limit=%1&offset=%2").arg(run.options.perPage).arg(run.entries)), headers(), 15000);
        if (answer.status != 200) {
            throw ConnectorFailure(I18n::tr(QStringLiteral("Errore durante il recupero dei contatti da ActiveCampaign (HTTP {code}): {body}"),
                                            codeAndBody(answer)));
        }
        const OrderedJson body = json(answer);
        // Read until one answer supplies it, then left alone. Without it, morePages() goes by the
        // page size only.
        if (!m_total) {
            const OrderedJson *meta = member(body, "meta");
            if (meta)
                m_total = integerText(*meta, "total");
        }
        co_return array(body, "contacts", Shape::lenient);
    }

    OrderedFields row(const OrderedJson &contact) const override
    {
        // "cdate" is passed on as received for the consent date, and the two consent columns are
        // fixed at 1. No address or company columns are supplied.
        return makeRow({{"EMAIL", text(contact, "email")},
                        {"NOME", text(contact, "firstName")},
                        {"COGNOME", text(contact, "lastName")},
                        {"TELEFONO", text(contact, "phone")},
                        {"DATA_CONSENSO", text(contact, "cdate")},
                        {"OPT_IN", QStringLiteral("1")},
                        {"CONSENSO_GDPR", QStringLiteral("1")}});
    }

    // The offset counts every entry received, those without an address too.
    bool morePages(const FetchRun &run, int pageEntries) override
    {
        // A short page always ends the fetch. With 100 per page and a total of 250, the third page
        // brings 50 and stops it; with a total of 200, the second page is full but 200 entries
        // have arrived, so no third request is made.
        return pageEntries >= run.options.perPage && !(m_total && run.entries >= *m_total);
    }

    void afterPage(const FetchRun &run) override
    {
        // The text shows the rows kept while the share uses the entries received, so skipped
        // contacts still move the bar forward.
        run.progress(m_total ? I18n::tr(QStringLiteral("Scaricamento ActiveCampaign (Contatti: {count} di {total})..."), countArgs(run, m_total))
                             : I18n::tr(QStringLiteral("Scaricamento ActiveCampaign (Contatti: {count})..."), countArgs(run, m_total)),
                     FetchRun::share(run.entries, m_total));
    }

    std::optional<int> total(const FetchRun &run) const override { return m_total ? int(*m_total) : run.kept; }

private:
    HttpHeaders headers() const { return {header("Api-Token", field(connection().apiKey).trimmed())}; }

    QString m_base;
    // Unset until an answer supplies it; this differs from a total of 0, which morePages() would
    // take as reached.
    std::optional<qint64> m_total;
};

}

// Stores function pointers only; a connector comes into being when its entry is called. The paging
// members start from their defaults and are never reset, so each fetch needs a fresh instance.
// Inserting a key that is already in the table replaces its entry.
void Connectors::addCrms(ConnectorTable &table)
{
    table.insert(QStringLiteral("hubspot"), &makeConnector<HubSpotConnector>);
    table.insert(QStringLiteral("pipedrive"), &makeConnector<PipedriveConnector>);
    table.insert(QStringLiteral("salesforce"), &makeConnector<SalesforceConnector>);
    table.insert(QStringLiteral("zohocrm"), &makeConnector<ZohoCrmConnector>);
    table.insert(QStringLiteral("activecampaign"), &makeConnector<ActiveCampaignConnector>);
}
