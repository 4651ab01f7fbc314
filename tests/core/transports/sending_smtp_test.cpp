// SPDX-License-Identifier: GPL-3.0-or-later
// SendingService's SMTP side: dispatch, retries, errors and the message a real server receives.
#include "core/services/sending_service.h"
#include "core/mail/email_inline_images.h"
#include "core/net/http_client.h"
#include "core/mail/email_html_generator.h"
#include "core/net/smtp_client.h"
#include "support/mime_reader.h"
#include "support/smtp_peer.h"
#include "support/task_error.h"
#include "support/test_ca.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

// Fixture::send() goes through SendingService into RecordingClient, which notes the call and then
// either passes it to libcurl, talking to a local SmtpPeer, or throws. Cases about the delivered
// message read the peer's bytes back with parseMail(); those about settings, retries and refusals
// look at smtp->calls and the error text. This picture is placed twice in one message and has to
// arrive as a single part.
const QString kPng = QStringLiteral("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");

// Passes every session on to libcurl (or refuses it without one) and notes when and how.
class RecordingClient : public SmtpClient
{
public:
    // Holds the arguments as the service handed them over, plus the milliseconds since the client
    // was made, from which the pauses between retries are measured.
    struct Call
    {
        qint64 atMs;
        SmtpServer server;
        SmtpEnvelope envelope;
    };

    explicit RecordingClient(bool real) : m_real(real ? std::make_unique<CurlSmtpClient>() : nullptr)
    {
        m_clock.start();
    }

    // Both arguments are taken by value, so they live in the coroutine's frame and stay valid
    // across the co_await.
    QCoro::Task<> send(SmtpServer server, SmtpEnvelope envelope) override
    {
        // Recorded before anything can fail, so attempts that end in an exception are counted too.
        calls.append({m_clock.elapsed(), server, envelope});
        // An exception built this way is not retried: accountSettingsBecomeServerSettings finds
        // exactly one call after it.
        if (!m_real)
            throw SmtpException(QStringLiteral("refused by the test"), false, 0);
        co_await m_real->send(server, envelope);
    }

    QList<Call> calls;

private:
    std::unique_ptr<SmtpClient> m_real;
    QElapsedTimer m_clock;
};

struct Fixture
{
    HttpClient http;
    // Points into the client that service owns, so it is valid no longer than service.
    RecordingClient *smtp = nullptr;
    std::unique_ptr<SendingService> service;

    explicit Fixture(bool realSmtp = true)
    {
        SendingOptions options;
        options.tracking = {QStringLiteral("https://t.example.org"), QStringLiteral("w"), QStringLiteral("n"),
                            QStringLiteral("t")};
        options.smtpExtraCaFile = TestCa::shared().caFile();
        options.smtpConnectTimeoutMs = 2000;
        options.smtpTimeoutMs = 5000;
        auto recording = std::make_unique<RecordingClient>(realSmtp);
        // Has to come before the move below, which leaves recording null.
        smtp = recording.get();
        service = std::make_unique<SendingService>(options, http, std::move(recording));
    }

    // An empty result means the mail was sent. The token defaults to none, so the unsubscribe
    // headers are expected just where a case passes one.
    QString send(const SenderAccountModel &account, const QString &html = QStringLiteral("<p>Ciao</p>"),
                 std::optional<QString> token = std::nullopt, const QString &to = QStringLiteral("reader@example.test"),
                 const QString &subject = QStringLiteral("Oggetto"))
    {
        return taskErrorMessage<AppException>(service->_sendEmail(html, to, account, subject, token));
    }
};

SenderAccountModel smtpAccount(const SmtpPeer *peer, int sslTls = 0)
{
    SenderAccountModel account;
    account.nomeConfigurazione = QStringLiteral("Newsletter");
    account.tipoConnessione = QStringLiteral("smtp");
    account.nomeMittente = QStringLiteral("Caffè Ñandú");
    account.emailMittente = QStringLiteral("  news@corvane.test ");
    account.serverSmtp = QStringLiteral(" 127.0.0.1 ");
    account.portaSmtp = peer ? std::optional<qint64>(peer->port()) : std::nullopt;
    account.sslTls = sslTls;
    return account;
}

}

