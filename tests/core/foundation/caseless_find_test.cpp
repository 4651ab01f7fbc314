// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/foundation/caseless_find.h"

#include <QString>
#include <gtest/gtest.h>

// The fast scan must find exactly what Qt's caseless search finds, folded letters included.
TEST(CaselessFind, findsWhatQtsCaselessSearchFinds)
{
    const struct
    {
        const char16_t *text;
        const char16_t *needle;
        qsizetype from;
        qsizetype expected;
    } cases[] = {
        {u"<p>x</BODY></body>", u"</body>", 0, 4},
        {u"<p>x</BODY></body>", u"</body>", 5, 11},
        {u"<p>x</BOD", u"</body>", 0, -1},           // cut off at the end
        {u"ab</body>", u"</body>", 2, 2},            // the whole rest of the text
        {u"ab</body>", u"</body>", 3, -1},
        {u"ab</body>", u"</body>", 40, -1},          // from past the end
        {u"<a HREF=\"x\" href='y'>", u"href=", 0, 3},
        {u"<a HREF=\"x\" href='y'>", u"href=", 4, 12},
        {u"<a hre", u"href=", 0, -1},
        {u"x\u212Abd <KBD>", u"<kbd", 0, 5},
        {u"<\u212Abd>", u"<kbd", 0, 0},               // a Kelvin sign folds to k
        {u"\u017Ftyle Style", u"style", 0, 0},        // the long s folds to s: Qt's own search
        {u"<\u00C9T\u00C9>", u"<\u00E9t\u00E9>", 0, 0},
        {u"\u00C9t\u00E9 \u00E9T\u00C9", u"\u00E9t\u00E9", 1, 4}, // a first letter beyond ASCII: Qt's own search
        {u"\n\n", u"\n", 1, 1},
        {u"", u"<a", 0, -1},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const QString needle = QString::fromUtf16(c.needle);
        EXPECT_EQ(findCaseless(text, needle, c.from), c.expected) << text.toStdString() << " / " << needle.toStdString();
        EXPECT_EQ(text.indexOf(needle, c.from, Qt::CaseInsensitive), c.expected) << "Qt: " << text.toStdString();
    }
}
