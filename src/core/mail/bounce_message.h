// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// What the bounce rules read of one mailbox message.
struct BounceMessage
{
    QString mediaType;   // the message's own type, lower case ("multipart/report")
    QString fromAddress; // the first From mailbox, lower case; empty when there is none
    QString subject;     // decoded from RFC 2047 words; empty when absent
    // The texts the failed address is looked for in, each followed by a line break: the first
    // text/plain, the first text/html, the first text/plain of every direct sub-part, then the
    // machine-readable delivery-status parts.
    QString searchText;

    // Throws AppException when the bytes are not a message.
    static BounceMessage parse(const QByteArray &raw);
};
