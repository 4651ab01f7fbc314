// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/contacts/countries_data.h"
#include "core/l10n/i18n.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// Checks the country list, its lookup by Italian name and its search, which also looks at
// translated names. Translations live in the I18n singleton, so a test that searches first creates
// a Tables object, whose lifetime bounds the installed table. Search results are reduced to their
// stored names for comparison with plain string lists.
QStringList names(const QList<CountriesData::Country> &countries)
{
    QStringList list;
    for (const CountriesData::Country &country : countries)
        list.append(country.name);
    return list;
}

// Installs translation tables for one test and takes them away again.
struct Tables
{
    // Must be held in a named variable, since a temporary would remove the table again at once.
    // The destructor also runs when a failed ASSERT leaves the test early.
    explicit Tables(I18n::Table table) { I18n::instance().setTables(std::move(table), {}); }
    ~Tables() { I18n::instance().setTables({}, {}); }
};

}

TEST(CountriesData, theListHoldsEveryMemberStateOnceInItsOrder)
{
    const auto &all = CountriesData::countries();
    ASSERT_EQ(all.size(), 194);
    EXPECT_EQ(all.first().code, QStringLiteral("AF"));
    EXPECT_EQ(all.last().code, QStringLiteral("ZW"));
    QSet<QString> codes, seen;
    for (const auto &country : all) {
        codes.insert(country.code);
        seen.insert(country.name);
        EXPECT_EQ(country.code.size(), 2);
        EXPECT_EQ(country.code, country.code.toUpper());
    }
    EXPECT_EQ(codes.size(), 194);
    EXPECT_EQ(seen.size(), 194);
    EXPECT_EQ(CountriesData::byName(QStringLiteral("germania"))->code, QStringLiteral("DE"));
    EXPECT_EQ(CountriesData::byName(QStringLiteral("Città del Vaticano"))->code, QStringLiteral("VA"));
    // Lookup ignores case but takes only the stored Italian name, not the English name or the
    // code.
    EXPECT_FALSE(CountriesData::byName(QStringLiteral("Germany")));
    EXPECT_FALSE(CountriesData::byName(QStringLiteral("DE")));
}

TEST(CountriesData, searchesKeepTheListOrder)
{
    // An empty table makes the shown names Italian, so the counts below do not depend on a
    // translation.
    Tables italian({});
    EXPECT_EQ(CountriesData::filter(QString()).size(), 194);
    const QStringList it = names(CountriesData::filter(QStringLiteral("it")));
    ASSERT_EQ(it.size(), 14);
    EXPECT_EQ(it.first(), QStringLiteral("Egitto"));
    // The list is not alphabetical by Italian name: Città del Vaticano, code VA, comes after
    // Italia.
    EXPECT_EQ(it.last(), QStringLiteral("Città del Vaticano"));
    EXPECT_TRUE(it.contains(QStringLiteral("Italia")));
    const QStringList de = names(CountriesData::filter(QStringLiteral("DE")));
    EXPECT_EQ(de.size(), 9);
    EXPECT_TRUE(de.contains(QStringLiteral("Germania")));
    EXPECT_TRUE(de.contains(QStringLiteral("Bangladesh")));
    // The leading blank is part of the search and is not trimmed, so only names with a later word
    // starting in "ma" match.
    EXPECT_EQ(names(CountriesData::filter(QStringLiteral(" ma"))),
              (QStringList{QStringLiteral("Isole Marshall"), QStringLiteral("San Marino")}));
    EXPECT_TRUE(CountriesData::filter(QStringLiteral("xx")).isEmpty());
}

TEST(CountriesData, theShownNameIsTheTranslationAndTheSearchFindsIt)
{
    Tables english({{QStringLiteral("Germania"), QStringLiteral("Germany")}});
    const QList<CountriesData::Country> found = CountriesData::filter(QStringLiteral("germany"));
    ASSERT_EQ(found.size(), 1);
    // The record keeps its Italian name even when the translation matched; displayName()
    // translates it on demand.
    EXPECT_EQ(found.first().name, QStringLiteral("Germania"));
    EXPECT_EQ(CountriesData::displayName(found.first()), QStringLiteral("Germany"));
    // A name without a translation shows in Italian.
    EXPECT_EQ(CountriesData::displayName(*CountriesData::byName(QStringLiteral("Italia"))), QStringLiteral("Italia"));
}
