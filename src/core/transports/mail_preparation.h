// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/mail/email_inline_images.h"
#include "core/mail/mime_message_builder.h"
#include "core/transports/mail_transport.h"

// How a transport wants the shared parts of its message.
struct PreparationRules
{
    // The SMTP message spells it "x-mailer"; the providers' custom headers "X-Mailer".
    QString mailerHeader = QStringLiteral("X-Mailer");
    // Every transport but Brevo sends the body's data: pictures as inline parts.
    bool extractImages = true;
    QString cidSuffix; // appended to each picture's name in the rewritten body
};

// What every transport sends besides its own fields.
struct PreparedMail
{
    QString plainText;
    QString html; // the body with cid: references when pictures were extracted
    QList<InlineImage> images;
    MailHeaders headers; // the mailer, then the unsubscribe pair when the mail has one
};

PreparedMail prepareMail(const MailToSend &mail, const PreparationRules &rules = {});
