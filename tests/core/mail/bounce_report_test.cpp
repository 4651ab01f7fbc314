// SPDX-License-Identifier: GPL-3.0-or-later
// Telling non-delivery reports from other mail, and finding the address that failed.
#include "core/mail/bounce_message.h"
#include "core/mail/bounce_report.h"
#include "support/test_env.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Checks two decisions on raw mail: whether a message is a non-delivery report, and which address
// it says has failed. Messages come from fixture files or are put together by mail and plainMail,
// then go through BounceMessage::parse to isBounce or failedAddress; cleanCandidate is tried on
// bare strings. kOwn stands for the mailbox that receives the reports, and its address must not
// come out as the failed one. A fixture that cannot be opened fails the test and yields empty
// bytes.
QByteArray fixture(const QString &name)
{
    QFile file(TestEnv::fixturePath(QStringLiteral("bounces/") + name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

// Joins headers and body with the blank line that separates them in a mail.
QByteArray mail(const QString &headers, const QString &body)
{
    QString text = headers + QStringLiteral("\n\n") + body;
    // Mail lines end in CRLF, while the cases are written with a bare line feed. Every line feed
    // is converted, so a text passed in must not hold CRLF already or its carriage return would be
    // doubled.
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text.toUtf8();
}

// The To header always names the mailbox's own address, so a search that reaches it must pass over
// it and go on.
QByteArray plainMail(const QString &from, const QString &subject, const QString &body)
{
    // Both values go into one arg call, so a "%2" inside the sender would not be taken for a
    // placeholder. The body stays out of the pattern, and percent signs in it are kept.
    return mail(QStringLiteral("From: %1\nTo: bounces@corvane.test\nSubject: %2\nMIME-Version: 1.0\n"
                               "Content-Type: text/plain; charset=utf-8")
                    .arg(from, subject),
                body);
}

const QString kOwn = QStringLiteral("Bounces@Corvane.test ");

}

TEST(BounceReportTest, recognisesReportsBySenderSubjectOrType)
{
    struct Case
    {
        const char *name;
        QByteArray raw;
        bool bounce;
    };
    // One sign is enough. The postmaster row has an ordinary subject and the Italian row an
    // ordinary sender, and both count as reports. The capitals in POSTMASTER and MANCATA CONSEGNA
    // show that case is ignored, and a mail without From and Subject is simply no report.
    const Case cases[] = {
        {"standard report", fixture(QStringLiteral("dsn_report.eml")), true},
        {"subject Undeliverable from an ordinary sender, encoded", fixture(QStringLiteral("undeliverable_plain.eml")),
         true},
        {"auto-reply", fixture(QStringLiteral("auto_reply.eml")), false},
        {"postmaster sender, ordinary subject",
         plainMail(QStringLiteral("Postmaster <POSTMASTER@isp.example>"), QStringLiteral("Ciao"), QStringLiteral("x")), true},
        {"mail-daemon in the sender", plainMail(QStringLiteral("mail-daemon@isp.example"), QStringLiteral("x"), QStringLiteral("x")),
         true},
        {"Italian subject", plainMail(QStringLiteral("a@b.it"), QStringLiteral("Avviso di MANCATA CONSEGNA"), QStringLiteral("x")),
         true},
        {"\"fallito\" anywhere in the subject",
         plainMail(QStringLiteral("a@b.it"), QStringLiteral("Recapito fallito"), QStringLiteral("x")), true},
        {"delivery-status as the message's own type",
         mail(QStringLiteral("From: a@b.it\nSubject: x\nMIME-Version: 1.0\nContent-Type: message/delivery-status"),
              QStringLiteral("Final-Recipient: rfc822; x@y.it")),
         true},
        {"ordinary newsletter reply", plainMail(QStringLiteral("anna@b.it"), QStringLiteral("Re: offerte"), QStringLiteral("Grazie")),
         false},
        {"no From, no Subject", mail(QStringLiteral("MIME-Version: 1.0"), QStringLiteral("testo")), false},
    };
    // The row's name is printed on failure, and the loop goes on with the other rows.
    for (const Case &c : cases)
        EXPECT_EQ(BounceReport::isBounce(BounceMessage::parse(c.raw)), c.bounce) << c.name;
}

TEST(BounceReportTest, findsTheFailedAddressInReports)
{
    struct Case
    {
        const char *name;
        QByteArray raw;
        // No value means that the report names nobody who can be held to have failed; it is not
        // the same as an empty string.
        std::optional<QString> address;
    };
    const Case cases[] = {
        // The prose names no address and the returned newsletter names the shop's own: only
        // the delivery-status part says who failed.
        {"standard report", fixture(QStringLiteral("dsn_report.eml")), QStringLiteral("gone@example.net")},
        {"plain text, \"could not be delivered to\"", fixture(QStringLiteral("undeliverable_plain.eml")),
         QStringLiteral("old.reader@example.com")},
        {"report for the mailbox's own address", fixture(QStringLiteral("own_address_report.eml")), std::nullopt},
        {"second Final-Recipient after the mailbox's own",
         plainMail(QStringLiteral("mailer-daemon@x.it"), QStringLiteral("x"),
                   QStringLiteral("Final-Recipient: rfc822; bounces@corvane.test\n"
                                  "Final-Recipient: rfc822; second@example.org\n")),
         QStringLiteral("second@example.org")},
        {"angle brackets, mixed case, full stop",
         plainMail(QStringLiteral("mailer-daemon@x.it"), QStringLiteral("x"),
                   QStringLiteral("X-Failed-Recipients: <Mixed.Case@Example.ORG>.\n")),
         QStringLiteral("mixed.case@example.org")},
        {"server reply after the address",
         plainMail(QStringLiteral("mailer-daemon@x.it"), QStringLiteral("x"),
                   QStringLiteral("<anna@example.org>: host mx.example.org said: 550 unknown\n")),
         QStringLiteral("anna@example.org")},
        {"a To line of the returned message",
         plainMail(QStringLiteral("mailer-daemon@x.it"), QStringLiteral("x"),
                   QStringLiteral("Original message follows\nTo: Anna Bianchi <anna.b@example.org>\n")),
         QStringLiteral("anna.b@example.org")},
        {"daemon and no-reply addresses are never taken",
         plainMail(QStringLiteral("mailer-daemon@x.it"), QStringLiteral("x"),
                   QStringLiteral("noreply@example.org postmaster@example.org root@example.org "
                                  "bounce-42@example.org no-reply@example.org\n")),
         std::nullopt},
        {"the first address that passes wins",
         plainMail(QStringLiteral("mailer-daemon@x.it"), QStringLiteral("x"),
                   QStringLiteral("noreply@example.org then luca@example.org and mia@example.org\n")),
         QStringLiteral("luca@example.org")},
        {"no address at all", plainMail(QStringLiteral("mailer-daemon@x.it"), QStringLiteral("x"), QStringLiteral("nothing\n")),
         std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BounceReport::failedAddress(BounceMessage::parse(c.raw), kOwn), c.address) << c.name;
}

TEST(BounceReportTest, readsTheTextOfNestedAndHtmlParts)
{
    // The HTML alternative is searched too, after the plain text: a pattern-3 phrase that only
    // the HTML holds still finds the address.
    const QByteArray raw = mail(
        QStringLiteral("From: mailer-daemon@x.it\nSubject: x\nMIME-Version: 1.0\n"
                       "Content-Type: multipart/alternative; boundary=\"b\""),
        QStringLiteral("--b\nContent-Type: text/plain\n\nsee below\n--b\nContent-Type: text/html; charset=utf-8\n"
                       "Content-Transfer-Encoding: base64\n\n%1\n--b--\n")
            .arg(QString::fromLatin1(QByteArray("<p>Message was not delivered to <b>html.only@example.org</b></p>")
                                         .toBase64())));
    // The HTML part is Base64, so the address is nowhere in the raw bytes and can only be found if
    // parsing decodes the part.
    const BounceMessage message = BounceMessage::parse(raw);
    // Checked before the search itself, so that a failure tells a parsing fault from a matching
    // one.
    EXPECT_TRUE(message.searchText.contains(QLatin1String("html.only@example.org")));
    EXPECT_EQ(BounceReport::failedAddress(message, kOwn), QStringLiteral("html.only@example.org"));
}

TEST(BounceReportTest, cleansCandidates)
{
    struct Case
    {
        const char *candidate;
        std::optional<QString> result;
    };
    const Case cases[] = {
        {" <\"[Anna@Example.IT]\">;., ", QStringLiteral("anna@example.it")},
        {"'x@y.co'", QStringLiteral("x@y.co")},
        {"bounces@corvane.test", std::nullopt}, // the mailbox's own, whatever its case
        {"not-an-address", std::nullopt},
        {"a@b.c", std::nullopt},                // top-level domain of one letter
        {"MAILER-DAEMON@isp.example", std::nullopt},
        {"noreply.shop@example.org", std::nullopt},
        {"bounce@example.org", std::nullopt},
        {"reader.bounce@example.org", QStringLiteral("reader.bounce@example.org")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BounceReport::cleanCandidate(QString::fromUtf8(c.candidate), kOwn), c.result) << c.candidate;
}
