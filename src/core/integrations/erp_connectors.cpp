// SPDX-License-Identifier: GPL-3.0-or-later
// Fatture in Cloud, Danea Easyfatt and Odoo: customer registers of invoicing and ERP systems.
#include "core/integrations/connectors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QXmlStreamReader>

using namespace ConnectorText;
using namespace ConnectorJson;

namespace {

// Reads customers from three sources and turns each record into a row with shared column names
// such as EMAIL, RAGIONE_SOCIALE and PARTITA_IVA. The Fatture in Cloud and Odoo classes fill in
// paging hooks of IntegrationConnector: requestPage brings a page of JSON, row maps one record,
// and morePages tells whether to go on, using state that an earlier request or login left in the
// object. The Danea class replaces fetch as a whole, because its source is a single XML document
// from a URL, a file or a folder. For Odoo, the database name and the user id have to be known
// before the first page is asked for. The classes are local to this unit and are reached through
// the factories that addErps puts in the table.
class FattureInCloudConnector : public IntegrationConnector
{
public:
    // The urlEndpoint field holds just the path segment after /c/ here, not a full address, so a
    // value of 123 leads to /c/123/entities/clients. The base class is initialised first, which is
    // why endpoints() and connection() can be used in this list.
    FattureInCloudConnector(ConnectorEnv env, IntegrationModel model)
        : IntegrationConnector(env, std::move(model))
        , m_clients(endpoints().fattureInCloud + QStringLiteral("/c/") + encoded(field(connection().urlEndpoint).trimmed())
                    + QStringLiteral("/entities/clients"))
    {
    }

    QCoro::Task<IntegrationTestResult> test() override
    {
        // One client per page keeps the answer small; the address and the token are exercised just
        // as in a real download.
        const HttpResponse answer = co_await get(QUrl(m_clients + QStringLiteral("?per_page=1")), headers(), 10000);
        co_return verdict(answer, I18n::tr(QStringLiteral("Connessione a Fatture in Cloud verificata!")),
                          I18n::tr(QStringLiteral("Errore Fatture in Cloud (HTTP {code}): {body}"), codeAndBody(answer)));
    }

protected:
    // Announces the page without a fraction before the request goes out; afterPage reports again
    // with a fraction once the answer has given the page total.
    void beforePage(const FetchRun &run) override { run.progress(pageText(run)); }

    QCoro::Task<OrderedJson> requestPage(const FetchRun &run) override
    {
        const HttpResponse answer =
            co_await get(QUrl(m_clients + QStringLiteral("?per_page=%1&page=%2").arg(run.options.perPage).arg(run.page)), headers(), 25000);
        // Any status but 200 ends the run here, before the body is taken for a client page.
        if (answer.status != 200)
            throw ConnectorFailure(I18n::tr(QStringLiteral("Errore Fatture in Cloud HTTP {code}: {body}"), codeAndBody(answer)));
        const OrderedJson body = json(answer);
        // Both numbers are kept in the object because morePages and afterPage receive the run but
        // not the body. They are overwritten by each answer, so those two methods must run after
        // requestPage for the same page.
        m_current = integer(body, "current_page");
        m_last = integer(body, "last_page");
        co_return array(body, "data", Shape::strict);
    }

    OrderedFields row(const OrderedJson &client) const override
    {
        return makeRow({{"EMAIL", text(client, "email")},
                        {"NOME", text(client, "first_name")},
                        {"COGNOME", text(client, "last_name")},
                        {"RAGIONE_SOCIALE", text(client, "name")},
                        {"PARTITA_IVA", text(client, "vat_number")},
                        {"CODICE_FISCALE", text(client, "tax_code")},
                        {"INDIRIZZO", text(client, "address_street")},
                        {"LOCALITA", text(client, "address_city")},
                        {"CAP", text(client, "address_postal_code")},
                        {"PROVINCIA", text(client, "address_province")},
                        {"TELEFONO", text(client, "phone")}});
    }

    // Paging follows the server's own numbers and ignores the entry count: page 2 of 3 goes on,
    // page 3 of 3 stops. The first two tests ask whether a number was present, not whether it is
    // zero; if either is absent, the download ends after this page.
    bool morePages(const FetchRun &, int) override { return m_current && m_last && *m_current < *m_last; }

