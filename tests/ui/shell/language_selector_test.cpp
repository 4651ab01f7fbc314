// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/l10n/i18n.h"
#include "core/state/locale_notifier.h"
#include "core/foundation/app_path_service.h"
#include "core/foundation/preferences_service.h"
#include "core/foundation/assets.h"
#include "ui/theme/app_theme.h"
#include "ui/shell/language_selector.h"

#include <QDir>
#include <QFile>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Drives the language drop-down with mouse events and checks the button, its list, the notifier
// and the stored settings against each other. The fixture brings the process-wide I18n and
// PreferencesService singletons back to a known start, with Italian loaded, because both outlive a
// single test. Tests that choose a language go through pick(), while the others read the list
// directly and examine its rows, pixels or glyphs. language() dereferences the lookup at once, so
// it must be given a code the table knows.
AppLanguage language(const char *code)
{
    return *AppLanguages::byCode(QString::fromLatin1(code));
}

// Opens the drop-down like a user and clicks the row of `code` once the menu is up.
void pick(LanguageSelector &selector, const QString &code)
{
    // Queued before the opening click: callers check the result straight after pick(), so this
    // must run inside that click, while the menu has its own event loop.
    QTimer::singleShot(50, &selector, [&selector, code] {
        QListWidget *list = selector.languageList();
        ASSERT_TRUE(list->isVisible());
        for (int row = 0; row < list->count(); ++row) {
            if (list->item(row)->data(Qt::UserRole).toString() == code) {
                // Item views take mouse events on their viewport, and visualItemRect() is in
                // viewport coordinates.
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
                return;
            }
        }
        // No row has this code: hiding the menu lets the opening click return, so the test goes on
        // instead of hanging.
        selector.menu()->hide();
    });
    QTest::mouseClick(&selector, Qt::LeftButton);
}

class LanguageSelectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The files go before the reset, so settings read afterwards cannot come from an earlier
        // test.
        QDir(AppPathService::getRootAppDirectory()).removeRecursively();
        PreferencesService::instance().reset();
        I18n::instance().load(language("it"));
    }
    // A test may leave Dutch or English loaded, and the next one would see those texts.
    void TearDown() override { I18n::instance().load(language("it")); }
};

}

TEST_F(LanguageSelectorTest, showsTheCurrentLanguageAndListsAllInMenuOrder)
{
    I18n::instance().load(language("nl_BE"));
    LocaleNotifier locale(I18n::instance(), PreferencesService::instance());
    LanguageSelector selector(locale);
    // The code nl_BE is shown in upper case, with a hyphen for the underscore.
    EXPECT_EQ(selector.text(), QStringLiteral("NL-BE"));
    EXPECT_EQ(selector.iconSize(), QSize(22, 15));
    QListWidget *list = selector.languageList();
    ASSERT_EQ(list->count(), 31);
    EXPECT_EQ(list->item(24)->text(), QStringLiteral("Vlaams (België)"));
    EXPECT_TRUE(list->item(24)->font().bold());
    EXPECT_FALSE(list->item(23)->font().bold());
    EXPECT_EQ(list->item(0)->sizeHint().height(), 38);
    // At 38 pixels a row, 31 rows would need 1178 pixels, so the list has to scroll.
    EXPECT_LE(list->height(), 520);
}

TEST_F(LanguageSelectorTest, choosingAnotherLanguageSwitchesTheTextsAtOnce)
{
    LocaleNotifier locale(I18n::instance(), PreferencesService::instance());
    LanguageSelector selector(locale);
    selector.show();
    EXPECT_EQ(selector.toolTip(), QStringLiteral("Lingua"));

    pick(selector, QStringLiteral("en"));

    EXPECT_EQ(locale.state().code, QStringLiteral("en"));
    EXPECT_EQ(selector.text(), QStringLiteral("EN"));
    EXPECT_EQ(selector.toolTip(), QStringLiteral("Language"));
    EXPECT_EQ(PreferencesService::instance().getString(QStringLiteral("app_language")), QStringLiteral("en"));
    EXPECT_EQ(PreferencesService::instance().getGlobalString(), QStringLiteral("en"));
}

