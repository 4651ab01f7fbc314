// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/services/sending_service.h"

#include "core/l10n/i18n.h"
#include "core/foundation/app_exception.h"
#include "core/mail/email_html_generator.h"
#include "core/mail/mime_message_builder.h"
#include "core/net/smtp_client.h"

#include <QCoroTimer>
#include <QTimer>
#include <chrono>

namespace {

constexpr int kSmtpAttempts = 3;
constexpr std::chrono::milliseconds kSmtpRetryDelay{1200};

}

SendingOptions SendingOptions::fromPreferences()
{
    SendingOptions options;
    options.endpoints = ProviderEndpoints::fromPreferences();
    options.tracking = TrackingSettings::fromPreferences();
    return options;
}

SendingService &SendingService::instance()
{
    static SendingService service(SendingOptions::fromPreferences(), HttpClient::shared(),
                                  std::make_unique<CurlSmtpTransport>());
    return service;
}

SendingService::SendingService(SendingOptions options, HttpClient &http, std::unique_ptr<SmtpTransport> smtp)
    : m_options(std::move(options))
    , m_http(http)
    , m_smtp(std::move(smtp))
    , m_links(m_options.tracking)
{
}

SendingService::~SendingService() = default;

QString SendingService::xMailer()
{
    return QStringLiteral("Corvane 5.1.0");
}

bool SendingService::isBlockedForInlineImages(const QString &kind, const QString &html)
{
    return kind.toUpper() == QLatin1String("BREVO") && html.contains(QLatin1String("data:image/"));
}

QString SendingService::inlineImagesBlockedMessage()
{
    return I18n::tr(QStringLiteral("Questo messaggio contiene immagini inserite direttamente nel messaggio e non può essere inviato con un "
        "account Brevo, che non le supporta. Usa un account mittente diverso oppure un messaggio senza immagini "
        "inserite (le immagini collegate con un indirizzo web vanno bene)."));
}

bool SendingService::_isUnsubscribeUrl(const QString &url)
{
    return TrackingLinks::isUnsubscribeUrl(url);
}

QCoro::Task<> SendingService::_sendEmail(QString html, QString recipient, SenderAccountModel account,
                                         QString subject, std::optional<QString> unsubscribeToken)
{
    const QString kind = account.tipoConnessione.toUpper();
    auto &token = unsubscribeToken;
    if (kind == QLatin1String("SMTP"))
        co_return co_await _sendSmtp(account, recipient, subject, html, token);
    if (kind == QLatin1String("AMAZON_SES"))
        co_return co_await _sendAmazonSes(account, recipient, subject, html, token);
    if (kind == QLatin1String("SENDGRID"))
        co_return co_await _sendSendGrid(account, recipient, subject, html, token);
    if (kind == QLatin1String("MAILGUN"))
        co_return co_await _sendMailgun(account, recipient, subject, html, token);
    if (kind == QLatin1String("MAILTRAP"))
        co_return co_await _sendMailtrap(account, recipient, subject, html, token);
    if (kind == QLatin1String("BREVO")) {
        if (isBlockedForInlineImages(kind, html))
            throw AppException(inlineImagesBlockedMessage());
        co_return co_await _sendBrevo(account, recipient, subject, html, token);
    }
    if (kind == QLatin1String("TURBOSMTP"))
        co_return co_await _sendTurboSmtp(account, recipient, subject, html, token);
    if (kind == QLatin1String("MAILJET"))
        co_return co_await _sendMailJet(account, recipient, subject, html, token);
    if (kind == QLatin1String("SMTP2GO"))
        co_return co_await _sendSmtp2Go(account, recipient, subject, html, token);
    if (kind == QLatin1String("RELAYMARK"))
        co_return co_await _sendPostvaneGeneric(account, recipient, subject, html, token,
                                                m_options.endpoints.relaymark, QStringLiteral("Relaymark"));
    if (kind == QLatin1String("SENDQUAY"))
        co_return co_await _sendPostvaneGeneric(account, recipient, subject, html, token,
                                                m_options.endpoints.sendquay, QStringLiteral("Sendquay"));
    throw AppException(I18n::tr(QStringLiteral("Tipo connessione mittente non supportato: {type}"),
                                {{QStringLiteral("type"), kind}}));
}

SmtpServer SendingService::_smtpServer(const SenderAccountModel &account, const QString &host) const
{
    SmtpServer server;
    server.host = host;
    server.port = account.portaSmtp.value_or(587);
    server.security = account.sslTls == 0   ? SmtpServer::Security::StartTlsIfOffered
                      : account.sslTls == 1 ? SmtpServer::Security::ImplicitTls
                                            : SmtpServer::Security::StartTlsRequired;
    if (account.username)
        server.username = account.username->trimmed();
    server.password = account.password;
    server.extraCaFile = m_options.smtpExtraCaFile;
    server.connectTimeoutMs = m_options.smtpConnectTimeoutMs;
    server.timeoutMs = m_options.smtpTimeoutMs;
    return server;
}