    void afterPage(const FetchRun &run) override
    {
        // Without a last page of at least 1 there is no total to show and the division below would
        // have no valid divisor, so the plain page text is repeated instead.
        if (!m_last || *m_last < 1) {
            run.progress(pageText(run));
            return;
        }
        TrArgs args = run.pageArgs();
        args.append({QStringLiteral("lastPage"), QString::number(*m_last)});
        // The fraction is pages done over pages in total, so page 2 of 5 reports 0.4.
        run.progress(run.withImportedLine(I18n::tr(QStringLiteral("Scaricamento Fatture in Cloud (Pagina {page} di {lastPage})..."), args)),
                     double(run.page) / double(*m_last));
    }

private:
    // The key is trimmed so that blanks pasted around it do not end up inside the Authorization
    // value.
    HttpHeaders headers() const
    {
        return {header("Authorization", QStringLiteral("Bearer ") + field(connection().apiKey).trimmed()),
                header("Content-Type", QStringLiteral("application/json"))};
    }

    static QString pageText(const FetchRun &run)
    {
        return run.withImportedLine(I18n::tr(QStringLiteral("Scaricamento Fatture in Cloud (Pagina {page})..."), run.pageArgs()));
    }

    // Address of the client list without a query; test and requestPage append their own, starting
    // with the question mark.
    QString m_clients;
    std::optional<qint64> m_current;
    std::optional<qint64> m_last;
};

// The customers of a Danea document: the direct children of each customer element, in order,
// with the text they hold.
struct DaneaCustomers
{
    struct Customer
    {
        // A list of pairs rather than a map, so that repeated names and their order survive; the
        // lookup in row depends on meeting the first child of a name first.
        QList<QPair<QString, QString>> children;
    };
    // The two spellings are collected apart because fetch uses one list or the other and does not
    // merge them.
    QList<Customer> english; // "Customer"
    QList<Customer> italian; // "Cliente"
};

// Read as a stream, never resolved: a document type declaration (and with it any entity it
// could bring in from elsewhere) is refused.
DaneaCustomers readDanea(const QByteArray &xml)
{
    // One element that is currently open. The stack of these mirrors the nesting, so its last
    // entry is the parent of the next element to start.
    struct Open
    {
        QString name;
        // A customer is remembered by list and index, not by pointer, because appending a further
        // customer to the same list can move the earlier ones in memory.
        QList<DaneaCustomers::Customer> *list = nullptr; // set for a customer element
        qsizetype index = -1;
        // Points into the children of the enclosing customer. That list gains its next entry when
        // a sibling starts, which is after this element has closed and left the stack, so the
        // pointer holds for as long as it is used.
        QString *text = nullptr; // set for a direct child of a customer
    };
    DaneaCustomers found;
    QList<Open> stack;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            throw AppException(I18n::tr(QStringLiteral("Il documento contiene una dichiarazione DTD, che non viene letta.")));
        case QXmlStreamReader::StartElement: {
            Open open{reader.name().toString()};
            // The parent is a customer, so this element is one of its direct children. It is
            // recorded at once with empty text, which means that an element without content still
            // counts as a child. Deeper elements get no entry of their own.
            if (!stack.isEmpty() && stack.last().list) {
                DaneaCustomers::Customer &customer = (*stack.last().list)[stack.last().index];
                customer.children.append({open.name, QString()});
                open.text = &customer.children.last().second;
            }
            // Checked at any depth and with exact case. A customer element placed directly inside
            // another one is both a child of the outer customer and a customer itself, which is
            // why this is not an else branch.
            if (open.name == QLatin1String("Customer") || open.name == QLatin1String("Cliente")) {
                open.list = open.name == QLatin1String("Customer") ? &found.english : &found.italian;
                open.list->append(DaneaCustomers::Customer{});
                open.index = open.list->size() - 1;
            }
            stack.append(open);
            break;
        }
        case QXmlStreamReader::EndElement:
            // The reader reports an end only for an element it has started and turns a mismatch
            // into an error, so the stack is not empty here.
            stack.removeLast();
            break;
        case QXmlStreamReader::Characters:
            // Text goes to the nearest open element that is a direct child of a customer. With
            // Address holding a nested element "Via Roma" followed by " 1", both pieces land in
            // Address as "Via Roma 1". Text with no such element around it, such as the
            // indentation between children, is dropped.
            for (qsizetype i = stack.size() - 1; i >= 0; --i) {
                if (stack.at(i).text) {
                    // Appended, not assigned, because a nested element or a comment splits the
                    // content into several tokens.
                    stack.at(i).text->append(reader.text());
                    break;
                }
            }
            break;
        default:
            break;
        }
    }
    // atEnd() is also true after an error, so a truncated or malformed document leaves the loop
    // just as a complete one does. Without this check the customers read so far would pass for the
    // full list.
    if (reader.hasError())
        throw AppException(reader.errorString());
    return found;
}

