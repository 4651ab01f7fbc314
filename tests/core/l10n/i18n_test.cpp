// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/l10n/i18n.h"
#include "core/foundation/app_path_service.h"
#include "core/foundation/preferences_service.h"
#include "core/foundation/assets.h"
#include "support/test_env.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Checks how a text finds its translation, how system locales map onto the supported languages,
// and which language is chosen at start. I18n, Assets and PreferencesService hold state for the
// whole process, so the fixtures point them at test data before a test and put them back
// afterwards. Tables are read on load, so the asset directory has to be set first. The helper here
// dereferences the lookup result unchecked and takes only codes that the table knows.
AppLanguage language(const char *code)
{
    return *AppLanguages::byCode(QString::fromLatin1(code));
}

// Translation tables come from a small fixture set of assets; the shipped ones are restored after.
class I18nTest : public ::testing::Test
{
protected:
    void SetUp() override { Assets::setDirectory(TestEnv::fixturePath(QStringLiteral("l10n_assets"))); }
    void TearDown() override
    {
        // The directory goes back before Italian is loaded, so that no fixture table stays current
        // for the tests that follow.
        Assets::setDirectory(TestEnv::assetsDir());
        I18n::instance().load(language("it"));
    }
};

}

TEST_F(I18nTest, lookupFallsBackFromTheLanguageToEnglishToItalian)
{
    struct Row { const char *name; const char *language; const char *text; const char *expected; };
    // Each row names the rule it proves. A key missing from the German table, for instance, goes
    // to the English one, and a text that English lacks too comes back as the Italian source.
    const Row rows[] = {
        {"italian shows the source and reads no asset", "it", "Lingua", "Lingua"},
        {"english uses its own table", "en", "Lingua", "Language"},
        {"english without the key shows italian", "en", "Solo tedesco", "Solo tedesco"},
        {"german uses its own table", "de", "Lingua", "Sprache"},
        {"german lacking a key shows english", "de", "È disponibile la nuova versione {version} di Corvane.",
         "Version {version} of Corvane is available."},
        {"an empty translation is ignored", "de", "Scarica", "Download"},
        {"a value that is not text is ignored", "en", "Ignorato", "Ignorato"},
        {"a malformed file counts as empty", "fr", "Lingua", "Language"},
        {"a file that is not an object counts as empty", "pl", "Lingua", "Language"},
        {"a missing file counts as empty", "sv", "Scarica", "Download"},
        {"english never falls back to a second table", "en", "Solo tedesco", "Solo tedesco"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        I18n::instance().load(language(row.language));
        // The requested language stays current even when its file is malformed, no object or
        // missing, as in the fr, pl and sv rows.
        EXPECT_EQ(I18n::instance().currentLanguage().code, QString::fromLatin1(row.language));
        // The texts hold accented letters and are themselves the lookup keys, so reading them as
        // Latin-1 would miss the table.
        EXPECT_EQ(I18n::tr(QString::fromUtf8(row.text)), QString::fromUtf8(row.expected));
    }
}

TEST_F(I18nTest, placeholdersAreFilledAfterTheLookup)
{
    I18n::instance().load(language("en"));
    // The key is the text with its placeholder unfilled; with 5.1 already put in, it would no
    // longer match any entry.
    const QString pattern = QStringLiteral("È disponibile la nuova versione {version} di Corvane.");
    EXPECT_EQ(I18n::tr(pattern, {{QStringLiteral("version"), QStringLiteral("5.1")}}),
              QStringLiteral("Version 5.1 of Corvane is available."));
    EXPECT_EQ(I18n::tr(pattern), QStringLiteral("Version {version} of Corvane is available."));
    // A null value still counts as given and fills in as nothing, which leaves the two spaces.
    EXPECT_EQ(I18n::tr(pattern, {{QStringLiteral("version"), QString()}}),
              QStringLiteral("Version  of Corvane is available."));
    // Plain substitutions in order: a value holding a later placeholder is filled too.
    EXPECT_EQ(I18n::tr(QStringLiteral("{a} e {b}"), {{QStringLiteral("a"), QStringLiteral("{b}")},
                                                      {QStringLiteral("b"), QStringLiteral("x")}}),
              QStringLiteral("x e x"));
    // Every occurrence of a given name is replaced, and a name without a value stays as it is.
    EXPECT_EQ(I18n::tr(QStringLiteral("{a} {a} {c}"), {{QStringLiteral("a"), QStringLiteral("1")}}),
              QStringLiteral("1 1 {c}"));
}

TEST(AppLanguages, systemLocalesMapOntoTheTable)
{
    struct Row { const char *locale; const char *expected; };
    // A full match with region wins over the bare language: nl_BE keeps its own entry while fr_BE
    // becomes fr. Norwegian and Filipino locales are mapped to the table's codes, and a language
    // outside the table gives English.
    const Row rows[] = {
        {"nb_NO", "no"}, {"nn_NO", "no"}, {"fil_PH", "tl"}, {"nl_BE", "nl_BE"}, {"nl_NL", "nl"},
        {"pt_BR", "pt"}, {"zh_TW", "zh"}, {"de_AT", "de"}, {"it_CH", "it"}, {"da_DK", "en"},
        {"fr_BE", "fr"}, {"C", "en"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.locale);
        EXPECT_EQ(AppLanguages::fromSystemLocale(QLocale(QString::fromLatin1(row.locale))).code,
                  QString::fromLatin1(row.expected));
    }
}

TEST(AppLanguages, tableLookupIsExactAndKeepsMenuOrder)
{
    // Stops the test if the size is wrong, before the first and last entries are used.
    ASSERT_EQ(AppLanguages::all().size(), 31);
    EXPECT_EQ(AppLanguages::all().first().code, QStringLiteral("it"));
    EXPECT_EQ(AppLanguages::all().last().code, QStringLiteral("fi"));
    EXPECT_FALSE(AppLanguages::byCode(QStringLiteral("NL_be")));
    EXPECT_FALSE(AppLanguages::byCode(std::nullopt));
    // The region shows in three forms: BE for the flag, NL-BE with a hyphen for the label, nl_BE
    // with an underscore for the locale.
    const AppLanguage flemish = *AppLanguages::byCode(QStringLiteral("nl_BE"));
    EXPECT_EQ(flemish.flagCountryCode, QStringLiteral("BE"));
    EXPECT_EQ(flemish.shortLabel, QStringLiteral("NL-BE"));
    EXPECT_EQ(flemish.locale().name(), QStringLiteral("nl_BE"));
    EXPECT_EQ(AppLanguages::supportedLocales().size(), 31);
}

// Both hooks delete the app directory with all its contents, so a test run must have it point to a
// throwaway place.
class PreferredLanguageTest : public ::testing::Test
{
protected:
    void SetUp() override { QDir(AppPathService::getRootAppDirectory()).removeRecursively(); }
    void TearDown() override
    {
        QDir(AppPathService::getRootAppDirectory()).removeRecursively();
        PreferencesService::instance().reset();
    }
    // Stores the two choices as an earlier session would have left them; a null argument leaves
    // that choice unwritten.
    static void start(const QString &user, const QString &global)
    {
        QDir().mkpath(AppPathService::getRootAppDirectory());
        PreferencesService::instance().reset();
        if (!user.isNull())
            PreferencesService::instance().setString(QStringLiteral("app_language"), user);
        if (!global.isNull())
            PreferencesService::instance().setGlobalString(global);
        // The choices must survive this reset, so the language is resolved from what was stored
        // and not from values still held in memory.
        PreferencesService::instance().reset();
    }
};

TEST_F(PreferredLanguageTest, userChoiceThenGlobalChoiceThenSystem)
{
    start(QStringLiteral("nl_BE"), QStringLiteral("de"));
    EXPECT_EQ(I18n::instance().resolvePreferredLanguage().code, QStringLiteral("nl_BE"));

    // An unknown user code does not end the search, it passes the turn to the global choice.
    start(QStringLiteral("xx"), QStringLiteral("de"));
    EXPECT_EQ(I18n::instance().resolvePreferredLanguage().code, QStringLiteral("de"));

    // The lookup is exact, so NL_be counts as unknown too. The expected code is worked out from
    // the machine's own locale, which lets the test pass whatever that is.
    start(QStringLiteral("NL_be"), QStringLiteral("klingon"));
    EXPECT_EQ(I18n::instance().resolvePreferredLanguage().code,
              AppLanguages::fromSystemLocale(QLocale::system()).code);
}
