// SPDX-License-Identifier: GPL-3.0-or-later
// The providers' HTTP sending interfaces, played by an HTTP server inside the test.
#include "core/services/sending_service.h"
#include "core/mail/email_inline_images.h"
#include "core/net/http_client.h"
#include "core/mail/email_html_generator.h"
#include "core/net/smtp_client.h"
#include "core/transports/provider_transports.h"
#include "support/http_peer.h"
#include "support/task_error.h"

#include <gtest/gtest.h>

namespace {

// Mail sent through SendingService ends at an HttpPeer inside the test, and the cases check either
// the request it recorded or the message of the AppException that came back. Fixture points the
// provider endpoints at that peer, account() fills in a sender of the wanted kind, and
// withHeaders() with expand() turn JSON templates into the exact body expected. The picture's
// base64 stands apart from kHtml because the expectations need it again, as attachment text and,
// decoded, as Mailgun file content.
const QString kPng = QStringLiteral("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
// The same picture appears twice while the templates list one attachment, so a second attachment
// for the repeat would fail the body comparison. The quotes around Anna exercise JSON escaping.
const QString kHtml = QStringLiteral("<html><body><p>Ciao \"Anna\"</p><img src=\"data:image/png;base64,") + kPng
                      + QStringLiteral("\"><img src=\"data:image/png;base64,") + kPng + QStringLiteral("\"></body></html>");
// What the service has to build from tracking.baseUrl and the default token of Fixture::send():
// the base, /un/, TOK= and a closing slash, all within angle brackets.
const QString kLu = QStringLiteral("<https://t.example.org/un/TOK=/>");

// One service wired to a server of its own, so lastRequest() and requests() hold just what the
// current case sent. Members are destroyed in reverse order: the service goes first, then the
// client, then the server.
struct Fixture
{
    HttpPeer peer;
    HttpClient http;
    std::unique_ptr<SendingService> service;

    // The default of 60 seconds keeps the limit out of the way; the stall test passes 300 ms
    // instead.
    explicit Fixture(int providerTimeoutMs = 60000)
    {
        SendingOptions options;
        const QString base = peer.url().toString();
        ProviderEndpoints &e = options.endpoints;
        e.smtp2go = e.mailjet = e.turboSmtp = e.brevo = e.mailtrap = e.mailgun = e.sendGrid = base;
        // The relays get a path prefix of their own, so the recorded path shows which of the two
        // was chosen even though both append /api/send.
        e.relaymark = base + QStringLiteral("/relaymark");
        e.sendquay = base + QStringLiteral("/sendquay");
        // A prefix marks the European bases: /eu/api/v2/mail/send is TurboSMTP Europe,
        // /api/v2/mail/send the global service.
        e.turboSmtpEurope = e.mailgunEurope = base + QStringLiteral("/eu");
        // Takes effect when a Mailgun account names no domain in serverSmtp, giving
        // /v3/mg.default.test/messages.
        e.mailgunDefaultDomain = QStringLiteral("mg.default.test");
        options.tracking.baseUrl = QStringLiteral("https://t.example.org");
        options.providerTimeoutMs = providerTimeoutMs;
        service = std::make_unique<SendingService>(options, http, std::make_unique<CurlSmtpClient>());
    }

    // Gives the text of the AppException, or an empty string when the send succeeded, which is why
    // success is asserted against QString(). Pass std::nullopt as token to leave out the
    // unsubscribe headers.
    QString send(const SenderAccountModel &account, const QString &html = kHtml,
                 std::optional<QString> token = QStringLiteral("TOK="))
    {
        return taskErrorMessage<AppException>(
            service->_sendEmail(html, QStringLiteral("anna@example.test"), account, QStringLiteral("Saldi è"), token));
    }
};

// Leaves serverSmtp, portaSmtp and username untouched, so the default domain, the global region
// and apiKey apply until a case edits the account.
SenderAccountModel account(const char *kind)
{
    SenderAccountModel a;
    a.nomeConfigurazione = QStringLiteral("Config");
    a.tipoConnessione = QString::fromUtf8(kind);
    a.nomeMittente = QStringLiteral("Bottega");
    // The mixed case matters: requests must carry the address as typed, while the suffix on
    // TurboSMTP's image references is expected in lower case.
    a.emailMittente = QStringLiteral("shop@Corvane.Test");
    a.apiKey = QStringLiteral("KEY");
    a.password = QStringLiteral("SECRET");
    return a;
}

// The result includes the surrounding quotes and the escapes, so templates write $NAME and the
// like without quotes of their own.
std::string quoted(const QString &text)
{
    return Json::dump(OrderedJson(text.toStdString())).toStdString();
}

// Fills $NAME, $B64, $HTML, $HTMLSFX, $TEXT, $RAWHTML and $LU in a JSON template.
std::string expand(std::string text)
{
    // The expected references come from the production extractor, so the cases check where a
    // transport puts its result, not the rewriting itself. This relies on extract() giving the
    // same image name whenever it gets the same input.
    const InlineImagesResult plainRefs = EmailInlineImages::extract(kHtml);
    const InlineImagesResult domainRefs = EmailInlineImages::extract(kHtml, QStringLiteral("@corvane.test"));
    // $HTMLSFX has to stand before $HTML, which is its prefix: replaced the other way round, $HTML
    // would match inside it and leave a stray SFX in the body.
    const std::pair<std::string, std::string> values[] = {
        {"$HTMLSFX", quoted(domainRefs.html)},
        {"$RAWHTML", quoted(kHtml)},
        {"$HTML", quoted(plainRefs.html)},
        {"$TEXT", quoted(EmailHtmlGenerator::htmlToPlainText(kHtml))},
        {"$NAME", quoted(plainRefs.images[0].name)},
        {"$B64", quoted(kPng)},
        {"$LU", quoted(kLu)},
    };
    for (const auto &[key, value] : values) {
        // The search resumes behind the inserted value, so a key that happens to occur inside the
        // value is not expanded again by this loop.
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
            text.replace(at, key.size(), value);
    }
    return text;
}

// Member order counts, because bodies are compared as text. $LU stays unexpanded in here.
const char *const kHeadersObject =
    R"({"X-Mailer":"Corvane 5.1.0","List-Unsubscribe":$LU,"List-Unsubscribe-Post":"List-Unsubscribe=One-Click"})";

// Inserts the header object first and expands afterwards; in the reverse order the $LU that the
// object brings along would stay in the body.
std::string withHeaders(const char *body)
{
    std::string text = body;
    const std::string key = "$HEADERS";
    // Searching again from the same position ends because kHeadersObject contains no $HEADERS.
    // Repeats are filled too: the SendGrid body carries the object twice, inside personalizations
    // and at the top level.
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key))
        text.replace(at, key.size(), kHeadersObject);
    return expand(text);
}

}