class DaneaConnector : public IntegrationConnector
{
public:
    // One field serves three kinds of source: an http(s) address, a file path or a folder path.
    // isHttp and the file checks tell them apart at each use.
    DaneaConnector(ConnectorEnv env, IntegrationModel model)
        : IntegrationConnector(env, std::move(model)), m_source(field(connection().urlEndpoint).trimmed())
    {
    }

    QCoro::Task<IntegrationTestResult> test() override
    {
        if (m_source.isEmpty())
            co_return IntegrationTestResult{false, I18n::tr(QStringLiteral("Inserisci il percorso del file/cartella XML o URL di Danea Easyfatt."))};
        if (isHttp()) {
            // Stays empty when the request throws, which separates "no answer at all" from "an
            // answer with some HTTP status"; the two give different messages below.
            std::optional<HttpResponse> answer;
            QString error;
            try {
                answer = co_await get(QUrl(m_source), {}, 8000);
            } catch (const AppException &failure) {
                error = failure.message();
            }
            if (!answer) {
                co_return IntegrationTestResult{false, I18n::tr(QStringLiteral("Impossibile connettersi all'URL Danea: {error}"),
                                                                {{QStringLiteral("error"), error}})};
            }
            co_return verdict(*answer, I18n::tr(QStringLiteral("Endpoint XML Danea Easyfatt raggiungibile!")),
                              I18n::tr(QStringLiteral("Endpoint Danea ha risposto con HTTP {code}"),
                                       {{QStringLiteral("code"), QString::number(answer->status)}}));
        }
        const QFileInfo info(m_source);
        if (info.isFile()) {
            // A file the download could not read fails the test too, with the reason.
            try {
                // The customers found are discarded, since what matters is whether reading throws.
                // A well-formed file without any customer therefore passes.
                readDanea(readUtf8File(m_source).toUtf8());
                co_return IntegrationTestResult{true, I18n::tr(QStringLiteral("File XML Danea Easyfatt verificato con successo!"))};
            } catch (const AppException &error) {
                // Borrows just the text of the failed fetch result, so the test and the download
                // describe the same problem in the same words.
                co_return IntegrationTestResult{false, readFailure(error.message()).message.value_or(QString())};
            }
        }
        if (info.isDir())
            co_return IntegrationTestResult{true, I18n::tr(QStringLiteral("Cartella Danea Easyfatt verificata con successo."))};
        co_return IntegrationTestResult{false, I18n::tr(QStringLiteral("Percorso o URL di Danea Easyfatt non raggiungibile: {pathOrUrl}"),
                                                        {{QStringLiteral("pathOrUrl"), m_source}})};
    }

