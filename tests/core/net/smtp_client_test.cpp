// SPDX-License-Identifier: GPL-3.0-or-later
// The libcurl SMTP client and the MIME builder against a real SMTP server on loopback.
#include "core/mail/mime_message_builder.h"
#include "core/net/smtp_client.h"
#include "support/mime_reader.h"
#include "support/smtp_peer.h"
#include "support/task_error.h"
#include "support/test_ca.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace {

// Sends mail through CurlSmtpClient to an SmtpPeer and compares both ends: what the sender is told
// and what the server saw. serverFor() turns a peer into connection settings, deliver() builds and
// sends a message and folds the outcome into an Attempt, and the tests then read the peer's
// messages() and events(). The failure tests separate a server that could not be reached from one
// that refused or was not accepted. The MIME tests parse the built bytes again with parseMail()
// and compare the result with the message that went in.
const QString kPng = QStringLiteral("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");

// Tests start from this message and change what they need. Its sender and recipient are repeated
// as literals in the envelope checks and in the refused-recipient test, so a change here has to be
// made there too.
OutgoingMessage simpleMessage()
{
    OutgoingMessage message;
    message.fromAddress = QStringLiteral("news@corvane.test");
    message.fromName = QStringLiteral("Corvane News");
    message.to = QStringLiteral("reader@example.test");
    message.subject = QStringLiteral("Hello");
    message.plainText = QStringLiteral("Hello reader");
    message.html = QStringLiteral("<p>Hello reader</p>");
    return message;
}

// User name and password stay empty, which means no login until a test fills them in.
SmtpServer serverFor(const SmtpPeer &peer, SmtpServer::Security security)
{
    SmtpServer server;
    server.host = QStringLiteral("127.0.0.1");
    server.port = peer.port();
    server.security = security;
    // The peer's certificate comes from the test CA, which the system store does not know. Without
    // this file the encrypted deliveries would fail verification.
    server.extraCaFile = TestCa::shared().caFile();
    server.connectTimeoutMs = 3000;
    server.timeoutMs = 5000;
    return server;
}

// Empty when sent; otherwise the failure.
struct Attempt
{
    // Both flags false means that the server was reached but the mail was not accepted; network
    // says something only when sent is false.
    bool sent = false;
    bool network = false;
    QString error;
};

// taskError() hands back the exception of the finished send, which is thrown again here so that
// one catch can sort it. Only SmtpException becomes an Attempt; another type leaves the function
// and fails the test.
Attempt deliver(const SmtpServer &server, const OutgoingMessage &message = simpleMessage())
{
    CurlSmtpClient client;
    Attempt attempt;
    try {
        // Envelope and MIME headers are filled from the same message, so the two cannot disagree
        // on sender or recipient.
        const auto error = taskError(client.send(server, {message.fromAddress, message.to, MimeMessageBuilder::build(message)}));
        if (error)
            std::rethrow_exception(error);
        attempt.sent = true;
    } catch (const SmtpException &error) {
        attempt.network = error.isNetworkError();
        attempt.error = error.message();
    }
    return attempt;
}

}