// Bodies are compared as whole strings, so member order, spacing and escaping count as much as
// content. A field added to a transport's payload has to be added to its row at the same position.
TEST(SendingServiceProviders, eachKindPostsItsOwnRequest)
{
    struct Row
    {
        // Stored as the account's tipoConnessione. The service matches it without regard to case:
        // the last row passes sendquay in lower case and still reaches that relay.
        const char *kind;
        const char *path;
        // These must be present with these values; further headers in the request go unnoticed.
        std::vector<std::pair<std::string, std::string>> headers;
        const char *body;
    };
    // HTTP Basic with apiKey as the user and password as the secret, hence the base64 of
    // KEY:SECRET.
    const std::string basicMailjet = "Basic " + QByteArray("KEY:SECRET").toBase64().toStdString();
    const std::vector<Row> rows = {
        {"SMTP2GO", "/v3/email/send", {{"X-Smtp2go-Api-Key", "KEY"}, {"Content-Type", "application/json"}},
         R"({"api_key":"KEY","sender":"Bottega <shop@Corvane.Test>","to":["anna@example.test"],"subject":"Saldi è",)"
         R"("text_body":$TEXT,"html_body":$HTML,"inlines":[{"filename":$NAME,"fileblob":$B64,"mimetype":"image/png"}],)"
         R"("custom_headers":[{"header":"X-Mailer","value":"Corvane 5.1.0"},{"header":"List-Unsubscribe","value":$LU},)"
         R"({"header":"List-Unsubscribe-Post","value":"List-Unsubscribe=One-Click"}]})"},
        {"MAILJET", "/v3.1/send", {{"Authorization", basicMailjet}, {"Content-Type", "application/json"}},
         R"({"Messages":[{"From":{"Email":"shop@Corvane.Test","Name":"Bottega"},"To":[{"Email":"anna@example.test"}],)"
         R"("Subject":"Saldi è","TextPart":$TEXT,"HTMLPart":$HTML,"Headers":$HEADERS,)"
         R"("InlinedAttachments":[{"ContentType":"image/png","Filename":$NAME,"ContentID":$NAME,"Base64Content":$B64}]}]})"},
        {"TURBOSMTP", "/api/v2/mail/send",
         {{"consumerKey", "KEY"}, {"consumerSecret", "SECRET"}, {"Accept", "application/json"}, {"Content-Type", "application/json"}},
         R"({"from":"Bottega <shop@Corvane.Test>","to":"anna@example.test","subject":"Saldi è","content":$TEXT,)"
         R"("html_content":$HTMLSFX,"custom_headers":$HEADERS,)"
         R"("attachments":[{"name":$NAME,"type":"image/png","content":$B64,"content_id":$NAME}]})"},
        {"MAILTRAP", "/api/send", {{"Authorization", "Bearer KEY"}, {"Content-Type", "application/json"}},
         R"({"from":{"email":"shop@Corvane.Test","name":"Bottega"},"to":[{"email":"anna@example.test"}],)"
         R"("subject":"Saldi è","text":$TEXT,"html":$HTML,"headers":$HEADERS,)"
         R"("attachments":[{"content":$B64,"type":"image/png","filename":$NAME,"disposition":"inline","content_id":$NAME}]})"},
        {"SENDGRID", "/v3/mail/send", {{"Authorization", "Bearer KEY"}, {"Content-Type", "application/json"}},
         R"({"from":{"email":"shop@Corvane.Test","name":"Bottega"},)"
         R"("personalizations":[{"to":[{"email":"anna@example.test"}],"headers":$HEADERS}],"subject":"Saldi è",)"
         R"("content":[{"type":"text/plain","value":$TEXT},{"type":"text/html","value":$HTML}],"headers":$HEADERS,)"
         R"("attachments":[{"content":$B64,"type":"image/png","filename":$NAME,"disposition":"inline","content_id":$NAME}]})"},
        {"RELAYMARK", "/relaymark/api/send",
         {{"Authorization", "Bearer KEY"}, {"Accept", "application/json"}, {"X-Mailer", "Corvane 5.1.0"},
          {"List-Unsubscribe", kLu.toStdString()}, {"List-Unsubscribe-Post", "List-Unsubscribe=One-Click"}},
         R"({"From":"Bottega <shop@Corvane.Test>","To":"anna@example.test","Subject":"Saldi è","Body":$HTML,)"
         R"("IsBodyHtml":true,"Headers":$HEADERS,)"
         R"("Attachments":[{"FileName":$NAME,"Type":"image/png","Content":$B64,"Disposition":"inline","ContentId":$NAME}]})"},
        {"sendquay", "/sendquay/api/send", {{"Authorization", "Bearer KEY"}},
         R"({"From":"Bottega <shop@Corvane.Test>","To":"anna@example.test","Subject":"Saldi è","Body":$HTML,)"
         R"("IsBodyHtml":true,"Headers":$HEADERS,)"
         R"("Attachments":[{"FileName":$NAME,"Type":"image/png","Content":$B64,"Disposition":"inline","ContentId":$NAME}]})"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.kind);
        // A new server per row keeps lastRequest() from answering with the request of an earlier
        // row.
        Fixture f;
        // ASSERT leaves the whole test at the first row that fails, before a request that may not
        // exist is read.
        ASSERT_EQ(f.send(account(row.kind)), QString());
        const auto request = f.peer.lastRequest();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, row.path);
        for (const auto &[name, value] : row.headers)
            EXPECT_EQ(request.header(name), value) << name;
        EXPECT_EQ(request.body, withHeaders(row.body));
    }
}