TEST(SendingServiceSmtp, receivedMessageCarriesEverythingTheCampaignBuilt)
{
    SmtpPeer peer({SmtpPeer::Tls::StartTls, QStringLiteral("mailer"), QStringLiteral("pw"), {}});
    Fixture f;
    // Mode 2 makes STARTTLS compulsory, and the peer offers it together with a login; the tls and
    // login values it recorded show that both took place.
    SenderAccountModel account = smtpAccount(&peer, 2);
    account.username = QStringLiteral(" mailer ");
    account.password = QStringLiteral("pw");
    const QString html = QStringLiteral("<html><body><h1>Novità</h1><img src=\"data:image/png;base64,") + kPng
                         + QStringLiteral("\"><p>x</p><img src=\"data:image/png;base64,") + kPng
                         + QStringLiteral("\"></body></html>");
    // The accented letters and the symbol need header encoding, and the subject must come out
    // equal after the peer's copy is decoded.
    const QString subject = QStringLiteral("Offerte d'autunno: -20% su caffè ☕");

    ASSERT_EQ(f.send(account, html, QStringLiteral("TOKEN="), QStringLiteral(" reader@example.test "), subject), QString());

    const auto received = peer.messages();
    ASSERT_EQ(received.size(), 1);
    EXPECT_TRUE(received[0].envelope.value(QStringLiteral("tls")).toBool());
    EXPECT_EQ(received[0].envelope.value(QStringLiteral("login")).toString(), QStringLiteral("mailer"));
    const QByteArray &bytes = received[0].bytes;
    const ParsedMail mail = parseMail(bytes);
    EXPECT_EQ(mail.fromName, QStringLiteral("Caffè Ñandú"));
    EXPECT_EQ(mail.fromAddress, QStringLiteral("news@corvane.test"));
    EXPECT_EQ(mail.to, QStringLiteral("reader@example.test"));
    EXPECT_EQ(mail.subject, subject);
    // Checked in the raw bytes with a line break on both sides, so a folded line or another
    // spelling of the name would fail.
    EXPECT_TRUE(bytes.contains("\r\nx-mailer: Corvane 5.1.0\r\n"));
    EXPECT_EQ(mail.header(QStringLiteral("List-Unsubscribe")), QStringLiteral("<https://t.example.org/un/TOKEN=/>"));
    EXPECT_EQ(mail.header(QStringLiteral("List-Unsubscribe-Post")), QStringLiteral("List-Unsubscribe=One-Click"));

    ASSERT_EQ(mail.parts.size(), 3); // plain, HTML, one picture used twice
    // Mail lines end in CRLF and the text may gain a closing line break on the way; both
    // differences are levelled out before comparing.
    auto text = [](const QByteArray &content) { return QString::fromUtf8(content).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed(); };
    EXPECT_EQ(text(mail.parts[0].content), EmailHtmlGenerator::htmlToPlainText(html).trimmed());
    // For this SMTP account the suffix is @corvane. The cid: references and the part's Content-ID
    // must carry the same one, or a mail client finds no picture for them; the file name goes
    // without it.
    const InlineImagesResult inlined = EmailInlineImages::extract(html, QStringLiteral("@corvane"));
    EXPECT_EQ(text(mail.parts[1].content), inlined.html);
    EXPECT_EQ(QString::fromUtf8(mail.parts[1].content).count(QStringLiteral("cid:zub_img_1_")), 2);
    EXPECT_EQ(mail.parts[2].contentId, inlined.images[0].name + QStringLiteral("@corvane"));
    EXPECT_EQ(mail.parts[2].fileName, inlined.images[0].name);
    EXPECT_EQ(mail.parts[2].content, QByteArray::fromBase64(kPng.toLatin1()));
}

