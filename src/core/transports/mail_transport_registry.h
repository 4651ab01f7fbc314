// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/net/smtp_client.h"
#include "core/transports/provider_endpoints.h"
#include "core/transports/mail_transport.h"

#include <map>
#include <memory>

class HttpClient;

// The transports by account kind (upper case, as AC01_TIPO_CONNESSIONE holds it after
// upper-casing). A new kind is one more MailTransport registered here.
class MailTransportRegistry
{
public:
    void add(const QString &kind, std::unique_ptr<MailTransport> transport);
    // Null for a kind nobody registered.
    MailTransport *find(const QString &kind) const;

private:
    std::map<QString, std::unique_ptr<MailTransport>> m_transports;
};

// What the built-in transports reach; the references must outlive the registry.
struct TransportDependencies
{
    HttpClient &http;
    SmtpClient &smtp;
    ProviderEndpoints endpoints;
    SmtpServer smtpSession; // the extra CA file and time-outs every SMTP session shares
    int providerTimeoutMs = 60000;
};

// SMTP, Amazon SES and the nine provider kinds.
MailTransportRegistry standardTransports(const TransportDependencies &dependencies);