    // One whole document, delivered as one chunk and also returned.
    QCoro::Task<IntegrationFetchResult> fetch(const IntegrationFetchOptions &options) override
    {
        FetchRun run{options};
        run.progress(I18n::tr(QStringLiteral("Caricamento dati Danea Easyfatt in corso...")));
        QList<OrderedFields> rows;
        try {
            QByteArray xml;
            if (isHttp()) {
                // The downloaded bytes go to the XML reader as they came, while a local file first
                // passes the UTF-8 check in readUtf8File.
                const HttpResponse answer = co_await get(QUrl(m_source), {}, 30000);
                if (answer.status != 200) {
                    co_return IntegrationFetchResult{false, I18n::tr(QStringLiteral("Errore download XML Danea (HTTP {code})"),
                                                                     {{QStringLiteral("code"), QString::number(answer.status)}})};
                }
                xml = answer.body;
            } else {
                const std::optional<QString> file = localFile();
                if (!file) {
                    co_return IntegrationFetchResult{false, I18n::tr(QStringLiteral("File XML Danea non trovato al percorso: {pathOrUrl}"),
                                                                     {{QStringLiteral("pathOrUrl"), m_source}})};
                }
                xml = readUtf8File(*file).toUtf8();
            }
            const DaneaCustomers customers = readDanea(xml);
            // The italian list is used only when the english one is empty: with 3 Customer and 2
            // Cliente elements, the 3 are read and the 2 are left out.
            for (const DaneaCustomers::Customer &customer : customers.english.isEmpty() ? customers.italian : customers.english) {
                OrderedFields cells = row(customer);
                // Relies on EMAIL being the first pair that row builds; moving it there would
                // change which customers are kept. A customer without an email is left out and
                // does not count in the total.
                if (!cells.first().second.toString().isEmpty())
                    rows.append(std::move(cells));
            }
        } catch (const AppException &error) {
            co_return readFailure(error.message());
        } catch (const std::exception &error) {
            co_return readFailure(QString::fromUtf8(error.what()));
        }
        // Runs after the try block, so an exception from the receiver is not reported as a problem
        // with reading the XML. With no rows the receiver is not called, yet the fetch still
        // succeeds with a count of 0.
        if (options.onChunkFetched && !rows.isEmpty())
            co_await options.onChunkFetched(rows);
        run.progress(I18n::tr(QStringLiteral("Importati {count} clienti da Danea Easyfatt."),
                              {{QStringLiteral("count"), QString::number(rows.size())}}),
                     1.0);
        co_return IntegrationFetchResult{true, std::nullopt, rows, int(rows.size())};
    }

protected:
    // The paging hooks get empty answers, because fetch above is overridden and does not call
    // them.
    QCoro::Task<OrderedJson> requestPage(const FetchRun &) override { co_return OrderedJson::array(); }
    OrderedFields row(const OrderedJson &) const override { return {}; }
    bool morePages(const FetchRun &, int) override { return false; }

private:
    // The prefix is compared with exact case; whatever does not match is treated as a local path.
    bool isHttp() const
    {
        return m_source.startsWith(QLatin1String("http://")) || m_source.startsWith(QLatin1String("https://"));
    }

