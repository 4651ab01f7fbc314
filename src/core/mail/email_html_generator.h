// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/document/mail_block.h"

#include <QList>
#include <QString>

// Turns a message document into e-mail HTML (tables, inline styles, Outlook conditional
// comments, a media query that stacks columns) and e-mail HTML into the plain-text part.
// Besides the styles the HTML carries classes and data- attributes that repeat the design
// values; the in-application preview reads them back, so both sides change together.
class EmailHtmlGenerator
{
public:
    // The whole e-mail. `pageProps` is an object or null (the default card). Throws
    // MailDocumentError when a property has the wrong kind; no partial HTML is returned.
    static QString buildEmailHtml(const QList<MailBlock> &blocks, const OrderedJson &pageProps = nullptr);
    // One block inside its block box. Throws like buildEmailHtml.
    static QString generateBlockHtml(const MailBlock &block);
    // The block box (design styles and data- attributes) around a block's inner HTML.
    static QString wrapBlockWithDesignStyles(const MailBlock &block, const QString &innerHtml);
    // A stored document in its JSON text; "" for blank text, anything unreadable, or an
    // object that is not version 2. Never throws.
    static QString buildHtmlFromJson(const QString &json);
    // The plain-text alternative of an e-mail; never throws.
    static QString htmlToPlainText(const QString &html);
};
