// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QImage>
#include <QRegularExpression>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "core/foundation/app_path_service.h"
#include "core/foundation/preferences_service.h"
#include "core/foundation/assets.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/theme_controller.h"

namespace {

std::string hex(const QColor &c)
{
    return c.name(QColor::HexArgb).toUpper().toStdString();
}

struct HelperRow
{
    const char *name;
    QColor (*helper)(const ThemeData &);
    QRgb light, dark, midnight;
};

const HelperRow kHelpers[] = {
    {"borderColor", &AppTheme::borderColor, 0xFFE2E8F0, 0xFF2E2E32, 0xFF334155},
    {"subHeaderColor", &AppTheme::subHeaderColor, 0xFFF8FAFC, 0xFF18181B, 0xFF1E293B},
    {"cardBackgroundColor", &AppTheme::cardBackgroundColor, 0xFFFFFFFF, 0xFF1F1F23, 0xFF1E293B},
    {"topbarColor", &AppTheme::topbarColor, 0xFFFFFFFF, 0xFF18181B, 0xFF0F172A},
    {"dialogHeaderColor", &AppTheme::dialogHeaderColor, 0xFF3B82F6, 0xFF18181B, 0xFF0F172A},
    {"dropdownBackgroundColor", &AppTheme::dropdownBackgroundColor, 0xFFFFFFFF, 0xFF18181B, 0xFF1E293B},
    {"tableRowOddColor", &AppTheme::tableRowOddColor, 0xFFFFFFFF, 0xFF141416, 0xFF090D16},
    {"tableRowEvenColor", &AppTheme::tableRowEvenColor, 0xFFF8FAFC, 0xFF18181B, 0xFF0E1624},
    {"disabledButtonForeground", &AppTheme::disabledButtonForeground, 0xFF9E9E9E, 0xFF71717A, 0xFF64748B},
    {"disabledButtonBackground", &AppTheme::disabledButtonBackground, 0xFFE0E0E0, 0xFF27272A, 0xFF334155},
    {"sidebarSelectedColor", &AppTheme::sidebarSelectedColor, 0xFFE2E8F0, 0xFF27272A, 0xFF1E293B},
    {"sidebarBackgroundColor", &AppTheme::sidebarBackgroundColor, 0xFFF1F5F9, 0xFF141416, 0xFF020617},
};

// Each test starts with no settings file and the light theme on screen.
class ThemeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir(AppPathService::getRootAppDirectory()).removeRecursively();
        PreferencesService::instance().reset();
        AppTheme::install(AppTheme::lightTheme());
    }
    static std::optional<QString> stored()
    {
        PreferencesService::instance().reset(); // read back from the file, not from memory
        return PreferencesService::instance().getString(QStringLiteral("theme_mode"));
    }
};

}

// Every helper, for each theme; dark and midnight share a brightness but not their colours.
TEST_F(ThemeTest, helperColoursPerTheme)
{
    const ThemeData light = AppTheme::lightTheme();
    const ThemeData dark = AppTheme::darkTheme();
    const ThemeData midnight = AppTheme::midnightTheme();
    for (const HelperRow &row : kHelpers) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(hex(row.helper(light)), hex(QColor::fromRgba(row.light)));
        EXPECT_EQ(hex(row.helper(dark)), hex(QColor::fromRgba(row.dark)));
        EXPECT_EQ(hex(row.helper(midnight)), hex(QColor::fromRgba(row.midnight)));
        EXPECT_NE(hex(row.helper(dark)), hex(row.helper(midnight)));
    }
}

