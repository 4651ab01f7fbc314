// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/contacts/contact_date_text.h"

#include <gtest/gtest.h>

namespace {

// A fixed today: 17 November 2026.
const QDate today(2026, 11, 17);

}

TEST(ContactDateText, typedTextIsReadByItsDigits)
{
    struct Row { const char *typed; const char *reference; const char *expected; };
    const Row rows[] = {
        {"", "", ""},
        {"d", "", "17/11/2026"},
        {"D", "", "17/11/2026"},
        {"1", "", "01/11/2026"},
        {"0105", "", "01/05/2026"},
        {"010190", "", "01/01/1990"},
        {"010150", "", "01/01/1950"},
        {"010149", "", "01/01/2049"},
        {"31-02-2023", "", "28/02/2023"},
        {"29-02-2024", "", "29/02/2024"},
        {"123", "", "12/03/2026"},
        {"345", "", "03/11/2026"},          // month 45 refused: day 3, today's month
        {"1/5/2024", "", "15/11/2024"},     // slashes count for nothing: six digits
        {"05/03/2024", "", "05/03/2024"},
        {"32-13-2020", "", "17/11/2020"},
        {"31-13-2021", "", "30/11/2021"},   // today's month, the day lowered to its length
        {"12345", "", "12345"},
        {"1234567", "", "1234567"},
        {"123456789", "", "123456789"},
        {"abc", "", "abc"},
        {"31", "15/04/2021", "30/04/2021"}, // the reference gives month and year
        {"5", "x/04/2021", "05/11/2026"},   // reading the reference stops at its first bad part
        {"5", "10/02/abc", "05/02/2026"},
        {"0101", "10/02/1800", "01/01/1800"}, // the reference is taken as it is
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.typed) + " / " + row.reference);
        EXPECT_EQ(ContactDateText::parseAndFormat(QString::fromUtf8(row.typed), today, QString::fromUtf8(row.reference)),
                  QString::fromUtf8(row.expected));
    }
}

TEST(ContactDateText, datesMoveByDaysAndMonths)
{
    struct Row { const char *text; int days, months; const char *expected; };
    const Row rows[] = {
        {"31/01/2024", 0, 1, "29/02/2024"},
        {"15/01/2024", 0, -1, "15/12/2023"},
        {"31/12/2024", 1, 0, "01/01/2025"},
        {"01/03/2024", -1, 0, "29/02/2024"},
        {"", 1, 0, "18/11/2026"},
        {"", 0, 1, "17/12/2026"},
        {"not a date", -1, 0, "16/11/2026"},
        {"31/04/2024", 0, 0, "01/05/2024"},  // out-of-range values roll over
        {"01/13/2024", 1, 0, "02/01/2025"},
        {"1/2", 1, 0, "18/11/2026"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(ContactDateText::adjust(QString::fromUtf8(row.text), row.days, row.months, today),
                  QString::fromUtf8(row.expected));
    }
    EXPECT_EQ(ContactDateText::adjust(QStringLiteral("31/01/2025"), 0, 1, today), QStringLiteral("28/02/2025"));
}
