// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/bounce_account_model.h"
#include "core/database/models/sender_account_model.h"

#include <QCoroTask>
#include <QString>
#include <functional>

// The outside work the account managers start: what the dialogs take in their constructors so
// that tests can hand in their own.
class AccountChecks
{
public:
    using Progress = std::function<void(const QString &)>;

    virtual ~AccountChecks() = default;
    // Sends the test message of a sender account to `recipient`; throws AppException.
    virtual QCoro::Task<> testSender(SenderAccountModel account, QString recipient) = 0;
    // Connects to a bounce mailbox and logs in; throws AppException.
    virtual QCoro::Task<> testMailbox(BounceAccountModel account) = 0;
    // One bounce run over every verified mailbox; the number of reports found. It goes on
    // after the caller is gone, so `progress` must guard what it touches.
    virtual QCoro::Task<int> processBounces(Progress progress) = 0;

    // The application's own: the sending service, POP3 with 15 s per step, a new bounce
    // processing service per run.
    static AccountChecks &production();
};
