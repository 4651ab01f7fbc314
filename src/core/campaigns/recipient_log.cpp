// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/campaigns/recipient_log.h"

#include "core/constants/send_states.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

namespace {

// Tests for a value, not for content: an empty string counts as present, just as IS NOT NULL
// treats it in the store's SQL tests.
bool present(const std::optional<QString> &text)
{
    return text.has_value();
}

bool notBlank(const std::optional<QString> &text)
{
    return text && !text->trimmed().isEmpty();
}

// The needle must already be lower-cased, since only the text is folded here. A missing text
// matches nothing.
bool containsFolded(const std::optional<QString> &text, const QString &needle)
{
    return text && text->toLower().contains(needle);
}

}

QString RecipientRecord::upperStatus() const
{
    return stato.value_or(QString()).toUpper();
}

bool RecipientRecord::isFailed() const
{
    return upperStatus() == RecipientState::fallito;
}

bool RecipientRecord::isContactRead() const
{
    if (isFailed())
        return false;
    // Any one sign is enough. The store's readTest states the same rule in SQL, so a change here
    // has to be made there too, or the chip counts and the listing would disagree with the record.
    return letto == 1 || countAperture >= 1 || present(dataLettura) || cliccato == 1 || countClick >= 1;
}

bool RecipientRecord::isContactClicked() const
{
    if (isFailed())
        return false;
    // Kept in step with the store's clickedTest.
    return cliccato == 1 || countClick >= 1 || present(dataClick) || present(dataPrimoClick);
}

bool RecipientRecord::isJourneyClicked() const
{
    // The dates are left out: a record with only dataClick set is clicked in the list but not on
    // the journey.
    return !isFailed() && (cliccato == 1 || countClick >= 1);
}

QString RecipientRecord::displayName() const
{
    // A blank part is dropped with its separator: "Anna" with a surname of spaces gives "Anna",
    // without a trailing space.
    QStringList parts;
    if (notBlank(nome))
        parts << *nome;
    if (notBlank(cognome))
        parts << *cognome;
    if (!parts.isEmpty())
        return parts.join(QLatin1Char(' '));
    return notBlank(ragioneSociale) ? *ragioneSociale : QString();
}

namespace RecipientLogFilter {

QString label(const QString &key)
{
    if (key == sent)
        return QStringLiteral("Inviati");
    if (key == read)
        return QStringLiteral("Letti");
    if (key == clicked)
        return QStringLiteral("Cliccati");
    if (key == failed)
        return QStringLiteral("Falliti");
    if (key == queued)
        return QStringLiteral("In Coda");
    return QStringLiteral("Tutti");
}

bool passesFilter(const RecipientRecord &record, const QString &key)
{
    if (key == all)
        return true;
    if (key == read)
        return record.isContactRead();
    if (key == clicked)
        return record.isContactClicked();
    // A record without a status equals no key, so it passes none of the status filters.
    return record.stato == key;
}

bool passesSearch(const RecipientRecord &record, const QString &search)
{
    if (search.isEmpty())
        return true;
    const QString needle = search.toLower();
    return containsFolded(record.email, needle) || containsFolded(record.nome, needle)
        || containsFolded(record.cognome, needle) || containsFolded(record.ragioneSociale, needle)
        || containsFolded(record.errore, needle);
}

std::array<int, 6> counts(const QList<RecipientRecord> &records)
{
    std::array<int, 6> result{};
    result[0] = int(records.size());
    // Starts at 1 because every record passes `all`, already counted by the list's size. Chips
    // overlap: one record with status INVIATO and cliccato 1 adds to sent, read and clicked, so
    // the figures do not add up to the total.
    for (const RecipientRecord &record : records) {
        for (size_t i = 1; i < keys.size(); ++i)
            result[i] += passesFilter(record, keys[i]) ? 1 : 0;
    }
    return result;
}

}

namespace RecipientLogDates {

namespace {

struct StoredDateTime
{
    QDate date;
    QTime time;
};

// The date and time exactly as written: a zone, when there is one, is not applied.
std::optional<StoredDateTime> parseAsStored(const QString &text)
{
    // The time, its seconds, the fraction and the zone are each optional.
    // "2024-03-07T09:05:02.5+02:00" yields 09:05:02: the fraction and the offset are matched but
    // not captured.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*(\d{4,})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,]\d+)?)?)?(?:Z|[+-]\d{2}(?::?\d{2})?)?\s*$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    // A group that took no part is empty text and converts to 0, so a date alone reads as
    // midnight.
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    // The pattern checks digits only; "2023-02-30" matches it and is rejected here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return StoredDateTime{date, time};
}

QString formatted(const QString &text, const QString &timeFormat)
{
    // Text that fails to parse is returned untouched, surrounding blanks included.
    const auto parsed = parseAsStored(text);
    if (!parsed)
        return text;
    return QStringLiteral("%1/%2/%3 %4")
        .arg(parsed->date.day(), 2, 10, QLatin1Char('0'))
        .arg(parsed->date.month(), 2, 10, QLatin1Char('0'))
        .arg(parsed->date.year())
        .arg(parsed->time.toString(timeFormat));
}

}

QString formatDateTime(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return QStringLiteral("-");
    return formatted(*text, QStringLiteral("HH:mm:ss"));
}

QString formatDateShort(const QString &text)
{
    // Blank text comes back as it is, with no "-" as in formatDateTime.
    return formatted(text, QStringLiteral("HH:mm"));
}

}
