// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/foundation/iso_dates.h"

#include <gtest/gtest.h>

namespace {

// Checks writing date-times as local ISO text and reading ISO text back. Two tables drive
// parameterised tests, one for each direction, and later tests join both directions and compare
// what comes back with what went in. A QDateTime stops at milliseconds, so the three digits after
// them travel beside it as a separate microsecond number, and a full comparison needs both parts.
struct FormatCase
{
    const char *name;
    QDateTime dateTime;
    int microsecond;
    const char *expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// the type. It makes a failure show the case name instead of raw bytes.
void PrintTo(const FormatCase &c, std::ostream *os) { *os << c.name; }

class IsoDatesFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(IsoDatesFormat, writesLocalTextWithoutZone)
{
    const FormatCase &c = GetParam();
    // The std::string conversion makes this a comparison of contents; two plain char pointers
    // would be compared by address.
    EXPECT_EQ(IsoDates::toIso(c.dateTime, c.microsecond).toStdString(), c.expected);
}

// The lambda turns each case name into part of the test name, so names must be unique within the
// table and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, IsoDatesFormat,
    ::testing::Values(
        FormatCase{"zeroMillisecondsAreWritten", QDateTime(QDate(2025, 3, 5), QTime(9, 7, 0)), 0,
                   "2025-03-05T09:07:00.000"},
        FormatCase{"millisecondsPadded", QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59, 7)), 0,
                   "2025-12-31T23:59:59.007"},
        FormatCase{"microsecondsOnlyWhenNotZero", QDateTime(QDate(2025, 3, 5), QTime(9, 7, 0, 120)),
                   45, "2025-03-05T09:07:00.120045"},
        FormatCase{"midnight", QDateTime(QDate(2024, 2, 29), QTime(0, 0)), 0,
                   "2024-02-29T00:00:00.000"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(IsoDates, utcInstantIsWrittenAsLocalWallClock)
{
    const QDateTime utc(QDate(2025, 3, 5), QTime(9, 7, 0), Qt::UTC);
    // Qt does the conversion for the expected text too, so the test holds in whatever zone it
    // runs: one hour east of UTC both sides say 10:07.
    const QString expected = utc.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    EXPECT_EQ(IsoDates::toIso(utc), expected);
}

// When valid is false, the last two fields are not looked at, because the test returns before
// comparing them.
struct ParseCase
{
    const char *name;
    const char *text;
    bool valid;
    QDateTime expected; // in local time
    int microsecond;
};

void PrintTo(const ParseCase &c, std::ostream *os) { *os << c.name; }

class IsoDatesParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(IsoDatesParse, readsAnyIsoText)
{
    const ParseCase &c = GetParam();
    const auto parsed = IsoDates::parseInstant(QString::fromUtf8(c.text));
    // ASSERT stops the test on a mismatch; otherwise the lines below could dereference an empty
    // optional.
    ASSERT_EQ(parsed.has_value(), c.valid);
    if (!c.valid)
        return;
    EXPECT_EQ(parsed->dateTime, c.expected) << parsed->dateTime.toString(Qt::ISODateWithMs).toStdString();
    // Equality of QDateTime compares instants, so a result left in UTC would pass the check above.
    // The local form has to be checked on its own.
    EXPECT_EQ(parsed->dateTime.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(parsed->microsecond, c.microsecond);
}

const QDateTime kLocal(QDate(2025, 3, 5), QTime(9, 7, 0), Qt::LocalTime);

// The fraction splits after its third digit: .1200459 gives 120 milliseconds and 45 microseconds,
// and the seventh digit is dropped, where rounding would give 46. The three cases with a zone all
// name 09:07 UTC: 11:07 less two hours, and 04:07 plus five.
INSTANTIATE_TEST_SUITE_P(
    Cases, IsoDatesParse,
    ::testing::Values(
        ParseCase{"ownForm", "2025-03-05T09:07:00.000", true, kLocal, 0},
        ParseCase{"microseconds", "2025-03-05T09:07:00.120045", true,
                  kLocal.addMSecs(120), 45},
        ParseCase{"longerFractionTruncated", "2025-03-05T09:07:00.1200459", true,
                  kLocal.addMSecs(120), 45},
        ParseCase{"noFraction", "2025-03-05T09:07:00", true, kLocal, 0},
        ParseCase{"noSeconds", "2025-03-05T09:07", true, kLocal, 0},
        ParseCase{"spaceSeparator", "2025-03-05 09:07:00", true, kLocal, 0},
        ParseCase{"dateOnlyIsLocalMidnight", "2025-03-05", true,
                  QDateTime(QDate(2025, 3, 5), QTime(0, 0), Qt::LocalTime), 0},
        ParseCase{"basicForm", "20250305T090700", true, kLocal, 0},
        ParseCase{"zuluConvertedToLocal", "2025-03-05T09:07:00Z", true,
                  QDateTime(QDate(2025, 3, 5), QTime(9, 7, 0), Qt::UTC).toLocalTime(), 0},
        ParseCase{"offsetConvertedToLocal", "2025-03-05T11:07:00+02:00", true,
                  QDateTime(QDate(2025, 3, 5), QTime(9, 7, 0), Qt::UTC).toLocalTime(), 0},
        ParseCase{"negativeOffsetWithoutColon", "2025-03-05T04:07:00-0500", true,
                  QDateTime(QDate(2025, 3, 5), QTime(9, 7, 0), Qt::UTC).toLocalTime(), 0},
        ParseCase{"empty", "", false, {}, 0},
        ParseCase{"garbage", "yesterday", false, {}, 0},
        ParseCase{"impossibleDate", "2025-02-30T10:00:00", false, {}, 0},
        ParseCase{"impossibleTime", "2025-02-03T25:00:00", false, {}, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// Whatever the reader accepts, the writer writes as text that the reader reads back to the same
// instant; an instant whose year would need a seventh digit is refused when read.
TEST(IsoDates, everyAcceptedDateIsWrittenAsTextThatReadsBackTheSame)
{
    struct Case
    {
        const char *text;
        std::optional<bool> accepted; // none: either way, as long as reading and writing agree
    };
    // The refused rows leave the six-digit years only once they are resolved: 24:00 on the last
    // day is midnight of year 1000000, 23:00 at -05:00 is 04:00 UTC on the next day, and midnight
    // at +14:00 is 10:00 UTC on the day before.
    const Case cases[] = {
        {"999999-12-31T24:00", false},
        {"999999-12-31T23:00:00-05:00", false},
        {"-999999-01-01T00:00:00+14:00", false},
        {"999999-12-31T23:59:59.999999", true},
        {"-999999-01-01T12:00:00", true},
        {"12345-06-07T08:09:10.5", true},
        {"-0044-03-15T12:00", true},
        {"0001-01-01T00:00", true},
        {"+2025-03-05T09:07", true},
        {"2024-12-31T24:00", true},
        {"2024-12-31T24:00Z", true},
        {"2025-03-30T02:30:00", std::nullopt}, // inside the spring-forward gap of the test zone
        {"2025-10-26T02:30:00", std::nullopt}, // inside the autumn overlap
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = IsoDates::parseInstant(QString::fromUtf8(c.text));
        if (c.accepted) {
            EXPECT_EQ(parsed.has_value(), *c.accepted);
        }
        // A refused text has nothing to write back, so a row without a fixed answer passes here
        // when it is refused.
        if (!parsed)
            continue;
        const QString written = IsoDates::toIso(*parsed);
        const auto reread = IsoDates::parseInstant(written);
        ASSERT_TRUE(reread.has_value()) << written.toStdString();
        EXPECT_EQ(reread->dateTime, parsed->dateTime) << written.toStdString();
        EXPECT_EQ(reread->microsecond, parsed->microsecond);
    }
}

TEST(IsoDates, theEndOfADayWithAZoneIsTheNextMidnightInThatZone)
{
    const auto parsed = IsoDates::parseInstant(QStringLiteral("2025-03-05T24:00:00Z"));
    ASSERT_TRUE(parsed.has_value());
    // The day must roll over in the zone of the text, before the change to local time.
    EXPECT_EQ(parsed->dateTime, QDateTime(QDate(2025, 3, 6), QTime(0, 0), Qt::UTC).toLocalTime());
}

TEST(IsoDates, writtenTextReadsBackToTheSameInstant)
{
    // The clock is read once and kept, since a second reading could differ by a millisecond.
    const QDateTime now = QDateTime::currentDateTime();
    const auto parsed = IsoDates::parseInstant(IsoDates::toIso(now, 321));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->dateTime, now);
    EXPECT_EQ(parsed->microsecond, 321);
}

}
