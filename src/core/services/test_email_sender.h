// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/sender_account_model.h"

#include <QCoroTask>
#include <QString>
#include <optional>

// What the test-send dialog asks of the sending side. SendingService is the application's.
class TestEmailSender
{
public:
    virtual ~TestEmailSender() = default;
    // The refusal text when the account's kind cannot carry the pictures written into html.
    virtual std::optional<QString> inlineImagesRefusal(const QString &kind, const QString &html) const = 0;
    // One copy of html as it is: no placeholder resolved, no tracking, no unsubscribe header.
    // Throws the transport's AppException.
    virtual QCoro::Task<> sendTestEmail(QString html, QString recipient, SenderAccountModel account, QString subject) = 0;
};
