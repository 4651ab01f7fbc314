// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/transports/mail_transport_registry.h"

#include "core/transports/provider_transports.h"
#include "core/transports/smtp_transport.h"

// Maps account kinds to the transports that deliver for them. standardTransports fills a registry
// with the built-in ones, and find looks one up by kind. The registry owns its transports, so a
// pointer from find is valid only while the registry lives and that kind is not registered again.
void MailTransportRegistry::add(const QString &kind, std::unique_ptr<MailTransport> transport)
{
    // A kind added twice keeps the later transport; the earlier one is destroyed.
    m_transports[kind] = std::move(transport);
}

MailTransport *MailTransportRegistry::find(const QString &kind) const
{
    // The match is exact: "smtp" does not find "SMTP", so callers must upper-case the kind first.
    const auto it = m_transports.find(kind);
    return it == m_transports.end() ? nullptr : it->second.get();
}

MailTransportRegistry standardTransports(const TransportDependencies &d)
{
    // The HTTP providers are all built from this client and so share one time-out; SMTP and
    // AMAZON_SES take the SMTP client and session instead.
    const ProviderClient client(d.http, d.providerTimeoutMs);
    const ProviderEndpoints &e = d.endpoints;
    MailTransportRegistry registry;
    registry.add(QStringLiteral("SMTP"), std::make_unique<SmtpTransport>(d.smtp, d.smtpSession));
    registry.add(QStringLiteral("AMAZON_SES"), std::make_unique<AmazonSesTransport>(d.smtp, d.smtpSession));
    registry.add(QStringLiteral("SENDGRID"), std::make_unique<SendGridTransport>(client, e.sendGrid));
    registry.add(QStringLiteral("MAILGUN"),
                 std::make_unique<MailgunTransport>(client, e.mailgun, e.mailgunEurope, e.mailgunDefaultDomain));
    registry.add(QStringLiteral("MAILTRAP"), std::make_unique<MailtrapTransport>(client, e.mailtrap));
    registry.add(QStringLiteral("BREVO"), std::make_unique<BrevoTransport>(client, e.brevo));
    registry.add(QStringLiteral("TURBOSMTP"),
                 std::make_unique<TurboSmtpTransport>(client, e.turboSmtp, e.turboSmtpEurope));
    registry.add(QStringLiteral("MAILJET"), std::make_unique<MailJetTransport>(client, e.mailjet));
    registry.add(QStringLiteral("SMTP2GO"), std::make_unique<Smtp2GoTransport>(client, e.smtp2go));
    // RELAYMARK and SENDQUAY use the same class, told apart by the endpoint and the name passed
    // in.
    registry.add(QStringLiteral("RELAYMARK"),
                 std::make_unique<PostvaneGenericTransport>(client, e.relaymark, QStringLiteral("Relaymark")));
    registry.add(QStringLiteral("SENDQUAY"),
                 std::make_unique<PostvaneGenericTransport>(client, e.sendquay, QStringLiteral("Sendquay")));
    return registry;
}