// Brevo takes no inline list, and kHtml with its data: pictures would be refused, as
// inlineBlockRuleForBrevo shows. A linked picture passes, and the HTML has to arrive as given.
TEST(SendingServiceProviders, brevoSendsTheBodyUnchangedWithoutInlineList)
{
    Fixture f;
    const QString html = QStringLiteral("<p>Ciao <img src=\"https://example.org/a.png\"></p>");
    ASSERT_EQ(f.send(account("BREVO"), html), QString());
    const auto request = f.peer.lastRequest();
    EXPECT_EQ(request.path, "/v3/smtp/email");
    EXPECT_EQ(request.header("api-key"), "KEY");
    EXPECT_EQ(request.header("Accept"), "application/json");
    // expand() knows the values of kHtml but not of this case's HTML, so text and HTML are quoted
    // in here and just $HEADERS is left to fill. The joined string is a temporary that lives until
    // the whole statement ends, so the pointer from c_str() stays valid during the call.
    EXPECT_EQ(request.body, withHeaders((R"({"sender":{"name":"Bottega","email":"shop@Corvane.Test"},)"
                                         R"("to":[{"email":"anna@example.test"}],"subject":"Saldi è","textContent":)"
                                         + quoted(EmailHtmlGenerator::htmlToPlainText(html)) + R"(,"htmlContent":)"
                                         + quoted(html) + R"(,"headers":$HEADERS})")
                                            .c_str()));
}

