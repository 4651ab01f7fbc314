// SPDX-License-Identifier: GPL-3.0-or-later
#include "connector_test_support.h"

#include "core/foundation/json.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Runs the fattureincloud, danea and odoo connectors through fetch and test, and checks the rows,
// progress, messages and requests that result. A test first gives the peer a handler that plays
// the service, or writes a file into the temporary folder, then builds a connection and makes the
// call. A handler stays in place until another replaces it, and the record of requests runs on
// across calls in one test, so the count for one call is a difference of two sizes.
class ErpConnectorsTest : public ConnectorTest
{
protected:
    // Stores the bytes unchanged, so a test can write text that is not UTF-8. A failed open is
    // recorded as a test failure, but the path is returned all the same.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = files.filePath(name);
        // QFile creates no folders, so a name such as "a/clienti.xml" could not be opened without
        // this step.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        // The QFile goes out of scope on return, which flushes and closes it before a connector
        // opens the path.
        return path;
    }

    // The source takes the address slot and may be a file, a folder or a web address; user name
    // and password are left out.
    IntegrationModel danea(const QString &source) { return connection(QStringLiteral("danea"), source); }

    // The folder is deleted together with the fixture. Each test gets a fixture of its own, so
    // equal file names in two tests do not meet.
    QTemporaryDir files;
};

// A register as the invoicing program writes it: customers with the English names, one with an
// empty Email and a filled E-mail, one with two Email children of which the first is empty,
// one without any address.
const QByteArray daneaRegister = R"(<?xml version="1.0" encoding="UTF-8"?>
<EasyfattDocuments AppVersion="2">
  <Company><Name>Ditta</Name><Email>ditta@danea.it</Email></Company>
  <Customers>
    <Customer>
      <Code>0001</Code><Name>Lucia</Name><LastName>Verdi</LastName><Company>Verdi &amp; Figli</Company>
      <Email></Email><E-mail> lucia@verdi.it </E-mail><VatCode>IT01234567890</VatCode>
      <Address>Via Po, 1</Address><Postcode>10100</Postcode><City>Torino</City><Province>TO</Province>
      <Tel><![CDATA[011 55]]></Tel><Country>Italia</Country>
    </Customer>
    <Customer><Name>Doppio</Name><Email></Email><Email>ignorata@x.it</Email><e-mail>doppio@x.it</e-mail></Customer>
    <Customer><Name>Senza indirizzo</Name></Customer>
  </Customers>
  <Cliente><Email>cliente@x.it</Email></Cliente>
</EasyfattDocuments>
)";

}

