// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/foundation/app_exception.h"
#include "core/foundation/json.h"

#include <QTemporaryDir>
#include <limits>
#include <gtest/gtest.h>

// Checks the JSON helpers around OrderedJson (parsing, writing, whole-number conversion, file
// access) and then the text form of AppException, the error that parse() throws. Bad text can be
// met in two ways: parse() throws, while tryParse() gives an empty optional. Several tests compare
// complete byte strings, which makes key order and number spelling part of the expectation.
TEST(Json, keyOrderAndNumberKindsSurviveARoundTrip)
{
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

// Copying, comparing and writing a value recurse once per level: text nested deeper than the
// limit is refused at once, however deep, instead of exhausting the stack later.
TEST(Json, textNestedBeyondTheLimitIsRefused)
{
    // One bracket pair makes one level, so the argument is exactly the nesting depth.
    const auto nested = [](int depth) {
        return QByteArray(depth, '[') + QByteArray(depth, ']');
    };
    EXPECT_TRUE(Json::tryParse(nested(Json::maxDepth)).has_value());
    // The outer object uses up one level, so maxDepth - 1 arrays inside it reach the limit
    // exactly.
    const OrderedJson deepest = Json::parse(QByteArray(R"({"a":)") + nested(Json::maxDepth - 1) + "}");
    // The object adds 6 characters around 2 * (maxDepth - 1) brackets, which gives 2 * maxDepth +
    // 4. Dumping a copy takes the copying code to full depth as well.
    EXPECT_EQ(Json::dump(OrderedJson(deepest)).size(), 2 * Json::maxDepth + 4);
    for (const int depth : {Json::maxDepth + 1, 200000}) {
        SCOPED_TRACE(depth);
        EXPECT_FALSE(Json::tryParse(nested(depth)).has_value());
        try {
            Json::parse(QByteArray(R"({"blocks":[{"properties":{"x":)") + nested(depth) + "}}]}");
            // Reached only when parse() returns without throwing.
            ADD_FAILURE() << "no error";
        } catch (const AppException &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Il testo JSON è annidato oltre 256 livelli."));
        }
    }
}

TEST(Json, wholeNumbersOutsideTheIntegersAreNoValue)
{
    // Fractions are cut toward zero, so -7.9 gives -7. The upper edge is exact:
    // 9223372036854775807 is accepted and the next integer is not. Text and booleans give no
    // value, even "3".
    const struct {
        const char *json;
        std::optional<qint64> whole;
    } rows[] = {
        {"12", 12}, {"-7.9", -7}, {"1e18", 1000000000000000000}, {"-9223372036854775808", INT64_MIN},
        {"9223372036854775807", INT64_MAX}, {"9223372036854775808", std::nullopt}, {"9.3e18", std::nullopt},
        {"-9.3e18", std::nullopt}, {"1e300", std::nullopt}, {"\"3\"", std::nullopt}, {"true", std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.json);
        EXPECT_EQ(Json::wholeNumber(Json::parse(row.json)), row.whole);
    }
    // JSON text has no spelling for NaN or infinity, so these values go in directly as doubles.
    EXPECT_EQ(Json::wholeNumber(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
    EXPECT_EQ(Json::wholeNumber(-std::numeric_limits<double>::infinity()), std::nullopt);
}

TEST(Json, fileIsWrittenWholeAndReadBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    // A file that doesn't exist gives an empty optional, not an exception.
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