TEST(SendingServiceProviders, mailgunPostsAFormWithOneFilePerPicture)
{
    Fixture f;
    SenderAccountModel a = account("MAILGUN");
    // The blanks must be trimmed before the domain becomes a path segment; the path below holds
    // mg.shop.test alone.
    a.serverSmtp = QStringLiteral(" mg.shop.test ");
    ASSERT_EQ(f.send(a), QString());
    const auto request = f.peer.lastRequest();
    EXPECT_EQ(request.path, "/v3/mg.shop.test/messages");
    // For Mailgun the Basic user is the fixed word api and the account key is the password.
    EXPECT_EQ(request.header("Authorization"), "Basic " + QByteArray("api:KEY").toBase64().toStdString());
    // A multimap keeps parts that share a name, so the count checks can tell one part from two; a
    // plain map would hide a duplicate field.
    std::multimap<std::string, HttpPeer::Recorded::Part> parts;
    for (const auto &part : request.parts)
        parts.emplace(part.name, part);
    const InlineImagesResult inlined = EmailInlineImages::extract(kHtml);
    // Mail headers travel as form fields with an h: prefix here, not as a JSON object.
    const std::pair<const char *, std::string> fields[] = {
        {"from", "Bottega <shop@Corvane.Test>"}, {"to", "anna@example.test"}, {"subject", "Saldi è"},
        {"text", EmailHtmlGenerator::htmlToPlainText(kHtml).toStdString()}, {"html", inlined.html.toStdString()},
        {"h:X-Mailer", "Corvane 5.1.0"}, {"h:List-Unsubscribe", kLu.toStdString()},
        {"h:List-Unsubscribe-Post", "List-Unsubscribe=One-Click"}};
    for (const auto &[name, value] : fields) {
        SCOPED_TRACE(name);
        ASSERT_EQ(parts.count(name), 1u);
        EXPECT_EQ(parts.find(name)->second.content, value);
    }
    // The picture used twice in kHtml gives one file part, and its content is the decoded picture,
    // not the base64 text.
    ASSERT_EQ(parts.count("inline"), 1u);
    const auto &file = parts.find("inline")->second;
    EXPECT_EQ(file.fileName, inlined.images[0].name.toStdString());
    EXPECT_EQ(file.contentType, "application/octet-stream");
    EXPECT_EQ(file.content, QByteArray::fromBase64(kPng.toLatin1()).toStdString());
}