TEST_F(ErpConnectorsTest, fattureInCloudPagesUntilTheLastPage)
{
    // The reply depends on the page parameter alone. Page 2 names itself as the last page, and the
    // count of two requests below shows that the connector stops there.
    peer.setHandler([](const HttpPeer::Recorded &request) {
        if (queryValue(request, QStringLiteral("page")) == QLatin1String("1")) {
            return HttpPeer::Reply{200, R"({"current_page":1,"last_page":2,"data":[{"email":"f@fic.it","first_name":"F",
                "name":"Effe Srl","vat_number":"IT1","tax_code":"FFF","address_street":"Via 1","address_city":"Roma",
                "address_postal_code":"00100","address_province":"RM","phone":"06"}]})"};
        }
        return HttpPeer::Reply{200, R"({"current_page":2,"last_page":2,"data":[{"email":"g@fic.it"}]})"};
    });
    // The outer blanks of the id are trimmed and the inner one is kept, so " 12 34 " becomes the
    // segment "12 34". The slash in the token reaches the header as it is.
    const Fetched fetched = fetch(connection(QStringLiteral("fattureincloud"), QStringLiteral(" 12 34 "), QStringLiteral("a/b")));
    ASSERT_TRUE(fetched.result.success) << fetched.result.message.value_or(QString()).toStdString();
    EXPECT_EQ(emails(fetched.chunks), (QStringList{"f@fic.it", "g@fic.it"}));
    const OrderedFields f = fetched.chunks[0][0];
    // The comparison covers the order of the fields too. COGNOME is expected although the answer
    // holds no last name.
    EXPECT_EQ(keys(f), (QStringList{"EMAIL", "NOME", "COGNOME", "RAGIONE_SOCIALE", "PARTITA_IVA", "CODICE_FISCALE", "INDIRIZZO",
                                    "LOCALITA", "CAP", "PROVINCIA", "TELEFONO"}));
    EXPECT_EQ(value(f, "CODICE_FISCALE"), QStringLiteral("FFF"));
    const auto requests = peer.requests();
    // An ASSERT, because the indexes below would run past the end if a request were lacking.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/c/12 34/entities/clients"); // the id as one path segment
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer a/b");
    // Each page leaves two progress entries, and the odd ones follow the import of the page. Entry
    // 1 is page 1 of 2, so 0.5 with one contact; entry 3 is page 2 of 2, so 1.0.
    EXPECT_EQ(fetched.progress[1].first, QStringLiteral("Scaricamento Fatture in Cloud (Pagina 1 di 2)...\nContatti importati: 1"));
    EXPECT_EQ(fetched.progress[1].second, 0.5);
    EXPECT_EQ(fetched.progress[3].second, 1.0);

    // Without a last page the download ends after the page, with no fraction.
    peer.setHandler([](const HttpPeer::Recorded &) { return HttpPeer::Reply{200, R"({"current_page":1,"data":[{"email":"h@fic.it"}]})"}; });
    const Fetched single = fetch(connection(QStringLiteral("fattureincloud"), QStringLiteral("1")));
    EXPECT_EQ(emails(single.chunks), QStringList{"h@fic.it"});
    EXPECT_EQ(single.progress.last().second, std::nullopt);
}

// Danea: the customers of the register by the candidate names, the first child of a name
// deciding; the Italian elements only when no English one exists.
TEST_F(ErpConnectorsTest, daneaReadsTheCustomersOfARegister)
{
    const QString file = write(QStringLiteral("clienti.xml"), daneaRegister);
    // The leading blanks must be trimmed, or no file would be found under this path.
    const Fetched fetched = fetch(danea(QStringLiteral("  ") + file));
    ASSERT_TRUE(fetched.result.success) << fetched.result.message.value_or(QString()).toStdString();
    EXPECT_EQ(emails(fetched.result.contacts), (QStringList{"lucia@verdi.it", "doppio@x.it"}));
    // The total counts the rows kept, 2, and not the three Customer elements.
    EXPECT_EQ(fetched.result.total, 2);
    ASSERT_EQ(fetched.chunks.size(), 1); // one chunk, and the rows in the result too
    const OrderedFields lucia = fetched.result.contacts[0];
    EXPECT_EQ(keys(lucia), (QStringList{"EMAIL", "RAGIONE_SOCIALE", "NOME", "COGNOME", "CODICE_FISCALE", "PARTITA_IVA", "TELEFONO",
                                        "INDIRIZZO", "LOCALITA", "CAP", "PROVINCIA", "NAZIONE", "OPT_IN", "CONSENSO_GDPR"}));
    // Company goes before Name here, and the entity in it arrives decoded as a plain ampersand.
    EXPECT_EQ(value(lucia, "RAGIONE_SOCIALE"), QStringLiteral("Verdi & Figli"));
    // The number stands in a CDATA section, which must read like ordinary text.
    EXPECT_EQ(value(lucia, "TELEFONO"), QStringLiteral("011 55"));
    EXPECT_EQ(value(lucia, "CAP"), QStringLiteral("10100"));
    EXPECT_EQ(fetched.progress.first().first, QStringLiteral("Caricamento dati Danea Easyfatt in corso..."));
    EXPECT_EQ(fetched.progress.last().first, QStringLiteral("Importati 2 clienti da Danea Easyfatt."));
    EXPECT_EQ(fetched.progress.last().second, 1.0);

    // Folder and name are chosen for the next call: the connector gets the folder alone and has to
    // find the file in it, with its name and extension in capitals.
    const QString italian = write(QStringLiteral("it/ANAGRAFICA.XML"),
                                  "<Documento><Clienti><Cliente><Email>uno@x.it</Email><Nome>Uno</Nome></Cliente></Clienti></Documento>");
    const Fetched folder = fetch(danea(QFileInfo(italian).absolutePath()), 1);
    ASSERT_TRUE(folder.result.success) << folder.result.message.value_or(QString()).toStdString();
    EXPECT_EQ(emails(folder.result.contacts), QStringList{"uno@x.it"});
}

