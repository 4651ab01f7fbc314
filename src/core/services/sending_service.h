// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/sender_account_model.h"
#include "core/services/provider_endpoints.h"
#include "core/services/tracking_links.h"
#include "core/mail/email_inline_images.h"
#include "core/net/http_client.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class SmtpTransport;
struct SmtpServer;

// Outside addresses and limits of the transports; production reads them from the settings.
struct SendingOptions
{
    ProviderEndpoints endpoints;
    TrackingSettings tracking = TrackingSettings::defaults();
    QString smtpExtraCaFile; // trusted on top of the system store; only tests set it
    int smtpConnectTimeoutMs = 30000;
    int smtpTimeoutMs = 180000;
    int providerTimeoutMs = 60000;

    static SendingOptions fromPreferences();
};

// Delivers messages: one entry point that picks SMTP or a provider's HTTP interface by the
// account's kind, the connection test, and the tracking links every message carries.
class SendingService
{
public:
    static SendingService &instance();

    // Tests build their own service against peers on 127.0.0.1.
    SendingService(SendingOptions options, HttpClient &http, std::unique_ptr<SmtpTransport> smtp);
    ~SendingService();
    SendingService(const SendingService &) = delete;
    SendingService &operator=(const SendingService &) = delete;

    const TrackingLinks &trackingLinks() const { return m_links; }

    // Completes when the transport accepted the message; throws AppException otherwise.
    QCoro::Task<> _sendEmail(QString html, QString recipient, SenderAccountModel account, QString subject,
                             std::optional<QString> unsubscribeToken = std::nullopt);
    // Sends the test message through whatever transport the account's kind selects.
    QCoro::Task<> testConnection(SenderAccountModel account, QString recipient);

    QCoro::Task<> _sendSmtp(SenderAccountModel account, QString recipient, QString subject, QString html,
                            std::optional<QString> unsubscribeToken);
    QCoro::Task<> _sendAmazonSes(SenderAccountModel account, QString recipient, QString subject, QString html,
                                 std::optional<QString> unsubscribeToken);
    QCoro::Task<> _sendSmtp2Go(SenderAccountModel account, QString recipient, QString subject, QString html,
                               std::optional<QString> unsubscribeToken);
    QCoro::Task<> _sendMailJet(SenderAccountModel account, QString recipient, QString subject, QString html,
                               std::optional<QString> unsubscribeToken);
    QCoro::Task<> _sendTurboSmtp(SenderAccountModel account, QString recipient, QString subject, QString html,
                                 std::optional<QString> unsubscribeToken);
    QCoro::Task<> _sendBrevo(SenderAccountModel account, QString recipient, QString subject, QString html,
                             std::optional<QString> unsubscribeToken);
    QCoro::Task<> _sendMailtrap(SenderAccountModel account, QString recipient, QString subject, QString html,
                                std::optional<QString> unsubscribeToken);
    QCoro::Task<> _sendMailgun(SenderAccountModel account, QString recipient, QString subject, QString html,
                               std::optional<QString> unsubscribeToken);
    QCoro::Task<> _sendSendGrid(SenderAccountModel account, QString recipient, QString subject, QString html,
                                std::optional<QString> unsubscribeToken);
    // The relay services Relaymark and Sendquay share one interface.
    QCoro::Task<> _sendPostvaneGeneric(SenderAccountModel account, QString recipient, QString subject,
                                       QString html, std::optional<QString> unsubscribeToken, QString apiBase,
                                       QString serviceName);

    // True for a Brevo account and a body with pictures written into it.
    static bool isBlockedForInlineImages(const QString &kind, const QString &html);
    static QString inlineImagesBlockedMessage();
    static bool _isUnsubscribeUrl(const QString &url);

    static QString xMailer();

private:
    // What every provider request carries besides its own fields.
    struct Prepared
    {
        QString plainText;
        InlineImagesResult inlined;
        QList<QPair<QString, QString>> headers; // X-Mailer, then the unsubscribe pair with a token
    };
    Prepared _prepare(const QString &html, const std::optional<QString> &token, bool extractImages,
                      const QString &cidSuffix = {}) const;
    // One provider request: total time-out, client failures raised as they are, a refused
    // request raised with the routine's own text. Returns the accepted reply.
    QCoro::Task<HttpResponse> _postToProvider(HttpRequest request, bool onlyStatus200,
                                              std::function<QString(const HttpResponse &)> rejection);
    SmtpServer _smtpServer(const SenderAccountModel &account, const QString &host) const;

    SendingOptions m_options;
    HttpClient &m_http;
    std::unique_ptr<SmtpTransport> m_smtp;
    TrackingLinks m_links;
};
