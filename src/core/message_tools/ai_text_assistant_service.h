// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/message_tools/ai_service_client.h"
#include "core/message_tools/message_tool_services.h"

#include <QList>
#include <QString>
#include <optional>

// The AI text assistant's call: rewrites a text by one action ("improve", "shorten" or
// "variants") and updates the token balance from every reply that decodes. It never throws:
// every failure becomes the outcome's error text and a framed developer-log block.
class AiTextAssistantService : public AiTextAssistant
{
public:
    static constexpr int defaultTimeoutMs = 45000;

    AiTextAssistantService(AiServiceClient client, int timeoutMs = defaultTimeoutMs);

    static inline const QString path = QStringLiteral("/api/v7/ai_text_assistant.php");

    // `abortWith`: the call is cut off when it is destroyed (the dialog closed).
    QCoro::Task<AiAssistantOutcome> run(QString action, QString text, QPointer<const QObject> abortWith = nullptr) override;

private:
    AiServiceClient m_client;
    int m_timeoutMs;
};
