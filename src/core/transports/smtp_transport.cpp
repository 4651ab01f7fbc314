// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/transports/smtp_transport.h"

#include "core/l10n/i18n.h"
#include "core/mail/mime_message_builder.h"
#include "core/transports/mail_preparation.h"

#include <QCoroTimer>
#include <QTimer>
#include <chrono>

namespace {

// Delivers mail over SMTP in two stages. prepare checks the server name, builds the whole message
// and returns a ReadyMail that owns its server settings and envelope; deliver then sends it,
// retrying network errors. send runs both stages in a row. The Amazon SES transport adds its own
// check of the server field and hands the rest to an inner SmtpTransport. The SMTP client is
// borrowed throughout, so it must outlive the transports and the mails they prepare.
constexpr int kAttempts = 3;
constexpr std::chrono::milliseconds kRetryDelay{1200};

}

SmtpTransport::SmtpTransport(SmtpClient &client, SmtpServer session)
    : m_client(&client)
    , m_session(std::move(session))
{
}

SmtpServer SmtpTransport::serverFor(const SenderAccountModel &account, const QString &host) const
{
    // A copy, so one account's host and login do not leak into the shared session.
    SmtpServer server = m_session;
    server.host = host;
    // Without a port the account gets 587, the mail submission port.
    server.port = account.portaSmtp.value_or(587);
    // Values other than 0 and 1 end in the strictest STARTTLS mode, where a server that does not
    // offer it is refused.
    server.security = account.sslTls == 0   ? SmtpServer::Security::StartTlsIfOffered
                      : account.sslTls == 1 ? SmtpServer::Security::ImplicitTls
                                            : SmtpServer::Security::StartTlsRequired;
    // A null user name leaves the session's own in place, whereas the password is overwritten in
    // any case and is not trimmed.
    if (account.username)
        server.username = account.username->trimmed();
    server.password = account.password;
    return server;
}

namespace {

class SmtpReadyMail : public ReadyMail
{
public:
    SmtpReadyMail(SmtpClient &client, SmtpServer server, SmtpEnvelope envelope)
        : m_client(client), m_server(std::move(server)), m_envelope(std::move(envelope))
    {
    }

    // Tries the same envelope until the client returns without an error. With a server that stays
    // unreachable the run is attempt, wait, attempt, wait, attempt, throw: three sessions and
    // 2,400 ms of waiting.
    QCoro::Task<> deliver() override
    {
        for (int attempt = 1;; ++attempt) {
            try {
                co_await m_client.send(m_server, m_envelope);
                co_return;
            } catch (const SmtpException &error) {
                // An error that is not a network error ends the delivery at once, with the
                // client's message.
                if (!error.isNetworkError())
                    throw AppException(error.message());
                if (attempt >= kAttempts)
                    throw AppException(I18n::tr(
                        QStringLiteral("Impossibile raggiungere il server SMTP \"{host}\". Verifica la tua connessione "
                                       "Internet o il server DNS ({error})."),
                        {{QStringLiteral("host"), m_server.host}, {QStringLiteral("error"), error.message()}}));
            }
            // A precise timer: a coarse one may fire up to 5% early.
            QTimer wait;
            wait.setTimerType(Qt::PreciseTimer);
            wait.setSingleShot(true);
            wait.start(kRetryDelay);
            // The wait stands after the catch block because co_await is not allowed inside a
            // handler.
            co_await &wait;
        }
    }

private:
    SmtpClient &m_client;
    SmtpServer m_server;
    SmtpEnvelope m_envelope;
};

}

std::unique_ptr<ReadyMail> SmtpTransport::prepare(MailToSend mail)
{
    // Checked before the message is built, so a blank host fails without the work of preparing it.
    const QString host = mail.account.serverSmtp.value_or(QString()).trimmed();
    if (host.isEmpty())
        throw AppException(I18n::tr(QStringLiteral("Server SMTP non configurato.")));

    const QString cidSuffix = QStringLiteral("@corvane");
    // The suffix given here and the one in message.cidSuffix must stay equal, so that image
    // references and image ids can match.
    PreparedMail prepared = prepareMail(mail, {.mailerHeader = QStringLiteral("x-mailer"), .cidSuffix = cidSuffix});
    OutgoingMessage message;
    message.fromAddress = mail.account.emailMittente.trimmed();
    message.fromName = mail.account.displayName();
    message.to = mail.recipient.trimmed();
    message.subject = mail.subject;
    message.plainText = std::move(prepared.plainText);
    message.html = std::move(prepared.html);
    message.images = std::move(prepared.images);
    message.cidSuffix = cidSuffix;
    message.headers = std::move(prepared.headers);
    // The envelope uses the same trimmed addresses as the message; build needs the message
    // complete, so this comes last.
    SmtpEnvelope envelope{message.fromAddress, message.to, MimeMessageBuilder::build(message)};
    return std::make_unique<SmtpReadyMail>(*m_client, serverFor(mail.account, host), std::move(envelope));
}

QCoro::Task<> SmtpTransport::send(MailToSend mail)
{
    // The local pointer keeps the mail alive while deliver is suspended.
    const std::unique_ptr<ReadyMail> ready = prepare(std::move(mail));
    co_await ready->deliver();
}

AmazonSesTransport::AmazonSesTransport(SmtpClient &client, SmtpServer session)
    : m_smtp(client, std::move(session))
{
}

std::unique_ptr<ReadyMail> AmazonSesTransport::prepare(MailToSend mail)
{
    // Not trimmed here: a server of spaces only reaches SMTP and fails there as unconfigured.
    if (!mail.account.serverSmtp || mail.account.serverSmtp->isEmpty())
        throw AppException(I18n::tr(QStringLiteral("Configurazione Amazon SES non valida. Si consiglia di "
                                                   "usare le credenziali SMTP fornite da AWS.")));
    return m_smtp.prepare(std::move(mail));
}

QCoro::Task<> AmazonSesTransport::send(MailToSend mail)
{
    const std::unique_ptr<ReadyMail> ready = prepare(std::move(mail));
    co_await ready->deliver();
}