TEST_F(LanguageSelectorTest, choosingTheCurrentLanguageChangesAndWritesNothing)
{
    LocaleNotifier locale(I18n::instance(), PreferencesService::instance());
    LanguageSelector selector(locale);
    selector.show();
    int changes = 0;
    QObject::connect(&locale, &Notifier::changed, [&] { ++changes; });

    pick(selector, QStringLiteral("it"));

    EXPECT_EQ(changes, 0);
    // SetUp removed the whole directory, so either file could only be here if the choice had
    // written it.
    EXPECT_FALSE(QFile::exists(AppPathService::getRootAppDirectory() + QStringLiteral("/settings.json")));
    EXPECT_FALSE(QFile::exists(AppPathService::getRootAppDirectory() + QStringLiteral("/global_settings.json")));
}

// The current language's check mark sits at the end of its row, clear of the flag, in both
// writing directions (right to left, the flag moves to the right end and the mark to the left).
TEST_F(LanguageSelectorTest, theCheckMarkStaysClearOfTheFlagInBothDirections)
{
    LocaleNotifier locale(I18n::instance(), PreferencesService::instance());
    LanguageSelector selector(locale);
    QListWidget *list = selector.languageList();
    list->resize(260, 200);
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
        list->setLayoutDirection(direction);
        const QRect row = list->visualItemRect(list->item(0)); // Italiano, the current language
        const QImage image = list->viewport()->grab(row).toImage();
        // The mark is the accent blue; the Italian flag is the only green in the row.
        QRect mark, flag;
        // Each matching pixel is united as a 1x1 rectangle, so mark and flag grow into bounding
        // boxes. A pixel of (60, 130, 245) counts for the mark and (0, 140, 70) for the flag,
        // while white matches neither.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.blue() > 200 && c.red() < 130 && c.green() > 90 && c.green() < 170)
                    mark |= QRect(x, y, 1, 1);
                else if (c.green() > 100 && c.red() < 80 && c.blue() < 110)
                    flag |= QRect(x, y, 1, 1);
            }
        // An empty rectangle intersects nothing, so without these two checks a mark that was never
        // drawn would pass the next one.
        ASSERT_FALSE(mark.isEmpty());
        ASSERT_FALSE(flag.isEmpty());
        EXPECT_FALSE(mark.intersects(flag));
        if (direction == Qt::LeftToRight)
            EXPECT_GT(mark.left(), flag.right());
        else
            EXPECT_LT(mark.right(), flag.left());
    }
}

// Every language's own name is drawn with real glyphs, whatever its script: the fonts behind the
// interface's Latin typeface cover Devanagari, Bengali, Hangul, Thai, Ethiopic and the rest
// (a missing one shows as boxes).
TEST_F(LanguageSelectorTest, everyLanguageNameHasGlyphsInTheInterfaceFonts)
{
    AppTheme::loadFonts(Assets::path(QStringLiteral("fonts")));
    QFont font(QStringLiteral("Outfit"));
    font.setPixelSize(14);
    for (const AppLanguage &language : AppLanguages::all()) {
        SCOPED_TRACE(language.code.toStdString());
        // Glyph runs exist only for lines that were laid out, and it is the layout that picks
        // fallback fonts for other scripts.
        QTextLayout layout(language.nativeName, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        int glyphs = 0;
        for (const QGlyphRun &run : layout.glyphRuns())
            for (const quint32 glyph : run.glyphIndexes()) {
                ++glyphs;
                // Glyph index 0 is the font's "missing character" glyph.
                EXPECT_NE(glyph, 0u) << "a box in " << run.rawFont().familyName().toStdString();
            }
        // A name that gave no glyphs would skip the loop above and pass unnoticed.
        EXPECT_GT(glyphs, 0);
    }
}