// Midnight is told apart from dark by its page background, or else by its surface.
TEST_F(ThemeTest, midnightIsRecognisedByItsBackgroundOrSurface)
{
    EXPECT_FALSE(AppTheme::isMidnight(AppTheme::lightTheme()));
    EXPECT_FALSE(AppTheme::isMidnight(AppTheme::darkTheme()));
    EXPECT_TRUE(AppTheme::isMidnight(AppTheme::midnightTheme()));

    ThemeData surfaceOnly = AppTheme::darkTheme();
    surfaceOnly.scheme.surface = 0xFF0F172A;
    EXPECT_TRUE(AppTheme::isMidnight(surfaceOnly));

    // A light theme with the midnight background is still light.
    ThemeData lightWithMidnightPage = AppTheme::lightTheme();
    lightWithMidnightPage.pageBackground = QColor::fromRgba(0xFF0F172A);
    EXPECT_FALSE(AppTheme::isMidnight(lightWithMidnightPage));
}

// The roles the themes fix stay as given on top of the generated scheme.
TEST_F(ThemeTest, explicitSchemeRolesOverrideTheGeneratedOnes)
{
    struct Row
    {
        const char *name;
        ThemeData theme;
        Argb primary, secondary, surface, container;
    } rows[] = {
        {"light", AppTheme::lightTheme(), 0xFF1E3A8A, 0xFF3B82F6, 0xFFF8FAFC, 0xFFFFFFFF},
        {"dark", AppTheme::darkTheme(), 0xFF3B82F6, 0xFF60A5FA, 0xFF18181B, 0xFF1F1F23},
        {"midnight", AppTheme::midnightTheme(), 0xFF3B82F6, 0xFF3B82F6, 0xFF0F172A, 0xFF1E293B},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.theme.scheme.primary, row.primary);
        EXPECT_EQ(row.theme.scheme.secondary, row.secondary);
        EXPECT_EQ(row.theme.scheme.surface, row.surface);
        EXPECT_EQ(row.theme.scheme.surfaceContainer, row.container);
        EXPECT_EQ(row.theme.scheme.error, 0xFFEF4444u);
    }
    // The light theme leaves surface container high to the generator: a near-white neutral.
    EXPECT_NE(AppTheme::lightTheme().scheme.surfaceContainerHigh, 0xFF27272Au);
    EXPECT_GT(QColor::fromRgba(AppTheme::lightTheme().scheme.surfaceContainerHigh).lightness(), 220);
}

// Which theme each mode shows for a light and a dark desktop.
TEST_F(ThemeTest, modeAndDesktopAppearanceChooseTheTheme)
{
    struct Row
    {
        AppThemeMode mode;
        bool systemDark;
        const char *expected;
    } rows[] = {
        {AppThemeMode::system, false, "light"}, {AppThemeMode::system, true, "dark"},
        {AppThemeMode::light, true, "light"},   {AppThemeMode::dark, false, "dark"},
        {AppThemeMode::midnight, false, "midnight"}, {AppThemeMode::midnight, true, "midnight"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(ThemeNotifier::toPreference(row.mode).toStdString() + (row.systemDark ? " on dark" : " on light"));
        EXPECT_EQ(AppTheme::themeFor(row.mode, row.systemDark).name.toStdString(), row.expected);
    }
}

// The stored text decides the mode; only the exact lower-case names count.
TEST_F(ThemeTest, storedThemeModeIsReadAtCreation)
{
    struct Row
    {
        std::optional<QString> stored;
        AppThemeMode expected;
    } rows[] = {
        {std::nullopt, AppThemeMode::system},
        {QStringLiteral("light"), AppThemeMode::light},
        {QStringLiteral("dark"), AppThemeMode::dark},
        {QStringLiteral("midnight"), AppThemeMode::midnight},
        {QStringLiteral("system"), AppThemeMode::system},
        {QStringLiteral("Dark"), AppThemeMode::system},
        {QStringLiteral("blue"), AppThemeMode::system},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.stored.value_or(QStringLiteral("(missing)")).toStdString());
        PreferencesService::instance().reset();
        if (row.stored)
            PreferencesService::instance().setString(QStringLiteral("theme_mode"), *row.stored);
        ThemeNotifier notifier(PreferencesService::instance());
        EXPECT_EQ(notifier.state(), row.expected);
    }
    // A value of another JSON type is unreadable text: system, without a failure.
    PreferencesService::instance().setBool(QStringLiteral("theme_mode"), true);
    EXPECT_EQ(ThemeNotifier(PreferencesService::instance()).state(), AppThemeMode::system);
}