// A document type declaration could pull in outside entities: such a document is not read.
TEST_F(ErpConnectorsTest, daneaRefusesADocumentTypeDeclaration)
{
    // The entity points at a local file and is used inside a customer who has an address. Without
    // the refusal this customer could become a row, so the empty chunks below show that nothing
    // was delivered.
    const QString file = write(QStringLiteral("dtd.xml"), R"(<?xml version="1.0"?>
<!DOCTYPE EasyfattDocuments [<!ENTITY secret SYSTEM "file:///etc/passwd">]>
<EasyfattDocuments><Customer><Email>a@x.it</Email><Name>&secret;</Name></Customer></EasyfattDocuments>)");
    const Fetched fetched = fetch(danea(file));
    EXPECT_FALSE(fetched.result.success);
    EXPECT_TRUE(fetched.result.message.value_or(QString()).startsWith(QStringLiteral("Errore durante la lettura del file XML Danea: ")))
        << fetched.result.message.value_or(QString()).toStdString();
    EXPECT_TRUE(fetched.chunks.isEmpty());
}

TEST_F(ErpConnectorsTest, daneaSourcesAndTheirVerdicts)
{
    const QString good = write(QStringLiteral("a/clienti.xml"), daneaRegister);
    // In UTF-8 the byte E8 opens a sequence of three bytes and must be followed by bytes from 80
    // to BF. Here the @ sign (40) follows, so the text cannot be decoded.
    const QString latin1 = write(QStringLiteral("b/vecchio.xml"), "<Customers><Customer><Email>\xe8@x.it</Email></Customer></Customers>");
    // The path of the folder, not of the file: it exists but holds only a text file. The
    // connection test accepts such a folder, while the download further down reports that no XML
    // was found.
    const QString empty = QFileInfo(write(QStringLiteral("c/leggimi.txt"), "x")).absolutePath();
    struct Row { QString source; bool success; QString message; };
    // The rows cover no source, a readable file, a wrong encoding, a folder and a path that does
    // not exist. The last message repeats the path, so it is put together at run time.
    const Row rows[] = {
        {QString(), false, QStringLiteral("Inserisci il percorso del file/cartella XML o URL di Danea Easyfatt.")},
        {good, true, QStringLiteral("File XML Danea Easyfatt verificato con successo!")},
        {latin1, false, QStringLiteral("Errore durante la lettura del file XML Danea: Il file non è in UTF-8.")},
        {empty, true, QStringLiteral("Cartella Danea Easyfatt verificata con successo.")},
        {files.filePath(QStringLiteral("manca.xml")), false,
         QStringLiteral("Percorso o URL di Danea Easyfatt non raggiungibile: ") + files.filePath(QStringLiteral("manca.xml"))},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.message.toStdString());
        const IntegrationTestResult result = test(danea(row.source));
        EXPECT_EQ(result.success, row.success);
        EXPECT_EQ(result.message, row.message);
    }
    // A folder without any XML file has nothing to read; a file that is no UTF-8 is an error.
    EXPECT_EQ(fetch(danea(empty)).result.message.value_or(QString()), QStringLiteral("File XML Danea non trovato al percorso: ") + empty);
    EXPECT_TRUE(fetch(danea(latin1)).result.message.value_or(QString()).startsWith(QStringLiteral("Errore durante la lettura del file XML Danea: ")));

    // From a local web address.
    peer.setHandler([](const HttpPeer::Recorded &) { return HttpPeer::Reply{200, daneaRegister.toStdString(), "application/xml"}; });
    // The same register over HTTP gets its own success text in the connection test, and the
    // download keeps the same two customers as from the file.
    EXPECT_EQ(test(danea(base() + QStringLiteral("/clienti.xml"))).message, QStringLiteral("Endpoint XML Danea Easyfatt raggiungibile!"));
    EXPECT_EQ(fetch(danea(base() + QStringLiteral("/clienti.xml"))).result.contacts.size(), 2);
}

