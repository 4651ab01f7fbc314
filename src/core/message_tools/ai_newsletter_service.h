// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/document/mail_block.h"
#include "core/message_tools/ai_service_client.h"
#include "core/message_tools/message_tool_services.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class Clock;
class PreferencesService;

// The AI newsletter generator's call and the reading of its reply into message blocks. The
// user's last choices live in three settings. The call never throws: failures become the
// outcome's error text and a framed developer-log block.
class AiNewsletterService : public AiNewsletterGenerator
{
public:
    static constexpr int defaultTimeoutMs = 120000;
    static inline const QString path = QStringLiteral("/api/v7/ai_generate_newsletter.php");

    AiNewsletterService(AiServiceClient client, PreferencesService &preferences, Clock &clock,
                        int timeoutMs = defaultTimeoutMs);

    // The saved choices: a tone that is not one of tones() gives the default.
    AiNewsletterChoices savedChoices() const override;
    void saveTone(const QString &tone) override;
    void saveUrl(const QString &url) override;
    void savePrompt(const QString &prompt) override;

    // The request's body; the default prompt when `prompt` is empty, "url" only when given.
    static OrderedJson requestBody(const QString &prompt, const QString &url, const QString &tone,
                                   const QString &lang);
    // Both trimmed; neither may be empty (the dialog checks first).
    QCoro::Task<AiNewsletterOutcome> generate(QString prompt, QString url, QString tone,
                                              QPointer<const QObject> abortWith = nullptr) override;

    // The result built from a successful reply. Throws when "blocks" is neither a list nor null.
    AiNewsletterResult resultOf(const OrderedJson &reply, const QString &tone) const;
    // The subject cleaned of quotes and cut to 48 characters at a word.
    static QString cleanSubject(const QString &subject);

private:
    AiServiceClient m_client;
    PreferencesService &m_preferences;
    Clock &m_clock;
    int m_timeoutMs;
};
