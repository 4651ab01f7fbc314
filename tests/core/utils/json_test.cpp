// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/foundation/app_exception.h"
#include "core/foundation/json.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// Checks that JSON keeps its key order and number kinds when parsed and dumped, in memory and
// through a file. Bad text throws from parse but gives an empty optional from tryParse. The last
// test covers AppException, the type parse throws, whose text form adds a prefix that stripPrefix
// removes.
TEST(Json, keyOrderAndNumberKindsSurviveARoundTrip)
{
    // The key z stands before a, so sorted keys would fail, and 14 beside 14.0 shows whether reals
    // stay reals.
    const QByteArray text = R"({"z":1,"a":{"y":14,"b":14.0,"c":0.5},"m":[3,2.0,"x"],"n":null})";
    EXPECT_EQ(Json::dump(Json::parse(text)), text);
}

TEST(Json, prettyFormUsesTwoSpacesAndKeepsOrder)
{
    OrderedJson value = OrderedJson::object();
    value["window_width"] = 1280;
    value["app_language"] = "it";
    value["ratio"] = 14.0;
    EXPECT_EQ(Json::dump(value, 2),
              QByteArray("{\n  \"window_width\": 1280,\n  \"app_language\": \"it\",\n  \"ratio\": 14.0\n}"));
}

TEST(Json, malformedTextThrowsOrGivesNothing)
{
    EXPECT_THROW(Json::parse("{\"a\":"), AppException);
    EXPECT_FALSE(Json::tryParse("[1,2").has_value());
    EXPECT_TRUE(Json::tryParse("[1,2]").has_value());
}

TEST(Json, fileIsWrittenWholeAndReadBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    // A file that does not exist gives an empty optional, not an exception.
    EXPECT_FALSE(Json::readFile(path).has_value());
    Json::writeFile(path, Json::parse(R"({"b":2,"a":1.0})"));
    const auto read = Json::readFile(path);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(Json::dump(*read), QByteArray(R"({"b":2,"a":1.0})"));
}

TEST(AppException, textFormCarriesThePrefixAndCanBeStripped)
{
    const AppException error(QStringLiteral("Campagna non trovata"));
    EXPECT_EQ(error.toString(), QStringLiteral("Exception: Campagna non trovata"));
    EXPECT_STREQ(error.what(), "Exception: Campagna non trovata");
    EXPECT_EQ(AppException::stripPrefix(error.toString()), error.message());
    // Text without the prefix comes back unchanged.
    EXPECT_EQ(AppException::stripPrefix(QStringLiteral("altro")), QStringLiteral("altro"));
}