TEST(SmtpClient, everySecurityModeDeliversWithAndWithoutLogin)
{
    using Sec = SmtpServer::Security;
    // The last field is the expected result, not a setting: StartTlsIfOffered ends up encrypted or
    // in clear depending on what the peer offers.
    struct Row { const char *name; SmtpPeer::Tls tls; Sec security; bool login; bool encrypted; };
    const Row rows[] = {
        {"mode 0, STARTTLS offered, login", SmtpPeer::Tls::StartTls, Sec::StartTlsIfOffered, true, true},
        {"mode 0, no STARTTLS, no login: in clear", SmtpPeer::Tls::None, Sec::StartTlsIfOffered, false, false},
        {"mode 0, no STARTTLS, login in clear", SmtpPeer::Tls::None, Sec::StartTlsIfOffered, true, false},
        {"mode 1, implicit TLS, login", SmtpPeer::Tls::Implicit, Sec::ImplicitTls, true, true},
        {"mode 1, implicit TLS, no login", SmtpPeer::Tls::Implicit, Sec::ImplicitTls, false, true},
        {"mode 2, STARTTLS, login", SmtpPeer::Tls::StartTls, Sec::StartTlsRequired, true, true},
        {"mode 2, STARTTLS, no login", SmtpPeer::Tls::StartTls, Sec::StartTlsRequired, false, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SmtpPeer::Options options;
        options.tls = row.tls;
        // Credentials in the peer's options make it ask for a login, so the client gets the same
        // pair below. The space in the password checks that it arrives unbroken.
        if (row.login) {
            options.user = QStringLiteral("mailer");
            options.password = QStringLiteral("s3cret pass");
        }
        SmtpPeer peer(options);
        SmtpServer server = serverFor(peer, row.security);
        if (row.login) {
            server.username = options.user;
            server.password = options.password;
        }
        const Attempt attempt = deliver(server);
        EXPECT_TRUE(attempt.sent) << attempt.error.toStdString();
        const auto received = peer.messages();
        // ASSERT leaves the whole test, not just this row, and protects the received[0] accesses
        // that follow.
        ASSERT_EQ(received.size(), 1);
        EXPECT_EQ(received[0].envelope.value(QStringLiteral("tls")).toBool(), row.encrypted);
        EXPECT_EQ(received[0].envelope.value(QStringLiteral("mail_from")).toString(), QStringLiteral("news@corvane.test"));
        EXPECT_EQ(received[0].envelope.value(QStringLiteral("rcpt_tos")).toArray().first().toString(),
                  QStringLiteral("reader@example.test"));
        // Without a login the envelope value is empty, and QString treats null and empty as equal,
        // so one comparison serves both kinds of row.
        EXPECT_EQ(received[0].envelope.value(QStringLiteral("login")).toString(), row.login ? options.user : QString());
    }
}

TEST(SmtpClient, loginNeedsBothNameAndPassword)
{
    SmtpPeer::Options options;
    options.user = QStringLiteral("mailer");
    options.password = QStringLiteral("pw");
    SmtpPeer peer(options);
    SmtpServer server = serverFor(peer, SmtpServer::Security::StartTlsIfOffered);
    server.username = QStringLiteral("mailer"); // no password: no login, so the server refuses MAIL
    const Attempt attempt = deliver(server);
    EXPECT_FALSE(attempt.sent);
    // The server answered and refused, so this must not look like a connection problem.
    EXPECT_FALSE(attempt.network);
    // filter() keeps the events that contain the text, so an empty list shows that a half-filled
    // login was not even tried.
    EXPECT_TRUE(peer.events().filter(QStringLiteral("AUTH")).isEmpty());
}

TEST(SmtpClient, wrongPasswordFailsWithTheServersAnswer)
{
    SmtpPeer::Options options;
    options.tls = SmtpPeer::Tls::StartTls;
    options.user = QStringLiteral("mailer");
    options.password = QStringLiteral("right");
    SmtpPeer peer(options);
    SmtpServer server = serverFor(peer, SmtpServer::Security::StartTlsRequired);
    server.username = QStringLiteral("mailer");
    server.password = QStringLiteral("wrong");
    const Attempt attempt = deliver(server);
    EXPECT_FALSE(attempt.sent);
    EXPECT_FALSE(attempt.network);
    // 535 is the SMTP reply code for rejected credentials; the server's own answer has to reach
    // the caller.
    EXPECT_TRUE(attempt.error.contains(QStringLiteral("535"))) << attempt.error.toStdString();
    // The word is the password that was sent. It must not appear in the error, not even as part of
    // the server's text.
    EXPECT_FALSE(attempt.error.contains(QStringLiteral("wrong")));
    // Exactly one AUTH: a rejected password is not offered a second time.
    EXPECT_EQ(peer.events().filter(QStringLiteral("AUTH")).size(), 1);
    EXPECT_TRUE(peer.messages().isEmpty());
}

TEST(SmtpClient, requiredStartTlsAgainstAPlainServerStopsBeforeLogin)
{
    SmtpPeer::Options options;
    options.user = QStringLiteral("mailer");
    options.password = QStringLiteral("pw");
    // The TLS option keeps its default, and the test depends on that default offering no STARTTLS.
    SmtpPeer peer(options);
    SmtpServer server = serverFor(peer, SmtpServer::Security::StartTlsRequired);
    server.username = options.user;
    server.password = options.password;
    const Attempt attempt = deliver(server);
    EXPECT_FALSE(attempt.sent);
    EXPECT_FALSE(attempt.network);
    // The client has to give up before AUTH, otherwise name and password would travel in clear
    // although encryption was required.
    EXPECT_TRUE(peer.events().filter(QStringLiteral("AUTH")).isEmpty());
    EXPECT_TRUE(peer.messages().isEmpty());
}

TEST(SmtpClient, certificateIsVerifiedInEveryEncryptedMode)
{
    using Sec = SmtpServer::Security;
    struct Row { const char *name; SmtpPeer::Tls tls; Sec security; };
    const Row rows[] = {{"STARTTLS when offered", SmtpPeer::Tls::StartTls, Sec::StartTlsIfOffered},
                        {"implicit", SmtpPeer::Tls::Implicit, Sec::ImplicitTls},
                        {"STARTTLS required", SmtpPeer::Tls::StartTls, Sec::StartTlsRequired}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The braces fill TLS mode, user, password and refused recipients in that order. With no
        // login and no refusal configured, the certificate is what is left to make the delivery
        // fail.
        SmtpPeer peer({row.tls, {}, {}, {}});
        SmtpServer server = serverFor(peer, row.security);
        server.extraCaFile.clear(); // only the system store: the test CA is unknown there
        const Attempt attempt = deliver(server);
        // This includes the mode that uses STARTTLS when offered: a certificate that fails
        // verification does not make the client fall back to clear text.
        EXPECT_FALSE(attempt.sent);
        EXPECT_FALSE(attempt.network);
        EXPECT_TRUE(peer.messages().isEmpty());
    }
}

TEST(SmtpClient, refusedRecipientIsTheServersAnswerNotANetworkError)
{
    // The last list names the recipients the peer refuses, here the one from simpleMessage().
    SmtpPeer peer({SmtpPeer::Tls::None, {}, {}, {QStringLiteral("reader@example.test")}});
    const Attempt attempt = deliver(serverFor(peer, SmtpServer::Security::StartTlsIfOffered));
    EXPECT_FALSE(attempt.sent);
    EXPECT_FALSE(attempt.network);
    // 550 is the SMTP code for a mailbox that is not available, so the message shows the server's
    // reason.
    EXPECT_TRUE(attempt.error.contains(QStringLiteral("550"))) << attempt.error.toStdString();
}

TEST(SmtpClient, unreachableServersAreNetworkErrors)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const int closedPort = probe.serverPort();
    // Once closed, the port has no listener and a connection to it is refused at once, without
    // waiting for the timeout.
    probe.close();
    struct Row { const char *name; QString host; int port; };
    // The two rows fail at different stages: the first at connecting, the second at name lookup,
    // because the .invalid domain is reserved and does not resolve. Both must be reported as
    // network errors.
    const Row rows[] = {{"refused connection", QStringLiteral("127.0.0.1"), closedPort},
                        {"unknown host", QStringLiteral("no-such-host.invalid"), 25}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SmtpServer server;
        server.host = row.host;
        server.port = row.port;
        server.connectTimeoutMs = 2000;
        server.timeoutMs = 3000;
        const Attempt attempt = deliver(server);
        EXPECT_FALSE(attempt.sent);
        EXPECT_TRUE(attempt.network) << attempt.error.toStdString();
    }
}

