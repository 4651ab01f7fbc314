// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/mail/html_nesting.h"

#include <gtest/gtest.h>

namespace {

QString repeated(const char *text, int times)
{
    return QString::fromUtf8(text).repeated(times);
}

}

// Markup within the depth passes untouched, also where elements close themselves the way
// HTML parsers close them (a new paragraph, list item or cell ends the previous one).
TEST(HtmlNesting, markupWithinTheDepthIsKept)
{
    const QString rows[] = {
        repeated("<div>", 10) + QStringLiteral("x") + repeated("</div>", 10),
        repeated("<p>uno", 500),
        QStringLiteral("<ul>") + repeated("<li>voce", 500) + QStringLiteral("</ul>"),
        repeated("<table><tr><td>a<td>b", 1) + repeated("<tr><td>c", 500),
        repeated("<br><img src=x><hr>", 500),
        repeated("<b>x</b>", 500),
        QStringLiteral("<div title=\"a>b\">x</div>") + repeated("<!-- <div> -->", 500),
        QStringLiteral("<script>") + repeated("<div>", 500) + QStringLiteral("</script>"),
        QStringLiteral("<p>a<div>b</div>").repeated(500),
        QStringLiteral("a < b > c <1> </>"),
    };
    for (const QString &html : rows) {
        SCOPED_TRACE(html.left(60).toStdString());
        EXPECT_EQ(HtmlNesting::flatten(html, 20), html);
    }
}

// Deeper start tags go with their end tags; every text stays.
TEST(HtmlNesting, deeperElementsAreDroppedWithTheirEndTags)
{
    const struct {
        const char *name;
        QString html;
        QString flattened;
    } rows[] = {
        {"nested blocks", repeated("<div>", 8) + QStringLiteral("x") + repeated("</div>", 8),
         repeated("<div>", 3) + QStringLiteral("x") + repeated("</div>", 3)},
        {"nested lists", repeated("<ul><li>a", 3), QStringLiteral("<ul><li>a<ul>aa")},
        {"unclosed formatting", repeated("<b class=\"k\">t", 5), repeated("<b class=\"k\">t", 3) + QStringLiteral("tt")},
        {"mixed case end tags", QStringLiteral("<I><I><I><I>x</I></I></I></I>y"), QStringLiteral("<I><I><I>x</I></I></I>y")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(HtmlNesting::flatten(row.html, 3).toStdString(), row.flattened.toStdString());
    }
}

// Whatever the markup, what comes out nests no deeper than asked, with at most a dozen
// formatting elements left open, and keeps every text; the pass is linear: 1 MB of each kind
// takes a moment.
TEST(HtmlNesting, hostileMarkupComesOutWithinTheDepth)
{
    const struct {
        const char *unit;
        const char *opening;
        qsizetype kept;
    } rows[] = {
        {"<ul><li>§", "<ul>", 50}, // each list holds the next in an item
        {"<div>§", "<div>", 100},
        {"<b class=x>§", "<b ", 100},
        {"<table><tr><td>§", "<table>", 34}, // table, row and cell per level
        {"<div><b class=%1>§</div>", "<b ", 12}, // formatting left open, kept active
        {"<p><i id=%1>§", "<i ", 12},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.unit);
        const QString unit = QString::fromUtf8(row.unit);
        QString html;
        for (int i = 0; html.size() < 1024 * 1024; ++i)
            html += unit.contains(QLatin1String("%1")) ? unit.arg(i) : unit;
        const QString flat = HtmlNesting::flatten(html, 100);
        EXPECT_EQ(flat.count(QLatin1String(row.opening)), row.kept);
        EXPECT_EQ(flat.count(QChar(0xA7)), html.count(QChar(0xA7)));
    }
}