// Shows which base, domain and key a transport settles on when the account is incomplete. The key
// rules differ by provider: SendGrid without a key sends a bare Bearer, while the relays go on to
// the password and then to the user name.
TEST(SendingServiceProviders, regionDomainAndKeyFallbacks)
{
    struct Row
    {
        const char *name;
        const char *kind;
        // Applied to a new account() just before the send. Null and empty apiKey are separate
        // cases: Mailtrap falls back to the user name for null, giving Bearer USER, but sends an
        // empty key as it is, giving Bearer.
        std::function<void(SenderAccountModel &)> edit;
        const char *path;
        const char *header;
        std::string value;
    };
    // For TurboSMTP and Mailgun portaSmtp is not a port but the region switch: 1 picks the
    // European base, and 2 leaves TurboSMTP on the global one.
    const std::vector<Row> rows = {
        {"TurboSMTP Europe", "TURBOSMTP", [](auto &a) { a.portaSmtp = 1; }, "/eu/api/v2/mail/send", "consumerKey", "KEY"},
        {"TurboSMTP global with port 2", "TURBOSMTP", [](auto &a) { a.portaSmtp = 2; }, "/api/v2/mail/send", "consumerKey", "KEY"},
        {"Mailgun Europe, default domain", "MAILGUN", [](auto &a) { a.portaSmtp = 1; },
         "/eu/v3/mg.default.test/messages", "Authorization", "Basic " + QByteArray("api:KEY").toBase64().toStdString()},
        {"Mailgun domain is one path segment", "MAILGUN", [](auto &a) { a.serverSmtp = QStringLiteral("a?b"); },
         "/v3/a?b/messages", "Authorization", "Basic " + QByteArray("api:KEY").toBase64().toStdString()},
        {"Mailjet key from the user name", "MAILJET",
         [](auto &a) { a.apiKey = QString(); a.username = QStringLiteral("USER"); }, "/v3.1/send", "Authorization",
         "Basic " + QByteArray("USER:SECRET").toBase64().toStdString()},
        {"SMTP2GO key from the user name", "SMTP2GO",
         [](auto &a) { a.apiKey = std::nullopt; a.username = QStringLiteral("USER"); }, "/v3/email/send",
         "X-Smtp2go-Api-Key", "USER"},
        {"Brevo key from the user name", "BREVO", [](auto &a) { a.apiKey = QString(); a.username = QStringLiteral("USER"); },
         "/v3/smtp/email", "api-key", "USER"},
        {"Mailtrap empty key is sent empty", "MAILTRAP",
         [](auto &a) { a.apiKey = QString(); a.username = QStringLiteral("USER"); }, "/api/send", "Authorization", "Bearer"},
        {"Mailtrap null key falls back", "MAILTRAP",
         [](auto &a) { a.apiKey = std::nullopt; a.username = QStringLiteral("USER"); }, "/api/send", "Authorization", "Bearer USER"},
        {"Mailgun null key falls back", "MAILGUN",
         [](auto &a) { a.apiKey = std::nullopt; a.username = QStringLiteral("USER"); }, "/v3/mg.default.test/messages",
         "Authorization", "Basic " + QByteArray("api:USER").toBase64().toStdString()},
        {"SendGrid without key", "SENDGRID", [](auto &a) { a.apiKey = std::nullopt; }, "/v3/mail/send", "Authorization", "Bearer"},
        {"Relay key from the password", "RELAYMARK", [](auto &a) { a.apiKey = std::nullopt; },
         "/relaymark/api/send", "Authorization", "Bearer SECRET"},
        {"Relay key from the user name", "RELAYMARK",
         [](auto &a) { a.apiKey = std::nullopt; a.password = std::nullopt; a.username = QStringLiteral("USER"); },
         "/relaymark/api/send", "Authorization", "Bearer USER"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Fixture f;
        SenderAccountModel a = account(row.kind);
        row.edit(a);
        ASSERT_EQ(f.send(a, QStringLiteral("<p>Ciao</p>")), QString());
        const auto request = f.peer.lastRequest();
        EXPECT_EQ(request.path, row.path);
        // Matters for the domain a?b: sent unescaped, its question mark would end the path at
        // /v3/a and turn the rest into a query.
        EXPECT_TRUE(request.query.empty());
        // With an empty key a blank may be left after Bearer, so the value is trimmed before the
        // comparison.
        EXPECT_EQ(QString::fromStdString(request.header(row.header)).trimmed().toStdString(), row.value);
    }
}

TEST(SendingServiceProviders, relayWithoutAnyKeyRefusesBeforeARequest)
{
    Fixture f;
    SenderAccountModel a = account("SENDQUAY");
    // The relays try apiKey, then password, then username. USER is filled in to show that a usable
    // value further down does not rescue the send.
    a.apiKey = std::nullopt;
    a.password = QString(); // not null: the fall-back stops here, and it is empty
    a.username = QStringLiteral("USER");
    EXPECT_EQ(f.send(a), QStringLiteral("Chiave API mancante per Sendquay"));
    EXPECT_TRUE(f.peer.requests().empty());
}

// An empty expected text means that the reply counts as a successful send.
TEST(SendingServiceProviders, refusedRequestsGiveEachProvidersText)
{
    struct Row { const char *kind; int status; const char *reply; const char *expected; };
    // SMTP2GO can report a failure under status 200, so its body is read as well: a text in
    // data.error fails the send, whereas a null error, an empty body or one that is not JSON
    // passes. SendGrid's 202 is a success.
    const Row rows[] = {
        {"SMTP2GO", 400, "bad key", "Errore SMTP2GO API: 400 - bad key"},
        {"SMTP2GO", 200, R"({"data":{"error":"Sender not verified"}})", "Errore SMTP2GO: Sender not verified"},
        {"SMTP2GO", 200, "not json", ""},
        {"SMTP2GO", 200, "", ""},
        {"SMTP2GO", 200, R"({"data":{"error":null,"succeeded":1}})", ""},
        {"MAILJET", 401, "unauthorized", "Errore Mailjet API: 401 - unauthorized"},
        {"TURBOSMTP", 500, "oops", "Errore TurboSMTP API: 500 - oops"},
        {"BREVO", 400, R"({"code":"x"})", R"(Errore Brevo API: 400 - {"code":"x"})"},
        {"MAILTRAP", 403, "no", "Errore Mailtrap API: 403 - no"},
        {"MAILGUN", 404, "domain", "Errore Mailgun API: 404 - domain"},
        {"SENDGRID", 202, "", ""},
        {"SENDGRID", 401, "denied", "Errore SendGrid API: 401 - denied"},
        {"RELAYMARK", 201, "", "Errore Relaymark: Errore HTTP 201"},
        {"RELAYMARK", 400, R"({"Message":"Quota exceeded","message":"other"})", "Errore Relaymark: Quota exceeded"},
        {"RELAYMARK", 400, R"({"Message":null,"message":"lower"})", "Errore Relaymark: lower"},
        {"RELAYMARK", 422, R"({"error":"x"})", "Errore Relaymark: Errore HTTP 422"},
        {"SENDQUAY", 502, "Bad gateway", "Errore Sendquay: Bad gateway"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.kind) + " " + std::to_string(row.status) + " " + row.reply);
        Fixture f;
        // The handler keeps a reference to row, which is sound because rows outlives the Fixture
        // made in this iteration.
        f.peer.setHandler([&row](const HttpPeer::Recorded &) { return HttpPeer::Reply{row.status, row.reply}; });
        // The relays choose their text in steps: Message, then message if the first is null, then
        // the bare status if the JSON has neither. A body that is not JSON is quoted as it stands.
        // A 201 with an empty body is a failure for Relaymark.
        EXPECT_EQ(f.send(account(row.kind), QStringLiteral("<p>Ciao</p>")), QString::fromUtf8(row.expected));
        // One request per send: a refusal is reported at once, not retried.
        EXPECT_EQ(f.peer.requests().size(), 1u);
    }
}

