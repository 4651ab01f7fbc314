// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/foundation/count_format.h"

#include <gtest/gtest.h>

// Checks digit grouping through a table of counts: the dot appears from 1000 up, 100000 gets no
// leading dot, and the minus sign of -2500 isn't counted as a digit.
TEST(CountFormat, groupsOfThreeDigitsFromTheRightGetADot)
{
    const struct
    {
        qint64 count;
        const char *shown;
    } cases[] = {{0, "0"},          {999, "999"},         {1000, "1.000"},      {1234, "1.234"},
                 {12345, "12.345"}, {100000, "100.000"}, {1234567, "1.234.567"}, {-2500, "-2.500"}};
    for (const auto &c : cases)
        EXPECT_EQ(CountFormat::grouped(c.count), QString::fromLatin1(c.shown)) << c.count;
}
