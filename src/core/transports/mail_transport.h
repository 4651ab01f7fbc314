// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/sender_account_model.h"

#include <QCoroTask>
#include <QString>

// One personalised message, as the dispatch hands it to the transport of the account's kind.
struct MailToSend
{
    SenderAccountModel account;
    QString recipient;
    QString subject;
    QString html;
    // The List-Unsubscribe value ("<" + unsubscribe link + ">"); empty: the message carries
    // neither unsubscribe header.
    QString listUnsubscribe;
};

// Delivers messages for one account kind: SMTP or a provider's HTTP sending interface.
// A transport takes everything it reaches (clients, addresses, time-outs) in its constructor.
class MailTransport
{
public:
    virtual ~MailTransport() = default;
    // Completes when the server or provider accepted the message; throws AppException with a
    // translated text otherwise.
    virtual QCoro::Task<> send(MailToSend mail) = 0;
};