TEST(MimeMessageBuilder, receivedBytesCarryHeadersAlternativesAndInlinePictures)
{
    SmtpPeer peer({});
    OutgoingMessage message = simpleMessage();
    message.fromName = QStringLiteral("Società Grüße");
    message.subject = QStringLiteral("Novità: offerte d'estate ☀");
    message.plainText = QStringLiteral("Città e caffè");
    message.html = QStringLiteral("<p>Città</p><img src=\"cid:zub_img_1_abcdef12.png@corvane\">");
    // The image name plus cidSuffix must give the cid used in the HTML; if either changes alone,
    // the picture no longer matches its reference.
    message.images = {{QStringLiteral("zub_img_1_abcdef12.png"), QStringLiteral("image/png"), kPng}};
    message.cidSuffix = QStringLiteral("@corvane");
    message.headers = {{QStringLiteral("x-mailer"), QStringLiteral("Corvane 5.1.0")},
                       {QStringLiteral("List-Unsubscribe"), QStringLiteral("<https://t.example.org/un/TOK=/>")}};
    ASSERT_TRUE(deliver(serverFor(peer, SmtpServer::Security::StartTlsIfOffered), message).sent);
    const QByteArray bytes = peer.messages().value(0).bytes;

    // CRLF everywhere, and only 7-bit text on the wire.
    EXPECT_FALSE(QByteArray(bytes).replace("\r\n", "").contains('\n'));
    // The cast matters where char is signed: byte 0xC3 would be -61 there and would pass a plain
    // comparison with 0x80.
    for (const char c : bytes)
        ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "8-bit byte on the wire";
    const ParsedMail mail = parseMail(bytes);
    EXPECT_EQ(mail.fromName, message.fromName);
    EXPECT_EQ(mail.fromAddress, message.fromAddress);
    EXPECT_EQ(mail.to, message.to);
    EXPECT_EQ(mail.subject, message.subject);
    // The decoded subject compared above does not show how it travelled, so the raw header is
    // checked for an encoded word.
    EXPECT_TRUE(mail.rawSubjectHeader.contains(QStringLiteral("=?utf-8?"), Qt::CaseInsensitive));
    EXPECT_TRUE(bytes.contains("\r\nx-mailer: Corvane 5.1.0\r\n"));
    EXPECT_EQ(mail.header(QStringLiteral("List-Unsubscribe")), QStringLiteral("<https://t.example.org/un/TOK=/>"));
    EXPECT_FALSE(mail.header(QStringLiteral("Date")).isEmpty());
    // The domain after the @ is that of the sender's address.
    EXPECT_TRUE(mail.header(QStringLiteral("Message-ID")).endsWith(QStringLiteral("@corvane.test>")));

    EXPECT_EQ(mail.topContentType, QStringLiteral("multipart/alternative"));
    // The order counts in multipart/alternative: readers prefer the last version they can show, so
    // plain text comes before HTML.
    ASSERT_EQ(mail.parts.size(), 3);
    EXPECT_EQ(mail.parts[0].contentType, QStringLiteral("text/plain"));
    EXPECT_EQ(mail.parts[0].charset.toLower(), QStringLiteral("utf-8"));
    // trimmed() tolerates a line break added at the end of the part.
    EXPECT_EQ(QString::fromUtf8(mail.parts[0].content).trimmed(), message.plainText);
    EXPECT_EQ(mail.parts[1].contentType, QStringLiteral("text/html"));
    EXPECT_EQ(QString::fromUtf8(mail.parts[1].content).trimmed(), message.html);
    EXPECT_EQ(mail.parts[2].contentType, QStringLiteral("image/png"));
    EXPECT_EQ(mail.parts[2].contentId, QStringLiteral("zub_img_1_abcdef12.png@corvane"));
    EXPECT_TRUE(bytes.contains("Content-Id: <zub_img_1_abcdef12.png@corvane>")
                || bytes.contains("Content-ID: <zub_img_1_abcdef12.png@corvane>"));
    EXPECT_EQ(mail.parts[2].disposition, QStringLiteral("inline"));
    EXPECT_EQ(mail.parts[2].fileName, QStringLiteral("zub_img_1_abcdef12.png"));
    // The message holds the picture as base64 text, while the parsed part holds the decoded bytes,
    // so the expected side is decoded first.
    EXPECT_EQ(mail.parts[2].content, QByteArray::fromBase64(kPng.toLatin1()));
}