    // The file itself, or the first XML file the folder lists.
    std::optional<QString> localFile() const
    {
        if (QFileInfo(m_source).isFile())
            return m_source;
        if (!QFileInfo(m_source).isDir())
            return std::nullopt;
        const QDir folder(m_source);
        // Looks at the folder itself, not at subfolders, and includes hidden and system files. The
        // listing is unsorted, so with several XML files the one taken depends on the order the
        // file system gives.
        for (const QFileInfo &entry : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted)) {
            // Lowercased for the comparison, so a name ending in .XML is found too; the path
            // returned keeps its original case.
            if (entry.filePath().toLower().endsWith(QLatin1String(".xml")))
                return entry.filePath();
        }
        return std::nullopt;
    }

    static QString readUtf8File(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw AppException(file.errorString());
        // Stateless because the whole file is decoded in one call: a character cut off at the end
        // then counts as an error instead of being held back for a next piece.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // The decoding takes place when the result is converted to a QString, so hasError() means
        // something only after this line.
        QString text = utf8(file.readAll());
        if (utf8.hasError())
            throw AppException(I18n::tr(QStringLiteral("Il file non è in UTF-8.")));
        return text;
    }

    static IntegrationFetchResult readFailure(const QString &error)
    {
        return {false, I18n::tr(QStringLiteral("Errore durante la lettura del file XML Danea: {error}"), {{QStringLiteral("error"), error}})};
    }

    // An overload for XML customers beside the JSON hook of the same name; fetch calls this one.
    static OrderedFields row(const DaneaCustomers::Customer &customer)
    {
        // The first child of each name decides; an empty one hands over to the next name.
        auto lookup = [&customer](std::initializer_list<const char *> names) {
            for (const char *name : names) {
                for (const auto &[child, text] : customer.children) {
                    if (child == QLatin1String(name)) {
                        if (!text.trimmed().isEmpty())
                            return text.trimmed();
                        // Leaves the children loop at the first match even though it was blank, so
                        // a second child with the same name is not looked at and the next name
                        // gets its turn.
                        break;
                    }
                }
            }
            return QString();
        };
        // EMAIL must stay first because fetch filters on the first cell. The last two columns do
        // not come from the document: they are set to 1 for each customer.
        return makeRow({{"EMAIL", lookup({"Email", "email", "E-mail", "e-mail"})},
                        {"RAGIONE_SOCIALE", lookup({"Company", "RagioneSociale", "NomeAzienda"})},
                        {"NOME", lookup({"Name", "Nome", "Firstname"})},
                        {"COGNOME", lookup({"LastName", "Cognome", "Lastname"})},
                        {"CODICE_FISCALE", lookup({"FiscalCode", "CodiceFiscale"})},
                        {"PARTITA_IVA", lookup({"VatCode", "PartitaIva", "VatNumber"})},
                        {"TELEFONO", lookup({"Tel", "Telefono", "Cell"})},
                        {"INDIRIZZO", lookup({"Address", "Indirizzo"})},
                        {"LOCALITA", lookup({"City", "Citta", "Localita"})},
                        {"CAP", lookup({"Postcode", "Cap", "Zip"})},
                        {"PROVINCIA", lookup({"Province", "Provincia"})},
                        {"NAZIONE", lookup({"Country", "Nazione"})},
                        {"OPT_IN", QStringLiteral("1")},
                        {"CONSENSO_GDPR", QStringLiteral("1")}});
    }

    QString m_source;
};

class OdooConnector : public IntegrationConnector
{
public:
    // Quotes and commas are taken off the end before the slash, since a slash followed by them
    // would not be at the end yet. The slash has to go because call appends /jsonrpc.
    OdooConnector(ConnectorEnv env, IntegrationModel model)
        : IntegrationConnector(env, std::move(model))
        , m_base(chopEnd(chopEnd(field(connection().urlEndpoint).trimmed(), u"\"',"), u"/"))
        , m_user(field(connection().apiKey).trimmed())
        , m_password(field(connection().apiSecret).trimmed())
    {
        // The database name is optional: if the extra settings do not parse as JSON, m_database
        // stays empty and detectDatabase tries to fill it.
        const std::optional<OrderedJson> extra = Json::tryParse(field(connection().extraConfig).toUtf8());
        if (extra)
            m_database = text(*extra, "database");
    }

    QCoro::Task<IntegrationTestResult> test() override
    {
        // Must come first, since the database name is the first argument of the login.
        co_await detectDatabase();
        if (m_database.isEmpty()) {
            co_return IntegrationTestResult{false, I18n::tr(QStringLiteral("Nome database non specificato e auto-rilevamento fallito. "
                                                                           "Inseriscilo manualmente nei campi opzionali."))};
        }
        try {
            const HttpResponse answer = co_await authenticate();
            if (answer.status != 200) {
                co_return IntegrationTestResult{false, I18n::tr(QStringLiteral("Errore HTTP {code} dal server Odoo."),
                                                                {{QStringLiteral("code"), QString::number(answer.status)}})};
            }
            const OrderedJson body = json(answer);
            // Odoo reports its own errors inside a JSON-RPC answer with HTTP status 200, so the
            // status check above does not catch them.
            if (const OrderedJson *error = member(body, "error")) {
                co_return IntegrationTestResult{false, I18n::tr(QStringLiteral("Errore Odoo: {error}"),
                                                                {{QStringLiteral("error"), errorMessage(*error)}})};
            }
            // A refused login is not an error answer but a result without a usable user id, hence
            // the separate message about credentials below.
            if (userId(body)) {
                co_return IntegrationTestResult{true, I18n::tr(QStringLiteral("Connessione a Odoo riuscita! (Database rilevato: {dbName})"),
                                                               {{QStringLiteral("dbName"), m_database}})};
            }
            co_return IntegrationTestResult{false, I18n::tr(QStringLiteral("Credenziali errate o account non autorizzato su Odoo."))};
        } catch (const std::exception &error) {
            // An AppException carries its text in message(), so that is preferred; other
            // exceptions offer just what().
            const auto *ours = dynamic_cast<const AppException *>(&error);
            co_return IntegrationTestResult{false, I18n::tr(QStringLiteral("Eccezione durante la connessione a Odoo: {error}"),
                                                            {{QStringLiteral("error"), ours ? ours->message() : QString::fromUtf8(error.what())}})};
        }
    }

protected:
    // Leaves the database name and user id in the object for the pages that follow. partnerQuery
    // dereferences m_uid without a check, so a run without a user id has to end here.
    QCoro::Task<> start(FetchRun &) override
    {
        co_await detectDatabase();
        const HttpResponse answer = co_await authenticate();
        m_uid = userId(json(answer));
        if (!m_uid)
            throw ConnectorFailure(I18n::tr(QStringLiteral("Autenticazione fallita su Odoo.")));
    }

