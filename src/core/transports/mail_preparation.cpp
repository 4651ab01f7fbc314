// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/transports/mail_preparation.h"

#include "core/mail/email_html_generator.h"
#include "core/services/tracking_links.h"

// Builds the parts of a mail that transports share: plain text, HTML with its pictures extracted
// or left in place, and the common headers. The mail is only read, so the caller can still use its
// other fields afterwards.
PreparedMail prepareMail(const MailToSend &mail, const PreparationRules &rules)
{
    PreparedMail prepared;
    // Taken from the original body, before extraction rewrites the picture references.
    prepared.plainText = EmailHtmlGenerator::htmlToPlainText(mail.html);
    if (rules.extractImages) {
        InlineImagesResult inlined = EmailInlineImages::extract(mail.html, rules.cidSuffix);
        prepared.html = std::move(inlined.html);
        prepared.images = std::move(inlined.images);
    } else {
        prepared.html = mail.html;
    }
    prepared.headers.append({rules.mailerHeader, QStringLiteral("Corvane 5.1.0")});
    // One-click unsubscribe needs both headers, so they are added together or not at all.
    if (!mail.listUnsubscribe.isEmpty()) {
        prepared.headers.append({QStringLiteral("List-Unsubscribe"), mail.listUnsubscribe});
        prepared.headers.append({QStringLiteral("List-Unsubscribe-Post"), TrackingLinks::listUnsubscribePostValue()});
    }
    return prepared;
}
