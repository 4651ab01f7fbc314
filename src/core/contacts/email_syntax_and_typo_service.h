// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/contact_model.h"

#include <QList>
#include <QString>
#include <optional>
#include <utility>

// The key by which list verification tells contacts apart: the contact's id, or, for a contact
// that has none (never stored), a key made from its folded address. Keys made from addresses
// are negative, so they never meet a stored id.
using ContactKey = qint64;
ContactKey contactKey(const ContactModel &contact);

// The local address checks of list verification: no network, no state; every reason is the
// translated Italian text. All of them take any text without throwing.
class EmailSyntaxAndTypoService
{
public:
    static const EmailSyntaxAndTypoService &instance();

    // A whole address in the manner of RFC 5322 (dot-atoms only: no quoted local parts, no
    // address literals, ASCII only); none when valid, else the reason.
    std::optional<QString> validateRfcSyntax(const QString &email) const;
    // The local part of an address: a role or no-reply mailbox gives the reason.
    std::optional<QString> checkSpamTrapOrNoReply(const QString &localPart) const;
    // The domain of an address: the provider domain it was probably meant to be.
    std::optional<QString> detectDomainTypo(const QString &domain) const;
    // Every later copy of an address in the list (folded), in list order, with its reason.
    QList<std::pair<ContactKey, QString>> findInternalDuplicates(const QList<ContactModel> &contacts) const;
    // The same copies with the folded address in place of the reason; touches no shared state,
    // so a worker thread may run it.
    static QList<std::pair<ContactKey, QString>> findInternalDuplicateAddresses(const QList<ContactModel> &contacts);
    // The reason given for a later copy of the folded address `clean`.
    static QString duplicateReason(const QString &clean);

    // The contact form's own check: word characters, dots and hyphens, an "@", dotted labels
    // and an ending of at least two characters (ASCII only).
    static bool isValidEmail(const QString &text);

    static bool isAdjacentTransposition(const QString &a, const QString &b);

    // The tables the typo check works from, for the tests and for anyone who needs to know
    // which providers are trusted.
    static const QList<QString> &knownProviderDomains();
    static const QList<std::pair<QString, QString>> &commonTypos();
    static const QList<QString> &roleLocalParts();
};
