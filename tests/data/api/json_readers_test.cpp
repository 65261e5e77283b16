/*
 * Checks the field readers on which JSON decoding rests, in two families. The lenient ones turn
 * unusable input into zero or none, while the strict ones accept null or a missing key as none but
 * throw DecodingException for a wrong type. Parsing, serializing and two-language texts are
 * covered as well. Most tests are tables of input and expected result, with the input printed on
 * failure, and none depends on another.
 */
#include "data/core/dto/json_readers.h"
#include "data/core/dto/localized_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Takes bare values as well as objects, because many cases hand a reader just a number, a string
// or null.
Json parseReader(const char *text)
{
    return Json::parse(text);
}

// The expected text is held as UTF-8 and converted to a QString only when compared, so Arabic can
// stand in the table.
struct TextCase
{
    const char *json;
    const char *text;
};

TEST(JsonReadersTest, TextFormKeepsTheNumbersOwnJsonText)
{
    // A real keeps its fraction, so 10.0 does not shrink to 10. The text is the one JSON writing
    // produces, which is why 1e21 comes out as 1e+21. Strings lose their quotes, but lists and
    // objects stay JSON with their keys in the given order.
    const TextCase cases[] = {
        {"10", "10"},        {"12.5", "12.5"},   {"10.0", "10.0"},     {"-3", "-3"},
        {"0.1", "0.1"},      {"1e21", "1e+21"},  {R"("abc")", "abc"},  {R"("")", ""},
        {"true", "true"},    {"false", "false"}, {"null", "null"},     {R"([1,"x"])", R"([1,"x"])"},
        {R"({"b":1,"a":2})", R"({"b":1,"a":2})"}, {R"("قهوة")", "قهوة"},
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(JsonRead::textForm(parseReader(c.json)), QString::fromUtf8(c.text)) << c.json;
}

// One input with the results of both lenient readers; they differ only where nothing usable is
// found, giving 0 in one and none in the other.
struct IntCase
{
    const char *json;
    int lenient;
    std::optional<int> optional;
};

TEST(JsonReadersTest, LenientIntegersParseTextAndTruncateReals)
{
    // A JSON number such as 3.9 is cut toward zero, but the text "12.5" is not a whole number and
    // is rejected. 4294967296 is 2 to the 32nd, whose low 32 bits are 0, so only the optional
    // column can tell a proper rejection from a silent wrap.
    const IntCase cases[] = {
        {"12", 12, 12},
        {"-7", -7, -7},
        {"3.9", 3, 3},
        {"-3.9", -3, -3},
        {R"("12")", 12, 12},
        {R"(" 42 ")", 42, 42},
        {R"("-5")", -5, -5},
        {R"("12.5")", 0, std::nullopt},
        {R"("abc")", 0, std::nullopt},
        {R"("")", 0, std::nullopt},
        {"null", 0, std::nullopt},
        {"true", 0, std::nullopt},
        {"[1]", 0, std::nullopt},
        {"4294967296", 0, std::nullopt},
        {"1e30", 0, std::nullopt},
    };
    for (const IntCase &c : cases) {
        EXPECT_EQ(JsonRead::lenientInt(parseReader(c.json)), c.lenient) << c.json;
        EXPECT_EQ(JsonRead::lenientOptionalInt(parseReader(c.json)), c.optional) << c.json;
    }
    // A missing key reads like null.
    EXPECT_EQ(JsonRead::lenientInt(parseReader(R"({"a":1})"), "id"), 0);
    EXPECT_EQ(JsonRead::lenientOptionalInt(parseReader(R"({"a":1})"), "id"), std::nullopt);
}

TEST(JsonReadersTest, LenientRealsReadNumbersAndText)
{
    // Qt's own text conversion accepts "nan" and "inf", yet here both must give 0.0. A NaN that
    // slipped through would fail the comparison, as it equals nothing.
    const std::pair<const char *, double> cases[] = {
        {"2.5", 2.5},  {"3", 3.0},       {R"("4.25")", 4.25}, {R"(" 1e2 ")", 100.0},
        {R"("x")", 0.0}, {"null", 0.0}, {R"("nan")", 0.0},   {R"("inf")", 0.0},
        {"false", 0.0},
    };
    for (const auto &[json, expected] : cases)
        EXPECT_DOUBLE_EQ(JsonRead::lenientReal(parseReader(json)), expected) << json;
}

TEST(JsonReadersTest, LenientDateTimesAcceptIsoTextOnly)
{
    const auto utc = JsonRead::lenientDateTime(parseReader(R"("2024-05-01T09:30:12Z")"));
    ASSERT_TRUE(utc);
    EXPECT_EQ(*utc, QDateTime(QDate(2024, 5, 1), QTime(9, 30, 12), Qt::UTC));

    const auto withMillis = JsonRead::lenientDateTime(parseReader(R"("2024-05-01T09:30:12.345Z")"));
    ASSERT_TRUE(withMillis);
    EXPECT_EQ(withMillis->time().msec(), 345);

    // 12:30:12 at three hours ahead of UTC is 09:30:12 UTC, the same instant as the first case.
    const auto withOffset = JsonRead::lenientDateTime(parseReader(R"("2024-05-01T12:30:12+03:00")"));
    ASSERT_TRUE(withOffset);
    EXPECT_EQ(withOffset->toUTC(), *utc);

    // A bare number is not taken as a timestamp, and month 13 is rejected rather than rolled into
    // the next year.
    for (const char *bad : {R"("")", R"("yesterday")", "null", "12", R"("2024-13-01T00:00:00Z")"})
        EXPECT_FALSE(JsonRead::lenientDateTime(parseReader(bad))) << bad;
}

TEST(JsonReadersTest, BlankToNoneKeepsTextUntrimmed)
{
    EXPECT_EQ(JsonRead::blankToNone(QStringLiteral("  ")), std::nullopt);
    EXPECT_EQ(JsonRead::blankToNone(QString()), std::nullopt);
    // Blankness decides only between text and none; text that has content comes back with its
    // outer spaces.
    EXPECT_EQ(JsonRead::blankToNone(QStringLiteral(" note ")), QStringLiteral(" note "));
    EXPECT_EQ(JsonRead::blankToNone(std::optional<QString>()), std::nullopt);
}

TEST(JsonReadersTest, StrictReadersTreatAbsentAndNullAsNoneAndNameTheKeyOfAWrongType)
{
    // The values "f" and "big" probe the integer reader: one is whole but written as a real, the
    // other does not fit an int.
    const Json object = parseReader(R"({"s":"x","b":true,"i":7,"f":7.0,"o":{},"l":[],"n":null,"big":4294967296})");
    EXPECT_EQ(JsonRead::string(object, "s"), QStringLiteral("x"));
    EXPECT_EQ(JsonRead::boolean(object, "b"), true);
    EXPECT_EQ(JsonRead::integer(object, "i"), 7);
    // An integer passes as a number, but not the reverse: 7.0 is refused as an integer further
    // down.
    EXPECT_EQ(JsonRead::number(object, "i"), 7.0);
    EXPECT_EQ(JsonRead::number(object, "f"), 7.0);
    // Objects and lists come back as pointers, with nullptr in the role that an empty optional has
    // for the other readers.
    EXPECT_NE(JsonRead::object(object, "o"), nullptr);
    EXPECT_NE(JsonRead::array(object, "l"), nullptr);
    EXPECT_EQ(JsonRead::string(object, "n"), std::nullopt);
    EXPECT_EQ(JsonRead::string(object, "missing"), std::nullopt);
    EXPECT_EQ(JsonRead::object(object, "n"), nullptr);

    // The key is searched for together with its quotes, since a bare letter like i would also
    // match inside ordinary words of the message.
    const auto expectFailureNaming = [](const std::function<void()> &read, const char *key) {
        try {
            read();
            ADD_FAILURE() << "no failure for " << key;
        } catch (const DecodingException &error) {
            EXPECT_NE(std::string(error.what()).find(key), std::string::npos) << error.what();
        }
    };
    expectFailureNaming([&] { JsonRead::string(object, "i"); }, "\"i\"");
    expectFailureNaming([&] { JsonRead::boolean(object, "s"); }, "\"s\"");
    expectFailureNaming([&] { JsonRead::integer(object, "f"); }, "\"f\"");
    // Out of range is an error here, whereas the lenient reader turns the same number into 0.
    expectFailureNaming([&] { JsonRead::integer(object, "big"); }, "\"big\"");
    expectFailureNaming([&] { JsonRead::number(object, "s"); }, "\"s\"");
    expectFailureNaming([&] { JsonRead::object(object, "l"); }, "\"l\"");
    expectFailureNaming([&] { JsonRead::array(object, "o"); }, "\"o\"");
}

TEST(JsonReadersTest, ParseRejectsMalformedTextAndSerializeKeepsKeyOrderAndRealForm)
{
    // Cut-off text and an HTML page must both surface as DecodingException, so callers have one
    // type to catch for unreadable answers.
    EXPECT_THROW(JsonRead::parse("{\"a\":"), DecodingException);
    EXPECT_THROW(JsonRead::parse("<html>"), DecodingException);
    Json body = Json::object();
    // The keys go in unsorted to show that insertion order is kept. 12.0 must keep its fraction,
    // and the Arabic must be written as plain UTF-8, not as escapes.
    body["z"] = 12.0;
    body["a"] = 0.1;
    body["m"] = JsonRead::fromString(QStringLiteral("قهوة"));
    EXPECT_EQ(JsonRead::serialize(body), QByteArray(R"({"z":12.0,"a":0.1,"m":"قهوة"})"));
}

TEST(JsonReadersTest, LocalizedTextReadsBothFormsAndFallsBackToTheOtherLanguage)
{
    const LocalizedText both = LocalizedText::fromJson(parseReader(R"({"ar":"قهوة","en":"Coffee"})"));
    EXPECT_EQ(both.resolve(QStringLiteral("ar")), QStringLiteral("قهوة"));
    EXPECT_EQ(both.resolve(QStringLiteral("en")), QStringLiteral("Coffee"));

    // An empty text counts as missing for resolve, which then turns to the other language.
    // enOrEmpty does no such fallback and returns the empty text.
    const LocalizedText arabicOnly = LocalizedText::fromJson(parseReader(R"({"ar":"قهوة","en":""})"));
    EXPECT_EQ(arabicOnly.resolve(QStringLiteral("en")), QStringLiteral("قهوة"));
    EXPECT_EQ(arabicOnly.enOrEmpty(), QString());

    // A plain string is not used for either language: like null, it gives an empty value. Only a
    // wrong type inside the object throws.
    EXPECT_EQ(LocalizedText::fromJson(parseReader(R"("Coffee")")), LocalizedText{});
    EXPECT_EQ(LocalizedText::fromJson(parseReader("null")), LocalizedText{});
    EXPECT_THROW(LocalizedText::fromJson(parseReader(R"({"ar":5})")), DecodingException);
}

} // namespace