// The service name is text made at run time, not a literal: a refusal text that released its
// copy of the name once too often (a compiler fault around awaited calls) freed the
// transport's own name, which the next refusal then read.
TEST(SendingServiceProviders, theRelayNameSurvivesEveryRefusal)
{
    HttpPeer peer;
    HttpClient http;
    peer.setHandler([](const HttpPeer::Recorded &) { return HttpPeer::Reply{502, "Bad gateway"}; });
    // append() gives the string a counted buffer on the heap. A QStringLiteral points at static
    // data that is not reference counted, so one release too many would go unnoticed with it.
    const QString name = QStringLiteral("Relay").append(QStringLiteral("mark"));
    // Built directly, without SendingService, so that one transport object with its stored name
    // serves all three attempts.
    PostvaneGenericTransport transport(ProviderClient(http, 60000), peer.url().toString(), name);
    MailToSend mail;
    mail.account = account("RELAYMARK");
    mail.recipient = QStringLiteral("anna@example.test");
    mail.subject = QStringLiteral("Saldi");
    mail.html = QStringLiteral("<p>Ciao</p>");
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_EQ(taskErrorMessage<AppException>(transport.send(mail)), QStringLiteral("Errore Relaymark: Bad gateway"));
    }
    EXPECT_EQ(peer.requests().size(), 3u);
}

