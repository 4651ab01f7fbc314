// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/transports/mail_preparation.h"
#include "core/transports/provider_fields.h"
#include "core/transports/provider_transports.h"

using namespace ProviderFields;

// Sends one mail as a multipart form. The constructor keeps a fall-back sending domain; send
// settles the domain first because it is part of the address, then fills the form from the
// prepared mail and posts it through the shared client, which raises the text made by the
// rejection callback when the request is refused.
MailgunTransport::MailgunTransport(ProviderClient client, QString baseUrl, QString europeUrl, QString defaultDomain)
    : ProviderTransport(std::move(client), std::move(baseUrl), std::move(europeUrl))
    , m_defaultDomain(std::move(defaultDomain))
{
}

QCoro::Task<> MailgunTransport::send(MailToSend mail)
{
    const PreparedMail message = prepareMail(mail);
    // The account's SMTP server field holds the sending domain here; blank after trimming, it
    // gives way to the default.
    QString domain = orEmpty(mail.account.serverSmtp).trimmed();
    if (domain.isEmpty())
        domain = m_defaultDomain;

    HttpRequest request;
    // The domain is typed by the user: one encoded path segment, so it cannot reach another path.
    request.url = endpoint(mail.account, QStringLiteral("/v3/") + QString::fromLatin1(QUrl::toPercentEncoding(domain))
                                             + QStringLiteral("/messages"));
    // The user part of the login is the fixed word "api"; the account's key is the password.
    request.headers.append(header("Authorization", basicAuth(QStringLiteral("api:") + keyUnlessNull(mail.account))));
    auto field = [&request](const QByteArray &name, const QString &value) {
        request.multipart.push_back({name, value.toUtf8(), {}, {}});
    };
    field("from", nameAndAddress(mail.account.displayName(), mail.account.emailMittente));
    field("to", mail.recipient);
    field("subject", mail.subject);
    if (!message.plainText.isEmpty())
        field("text", message.plainText);
    field("html", message.html);
    // An extra mail header X-A becomes the form field h:X-A.
    for (const auto &[name, value] : message.headers)
        field("h:" + name.toUtf8(), value);
    // The parts carry decoded bytes, unlike MailJetTransport, which passes the Base64 text on.
    for (const InlineImage &image : message.images)
        request.multipart.push_back({"inline", EmailInlineImages::decode(image), image.name, "application/octet-stream"});

    ProviderClient::Rejection rejection = [](const HttpResponse &r) {
        return I18n::tr(QStringLiteral("Errore Mailgun API: {code} - {body}"), codeAndBody(r));
    };
    co_await m_client.post(request, std::move(rejection));
}