namespace {

// An Odoo server: the database list, the login and the partner pages over JSON-RPC.
HttpPeer::Reply odooServer(const HttpPeer::Recorded &request, bool listDatabases)
{
    const OrderedJson call = Json::parse(QByteArray::fromStdString(request.body));
    // The call is told by the method inside params; the outer one is just "call", as the page
    // request checked below shows.
    const std::string method = call["params"]["method"];
    if (method == "list")
        return listDatabases ? HttpPeer::Reply{200, R"({"jsonrpc":"2.0","id":1,"result":["prod","test"]})"}
                             : HttpPeer::Reply{200, R"({"jsonrpc":"2.0","id":1,"error":{"message":"Access Denied"}})"};
    if (method == "authenticate") {
        // The arguments of the login are database, user and password, so index 2 is the password.
        // A refusal is also a 200 answer, with false in place of the user id, so the status alone
        // does not reveal it.
        const bool right = call["params"]["args"][2] == "pw";
        return HttpPeer::Reply{200, right ? R"({"jsonrpc":"2.0","id":2,"result":7})" : R"({"jsonrpc":"2.0","id":2,"result":false})"};
    }
    // A page request has seven arguments: database, user id, password, model, method, filter and,
    // at index 6, the options with offset and limit.
    const int offset = call["params"]["args"][6]["offset"];
    // Offset 0 gets two partners, of which the second has false as its address. Any later offset
    // gets the empty page that ends the download.
    if (offset == 0) {
        return HttpPeer::Reply{200, R"({"jsonrpc":"2.0","id":3,"result":[
            {"id":1,"name":"Odo Spa","email":"odo@spa.it","phone":false,"street":"Via 9","city":false,"zip":"40100",
             "country_id":[110,"Italy"],"vat":"IT9"},
            {"id":2,"name":"Falso","email":false}]})"};
    }
    return HttpPeer::Reply{200, R"({"jsonrpc":"2.0","id":3,"result":[]})"};
}

}

// Odoo: the first listed database when none is configured, a login, then partner pages of the
// JSON-RPC call; false fields are empty.
TEST_F(ErpConnectorsTest, odooLogsInAndReadsThePartners)
{
    peer.setHandler([](const HttpPeer::Recorded &request) { return odooServer(request, true); });
    // The address ends in a slash, a quote and a comma, and the user name has blanks around it.
    // The path /jsonrpc and the login argument checked below show that both are cleaned up.
    const Fetched fetched = fetch(connection(QStringLiteral("odoo"), base() + QStringLiteral("/\","), QStringLiteral(" me@x.it "),
                                             QStringLiteral("pw")),
                                  std::nullopt, 2);
    ASSERT_TRUE(fetched.result.success) << fetched.result.message.value_or(QString()).toStdString();
    EXPECT_EQ(emails(fetched.chunks), QStringList{"odo@spa.it"});
    const OrderedFields odo = fetched.chunks[0][0];
    EXPECT_EQ(keys(odo), (QStringList{"EMAIL", "RAGIONE_SOCIALE", "TELEFONO", "INDIRIZZO", "LOCALITA", "CAP", "NAZIONE", "PARTITA_IVA"}));
    // The key check above proves that the field exists, so this empty value comes from the false
    // in the answer and not from a missing field.
    EXPECT_EQ(value(odo, "TELEFONO"), QString());
    EXPECT_EQ(value(odo, "LOCALITA"), QString());
    // The country arrives as a pair of id and name, [110,"Italy"], and the name is what goes into
    // the row.
    EXPECT_EQ(value(odo, "NAZIONE"), QStringLiteral("Italy"));

    const auto requests = peer.requests();
    // The first page holds two records for a limit of 2, so it counts as full although only one
    // contact is kept, and a further page is asked for.
    ASSERT_EQ(requests.size(), 4u); // list, login, a full page, an empty page
    EXPECT_EQ(requests[0].path, "/jsonrpc");
    const OrderedJson page = Json::parse(QByteArray::fromStdString(requests[2].body));
    // The whole text is compared, so the order of keys and arguments matters. "prod" is the first
    // name of the list answer and 7 is the user id from the login.
    EXPECT_EQ(Json::dump(page),
              QByteArray(R"({"jsonrpc":"2.0","method":"call","params":{"service":"object","method":"execute_kw","args":)"
                         R"(["prod",7,"pw","res.partner","search_read",[[["email","!=",false]]],)"
                         R"({"fields":["name","email","phone","street","city","zip","country_id","vat"],"offset":0,"limit":2}]},"id":3})"));
    const OrderedJson login = Json::parse(QByteArray::fromStdString(requests[1].body));
    EXPECT_EQ(login["params"]["args"][1], "me@x.it");

    // Wrong password: the download fails at the login.
    const Fetched refused = fetch(connection(QStringLiteral("odoo"), base(), QStringLiteral("me"), QStringLiteral("no")));
    // The handler from the start of the test still answers, and it returns false for every
    // password but "pw".
    EXPECT_EQ(refused.result.message.value_or(QString()), QStringLiteral("Autenticazione fallita su Odoo."));
}

