// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/mail/email_inline_images.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Extra header lines (name, value), in order.
using MailHeaders = QList<QPair<QString, QString>>;

// What one outgoing e-mail holds, before it becomes MIME.
struct OutgoingMessage
{
    QString fromAddress;
    QString fromName; // none when empty
    QString to;
    QString subject;
    QString plainText;
    QString html;
    QList<InlineImage> images;
    QString cidSuffix; // appended to each image name to form its Content-ID
    MailHeaders headers;
};

// Builds the RFC 5322 bytes of a message (the only place that talks to GMime): text/plain and
// text/html alternatives in UTF-8, the HTML related to its inline pictures, CRLF line ends.
class MimeMessageBuilder
{
public:
    MimeMessageBuilder() = delete;

    // Throws AppException for an address that could not travel safely in a header or an SMTP
    // command, and for a picture whose data does not decode.
    static QByteArray build(const OutgoingMessage &message);

    // An address without white space, control characters or angle brackets: nothing in it can
    // end a header line or an SMTP command early.
    static bool isSafeAddress(const QString &address);
    // Control characters (CR and LF among them) become spaces.
    static QString headerText(const QString &text);
};