    void beforePage(const FetchRun &run) override { run.progress(progressText(run)); }

    QCoro::Task<OrderedJson> requestPage(const FetchRun &run) override
    {
        const HttpResponse answer = co_await call(3, std::string("object"), std::string("execute_kw"), partnerQuery(run), 25000);
        const OrderedJson body = json(answer);
        // Looked at before the result, so that the server's own message reaches the user.
        if (const OrderedJson *error = member(body, "error")) {
            throw ConnectorFailure(I18n::tr(QStringLiteral("Errore Odoo query: {error}"), {{QStringLiteral("error"), errorMessage(*error)}}));
        }
        co_return array(body, "result", Shape::strict);
    }

    OrderedFields row(const OrderedJson &partner) const override
    {
        // Odoo writes false for an empty field.
        auto value = [&partner](const char *key) {
            const OrderedJson *cell = member(partner, key);
            return cell && cell->is_boolean() && !cell->get<bool>() ? QString() : text(partner, key);
        };
        QString email = value("email");
        // Covers an email stored as the text "false", which the boolean check above lets through.
        if (email == QLatin1String("false"))
            email.clear();
        // Odoo gives a linked record as a pair of id and display name, so [109, "Italy"] yields
        // "Italy". The size check protects the access to the second entry, and an unset country,
        // sent as false, gives an empty cell.
        const OrderedJson *country = member(partner, "country_id");
        return makeRow({{"EMAIL", email},
                        {"RAGIONE_SOCIALE", value("name")},
                        {"TELEFONO", value("phone")},
                        {"INDIRIZZO", value("street")},
                        {"LOCALITA", value("city")},
                        {"CAP", value("zip")},
                        {"NAZIONE", country && country->is_array() && country->size() >= 2 ? textOf(country->at(1)).trimmed() : QString()},
                        {"PARTITA_IVA", value("vat")}});
    }

    // No total is requested, so a page that is not full marks the end: with 100 per page, 100
    // entries ask for another page and 40 stop. When the last page is exactly full, one further
    // request is made.
    bool morePages(const FetchRun &run, int pageEntries) override { return pageEntries >= run.options.perPage; }
    void afterPage(const FetchRun &run) override { run.progress(progressText(run)); }

private:
    // Wraps a call in Odoo's JSON-RPC envelope: the outer method is the fixed word "call", and the
    // service and method really meant sit in params. The strings and arguments are taken by value
    // so that the coroutine owns them across its suspensions. The id differs per kind of call, but
    // the answers are not matched against it.
    QCoro::Task<HttpResponse> call(int id, std::string service, std::string method, OrderedJson args, int timeoutMs) const
    {
        OrderedJson body = OrderedJson::object();
        body["jsonrpc"] = "2.0";
        body["method"] = "call";
        body["params"] = OrderedJson::object();
        body["params"]["service"] = service;
        body["params"]["method"] = method;
        body["params"]["args"] = std::move(args);
        body["id"] = id;
        HttpRequest request = HttpRequest::postJson(QUrl(m_base + QStringLiteral("/jsonrpc")), body);
        request.timeoutMs = timeoutMs;
        co_return co_await send(std::move(request));
    }