// Mail clients do not decode RFC 2047 encoded-words in List-Unsubscribe: a real token, longer
// than a header line, must still travel as the bare address on one line.
TEST(SendingServiceSmtp, listUnsubscribeWithARealTokenTravelsUnencoded)
{
    SmtpPeer peer({});
    Fixture f;
    // Made by the service's own link builder because length is the point here: the short TOKEN=
    // used above would fit on an ordinary header line.
    const QString token = f.service->trackingLinks().token(
        TokenKind::Native, QStringLiteral("3f2b8c1e-9a4d-4e7b-8f61-2c5d7e9a0b13"),
        QStringLiteral("a8c4e2f0-1b3d-4c5e-9f7a-6b8d0e2f4a61"));
    // Guards the premise, since a short token would let the test pass without trying a long line.
    ASSERT_GE(token.size(), 100);
    ASSERT_EQ(f.send(smtpAccount(&peer), QStringLiteral("<p>Ciao</p>"), token), QString());

    const auto received = peer.messages();
    ASSERT_EQ(received.size(), 1);
    const QString expected = QStringLiteral("<https://t.example.org/un/") + token + QStringLiteral("/>");
    // Both line breaks belong to the match, so a value that was folded or encoded would not be
    // found.
    EXPECT_TRUE(received[0].bytes.contains("\r\nList-Unsubscribe: " + expected.toLatin1() + "\r\n"))
        << received[0].bytes.left(1500).toStdString();
    const ParsedMail mail = parseMail(received[0].bytes);
    EXPECT_EQ(mail.header(QStringLiteral("List-Unsubscribe")), expected);
    EXPECT_EQ(mail.header(QStringLiteral("List-Unsubscribe-Post")), QStringLiteral("List-Unsubscribe=One-Click"));
}

TEST(SendingServiceSmtp, withoutTokenOrNameTheMessageHasNeitherUnsubscribeHeaderNorDisplayName)
{
    SmtpPeer peer({});
    Fixture f;
    SenderAccountModel account = smtpAccount(&peer);
    // Both names are blank, so neither can serve as display name and From has to begin with the
    // bare address.
    account.nomeMittente = QStringLiteral("   ");
    account.nomeConfigurazione = QStringLiteral("  ");
    account.username = QStringLiteral("someone"); // no password: no login
    ASSERT_EQ(f.send(account), QString());
    const auto received = peer.messages();
    ASSERT_EQ(received.size(), 1);
    const ParsedMail mail = parseMail(received[0].bytes);
    // Tests for null, not for empty: the header must be missing, not present without a value.
    EXPECT_TRUE(mail.header(QStringLiteral("List-Unsubscribe")).isNull());
    EXPECT_TRUE(mail.header(QStringLiteral("List-Unsubscribe-Post")).isNull());
    EXPECT_TRUE(mail.fromName.isEmpty());
    EXPECT_TRUE(mail.header(QStringLiteral("From")).startsWith(QStringLiteral("news@corvane.test")));
    EXPECT_TRUE(peer.events().filter(QStringLiteral("AUTH")).isEmpty());
}

TEST(SendingServiceSmtp, refusalsFailAtOnceWithTheServersError)
{
    struct Row { const char *name; SmtpPeer::Tls tls; int sslTls; const char *password; const char *inMessage; };
    // 535 is the SMTP reply for rejected credentials. In the second row mode 2 insists on
    // STARTTLS, which this peer does not offer.
    const Row rows[] = {{"wrong password", SmtpPeer::Tls::StartTls, 0, "wrong", "535"},
                        {"STARTTLS required, server has none", SmtpPeer::Tls::None, 2, "pw", ""}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SmtpPeer peer({row.tls, QStringLiteral("mailer"), QStringLiteral("pw"), {}});
        Fixture f;
        SenderAccountModel account = smtpAccount(&peer, row.sslTls);
        account.username = QStringLiteral("mailer");
        account.password = QString::fromUtf8(row.password);
        const QString error = f.send(account);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(error.contains(QString::fromUtf8(row.inMessage))) << error.toStdString();
        // That wording belongs to hosts that cannot be reached; here the server did answer, so its
        // own error has to come through.
        EXPECT_FALSE(error.contains(QStringLiteral("Impossibile raggiungere")));
        EXPECT_EQ(f.smtp->calls.size(), 1);
        // At most one: the STARTTLS row may end before a login, and the password row must not try
        // a second time.
        EXPECT_LE(peer.events().filter(QStringLiteral("AUTH")).size(), 1);
        EXPECT_TRUE(peer.messages().isEmpty());
    }
}

