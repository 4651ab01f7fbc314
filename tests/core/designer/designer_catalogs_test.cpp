// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/designer/contact_variables.h"
#include "core/designer/emoji_catalog.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// Checks two fixed catalogs, the emoji and the contact placeholders, together with the searches
// over them. The sizes are pinned, so adding or removing an entry means changing the numbers here.
// Search results are compared as ordered lists, which makes the order of the catalog part of what
// is tested. This helper turns one spaced string into such a list, and skipping empty parts lets
// "" stand for no result.
QStringList split(const char *emoji)
{
    return QString::fromUtf8(emoji).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

TEST(EmojiCatalogTest, categoriesHoldTheirEmojiOnceEachAndEveryKeywordEmojiIsOffered)
{
    const auto &categories = EmojiCatalog::categories();
    ASSERT_EQ(categories.size(), 5);
    QList<qsizetype> sizes;
    QSet<QString> all;
    qsizetype total = 0;
    for (const auto &category : categories) {
        sizes.append(category.emoji.size());
        total += category.emoji.size();
        for (const QString &emoji : category.emoji)
            all.insert(emoji);
    }
    EXPECT_EQ(sizes, (QList<qsizetype>{50, 79, 43, 60, 70}));
    EXPECT_EQ(total, 302);
    // The categories have 302 entries but only 277 different emoji, so 25 entries repeat one that
    // is already there.
    EXPECT_EQ(all.size(), 277);
    EXPECT_EQ(EmojiCatalog::keywords().size(), 51);
    // A keyword row whose emoji is in no category would offer something the categories do not
    // show.
    for (const auto &row : EmojiCatalog::keywords())
        EXPECT_TRUE(all.contains(row.emoji)) << row.emoji.toStdString();
    // The red heart with its variation selector is one entry.
    EXPECT_EQ(categories[4].emoji.first(), QStringLiteral("\u2764\uFE0F"));
}

TEST(EmojiCatalogTest, searchFindsByEmojiThenByKeywordEachOnce)
{
    const std::pair<const char *, const char *> cases[] = {
        {"freccia", "➡️ ⬅️ ⬆️ ⬇️"},
        {"OK", "👍 ✅"},
        {"  ok  ", "👍 ✅"},
        {"no", "🚀 ✨ 📢 📣 🏷️ 🔔 💥 📞 👎 ❌ ℹ️"},
        {"stella brillante", "⭐ 🌟"},
        {"💡", "💡"},                       // in two categories, listed once
        {"zzzqqq", ""},
    };
    // The index 3 is the selected category. "OK" and "  ok  " give the same result, so letter case
    // and outer spaces do not matter.
    for (const auto &[query, expected] : cases)
        EXPECT_EQ(EmojiCatalog::filtered(QString::fromUtf8(query), 3), split(expected)) << query;
    // A blank search shows the selected category.
    EXPECT_EQ(EmojiCatalog::filtered(QStringLiteral("   "), 2), EmojiCatalog::categories()[2].emoji);
    // A null string counts as blank too, and the first category has 50 entries.
    EXPECT_EQ(EmojiCatalog::filtered(QString(), 0).size(), 50);
}

// Keeps the order in which the filter returns its items, so the tests can check order as well as
// content.
QStringList placeholders(const QString &query, const QString &category)
{
    QStringList out;
    for (const auto &item : ContactVariables::filtered(query, category))
        out.append(item.placeholder);
    return out;
}

TEST(ContactVariablesTest, filterByCategoryAndByLabelPlaceholderOrDescription)
{
    ASSERT_EQ(ContactVariables::all().size(), 30);
    // "Tutti" sets no limit on the category: 8 + 6 + 15 + 1 from the four categories below make
    // the 30.
    EXPECT_EQ(placeholders({}, QStringLiteral("Tutti")).size(), 30);
    EXPECT_EQ(placeholders({}, QStringLiteral("Anagrafica")).size(), 8);
    EXPECT_EQ(placeholders({}, QStringLiteral("Recapiti")).size(), 6);
    EXPECT_EQ(placeholders({}, QStringLiteral("Personalizzati")).size(), 15);
    EXPECT_EQ(placeholders({}, QStringLiteral("Speciali")), QStringList{QStringLiteral("{{LINK_DISISCRIZIONE}}")});
    EXPECT_EQ(placeholders(QStringLiteral("  EMAIL "), QStringLiteral("Tutti")), QStringList{QStringLiteral("{{EMAIL}}")});
    EXPECT_EQ(placeholders(QStringLiteral("link"), QStringLiteral("Tutti")), QStringList{QStringLiteral("{{LINK_DISISCRIZIONE}}")});
    // Both conditions must hold: "link" does find an entry, but not in this category.
    EXPECT_TRUE(placeholders(QStringLiteral("link"), QStringLiteral("Anagrafica")).isEmpty());
    EXPECT_EQ(placeholders(QStringLiteral("nascita"), QStringLiteral("Tutti")), QStringList{QStringLiteral("{{DATA_NASCITA}}")});
    // The last two placeholders do not contain "nome", so they are found through their label or
    // description.
    EXPECT_EQ(placeholders(QStringLiteral("nome"), QStringLiteral("Tutti")),
              (QStringList{QStringLiteral("{{NOME}}"), QStringLiteral("{{COGNOME}}"), QStringLiteral("{{RAGIONE_SOCIALE}}"),
                           QStringLiteral("{{PROVINCIA}}")}));
    const QStringList pers = placeholders(QStringLiteral("pers"), QStringLiteral("Tutti"));
    EXPECT_EQ(pers.size(), 16);
    // The catalog order puts the unsubscribe link last; "pers" is not in its placeholder, so
    // another of its texts matches.
    EXPECT_EQ(pers.last(), QStringLiteral("{{LINK_DISISCRIZIONE}}"));
}

}