    // search_read on the partners with an address, one page of them.
    OrderedJson partnerQuery(const FetchRun &run) const
    {
        const int perPage = run.options.perPage;
        // Three levels of array: the outermost is the list of positional arguments for
        // search_read, the next is the search domain, and the innermost is its one condition, that
        // email is set.
        const OrderedJson domain = OrderedJson::array({OrderedJson::array({OrderedJson::array({"email", "!=", false})})});
        OrderedJson options = OrderedJson::object();
        options["fields"] = OrderedJson::array({"name", "email", "phone", "street", "city", "zip", "country_id", "vat"});
        // Pages count from 1 while offsets count from 0: with 100 per page, page 3 starts at
        // offset 200.
        options["offset"] = perPage * (run.page - 1);
        options["limit"] = perPage;
        // execute_kw takes its arguments by position: database, user id, password, model, method,
        // then the positional list and the named options, which are pushed below in that order.
        OrderedJson args = OrderedJson::array({Json::str(m_database), *m_uid, Json::str(m_password), "res.partner", "search_read"});
        args.push_back(domain);
        args.push_back(options);
        return args;
    }

    // The first database the server lists, when none is configured; any failure leaves none.
    QCoro::Task<> detectDatabase()
    {
        // A configured name wins over detection. A name found earlier also ends up here, so
        // calling this again on the same object sends no further request.
        if (!m_database.isEmpty())
            co_return;
        try {
            const HttpResponse answer = co_await call(1, std::string("db"), std::string("list"), OrderedJson::array(), 8000);
            const std::optional<OrderedJson> body = Json::tryParse(answer.body);
            const OrderedJson *list = body ? member(*body, "result") : nullptr;
            if (list && list->is_array() && !list->empty())
                m_database = textOf(list->front());
        } catch (const AppException &) {
        }
    }

    QCoro::Task<HttpResponse> authenticate() const
    {
        OrderedJson args = OrderedJson::array();
        args.push_back(Json::str(m_database));
        args.push_back(Json::str(m_user));
        args.push_back(Json::str(m_password));
        // The fourth argument of authenticate is a description of the client environment, which
        // may be empty but has its place in the call.
        args.push_back(OrderedJson::object());
        co_return co_await call(2, std::string("common"), std::string("authenticate"), std::move(args), 10000);
    }

    static std::optional<qint64> userId(const OrderedJson &body)
    {
        const OrderedJson *result = member(body, "result");
        // A refused login comes back as false rather than a number, so it ends here; a number must
        // also be above zero to count as a user id.
        if (!result || !result->is_number_integer())
            return std::nullopt;
        const std::optional<qint64> id = Json::wholeNumber(*result);
        return id && *id > 0 ? id : std::nullopt;
    }

    static QString errorMessage(const OrderedJson &error)
    {
        // Odoo puts the specific cause in data.message, while the outer message is a general one.
        // The outer text is used when the inner one is absent or null.
        const OrderedJson *data = member(error, "data");
        const OrderedJson *message = data ? member(*data, "message") : nullptr;
        if (message && !message->is_null())
            return textOf(*message);
        return text(error, "message");
    }

    static QString progressText(const FetchRun &run)
    {
        return run.withImportedLine(I18n::tr(QStringLiteral("Scaricamento Odoo (Pagina {page})..."), run.pageArgs()));
    }

    QString m_base;
    QString m_user;
    QString m_password;
    QString m_database;
    // Empty until start has logged in; test checks the id it receives but does not store it.
    std::optional<qint64> m_uid;
};

}

// Stores pointers to factory functions under the key of each system; no connector is created here.
// A new class in this unit needs a line here to be reachable from outside.
void Connectors::addErps(ConnectorTable &table)
{
    table.insert(QStringLiteral("fattureincloud"), &makeConnector<FattureInCloudConnector>);
    table.insert(QStringLiteral("danea"), &makeConnector<DaneaConnector>);
    table.insert(QStringLiteral("odoo"), &makeConnector<OdooConnector>);
}