TEST(SendingServiceSmtp, unresolvableHostIsTriedThreeTimesThenNamed)
{
    Fixture f;
    SenderAccountModel account = smtpAccount(nullptr);
    // The .invalid ending is reserved and does not resolve, so the lookup fails wherever the test
    // runs.
    account.serverSmtp = QStringLiteral(" no-such-host.invalid ");
    const QString error = f.send(account);
    // ASSERT, because the loop below indexes three calls.
    ASSERT_EQ(f.smtp->calls.size(), 3);
    for (int i = 1; i < 3; ++i) {
        // Calls are stamped at their start, so the gap is the failed lookup plus the pause before
        // the next try. The lower bound proves the pause; the upper one leaves room for a slow
        // lookup.
        const qint64 gap = f.smtp->calls[i].atMs - f.smtp->calls[i - 1].atMs;
        EXPECT_GE(gap, 1200);
        EXPECT_LT(gap, 2500);
    }
    // The message names the trimmed host and puts a cause in the brackets. That cause can vary, so
    // start and end are checked separately.
    EXPECT_TRUE(error.startsWith(QStringLiteral("Impossibile raggiungere il server SMTP \"no-such-host.invalid\". "
                                                "Verifica la tua connessione Internet o il server DNS (")))
        << error.toStdString();
    EXPECT_TRUE(error.endsWith(QStringLiteral(").")));
}

TEST(SendingServiceSmtp, accountSettingsBecomeServerSettings)
{
    using Sec = SmtpServer::Security;
    // sslTls selects the security: 0 uses STARTTLS if offered, 1 is TLS from the first byte, 2
    // requires STARTTLS, and the unknown value 7 is treated like 2. The port is taken as given,
    // whatever the mode, and becomes 587 when null.
    struct Row { const char *name; std::optional<qint64> port; int sslTls; int expectedPort; Sec security; };
    const Row rows[] = {{"null port is 587", std::nullopt, 0, 587, Sec::StartTlsIfOffered},
                        {"465 with mode 1", 465, 1, 465, Sec::ImplicitTls},
                        {"mode 2", 25, 2, 25, Sec::StartTlsRequired},
                        {"unknown mode counts as 2", 2525, 7, 2525, Sec::StartTlsRequired}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The refusing client is enough, since the settings are complete by the time it is called.
        Fixture f(false);
        SenderAccountModel account = smtpAccount(nullptr, row.sslTls);
        account.portaSmtp = row.port;
        account.username = QStringLiteral("  user  ");
        account.password = QStringLiteral(" pass ");
        EXPECT_EQ(f.send(account), QStringLiteral("refused by the test"));
        ASSERT_EQ(f.smtp->calls.size(), 1);
        const SmtpServer &server = f.smtp->calls[0].server;
        EXPECT_EQ(server.host, QStringLiteral("127.0.0.1"));
        EXPECT_EQ(server.port, row.expectedPort);
        EXPECT_EQ(server.security, row.security);
        EXPECT_EQ(server.username, QStringLiteral("user"));
        // The user name is trimmed but the password is not, because blanks can be part of it.
        EXPECT_EQ(server.password, QStringLiteral(" pass "));
        EXPECT_EQ(f.smtp->calls[0].envelope.from, QStringLiteral("news@corvane.test"));
    }
}

