// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/sender_account_model.h"

#include <QCoroTask>
#include <QString>
#include <memory>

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

// A message its transport has made ready: checked and encoded, only the network is left.
// It reaches what its transport reaches, so it must not outlive the transport.
class ReadyMail
{
public:
    virtual ~ReadyMail() = default;
    // As MailTransport::send; the object must stay alive until the task completes.
    virtual QCoro::Task<> deliver() = 0;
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
    // The part of send that needs no network (checks, plain text, MIME), so that a caller can
    // make the next message ready while one travels. Throws what send would throw for the same
    // message. The default leaves all the work to send.
    virtual std::unique_ptr<ReadyMail> prepare(MailToSend mail);
};
