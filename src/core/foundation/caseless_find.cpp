// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/foundation/caseless_find.h"

// Finds text in any case by scanning for the needle's first character and comparing the rest only
// at each hit. Needles whose first character that scan could miss in another form go to the
// library search instead. The others take one of two loops, for characters without case and for
// letters.
qsizetype findCaseless(QStringView text, QStringView needle, qsizetype from)
{
    if (needle.isEmpty() || needle.front().unicode() >= 0x80)
        return text.indexOf(needle, from, Qt::CaseInsensitive);
    const char16_t first = needle.front().unicode();
    const QStringView rest = needle.mid(1);
    auto restMatches = [&](qsizetype at) { return text.mid(at + 1, rest.size()).compare(rest, Qt::CaseInsensitive) == 0; };
    if (!QChar::isLetter(first)) {
        for (qsizetype at = from;; ++at) {
            at = text.indexOf(needle.front(), at);
            // Later hits leave even less room, so the search can end here.
            if (at < 0 || at + needle.size() > text.size())
                return -1;
            if (restMatches(at))
                return at;
        }
    }
    // Other characters than the two ASCII cases fold to k, s and i.
    const char16_t lower = QChar::toLower(first);
    // For example, the Kelvin sign U+212A folds to k, and a scan for just "k" and "K" would pass
    // over it.
    if (lower == u'k' || lower == u's' || lower == u'i')
        return text.indexOf(needle, from, Qt::CaseInsensitive);
    const char16_t upper = QChar::toUpper(first);
    const char16_t *data = text.utf16();
    for (qsizetype at = from; at + needle.size() <= text.size(); ++at) {
        if ((data[at] == lower || data[at] == upper) && restMatches(at))
            return at;
    }
    return -1;
}