TEST(SendingServiceSmtp, configurationErrorsAreRaisedWithoutAConnection)
{
    struct Row { const char *name; const char *kind; std::optional<QString> server; const char *html; QString expected; };
    const QString noServer = QStringLiteral("Server SMTP non configurato.");
    const QString ses = QStringLiteral(
        "Configurazione Amazon SES non valida. Si consiglia di usare le credenziali SMTP fornite da AWS.");
    // Null, empty and blank servers are told apart. For SES a null or empty one gives the SES
    // hint, while one made of blanks gets past that check and fails with the general text instead.
    // The kind is shown in upper case: Fax becomes FAX.
    const Row rows[] = {
        {"SMTP without server", "SMTP", std::nullopt, "<p>x</p>", noServer},
        {"SMTP with blank server", "SMTP", QStringLiteral("   "), "<p>x</p>", noServer},
        {"SES with empty server", "amazon_ses", QString(), "<p>x</p>", ses},
        {"SES with null server", "AMAZON_SES", std::nullopt, "<p>x</p>", ses},
        {"SES with spaces only", "AMAZON_SES", QStringLiteral("  "), "<p>x</p>", noServer},
        {"unknown kind", "Fax", QStringLiteral("h"), "<p>x</p>",
         QStringLiteral("Tipo connessione mittente non supportato: FAX")},
        {"Brevo with inline picture", "brevo", std::nullopt, "<img src=\"data:image/png;base64,AAAA\">",
         SendingService::inlineImagesBlockedMessage()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Should a check let a send through, the refusing client would show it twice: by its own
        // error text and by an entry in calls.
        Fixture f(false);
        SenderAccountModel account = smtpAccount(nullptr);
        account.tipoConnessione = QString::fromUtf8(row.kind);
        account.serverSmtp = row.server;
        EXPECT_EQ(f.send(account, QString::fromUtf8(row.html)), row.expected);
        EXPECT_TRUE(f.smtp->calls.isEmpty());
    }
}

// Once a server is set, an SES account is delivered like a plain SMTP one; the kind matters for
// the configuration check.
TEST(SendingServiceSmtp, sesAccountSendsThroughSmtp)
{
    SmtpPeer peer({});
    Fixture f;
    SenderAccountModel account = smtpAccount(&peer);
    account.tipoConnessione = QStringLiteral("AMAZON_SES");
    ASSERT_EQ(f.send(account), QString());
    EXPECT_EQ(peer.messages().size(), 1);
}

TEST(SendingServiceSmtp, connectionTestSendsTheTestCardWithoutUnsubscribeHeaders)
{
    SmtpPeer peer({});
    Fixture f;
    SenderAccountModel account = smtpAccount(&peer);
    // The angle brackets must reach the subject unchanged but be escaped in the HTML card, where
    // they would otherwise be read as a tag.
    account.nomeConfigurazione = QStringLiteral("Ufficio <Milano>");
    ASSERT_EQ(taskErrorMessage<AppException>(f.service->testConnection(account, QStringLiteral("me@corvane.test"))),
              QString());
    const auto received = peer.messages();
    ASSERT_EQ(received.size(), 1);
    const ParsedMail mail = parseMail(received[0].bytes);
    EXPECT_EQ(mail.to, QStringLiteral("me@corvane.test"));
    EXPECT_EQ(mail.subject, QStringLiteral("Test Connessione - Corvane (Ufficio <Milano>)"));
    EXPECT_TRUE(mail.header(QStringLiteral("List-Unsubscribe")).isNull());
    const ParsedMail::Part *html = mail.part(QStringLiteral("text/html"));
    // ASSERT, because the next line dereferences the part.
    ASSERT_NE(html, nullptr);
    const QString body = QString::fromUtf8(html->content);
    EXPECT_TRUE(body.contains(QStringLiteral("Test Connessione Riuscito!")));
    EXPECT_TRUE(body.contains(QStringLiteral("<strong>Ufficio &lt;Milano&gt;</strong>")));
    EXPECT_TRUE(body.contains(QStringLiteral("#3b82f6")));
    EXPECT_TRUE(body.contains(QStringLiteral("Caffè Ñandú")));
    EXPECT_TRUE(body.contains(QStringLiteral("smtp"))); // the kind as stored
}