TEST_F(ErpConnectorsTest, odooTestVerdicts)
{
    struct Row { bool listDatabases; const char *extra; const char *password; bool success; const char *message; int requests; };
    // The last column counts requests. Without a database there are two, list and login; a
    // configured one saves the list call. In the last row the extra text is no JSON and the list
    // is refused, so the test ends after one request without a login.
    const Row rows[] = {
        {true, nullptr, "pw", true, "Connessione a Odoo riuscita! (Database rilevato: prod)", 2},
        {true, R"({"database":" mine "})", "pw", true, "Connessione a Odoo riuscita! (Database rilevato: mine)", 1},
        {true, nullptr, "no", false, "Credenziali errate o account non autorizzato su Odoo.", 2},
        {false, "not json", "pw", false,
         "Nome database non specificato e auto-rilevamento fallito. Inseriscilo manualmente nei campi opzionali.", 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.message);
        // The row is captured by value, so the handler does not depend on the loop variable.
        peer.setHandler([row](const HttpPeer::Recorded &request) { return odooServer(request, row.listDatabases); });
        // Requests of earlier rows stay in the record, so the count starts from here.
        const size_t before = peer.requests().size();
        const IntegrationTestResult result =
            test(connection(QStringLiteral("odoo"), base(), QStringLiteral("me"), QString::fromLatin1(row.password),
                            row.extra ? std::optional<QString>(QString::fromUtf8(row.extra)) : std::nullopt));
        EXPECT_EQ(result.success, row.success);
        EXPECT_EQ(result.message, QString::fromUtf8(row.message));
        EXPECT_EQ(int(peer.requests().size() - before), row.requests);
    }
    // A JSON-RPC error of the login, and a query error of a page.
    peer.setHandler([](const HttpPeer::Recorded &request) {
        // The login is recognised by its method name in the body and gets user 7; every other call
        // gets the error.
        const bool login = request.body.find("authenticate") != std::string::npos;
        return HttpPeer::Reply{200, login ? R"({"result":7})" : R"({"error":{"message":"Odoo Server Error","data":{"message":"Invalid field"}}})"};
    });
    // The database is given, so the connector needs no list call, which this handler would answer
    // with the error.
    const IntegrationModel model = connection(QStringLiteral("odoo"), base(), QStringLiteral("me"), QStringLiteral("pw"),
                                              QStringLiteral(R"({"database":"db"})"));
    // The error has two texts, and the inner one under data is reported instead of the general
    // "Odoo Server Error".
    EXPECT_EQ(fetch(model).result.message.value_or(QString()), QStringLiteral("Errore Odoo query: Invalid field"));
}
