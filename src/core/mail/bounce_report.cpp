// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/mail/bounce_report.h"

#include <QRegularExpression>

namespace BounceReport {

namespace {

// Decides whether a message is a non-delivery report and picks the failed address out of its text.
// isBounce() looks at type, sender and subject alone, while failedAddress() runs ordered patterns
// over the search text and returns the first capture that cleanCandidate() accepts. Neither calls
// the other: on ordinary mail failedAddress() can return any acceptable address it finds, so
// isBounce() has to be asked separately.
bool containsAny(const QString &text, std::initializer_list<const char *> needles)
{
    for (const char *needle : needles) {
        // The comparison is case-sensitive, so the needles are written in lower case and the text
        // is passed in lower case.
        if (text.contains(QLatin1String(needle)))
            return true;
    }
    return false;
}

// Ordered from the strongest evidence to the weakest: report fields, a bracketed address followed
// by an error reply, set phrases, a To line, and finally any address at all. Capture group 1 has
// to hold the address in each pattern, as failedAddress() reads only that group.
const QList<QRegularExpression> &patterns()
{
    using Re = QRegularExpression;
    static const QList<Re> list{
        Re(QStringLiteral("(?:Final-Recipient|Original-Recipient|X-Failed-Recipients?|Failed-Recipients?):\\s*"
                          "(?:rfc822;)?\\s*([^\\s<>;]+@[^\\s<>;]+|<[^>]+>)"),
           Re::CaseInsensitiveOption),
        Re(QStringLiteral("<([a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,})>:\\s*(?:host|550|554|552|551|553|450|451|"
                          "452|user|recipient|mailbox|no such|said:|delivery|message)"),
           Re::CaseInsensitiveOption),
        Re(QStringLiteral("(?:was not delivered to|failed permanently to|could not be delivered to|couldn\\x27t be "
                          "delivered to|recipient rejected|following recipient[s:]*)\\s*<?([a-zA-Z0-9._%+-]+@"
                          "[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,})>?"),
           Re::CaseInsensitiveOption),
        Re(QStringLiteral("\\nTo:\\s*(?:[^\\n<]*<)?([a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,})>?"),
           Re::CaseInsensitiveOption),
        Re(QStringLiteral("([a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,})")),
    };
    return list;
}

}

bool isBounce(const BounceMessage &message)
{
    if (message.mediaType == QLatin1String("multipart/report")
        || message.mediaType == QLatin1String("message/delivery-status"))
        return true;
    if (containsAny(message.fromAddress.toLower(), {"mailer-daemon", "postmaster", "mail-daemon"}))
        return true;
    return containsAny(message.subject.toLower(),
                       {"delivery status", "undelivered", "returned to sender", "delivery failure",
                        "mail delivery failed", "failure notice", "returned mail", "undeliverable",
                        "non recapitato", "mancata consegna", "impossibile recapitare",
                        "avviso di mancata consegna", "errore durante il recapito", "fallito"});
}

std::optional<QString> cleanCandidate(const QString &candidate, const QString &excluded)
{
    static const QRegularExpression address(
        QStringLiteral("^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,}$"));
    static const QString leading = QStringLiteral("<\"'[");
    static const QString trailing = QStringLiteral(">\"'];.,");
    QString value = candidate.trimmed();
    // Trimming after each removal lets the loop go on past spaces inside the brackets. A capture
    // that ends in ">." loses the full stop first and then the bracket.
    while (!value.isEmpty() && leading.contains(value.front()))
        value = value.mid(1).trimmed();
    while (!value.isEmpty() && trailing.contains(value.back()))
        value = value.chopped(1).trimmed();
    value = value.toLower();
    // The first pattern can capture any text between angle brackets, so the shape is checked here
    // once more.
    if (!address.match(value).hasMatch())
        return std::nullopt;
    // Reports often quote the mailbox that sent the failed mail, and that address did not fail.
    if (value == excluded.trimmed().toLower())
        return std::nullopt;
    if (containsAny(value, {"mailer-daemon", "postmaster", "mail-daemon", "root@"}))
        return std::nullopt;
    // These are prefixes, so "bounces" and "bounce+123" are rejected as well.
    if (value.startsWith(QLatin1String("bounce")) || value.startsWith(QLatin1String("no-reply"))
        || value.startsWith(QLatin1String("noreply")))
        return std::nullopt;
    return value;
}

std::optional<QString> failedAddress(const BounceMessage &message, const QString &ownAddress)
{
    // A pattern is used up before the next one starts, so a weak match early in the text cannot
    // win over a report field further down.
    for (const QRegularExpression &pattern : patterns()) {
        auto matches = pattern.globalMatch(message.searchText);
        while (matches.hasNext()) {
            if (auto cleaned = cleanCandidate(matches.next().captured(1), ownAddress))
                return cleaned;
        }
    }
    return std::nullopt;
}

}
