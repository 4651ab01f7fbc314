// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/l10n/i18n.h"
#include "core/state/locale_notifier.h"
#include "core/foundation/app_path_service.h"
#include "core/foundation/preferences_service.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The lookup result is dereferenced without a check, so the code must be one that AppLanguages
// knows.
AppLanguage language(const char *code)
{
    return *AppLanguages::byCode(QString::fromLatin1(code));
}

// Returns the raw bytes of a file in the application directory. A file that cannot be opened gives
// an empty array, the same as an empty file, and the tests read that as "nothing stored yet".
QByteArray settingsText(const char *name)
{
    QFile file(AppPathService::getRootAppDirectory() + QLatin1Char('/') + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class LocaleNotifierTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The preferences and the translation tables are singletons that outlive a test. The files
        // are removed before the preferences are reset, and Italian is loaded last, so a test
        // starts without stored settings and in a known language.
        QDir(AppPathService::getRootAppDirectory()).removeRecursively();
        PreferencesService::instance().reset();
        I18n::instance().load(language("it"));
    }
    // Puts Italian back for whatever test runs next in the same process.
    void TearDown() override { I18n::instance().load(language("it")); }
    PreferencesService &prefs = PreferencesService::instance();
};

}

TEST_F(LocaleNotifierTest, choosingALanguageSwitchesTheTablesAndStoresItInBothFiles)
{
    ProviderScope scope;
    LocaleNotifier &locale = scope.read(localeProvider);
    EXPECT_EQ(locale.state().code, QStringLiteral("it"));
    int changes = 0;
    QObject::connect(&locale, &Notifier::changed, [&] { ++changes; });

    locale.setLanguage(language("en"));

    // One choice gives one signal, although it changes the tables and two files.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(locale.state().code, QStringLiteral("en"));
    EXPECT_EQ(I18n::tr(QStringLiteral("Lingua")), QStringLiteral("Language"));
    // The comparison is byte for byte: two blanks of indentation and no line break at the end.
    EXPECT_EQ(settingsText("settings.json"), QByteArray("{\n  \"app_language\": \"en\"\n}"));
    EXPECT_EQ(settingsText("global_settings.json"), QByteArray("{\n  \"app_language\": \"en\"\n}"));
    // The settings were available, so the choice was stored directly and nothing is left waiting.
    EXPECT_FALSE(locale.pendingLanguage());
}

TEST_F(LocaleNotifierTest, aChoiceMadeBeforeTheSettingsAreLoadedIsStoredWhenTheyAre)
{
    prefs.clear(); // the settings are not loaded yet
    // Built directly on the two services and not through a scope, so the test decides when the
    // preferences are read again.
    LocaleNotifier locale(I18n::instance(), prefs);
    locale.setLanguage(language("de"));
    EXPECT_EQ(locale.pendingLanguage()->code, QStringLiteral("de"));
    // The choice is held in memory: writing now would create a settings file before the existing
    // one had been read.
    EXPECT_TRUE(settingsText("settings.json").isEmpty());

    // The settings arrive (holding another choice); the pending choice wins and is written.
    QFile file(AppPathService::getRootAppDirectory() + QStringLiteral("/settings.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"app_language": "fr"})");
    file.close();
    // init() must come first, as it brings in the file with "fr". reloadFromPreferences() then
    // finds "de" waiting, keeps it, writes it over "fr" and clears the pending choice.
    prefs.init();
    locale.reloadFromPreferences();

    EXPECT_FALSE(locale.pendingLanguage());
    EXPECT_EQ(locale.state().code, QStringLiteral("de"));
    EXPECT_EQ(prefs.getString(QStringLiteral("app_language")), QStringLiteral("de"));
    EXPECT_EQ(settingsText("settings.json"), QByteArray("{\n  \"app_language\": \"de\"\n}"));
}

TEST_F(LocaleNotifierTest, reloadAppliesTheStoredLanguageOnlyWhenItDiffers)
{
    LocaleNotifier locale(I18n::instance(), prefs);
    int changes = 0;
    QObject::connect(&locale, &Notifier::changed, [&] { ++changes; });

    // Changes the stored value without telling the container, which notices it at the reload. The
    // value equals the current language, so that reload publishes nothing.
    prefs.setString(QStringLiteral("app_language"), QStringLiteral("it"));
    locale.reloadFromPreferences();
    EXPECT_EQ(changes, 0);

    prefs.setString(QStringLiteral("app_language"), QStringLiteral("nl_BE"));
    locale.reloadFromPreferences();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(locale.state().shortLabel, QStringLiteral("NL-BE"));
    // The translation tables must follow the state, or the texts would stay in the previous
    // language.
    EXPECT_EQ(I18n::instance().currentLanguage().code, QStringLiteral("nl_BE"));
}
