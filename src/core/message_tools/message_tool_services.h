// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/sender_account_model.h"
#include "core/document/mail_block.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// What the message tools' dialogs ask of the outside services. The application's services
// implement these; the dialogs take them in their constructors and include nothing else.

// A text version written by the AI service in a named style.
struct AiVariant
{
    QString label;
    QString text;

    bool operator==(const AiVariant &) const = default;
};

// What one run of an assistant action gives: a failure text, or the action's result.
struct AiAssistantOutcome
{
    std::optional<QString> error; // translated, shown in place of a result
    QString resultText;           // "improve" and "shorten": trimmed
    QList<AiVariant> variants;    // "variants"
};

// The assistant's three actions.
namespace AiActions {
inline const QString improve = QStringLiteral("improve");
inline const QString shorten = QStringLiteral("shorten");
inline const QString variants = QStringLiteral("variants");
}

class AiTextAssistant
{
public:
    virtual ~AiTextAssistant() = default;
    // Never throws. `abortWith`: the call is cut off when that object is destroyed.
    virtual QCoro::Task<AiAssistantOutcome> run(QString action, QString text, QPointer<const QObject> abortWith) = 0;
};

// What the generator hands to the designer: the subject, the blocks that replace the
// document's, the tone and whether the card container stays on.
struct AiNewsletterResult
{
    QString subject;
    QList<MailBlock> blocks;
    QString tone;
    bool hasContainer = true;
};

struct AiNewsletterOutcome
{
    std::optional<AiNewsletterResult> result;
    std::optional<QString> error; // translated
};

// The tone, page address and description the generator opens with.
struct AiNewsletterChoices
{
    QString tone;
    QString url;
    QString prompt;
};

class AiNewsletterGenerator
{
public:
    virtual ~AiNewsletterGenerator() = default;

    // The five tones, in list order; the first is the default. Sent untranslated.
    static const QStringList &tones();
    // The tone that drops every picture of the reply, and the one without the card container.
    static const QString &promotionalTone();
    static const QString &informalTone();

    virtual AiNewsletterChoices savedChoices() const = 0;
    virtual void saveTone(const QString &tone) = 0;
    virtual void saveUrl(const QString &url) = 0;
    virtual void savePrompt(const QString &prompt) = 0;
    // Never throws; `prompt` and `url` trimmed, not both empty.
    virtual QCoro::Task<AiNewsletterOutcome> generate(QString prompt, QString url, QString tone,
                                                      QPointer<const QObject> abortWith) = 0;
};

// One rule the spam engine fired: the points it adds (negative when it lowers the score).
struct SpamRule
{
    double score = 0;
    QString description;

    bool operator==(const SpamRule &) const = default;
};

struct SpamCheckResult
{
    double score = 0;
    QList<SpamRule> rules;
};

// A check either scores the message or fails; the failure text is for the developer log only.
struct SpamCheckOutcome
{
    std::optional<SpamCheckResult> result;
    QString failure;
};

class SpamChecker
{
public:
    virtual ~SpamChecker() = default;
    // Every sender account by configuration name; empty when they cannot be read.
    virtual QList<SenderAccountModel> loadSenders() = 0;
    // The sender address proposed when the dialog opens.
    virtual QCoro::Task<QString> initialSender(QList<SenderAccountModel> senders) = 0;
    // The refusal shown instead of a check whose account would refuse the HTML, or nothing.
    virtual std::optional<QString> refusalFor(const QString &kind, const QString &html) const = 0;
    // At most two attempts; `beforeRetry` runs before the pause that precedes the second one.
    virtual QCoro::Task<SpamCheckOutcome> check(QString senderEmail, QString subject, QString html,
                                                std::function<void()> beforeRetry) = 0;
};