// setThemeMode publishes at once and writes the file; every mode reads back after a restart.
TEST_F(ThemeTest, setThemeModePersistsEveryMode)
{
    ThemeNotifier notifier(PreferencesService::instance());
    QSignalSpy changed(&notifier, &ThemeNotifier::changed);
    for (AppThemeMode mode : {AppThemeMode::midnight, AppThemeMode::light, AppThemeMode::dark, AppThemeMode::system}) {
        SCOPED_TRACE(ThemeNotifier::toPreference(mode).toStdString());
        notifier.setThemeMode(mode);
        EXPECT_EQ(notifier.state(), mode);
        EXPECT_EQ(stored(), ThemeNotifier::toPreference(mode));
        EXPECT_EQ(ThemeNotifier(PreferencesService::instance()).state(), mode);
    }
    EXPECT_EQ(changed.count(), 4);
}

// Switching the mode restyles the running application at once; in midnight every helper
// gives its midnight value whatever the desktop says, and a dark desktop in system mode
// gets the plain dark theme.
TEST_F(ThemeTest, controllerRestylesTheApplicationOnEveryChange)
{
    ProviderScope scope;
    ThemeController controller(scope);
    controller.setSystemDark(false);
    ThemeNotifier &notifier = scope.read(themeProvider);
    QWidget widget;

    notifier.setThemeMode(AppThemeMode::midnight);
    EXPECT_TRUE(AppTheme::isMidnight(&widget));
    EXPECT_EQ(hex(QApplication::palette().color(QPalette::Window)), "#FF0F172A");
    for (const HelperRow &row : kHelpers) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(hex(row.helper(AppTheme::current())), hex(QColor::fromRgba(row.midnight)));
    }

    notifier.setThemeMode(AppThemeMode::system);
    EXPECT_EQ(AppTheme::current().name, QStringLiteral("light"));
    controller.setSystemDark(true);
    EXPECT_EQ(AppTheme::current().name, QStringLiteral("dark"));
    EXPECT_FALSE(AppTheme::isMidnight(&widget));
    EXPECT_EQ(hex(AppTheme::borderColor(&widget)), "#FF2E2E32");
    EXPECT_EQ(hex(QApplication::palette().color(QPalette::Window)), "#FF141416");
    EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("#3b82f6")));

    // A rebuilt container keeps driving the look.
    scope.invalidate(themeProvider);
    scope.read(themeProvider).setThemeMode(AppThemeMode::midnight);
    EXPECT_EQ(AppTheme::current().name, QStringLiteral("midnight"));
}

// The pictures the style sheet names (arrows, check marks) are held in memory, so no run
// leaves files behind in the temporary folder; each one loads in every theme.
TEST_F(ThemeTest, styleSheetPicturesAreHeldInMemory)
{
    static const QRegularExpression url(QStringLiteral(R"(url\(([^)]*)\))"));
    for (const ThemeData &theme : {AppTheme::lightTheme(), AppTheme::darkTheme(), AppTheme::midnightTheme()}) {
        SCOPED_TRACE(theme.name.toStdString());
        int pictures = 0;
        for (auto it = url.globalMatch(theme.styleSheet()); it.hasNext(); ++pictures) {
            const QString path = it.next().captured(1);
            EXPECT_TRUE(path.startsWith(QStringLiteral(":/"))) << path.toStdString();
            EXPECT_FALSE(QImage(path).isNull()) << path.toStdString();
        }
        EXPECT_GE(pictures, 3);
    }
}

// The shipped Outfit files load and give the family every theme names.
TEST_F(ThemeTest, outfitFontsLoadFromTheAssets)
{
    ASSERT_TRUE(AppTheme::loadFonts(Assets::path(QStringLiteral("fonts"))));
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Outfit")));
    EXPECT_EQ(AppTheme::lightTheme().fontFamily, QStringLiteral("Outfit"));
}