QCoro::Task<> SendingService::_sendSmtp(SenderAccountModel account, QString recipient, QString subject,
                                        QString html, std::optional<QString> unsubscribeToken)
{
    const QString host = account.serverSmtp.value_or(QString()).trimmed();
    if (host.isEmpty())
        throw AppException(I18n::tr(QStringLiteral("Server SMTP non configurato.")));
    const SmtpServer server = _smtpServer(account, host);

    const QString cidSuffix = QStringLiteral("@corvane");
    const InlineImagesResult inlined = EmailInlineImages::extract(html, cidSuffix);
    OutgoingMessage message;
    message.fromAddress = account.emailMittente.trimmed();
    message.fromName = account.displayName();
    message.to = recipient.trimmed();
    message.subject = subject;
    message.plainText = EmailHtmlGenerator::htmlToPlainText(html);
    message.html = inlined.html;
    message.images = inlined.images;
    message.cidSuffix = cidSuffix;
    message.headers.append({"x-mailer", xMailer()});
    if (unsubscribeToken && !unsubscribeToken->isEmpty()) {
        message.headers.append({"List-Unsubscribe", m_links.listUnsubscribeValue(*unsubscribeToken)});
        message.headers.append({"List-Unsubscribe-Post", TrackingLinks::listUnsubscribePostValue()});
    }
    const SmtpEnvelope envelope{message.fromAddress, message.to, MimeMessageBuilder::build(message)};

    for (int attempt = 1;; ++attempt) {
        try {
            co_await m_smtp->send(server, envelope);
            co_return;
        } catch (const SmtpException &error) {
            if (!error.isNetworkError())
                throw AppException(error.message());
            if (attempt >= kSmtpAttempts)
                throw AppException(I18n::tr(
                    QStringLiteral("Impossibile raggiungere il server SMTP \"{host}\". Verifica la tua connessione "
                                   "Internet o il server DNS ({error})."),
                    {{QStringLiteral("host"), host}, {QStringLiteral("error"), error.message()}}));
        }
        // A precise timer: a coarse one may fire up to 5% early.
        QTimer wait;
        wait.setTimerType(Qt::PreciseTimer);
        wait.setSingleShot(true);
        wait.start(kSmtpRetryDelay);
        co_await &wait;
    }
}

QCoro::Task<> SendingService::_sendAmazonSes(SenderAccountModel account, QString recipient, QString subject,
                                             QString html, std::optional<QString> unsubscribeToken)
{
    if (!account.serverSmtp || account.serverSmtp->isEmpty())
        throw AppException(I18n::tr(QStringLiteral("Configurazione Amazon SES non valida. Si consiglia di "
                                                   "usare le credenziali SMTP fornite da AWS.")));
    co_await _sendSmtp(std::move(account), std::move(recipient), std::move(subject), std::move(html),
                       std::move(unsubscribeToken));
}

QCoro::Task<> SendingService::testConnection(SenderAccountModel account, QString recipient)
{
    // Values go into markup: escape them so a name with "<" or "&" cannot break the card.
    const QString name = account.nomeConfigurazione;
    const TrArgs nameArg{{QStringLiteral("name"), name.toHtmlEscaped()}};
    const QString subject =
        I18n::tr(QStringLiteral("Test Connessione - Corvane ({name})"), {{QStringLiteral("name"), name}});
    auto line = [](const QString &label, const QString &value) {
        return QStringLiteral("<li style=\"margin:0 0 6px 0;\"><strong>%1</strong> %2</li>")
            .arg(label, value.toHtmlEscaped());
    };
    const QString body =
        QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body style=\"margin:0;padding:20px;"
                       "background:#f5f5f5;\"><div style=\"max-width:600px;margin:0 auto;font-family:Arial,sans-serif;"
                       "border:1px solid #e5e7eb;border-radius:8px;overflow:hidden;background:#ffffff;\">"
                       "<div style=\"background:#3b82f6;color:#ffffff;padding:20px;\"><h2 style=\"margin:0;\">")
        + I18n::tr(QStringLiteral("Test Connessione Riuscito!"))
        + QStringLiteral("</h2></div><div style=\"padding:20px;color:#333333;\"><p>")
        + I18n::tr(QStringLiteral("Se stai leggendo questa email, la configurazione del tuo account "
                                  "<strong>{name}</strong> funziona correttamente."),
                   nameArg)
        + QStringLiteral("</p><hr style=\"border:none;border-top:1px solid #e5e7eb;margin:20px 0;\">"
                         "<h4 style=\"margin:0 0 10px 0;font-size:12px;text-transform:uppercase;color:#6b7280;\">")
        + I18n::tr(QStringLiteral("Dettagli Configurazione Mittente:")) + QStringLiteral("</h4><ul style=\"padding-left:18px;\">")
        + line(I18n::tr(QStringLiteral("Nome Mittente:")), account.displayName())
        + line(I18n::tr(QStringLiteral("Email Mittente:")), account.emailMittente)
        + line(I18n::tr(QStringLiteral("Tipo Connessione:")), account.tipoConnessione)
        + QStringLiteral("</ul></div><div style=\"padding:12px 20px;background:#f9fafb;color:#9ca3af;font-size:12px;\">")
        + I18n::tr(QStringLiteral("Email di test generata da <strong>Corvane</strong>"))
        + QStringLiteral("</div></div></body></html>");
    co_await _sendEmail(body, std::move(recipient), std::move(account), subject, std::nullopt);
}
