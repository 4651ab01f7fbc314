// SPDX-License-Identifier: GPL-3.0-or-later
// The reports' fonts: the cache beside the database, downloads from a font server played on
// loopback (good files, short files, error pages, time-outs) and the theme per language.
#include "ui/reports/font_server.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <gtest/gtest.h>

namespace {

// Loads themes through PdfFontService against the font server of the fixture. A test first sets
// the language, the server's answers or the files already in the cache, then calls theme() and
// checks three things: the families in the theme, the files left in the cache folder and the names
// the server was asked for. The folder and the server's record last for the whole test while
// services come and go, so a second service stands for a second run of the application. The
// language is shared by the whole process and goes back to Italian when the fixture is destroyed.
class PdfFontServiceTest : public FontServerTest
{
};

TEST_F(PdfFontServiceTest, missingFontsAreDownloadedOnceThenReadFromTheCache)
{
    auto service = makeService();
    const auto [first, error] = theme(*service);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_FALSE(first.standard);
    EXPECT_EQ(first.regular.size(), 2); // Outfit, then Noto Sans
    EXPECT_EQ(requestedFiles(), (QStringList{QStringLiteral("Outfit-Regular.ttf"), QStringLiteral("Outfit-Bold.ttf"),
                                             QStringLiteral("NotoSans-Regular.ttf")}));
    // Equal sizes show that the download was stored whole, and the next check that no partial file
    // stays beside it.
    EXPECT_EQ(QFileInfo(cacheFolder() + QStringLiteral("/NotoSans-Regular.ttf")).size(),
              fileBytes(QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf")).size());
    EXPECT_FALSE(QFileInfo::exists(cacheFolder() + QStringLiteral("/NotoSans-Regular.ttf.part")));

    // The same service keeps them loaded; a new one (a new process) reads the cache.
    theme(*service);
    theme(*makeService());
    // Still the three requests of the first load: neither the second call nor the second service
    // asked for anything.
    EXPECT_EQ(peer.requests().size(), 3u);
}

TEST_F(PdfFontServiceTest, onlyAnswersThatAreFontsOfTheRightSizeAreKept)
{
    struct Case
    {
        const char *name;
        HttpPeer::Reply reply;
    };
    // The page comes to 20026 bytes (12 + 20000 + 14) against 500 for the short body. It is sent
    // once with status 200 and once with 404.
    const std::string page = "<html><body>" + std::string(20000, 'x') + "</body></html>";
    // The last case carries a real font with 3000 as its fourth value, against a service time-out
    // of 1000, so lateness is the one reason to turn it down.
    const Case cases[] = {
        {"a short body", {200, std::string(500, 'a'), "font/ttf"}},
        {"an error page as large as a font", {200, page, "text/html"}},
        {"another status", {404, page, "text/html"}},
        {"no answer in time", {200, fontFor("/NotoSans-Regular.ttf").toStdString(), "font/ttf", 3000}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Files stored by the previous case would otherwise be read from the cache and hide what
        // this answer does.
        QDir(cacheFolder()).removeRecursively();
        // This replaces the whole map: the regular Outfit gets the bad answer while the other
        // files are still served normally.
        replies = {{"Outfit-Regular.ttf", c.reply}};
        auto service = makeService(1000);
        const auto [loaded, error] = theme(*service);
        // Losing one font is not a failure of the load, since the theme can be built from the
        // others.
        EXPECT_TRUE(error.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(cacheFolder() + QStringLiteral("/Outfit-Regular.ttf")));
        // Without Outfit the base is Noto Sans, and the bold Outfit still serves bold text.
        ASSERT_FALSE(loaded.regular.isEmpty());
        // Equal first and last entries mean that no second family is listed after the base.
        EXPECT_EQ(loaded.regular.first(), loaded.regular.last());
        EXPECT_NE(loaded.bold.first(), loaded.regular.first());
    }
}

TEST_F(PdfFontServiceTest, aCachedFileNotAboveTheMinimumOrNotAFontIsFetchedAgain)
{
    // Nothing has made the folder yet, and the files below could not be opened without it.
    QDir().mkpath(cacheFolder());
    // The first file is exactly the minimum size, which tests the boundary: a cached file has to
    // be larger than that. The second is long enough at 50000 bytes but is not a font.
    for (const auto &[file, bytes] : {std::pair{QStringLiteral("Outfit-Regular.ttf"), QByteArray(PdfFontService::minimumFontBytes, 'x')},
                                      std::pair{QStringLiteral("Outfit-Bold.ttf"), QByteArray(50000, '<')}}) {
        // The file closes at the end of each turn of the loop, so its bytes are on disk before the
        // service looks at them.
        QFile out(cacheFolder() + QLatin1Char('/') + file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    theme(*makeService());
    // Just the first two names are compared, because the load goes on to ask for Noto Sans as
    // well.
    EXPECT_EQ(requestedFiles().mid(0, 2), (QStringList{QStringLiteral("Outfit-Regular.ttf"), QStringLiteral("Outfit-Bold.ttf")}));
    EXPECT_GT(QFileInfo(cacheFolder() + QStringLiteral("/Outfit-Regular.ttf")).size(), 50000);
}

TEST_F(PdfFontServiceTest, withoutAnyFontTheItalianReportUsesHelveticaAndArabicCannotBeWritten)
{
    // With an empty cache and a 404 for each file, the service has no font to load.
    offline = true;
    auto service = makeService();
    const auto [italian, none] = theme(*service);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_TRUE(italian.standard);
    EXPECT_FALSE(italian.rtl);
    // 1.2 is 76.8 sixty-fourths, so the stored value falls on a neighbour such as 77/64 = 1.203,
    // which is within the tolerance of 1/64.
    EXPECT_NEAR(italian.font(7, true, 1.2).letterSpacing(), 1.2, 1.0 / 64); // Qt keeps 64ths of a point

    useLanguage(QStringLiteral("ar"));
    // The same service is asked again after the language change, so the Italian fallback must not
    // be handed out for Arabic.
    const auto [arabic, error] = theme(*service);
    EXPECT_EQ(error, QStringLiteral("PDF font unavailable (NotoSansArabic-Regular.ttf). Connect to the internet once to download it, "
                                    "then try again."));
}

TEST_F(PdfFontServiceTest, arabicTextIsSetInTheArabicFontAndOnlyTheLanguagesScriptIsFetched)
{
    // The service is made while Italian is still set: isRtl() and loadTheme() have to follow the
    // language current at the time of the call.
    auto service = makeService();
    useLanguage(QStringLiteral("ar"));
    EXPECT_TRUE(service->isRtl());
    const auto [arabic, error] = theme(*service);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(arabic.regular.size(), 2);
    // There is no separate bold list for Arabic, so bold text uses the same families.
    EXPECT_EQ(arabic.regular, arabic.bold);
    EXPECT_TRUE(arabic.regular.first().contains(QLatin1String("Arabic")));
    EXPECT_TRUE(arabic.rtl);
    // Arabic letters join within a word and extra spacing would pull them apart, so the requested
    // 1.2 is dropped.
    EXPECT_EQ(arabic.font(7, true, 1.2).letterSpacing(), 0);

    useLanguage(QStringLiteral("hi"));
    EXPECT_FALSE(service->isRtl());
    // Hindi is loaded first so that the service already holds Devanagari when Thai is asked for;
    // the Thai theme must still leave it out.
    theme(*service);
    useLanguage(QStringLiteral("th"));
    const auto [thai, thaiError] = theme(*service);
    ASSERT_TRUE(thaiError.isEmpty());
    EXPECT_TRUE(thai.regular.contains(QStringLiteral("Noto Sans Thai")));
    EXPECT_FALSE(thai.regular.contains(QStringLiteral("Noto Sans Devanagari")));
    EXPECT_FALSE(thai.rtl);
    const QStringList files = requestedFiles();
    EXPECT_EQ(files.count(QStringLiteral("NotoSansDevanagari-Regular.ttf")), 1);
    EXPECT_EQ(files.count(QStringLiteral("NotoSansThai-Regular.ttf")), 1);
    EXPECT_EQ(files.count(QStringLiteral("NotoSansBengali-Regular.ttf")), 0);
}

TEST_F(PdfFontServiceTest, letterSpacingIsDroppedForTheScriptLanguagesAndRtlTextIsRecognised)
{
    auto service = makeService();
    useLanguage(QStringLiteral("ja"));
    // Japanese drops the requested spacing and German, written in Latin letters, keeps it
    // unchanged.
    EXPECT_EQ(service->letterSpacing(1.2), 0);
    useLanguage(QStringLiteral("de"));
    EXPECT_EQ(service->letterSpacing(1.2), 1.2);
    // One right-to-left word is enough, even with Latin letters beside it. Digits and punctuation
    // do not count, as the last check shows.
    EXPECT_TRUE(PdfFontService::containsRtl(QStringLiteral("تقرير PDF")));
    EXPECT_TRUE(PdfFontService::containsRtl(QStringLiteral("שלום")));
    EXPECT_FALSE(PdfFontService::containsRtl(QStringLiteral("anna@example.test 123")));
}

}