TEST(MimeMessageBuilder, lineBreaksCannotInjectHeaders)
{
    OutgoingMessage message = simpleMessage();
    message.subject = QStringLiteral("Hi\r\nBcc: victim@example.test");
    message.fromName = QStringLiteral("Name\nX-Evil: 1");
    message.headers = {{QStringLiteral("List-Unsubscribe"), QStringLiteral("<https://t.example.org/un/T/>\r\nX-Bad: 2")}};
    const QByteArray bytes = MimeMessageBuilder::build(message);
    EXPECT_FALSE(bytes.contains("\r\nBcc:"));
    EXPECT_FALSE(bytes.contains("\r\nX-Evil:"));
    EXPECT_FALSE(bytes.contains("\r\nX-Bad:"));
    const ParsedMail mail = parseMail(bytes);
    // CR and LF each become one space, which is why two spaces stand after "Hi". The text
    // survives, but inside the subject and not as a header of its own.
    EXPECT_EQ(mail.subject, QStringLiteral("Hi  Bcc: victim@example.test"));
    EXPECT_TRUE(mail.header(QStringLiteral("Bcc")).isNull());

    // Addresses are refused, not repaired: a line break, a space, angle brackets and an empty
    // string must each throw.
    for (const char *address : {"reader@example.test\r\nBcc: x@y.z", "a b@example.test", "<a@b.c>", ""}) {
        SCOPED_TRACE(address);
        OutgoingMessage bad = simpleMessage();
        bad.to = QString::fromUtf8(address);
        EXPECT_THROW(MimeMessageBuilder::build(bad), AppException);
        // Starting again from a good message makes the sender the one bad address in the second
        // check.
        bad = simpleMessage();
        bad.fromAddress = QString::fromUtf8(address);
        EXPECT_THROW(MimeMessageBuilder::build(bad), AppException);
    }
}
