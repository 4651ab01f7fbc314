// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/services/sending_service.h"

#include "core/database/db_helper.h"
#include "core/foundation/app_exception.h"
#include "core/foundation/clock.h"
#include "core/foundation/preferences_service.h"
#include "core/services/app_services.h"
#include "core/services/auth_service.h"
#include "core/l10n/i18n.h"
#include "core/net/http_client.h"
#include "core/net/smtp_client.h"

namespace {

// Turns a body, a recipient and a sender account into a mail and delivers it through the transport
// registered for the account's kind. The constructor splits the options between the tracking links
// and the transports, which share one HTTP and one SMTP client. prepareEmail() checks and builds
// without using the network, and _sendEmail() then delivers the result; both kinds of test message
// take this path. The campaign loop calls prepareEmail() through prepare() instead, so that it can
// build one mail while another travels.
TransportDependencies transportDependencies(const SendingOptions &options, HttpClient &http, SmtpClient &smtp)
{
    SmtpServer session;
    session.extraCaFile = options.smtpExtraCaFile;
    session.connectTimeoutMs = options.smtpConnectTimeoutMs;
    session.timeoutMs = options.smtpTimeoutMs;
    return {http, smtp, options.endpoints, session, options.providerTimeoutMs};
}

}

SendingOptions SendingOptions::fromPreferences()
{
    // Only the endpoints and the tracking come from the settings; the timeouts and the extra CA
    // file keep the defaults of the struct.
    SendingOptions options;
    options.endpoints = ProviderEndpoints::fromPreferences();
    options.tracking = TrackingSettings::fromPreferences();
    return options;
}

SendingService &SendingService::instance()
{
    return AppServices::current().sending();
}

SendLoopContext SendLoopContext::application()
{
    return {DbHelper::instance(), PreferencesService::instance(), AuthService::instance(), Clock::system()};
}

// Members are initialised in the order the header declares them, so m_smtp is set before the
// transports take a reference to it. They must be given *m_smtp, because the parameter smtp has
// been moved from by then; it must not be null.
SendingService::SendingService(SendingOptions options, HttpClient &http, std::unique_ptr<SmtpClient> smtp,
                               SendLoopContext context)
    : m_http(http)
    , m_smtp(std::move(smtp))
    , m_links(options.tracking)
    , m_transports(standardTransports(transportDependencies(options, http, *m_smtp)))
    , m_context(context)
{
}

// Defined here, where SmtpClient is a complete type, as the unique_ptr needs to delete it.
SendingService::~SendingService() = default;

bool SendingService::isBlockedForInlineImages(const QString &kind, const QString &html)
{
    // The kind matches in either case, so "Brevo" and "brevo" are both caught. The body is
    // searched as plain text, case-sensitively, so the words "data:image/" block it even outside
    // an image tag.
    return kind.toUpper() == QLatin1String("BREVO") && html.contains(QLatin1String("data:image/"));
}

QString SendingService::inlineImagesBlockedMessage()
{
    // Also inserted as the {reason} of ScheduledFailure::message(), so it has to read well after a
    // colon.
    return I18n::tr(QStringLiteral("Questo messaggio contiene immagini inserite direttamente nel messaggio e non può essere inviato con un "
        "account Brevo, che non le supporta. Usa un account mittente diverso oppure un messaggio senza immagini "
        "inserite (le immagini collegate con un indirizzo web vanno bene)."));
}

bool SendingService::_isUnsubscribeUrl(const QString &url)
{
    return TrackingLinks::isUnsubscribeUrl(url);
}

// Reports a refusal by throwing. The campaign loop's prepare() keeps that exception with the
// recipient, whose row is then marked failed while the loop goes on.
std::unique_ptr<ReadyMail> SendingService::prepareEmail(QString html, QString recipient, SenderAccountModel account,
                                                       QString subject, std::optional<QString> unsubscribeToken) const
{
    // Copied before the account is moved into the mail below; upper case is the form used for the
    // transport lookup.
    const QString kind = account.tipoConnessione.toUpper();
    // The campaign's set-up makes the same check once, but test messages do not go through it.
    if (isBlockedForInlineImages(kind, html))
        throw AppException(inlineImagesBlockedMessage());
    MailTransport *transport = m_transports.find(kind);
    if (!transport)
        throw AppException(I18n::tr(QStringLiteral("Tipo connessione mittente non supportato: {type}"),
                                    {{QStringLiteral("type"), kind}}));
    MailToSend mail{std::move(account), std::move(recipient), std::move(subject), std::move(html), {}};
    // Without a token, or with an empty one, the mail gets no unsubscribe value; test messages
    // take this way.
    if (unsubscribeToken && !unsubscribeToken->isEmpty())
        mail.listUnsubscribe = m_links.listUnsubscribeValue(*unsubscribeToken);
    return transport->prepare(std::move(mail));
}

QCoro::Task<> SendingService::_sendEmail(QString html, QString recipient, SenderAccountModel account,
                                         QString subject, std::optional<QString> unsubscribeToken)
{
    // Kept in the coroutine's frame so that the prepared mail lives until its delivery has
    // finished.
    const std::unique_ptr<ReadyMail> ready = prepareEmail(std::move(html), std::move(recipient), std::move(account),
                                                          std::move(subject), std::move(unsubscribeToken));
    co_await ready->deliver();
}

QCoro::Task<> SendingService::testConnection(SenderAccountModel account, QString recipient)
{
    // Values go into markup: escape them so a name with "<" or "&" cannot break the card.
    const QString name = account.nomeConfigurazione;
    const TrArgs nameArg{{QStringLiteral("name"), name.toHtmlEscaped()}};
    // The subject is plain text and takes the name unescaped: "A & B" would otherwise show as "A
    // &amp; B".
    const QString subject =
        I18n::tr(QStringLiteral("Test Connessione - Corvane ({name})"), {{QStringLiteral("name"), name}});
    // Escapes the value itself, so callers pass it raw; escaping it beforehand would show the
    // entities to the reader. Both arguments go in with one arg() call, so a "%2" inside a label
    // is not taken for a place to fill.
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
    // The account is moved only now, after the subject and the body have been built from its
    // fields.
    co_await _sendEmail(body, std::move(recipient), std::move(account), subject, std::nullopt);
}

// Lets a caller learn of the refusal before sending; an empty result means that inline images do
// not stand in the way.
std::optional<QString> SendingService::inlineImagesRefusal(const QString &kind, const QString &html) const
{
    if (isBlockedForInlineImages(kind, html))
        return inlineImagesBlockedMessage();
    return std::nullopt;
}

QCoro::Task<> SendingService::sendTestEmail(QString html, QString recipient, SenderAccountModel account, QString subject)
{
    // The body and subject go out as given: contact placeholders are not replaced on this path.
    co_await _sendEmail(std::move(html), std::move(recipient), std::move(account), std::move(subject), std::nullopt);
}
