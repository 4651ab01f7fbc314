// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/sender_account_model.h"
#include "core/services/tracking_links.h"
#include "core/transports/mail_transport_registry.h"
#include "core/transports/provider_endpoints.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

class HttpClient;
class SmtpClient;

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

// Delivers messages: one entry point that hands each message to the transport registered for
// the account's kind, the connection test, and the tracking links every message carries.
class SendingService
{
public:
    static SendingService &instance();

    // Tests build their own service against peers on 127.0.0.1.
    SendingService(SendingOptions options, HttpClient &http, std::unique_ptr<SmtpClient> smtp);
    ~SendingService();
    SendingService(const SendingService &) = delete;
    SendingService &operator=(const SendingService &) = delete;

    const TrackingLinks &trackingLinks() const { return m_links; }

    // Completes when the transport accepted the message; throws AppException otherwise.
    QCoro::Task<> _sendEmail(QString html, QString recipient, SenderAccountModel account, QString subject,
                             std::optional<QString> unsubscribeToken = std::nullopt);
    // Sends the test message through whatever transport the account's kind selects.
    QCoro::Task<> testConnection(SenderAccountModel account, QString recipient);

    // True for a Brevo account and a body with pictures written into it.
    static bool isBlockedForInlineImages(const QString &kind, const QString &html);
    static QString inlineImagesBlockedMessage();
    static bool _isUnsubscribeUrl(const QString &url);

private:
    std::unique_ptr<SmtpClient> m_smtp; // before the transports, which reach it
    TrackingLinks m_links;
    MailTransportRegistry m_transports;
};