TEST(SendingServiceProviders, withoutTokenOrPicturesNothingExtraIsSent)
{
    for (const char *kind : {"SMTP2GO", "MAILJET", "TURBOSMTP", "BREVO", "MAILTRAP", "MAILGUN", "SENDGRID", "RELAYMARK"}) {
        SCOPED_TRACE(kind);
        Fixture f;
        ASSERT_EQ(f.send(account(kind), QStringLiteral("<p>Solo testo</p>"), std::nullopt), QString());
        const auto request = f.peer.lastRequest();
        // The unsubscribe headers sit in the JSON body, in HTTP headers or in h: form fields,
        // depending on the provider. Joining all three into one text lets the same search cover
        // them.
        std::string everything = request.body;
        for (const auto &[name, value] : request.headers)
            everything += "\n" + name + ": " + value;
        for (const auto &part : request.parts)
            everything += "\n" + part.name + ": " + part.content;
        EXPECT_EQ(everything.find("List-Unsubscribe"), std::string::npos);
        // The counter-check: the X-Mailer value must be found, which proves that the searches for
        // absent text did not run over an empty string.
        EXPECT_NE(everything.find("Corvane 5.1.0"), std::string::npos);
        // The line break before the last entry ties it to the start of a header or form part name,
        // so the word inline elsewhere in the text does not count.
        for (const char *list : {"inlines", "InlinedAttachments", "attachments", "Attachments", "\ninline"})
            EXPECT_EQ(everything.find(list), std::string::npos) << list;
    }
}

TEST(SendingServiceProviders, stalledProviderFailsAtTheTimeout)
{
    // The reply is held back for 1500 ms against a limit of 300 ms, so the client gives up first.
    // The message states the limit in seconds: 300 / 1000 = 0.3.
    Fixture f(300);
    f.peer.setHandler([](const HttpPeer::Recorded &) {
        HttpPeer::Reply reply;
        reply.delayMs = 1500;
        return reply;
    });
    const QString error = f.send(account("MAILJET"));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Timeout della richiesta dopo 0.3 secondi: ")));
    // The message closes with the request's address. Its host part comes from the peer, so just
    // the path is checked.
    EXPECT_TRUE(error.endsWith(QStringLiteral("/v3.1/send")));
}

// The connection test takes the same route as a campaign mail, chosen by the account's kind, but
// carries no token and so no List-Unsubscribe.
TEST(SendingServiceProviders, connectionTestGoesThroughTheAccountsProvider)
{
    Fixture f;
    SenderAccountModel a = account("mailtrap");
    ASSERT_EQ(taskErrorMessage<AppException>(f.service->testConnection(a, QStringLiteral("me@corvane.test"))), QString());
    const auto request = f.peer.lastRequest();
    EXPECT_EQ(request.path, "/api/send");
    // Parsed instead of compared as text, so the test card's HTML can change without breaking this
    // case.
    const OrderedJson body = Json::parse(QByteArray::fromStdString(request.body));
    EXPECT_EQ(body["subject"], "Test Connessione - Corvane (Config)");
    EXPECT_EQ(body["to"][0]["email"], "me@corvane.test");
    EXPECT_FALSE(body["headers"].contains("List-Unsubscribe"));
}

// Two conditions have to meet: the Brevo kind, in either case, and a data: picture in the HTML. A
// linked picture is let through, and so is a data: picture for the other kinds listed.
TEST(SendingServiceProviders, inlineBlockRuleForBrevo)
{
    const QString inlineHtml = QStringLiteral("<img src=\"data:image/png;base64,AAAA\">");
    EXPECT_TRUE(SendingService::isBlockedForInlineImages(QStringLiteral("brevo"), inlineHtml));
    EXPECT_FALSE(SendingService::isBlockedForInlineImages(QStringLiteral("BREVO"), QStringLiteral("<img src=\"https://a.it/x.png\">")));
    for (const char *kind : {"SMTP", "MAILJET", "SENDGRID", "AMAZON_SES", "RELAYMARK"})
        EXPECT_FALSE(SendingService::isBlockedForInlineImages(QString::fromUtf8(kind), inlineHtml)) << kind;
}
