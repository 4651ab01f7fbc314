// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/transports/mail_transport.h"
#include "core/transports/provider_client.h"

// A provider's HTTP sending interface: one request per message, posted by the client to the
// provider's base address (scheme and host, no trailing slash). Providers with a European host
// use it for accounts whose port is 1.
class ProviderTransport : public MailTransport
{
public:
    ProviderTransport(ProviderClient client, QString baseUrl, QString europeUrl = {});

protected:
    // The base address for the account, followed by path.
    QUrl endpoint(const SenderAccountModel &account, const QString &path) const;

    ProviderClient m_client;

private:
    QString m_baseUrl;
    QString m_europeUrl;
};

class Smtp2GoTransport : public ProviderTransport
{
public:
    using ProviderTransport::ProviderTransport;
    QCoro::Task<> send(MailToSend mail) override;
};

class MailJetTransport : public ProviderTransport
{
public:
    using ProviderTransport::ProviderTransport;
    QCoro::Task<> send(MailToSend mail) override;
};

class TurboSmtpTransport : public ProviderTransport
{
public:
    using ProviderTransport::ProviderTransport;
    QCoro::Task<> send(MailToSend mail) override;
};

// Brevo takes no inline parts: the dispatch refuses bodies with data: pictures before it.
class BrevoTransport : public ProviderTransport
{
public:
    using ProviderTransport::ProviderTransport;
    QCoro::Task<> send(MailToSend mail) override;
};

class MailtrapTransport : public ProviderTransport
{
public:
    using ProviderTransport::ProviderTransport;
    QCoro::Task<> send(MailToSend mail) override;
};

// A multipart form to the account's sending domain, or to defaultDomain when it names none.
class MailgunTransport : public ProviderTransport
{
public:
    MailgunTransport(ProviderClient client, QString baseUrl, QString europeUrl, QString defaultDomain);
    QCoro::Task<> send(MailToSend mail) override;

private:
    QString m_defaultDomain;
};

class SendGridTransport : public ProviderTransport
{
public:
    using ProviderTransport::ProviderTransport;
    QCoro::Task<> send(MailToSend mail) override;
};

// The relay services Relaymark and Sendquay share one interface; serviceName is the display
// name their error texts carry.
class PostvaneGenericTransport : public ProviderTransport
{
public:
    PostvaneGenericTransport(ProviderClient client, QString apiBase, QString serviceName);
    QCoro::Task<> send(MailToSend mail) override;

private:
    QString m_serviceName;
};
