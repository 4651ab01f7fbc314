// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/foundation/app_path_service.h"
#include "core/foundation/preferences_service.h"
#include "core/foundation/app_exception.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Checks the settings service against real files in the application folder: settings.json for the
// user, global_settings.json for the global language, and the legacy setting.json. The service is
// one shared instance, so a test writes its files first and then calls reset() to have them
// loaded; a later reset() stands for a restart. The small helpers read and write the files
// directly, past the service, to show what is really on disk. The last test leaves the fixture
// aside and changes the process environment instead.
QString appFile(const QString &name)
{
    return AppPathService::getRootAppDirectory() + QLatin1Char('/') + name;
}

// A failed ASSERT leaves only this helper: the failure is recorded, but the calling test goes on.
// The return type has to stay void for ASSERT to compile.
void writeText(const QString &name, const QByteArray &text)
{
    QFile file(appFile(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The QFile destructor closes the file on return, so a reset() that follows reads the complete
    // text.
    file.write(text);
}

// A missing file and an empty one both give an empty array, which is why tests check for absence
// with QFile::exists.
QByteArray readText(const QString &name)
{
    QFile file(appFile(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every test starts from an empty application folder and freshly loaded settings.
class PreferencesServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Deletes the application folder under the current HOME with everything in it, so the
        // tests need a HOME that holds nothing worth keeping. The reset must come second, or it
        // would load the files left by the test before.
        QDir(AppPathService::getRootAppDirectory()).removeRecursively();
        prefs().reset();
    }
    static PreferencesService &prefs() { return PreferencesService::instance(); }
};

}

TEST_F(PreferencesServiceTest, firstStartHasNoValuesAndTheFirstSetterCreatesTheUserFile)
{
    EXPECT_FALSE(prefs().getString(QStringLiteral("app_language")));
    EXPECT_FALSE(prefs().getInt(QStringLiteral("window_width")));
    EXPECT_FALSE(prefs().getGlobalString());
    // Asking for values must not create the file; only the setter below does.
    EXPECT_FALSE(QFile::exists(appFile(QStringLiteral("settings.json"))));

    prefs().setString(QStringLiteral("theme_mode"), QStringLiteral("dark"));

    EXPECT_EQ(readText(QStringLiteral("settings.json")), QByteArray("{\n  \"theme_mode\": \"dark\"\n}"));
    EXPECT_FALSE(QFile::exists(appFile(QStringLiteral("global_settings.json"))));
}

TEST_F(PreferencesServiceTest, writesEveryTypeInKeyOrderWithTwoSpaceIndentation)
{
    // The keys are deliberately out of alphabetical order. The expected text below keeps z_first
    // in front even after its value changes, and new keys follow in the order they were set.
    writeText(QStringLiteral("settings.json"), R"({"z_first": "kept", "a_second": 1})");
    prefs().reset();

    prefs().setDouble(QStringLiteral("window_width"), 1280.5);
    prefs().setInt(QStringLiteral("ai_tokens"), 42);
    // setString also takes a bool and stores it as a JSON boolean, which getBool reads back.
    prefs().setString(QStringLiteral("auto_unsub_header"), true);
    prefs().setString(QStringLiteral("z_first"), "changed"); // a text literal stays a text
    // The .0 must survive in the file, so that the value stays a real number and doesn't turn into
    // an integer.
    prefs().setDouble(QStringLiteral("sidebar_width"), 260.0);

    EXPECT_EQ(readText(QStringLiteral("settings.json")), QByteArray(R"({
  "z_first": "changed",
  "a_second": 1,
  "window_width": 1280.5,
  "ai_tokens": 42,
  "auto_unsub_header": true,
  "sidebar_width": 260.0
})"));
    EXPECT_EQ(prefs().getBool(QStringLiteral("auto_unsub_header")), true);
    EXPECT_EQ(prefs().getDouble(QStringLiteral("sidebar_width")), 260.0);

    // What was written reads back the same after a restart.
    prefs().reset();
    EXPECT_EQ(prefs().getString(QStringLiteral("z_first")), QStringLiteral("changed"));
    EXPECT_EQ(prefs().getDouble(QStringLiteral("window_width")), 1280.5);
    EXPECT_EQ(prefs().getBool(QStringLiteral("auto_unsub_header")), true);
}

TEST_F(PreferencesServiceTest, consecutiveWritesLeaveTheFileHoldingTheLatestMap)
{
    for (int i = 0; i < 50; ++i)
        prefs().setInt(QStringLiteral("n"), i);
    prefs().setInt(QStringLiteral("m"), 7);
    // Dropping the values in memory makes the checks below depend on the file. An older map
    // written last would show up as a smaller n or a missing m.
    PreferencesService::instance().reset();
    EXPECT_EQ(prefs().getInt(QStringLiteral("n")), 49);
    EXPECT_EQ(prefs().getInt(QStringLiteral("m")), 7);
}

TEST_F(PreferencesServiceTest, legacyFileAloneIsMovedIntoPlace)
{
    writeText(QStringLiteral("setting.json"), R"({"theme_mode": "midnight"})");
    prefs().reset();
    EXPECT_EQ(prefs().getString(QStringLiteral("theme_mode")), QStringLiteral("midnight"));
    // The text is still on one line, without the indentation the setters write, so the file was
    // moved as it stood.
    EXPECT_EQ(readText(QStringLiteral("settings.json")), QByteArray(R"({"theme_mode": "midnight"})"));
    EXPECT_FALSE(QFile::exists(appFile(QStringLiteral("setting.json"))));
}

TEST_F(PreferencesServiceTest, legacyFileBesideTheCurrentOneIsDiscardedUnread)
{
    writeText(QStringLiteral("settings.json"), R"({"theme_mode": "light"})");
    writeText(QStringLiteral("setting.json"), R"({"theme_mode": "dark", "old": 1})");
    prefs().reset();
    EXPECT_EQ(prefs().getString(QStringLiteral("theme_mode")), QStringLiteral("light"));
    // The key exists only in the legacy file, so its absence shows that the two files are not
    // merged.
    EXPECT_FALSE(prefs().getInt(QStringLiteral("old")));
    EXPECT_FALSE(QFile::exists(appFile(QStringLiteral("setting.json"))));
}

TEST_F(PreferencesServiceTest, getIntConvertsWhatTheFileHolds)
{
    writeText(QStringLiteral("settings.json"), R"({
  "real": 1280.5, "negative_real": -3.9, "integer": 17, "text": "42", "spaced_text": " 8 ",
  "letters": "abc", "mixed": "12px", "flag": true, "list": [1], "huge": 1e300, "empty": ""
})");
    prefs().reset();
    // Real numbers are cut toward zero, so -3.9 gives -3. Text counts when all of it is a number
    // once outer spaces are removed: " 8 " gives 8, "12px" nothing. Booleans, lists, 1e300 and
    // absent keys give an empty optional and no exception.
    struct Row { const char *key; std::optional<qint64> expected; };
    const Row rows[] = {
        {"real", 1280}, {"negative_real", -3}, {"integer", 17}, {"text", 42}, {"spaced_text", 8},
        {"letters", std::nullopt}, {"mixed", std::nullopt}, {"flag", std::nullopt},
        {"list", std::nullopt}, {"huge", std::nullopt}, {"empty", std::nullopt}, {"absent", std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(prefs().getInt(QString::fromLatin1(row.key)), row.expected);
    }
}

TEST_F(PreferencesServiceTest, typedGettersRefuseAValueOfAnotherType)
{
    writeText(QStringLiteral("settings.json"), R"({"width": "wide", "flag": 1, "name": 3})");
    prefs().reset();
    // Unlike getInt, these getters throw when the key is present with another type; an empty
    // optional is kept for a key that is absent.
    EXPECT_THROW(prefs().getDouble(QStringLiteral("width")), AppException);
    EXPECT_THROW(prefs().getBool(QStringLiteral("flag")), AppException);
    EXPECT_THROW(prefs().getString(QStringLiteral("name")), AppException);
    EXPECT_EQ(prefs().getDouble(QStringLiteral("flag")), 1.0); // an integer is a number
}

TEST_F(PreferencesServiceTest, globalLanguageGoesOnlyToTheGlobalFile)
{
    prefs().setString(QStringLiteral("theme_mode"), QStringLiteral("dark"));
    const QByteArray userBefore = readText(QStringLiteral("settings.json"));

    prefs().setGlobalString(QStringLiteral("de"));

    EXPECT_EQ(readText(QStringLiteral("global_settings.json")), QByteArray("{\n  \"app_language\": \"de\"\n}"));
    EXPECT_EQ(readText(QStringLiteral("settings.json")), userBefore);
    EXPECT_EQ(prefs().getGlobalString(), QStringLiteral("de"));
    // The global file uses the same key name, but getString doesn't fall back to it.
    EXPECT_FALSE(prefs().getString(QStringLiteral("app_language")));
}

// A broken global file must not cost the user settings: they load, and setters still write.
TEST_F(PreferencesServiceTest, malformedGlobalFileStillLoadsAndWritesTheUserSettings)
{
    // Two kinds of damage: sound JSON whose root is a list instead of an object, and text that
    // doesn't parse at all.
    for (const QByteArray &global : {QByteArray(R"(["it"])"), QByteArray("{not json")}) {
        SCOPED_TRACE(global.toStdString());
        // Both files are written anew in each round, because the setters of the first round have
        // changed them.
        writeText(QStringLiteral("global_settings.json"), global);
        writeText(QStringLiteral("settings.json"), R"({"app_language": "fr"})");
        prefs().reset();

        EXPECT_EQ(prefs().getString(QStringLiteral("app_language")), QStringLiteral("fr"));
        EXPECT_FALSE(prefs().getGlobalString());
        EXPECT_TRUE(prefs().hasUserSettingsFile());
        prefs().setInt(QStringLiteral("ai_tokens"), 5);
        // The value that was loaded stands beside the new one, so the setter kept the user
        // settings and didn't start from an empty map.
        EXPECT_EQ(readText(QStringLiteral("settings.json")),
                  QByteArray("{\n  \"app_language\": \"fr\",\n  \"ai_tokens\": 5\n}"));

        // The next global write replaces the broken file with a sound one.
        prefs().setGlobalString(QStringLiteral("es"));
        EXPECT_EQ(readText(QStringLiteral("global_settings.json")), QByteArray("{\n  \"app_language\": \"es\"\n}"));
    }
}

// A broken user file gives empty settings; the first setter rewrites it with what was set since.
TEST_F(PreferencesServiceTest, malformedUserFileIsReplacedByTheFirstSetter)
{
    writeText(QStringLiteral("settings.json"), "[1, 2");
    writeText(QStringLiteral("global_settings.json"), R"({"app_language": "ja"})");
    prefs().reset();

    // The damage stays within one file: the global language loads although the user file is
    // broken.
    EXPECT_EQ(prefs().getGlobalString(), QStringLiteral("ja"));
    EXPECT_FALSE(prefs().getString(QStringLiteral("app_language")));
    prefs().setString(QStringLiteral("app_language"), QStringLiteral("ko"));
    EXPECT_EQ(readText(QStringLiteral("settings.json")), QByteArray("{\n  \"app_language\": \"ko\"\n}"));
}

TEST_F(PreferencesServiceTest, folderHelpersPointIntoTheApplicationFolder)
{
    const QString root = AppPathService::getRootAppDirectory();
    // The expectation is built from the home folder of the run, so it holds for whichever HOME is
    // set.
    EXPECT_EQ(root, QDir::homePath() + QStringLiteral("/.local/share/it.corvane.app"));
    EXPECT_EQ(prefs().getSettingsDirectory(), root);
    EXPECT_EQ(prefs().getProfileImageFile(), root + QStringLiteral("/profile_avatar.jpg"));
    EXPECT_EQ(AppPathService::getDatabasePath(), root + QStringLiteral("/corvane.db"));
}

TEST(AppPathService, unsetHomeGivesAFolderRelativeToTheWorkingFolder)
{
    // HOME and the working folder belong to the whole process, so both are saved here and put back
    // before the checks; later tests find their folder through them.
    const QByteArray home = qgetenv("HOME");
    const QString workingBefore = QDir::currentPath();
    QTemporaryDir working;
    ASSERT_TRUE(QDir::setCurrent(working.path()));
    qunsetenv("HOME");

    const QString root = AppPathService::getRootAppDirectory();

    qputenv("HOME", home);
    QDir::setCurrent(workingBefore);
    EXPECT_EQ(root, QStringLiteral(".local/share/it.corvane.app"));
    // The path is absolute because the working folder has been restored by now. It also shows that
    // asking for the folder creates it.
    EXPECT_TRUE(QDir(working.path() + QStringLiteral("/.local/share/it.corvane.app")).exists());
}
