// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/send_contact_snapshot_model.h"
#include "core/database/models/sender_account_model.h"
#include "core/services/campaign_starter.h"
#include "core/services/test_email_sender.h"
#include "core/services/tracking_links.h"
#include "core/transports/mail_transport_registry.h"
#include "core/transports/provider_endpoints.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <memory>
#include <optional>

class Clock;
class DbHelper;
class HttpClient;
class PreferencesService;
class SmtpClient;
class UserIdentity;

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

// What the campaign loop reads and waits on besides the transports.
struct SendLoopContext
{
    DbHelper &database;
    PreferencesService &preferences;
    UserIdentity &identity;
    Clock &clock;

    // The application's database, settings, identity and the machine's clock.
    static SendLoopContext application();
};

// Delivers campaigns and single messages. A campaign runs as one loop per campaign on the event
// loop: it personalises the message for each waiting recipient, adds the tracking links, hands it
// to the transport registered for the account's kind, paces the sends and writes every outcome
// on the recipient row before it goes on. Progress is only ever read back from the database.
class SendingService : public TestEmailSender, public CampaignStarter
{
public:
    // The process's service (AppServices); new code takes it as a constructor argument.
    static SendingService &instance();

    // Tests build their own service against peers on 127.0.0.1 and over a fake clock.
    SendingService(SendingOptions options, HttpClient &http, std::unique_ptr<SmtpClient> smtp,
                   SendLoopContext context = SendLoopContext::application());
    ~SendingService();
    SendingService(const SendingService &) = delete;
    SendingService &operator=(const SendingService &) = delete;

    const TrackingLinks &trackingLinks() const { return m_links; }

    // Completes when the transport accepted the message; throws AppException otherwise.
    QCoro::Task<> _sendEmail(QString html, QString recipient, SenderAccountModel account, QString subject,
                             std::optional<QString> unsubscribeToken = std::nullopt);
    // Sends the test message through whatever transport the account's kind selects.
    QCoro::Task<> testConnection(SenderAccountModel account, QString recipient);

    // Starts the campaign's loop and completes at once; nothing when it already runs. The loop's
    // errors never reach the caller: it leaves the campaign SOSPESO and logs why.
    QCoro::Task<> startCampaign(qint64 campaignId, std::optional<qint64> senderAccountId = std::nullopt) override;
    // Asks a running loop to stop before its next recipient (the caller writes PAUSA itself).
    void pauseCampaign(qint64 campaignId);
    bool isCampaignRunning(qint64 campaignId) const;
    // Some campaign's loop is running in this process.
    bool isAnyCampaignRunning() const { return !m_running.isEmpty(); }
    // A process that ends while sending leaves its campaigns IN_CORSO: start-up turns those that
    // no loop of this process runs into SOSPESO, so that they can be resumed. Returns how many.
    int suspendInterruptedCampaigns();

    // The loop of one campaign; startCampaign runs it.
    QCoro::Task<> _processSendingQueue(qint64 campaignId, std::optional<qint64> senderAccountId);
    // The 30 contact placeholders, upper-case and lower-case forms, replaced in table order.
    static QString _resolvePlaceholders(QString text, const SendContactSnapshotModel &recipient);

    std::optional<QString> inlineImagesRefusal(const QString &kind, const QString &html) const override;
    QCoro::Task<> sendTestEmail(QString html, QString recipient, SenderAccountModel account, QString subject) override;

    // True for a Brevo account and a body with pictures written into it.
    static bool isBlockedForInlineImages(const QString &kind, const QString &html);
    static QString inlineImagesBlockedMessage();
    static bool _isUnsubscribeUrl(const QString &url);

private:
    struct Run;
    struct Personalised;
    struct Prepared;
    // _sendEmail's checks and the transport's preparation: everything but the network.
    std::unique_ptr<ReadyMail> prepareEmail(QString html, QString recipient, SenderAccountModel account, QString subject,
                                            std::optional<QString> unsubscribeToken) const;
    QCoro::Task<Run> setUpRun(qint64 campaignId, std::optional<qint64> senderAccountId);
    // True when it waited for the next window.
    QCoro::Task<bool> honourHourlyLimit(Run &run);
    Personalised personalise(const Run &run, const SendContactSnapshotModel &recipient) const;
    Prepared prepare(const Run &run, qsizetype index) const;
    void finishRun(qint64 campaignId);

    HttpClient &m_http;
    std::unique_ptr<SmtpClient> m_smtp; // before the transports, which reach it
    TrackingLinks m_links;
    MailTransportRegistry m_transports;
    SendLoopContext m_context;
    // Entries exist only while a campaign's loop runs.
    QHash<qint64, bool> m_running;
    QHash<qint64, bool> m_pauseRequested;
};
