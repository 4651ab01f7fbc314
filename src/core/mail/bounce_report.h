// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/mail/bounce_message.h"

#include <QString>
#include <optional>

// Tells non-delivery reports from other mail and finds the address that failed.
namespace BounceReport {

// A report by its media type, a mail-daemon sender, or a subject that reads like one.
bool isBounce(const BounceMessage &message);

// The failed address, lower case; never `ownAddress` (the mailbox's own) nor a daemon's or
// a no-reply address. None when no candidate passes.
std::optional<QString> failedAddress(const BounceMessage &message, const QString &ownAddress);

// One candidate as a pattern found it, cleaned of brackets, quotes and trailing punctuation
// and checked; none when it is rejected. `excluded` is compared trimmed and lower-cased.
std::optional<QString> cleanCandidate(const QString &candidate, const QString &excluded);

}
