// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/net/smtp_client.h"
#include "core/transports/mail_transport.h"

// Plain SMTP: one session per message through the client, up to three attempts 1,200 ms apart
// while the server cannot be reached.
class SmtpTransport : public MailTransport
{
public:
    // session holds what every session shares (the extra CA file, the time-outs); host, port,
    // security and login come from each account.
    SmtpTransport(SmtpClient &client, SmtpServer session);
    QCoro::Task<> send(MailToSend mail) override;
    std::unique_ptr<ReadyMail> prepare(MailToSend mail) override;

private:
    SmtpServer serverFor(const SenderAccountModel &account, const QString &host) const;

    SmtpClient *m_client;
    SmtpServer m_session;
};

// Amazon SES through the SMTP credentials it issues: SMTP once the account names a server.
class AmazonSesTransport : public MailTransport
{
public:
    AmazonSesTransport(SmtpClient &client, SmtpServer session);
    QCoro::Task<> send(MailToSend mail) override;
    std::unique_ptr<ReadyMail> prepare(MailToSend mail) override;

private:
    SmtpTransport m_smtp;
};
