// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/document/mail_block.h"

#include <QByteArray>
#include <QList>

// A whole message: the top-level blocks and the page properties around them. Its stored form
// is {"v":2,"pageProps":{...},"blocks":[...]}; the older form is a bare array of blocks.
struct MailDocument
{
    QList<MailBlock> blocks;
    // An object, or null when the document carries none (the older form).
    OrderedJson pageProps;

    static constexpr int currentVersion = 2;

    // The nine page properties in the order and with the values the designer starts with.
    static OrderedJson defaultPageProps();

    // The current form: "v", "pageProps", "blocks", in that order; numbers keep their kind.
    static QByteArray toJson(const QList<MailBlock> &blocks, const OrderedJson &pageProps);
    static OrderedJson blocksToJson(const QList<MailBlock> &blocks);

    // Reads either form: an array is the block list; an object gives its "blocks" (none when
    // missing) and its "pageProps" when that is an object. Anything else is an empty document.
    // Throws MailDocumentError when "blocks" is not an array or a block is malformed.
    static MailDocument fromJson(const OrderedJson &json);
    static QList<MailBlock> blocksFromJson(const OrderedJson &array);
};
