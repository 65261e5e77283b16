/*
 * Pins down how sync answers are turned into DTOs and how request bodies are written. Most tests
 * pass a small JSON text through the helpers below and compare the resulting fields, which shows
 * where reading is strict and where it is lenient: a wrong type fails the whole answer in some
 * fields and becomes a default in others. The last tests hold the streaming decoder to the same
 * results, by putting its separately delivered product lists back into the parsed remainder and
 * comparing that with a whole-tree read.
 */
#include "data/core/dto/base_api_response.h"
#include "data/core/dto/sync_catalog_data.h"
#include "data/core/dto/sync_catalog_stream_decoder.h"
#include "data/core/dto/sync_requests.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Starts at the "data" object, without the envelope around it, so a DecodingException seen here
// comes from reading the fields.
SyncCatalogData decode(const std::string &data)
{
    return SyncCatalogData::fromJson(Json::parse(data));
}

// A catalog answer around one product object.
SyncCatalogData withProduct(const std::string &product)
{
    // The text is pasted in unescaped, so it must be a complete JSON value. Several
    // comma-separated objects would become several products.
    return decode(R"({"products":{"created":[)" + product + "]}}");
}

// Needs a JSON object as its text, so that both at(0) calls find an element.
SyncVariantDto variantOf(const std::string &variant)
{
    const SyncCatalogData data = withProduct(R"({"id":1,"variants":[)" + variant + "]}");
    return data.products.created.at(0).variants.at(0);
}

// An absent key and an explicit null must give the same result, equal to a default-constructed
// object.
TEST(SyncCatalogDataTest, MissingKeysReadAsTheirDefaults)
{
    for (const char *answer : {"{}", R"({"syncCompletedAt":null,"branchChanged":null,"activeBranchId":null,
        "taxPricingMode":null,"miscItemEnabled":null,"miscItemProductId":null,"categories":null,"products":null,
        "favorites":null})"}) {
        EXPECT_EQ(decode(answer), SyncCatalogData{}) << answer;
    }

    // Every value here differs from its default, so a key that is no longer read shows up as a
    // failure.
    const SyncCatalogData full = decode(R"({"syncCompletedAt":"2024-05-01T10:00:00Z","branchChanged":true,
        "activeBranchId":4,"taxPricingMode":"INCLUSIVE","miscItemEnabled":true,"miscItemProductId":9})");
    EXPECT_EQ(full.syncCompletedAt, QStringLiteral("2024-05-01T10:00:00Z"));
    EXPECT_TRUE(full.branchChanged);
    EXPECT_EQ(full.activeBranchId, 4);
    EXPECT_EQ(full.taxPricingMode, TaxPricingMode::inclusive);
    EXPECT_TRUE(full.miscItemEnabled);
    EXPECT_EQ(full.miscItemProductId, 9);
    // An unknown word falls back to exclusive, while a value that isn't text, such as 1, fails the
    // answer, as a later test shows.
    EXPECT_EQ(decode(R"({"taxPricingMode":"gross"})").taxPricingMode, TaxPricingMode::exclusive);
}

// A value that can't be used gives no id and never fails the answer, unlike the other top-level
// fields.
TEST(SyncCatalogDataTest, MiscItemProductIdIsReadFromAnyValueAndMustBePositive)
{
    // Text is trimmed before it is read, so " 17 " gives 17. The number 17.0 is refused although
    // it is whole, and 99999999999 is dropped because it doesn't fit an int.
    const std::pair<const char *, std::optional<int>> cases[] = {
        {"17", 17},      {R"("17")", 17}, {R"(" 17 ")", 17}, {"0", std::nullopt},        {"-3", std::nullopt},
        {R"("x")", std::nullopt}, {"17.0", std::nullopt},    {"true", std::nullopt},    {"[17]", std::nullopt},
        {"99999999999", std::nullopt},
    };
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(decode(std::string(R"({"miscItemProductId":)") + value + "}").miscItemProductId, expected) << value;
}

// One wrong type anywhere in these places rejects everything, so a half-read catalog can't be
// taken for a complete one.
TEST(SyncCatalogDataTest, ValuesOfTheWrongTypeFailTheWholeAnswer)
{
    // Each entry holds a single bad value. Integers are strict here: 4.0 is no branch id, and a
    // category id given as "3" fails, although product ids accept such text. Elements of "deleted"
    // are checked one by one, so a null among them fails too.
    const char *answers[] = {
        R"({"syncCompletedAt":5})",
        R"({"branchChanged":"true"})",
        R"({"activeBranchId":"4"})",
        R"({"activeBranchId":4.0})",
        R"({"taxPricingMode":1})",
        R"({"miscItemEnabled":1})",
        R"({"categories":[]})",
        R"({"products":"none"})",
        R"({"favorites":[1,2]})",
        R"({"categories":{"deleted":[1,"2"]}})",
        R"({"products":{"deleted":[1.5]}})",
        R"({"products":{"deleted":[null]}})",
        R"({"categories":{"created":[{"id":"3"}]}})",
        R"({"categories":{"created":[{"id":3,"parentId":"1"}]}})",
        R"({"categories":{"created":[{"id":3,"sortOrder":1.5}]}})",
        R"({"categories":{"updated":[{"id":3,"name":{"en":7}}]}})",
        R"({"products":{"created":[{"id":1,"imageUrl":5}]}})",
        R"({"products":{"created":[{"id":1,"hasVariants":"yes"}]}})",
        R"({"products":{"updated":[{"id":1,"variants":[{"isDefault":1}]}]}})",
        R"({"products":{"created":[{"id":1,"variants":[{"prices":[{"price":2.5}]}]}]}})",
        R"({"products":{"created":[{"id":1,"variants":[{"prices":[{"channelId":"1"}]}]}]}})",
        R"({"products":{"created":[{"id":1,"variants":[{"prices":[{"slug":3}]}]}]}})",
        R"({"products":{"created":[{"id":1,"variants":[{"prices":[{"available":"true"}]}]}]}})",
        R"({"products":{"created":[{"id":1,"variants":[{"toppings":[{"name":{"ar":1}}]}]}]}})",
    };
    for (const char *answer : answers)
        EXPECT_THROW(decode(answer), DecodingException) << answer;
}

// A bucket that isn't a list reads as empty, and entries that aren't objects are skipped, so the
// good entries beside them survive.
TEST(SyncCatalogDataTest, BucketsKeepObjectsAndTolerateNonLists)
{
    // Of the four created categories, 5 and "x" are skipped and two remain. The created products
    // are a single object rather than a list, so product 3 is not read at all.
    const SyncCatalogData data = decode(R"({
        "categories":{"created":[{"id":1,"parentId":null,"name":{"ar":"مشروبات","en":"Drinks"},"sortOrder":2},5,"x",
                                 {"id":2,"parentId":1,"name":"Hot"}],
                      "updated":"none","deleted":[7,8]},
        "products":{"created":{"id":3},"updated":[null,{"id":4}],"deleted":"x"}})");
    ASSERT_EQ(data.categories.created.size(), 2);
    EXPECT_EQ(data.categories.created[0],
              (SyncCategoryDto{1, std::nullopt, LocalizedText{QStringLiteral("مشروبات"), QStringLiteral("Drinks")}, 2}));
    // A name given as plain text is not taken as either language; it leaves both empty. The
    // missing sort order becomes 0.
    EXPECT_EQ(data.categories.created[1], (SyncCategoryDto{2, 1, LocalizedText{}, 0}));
    EXPECT_TRUE(data.categories.updated.isEmpty());
    EXPECT_EQ(data.categories.deleted, (QList<int>{7, 8}));
    EXPECT_TRUE(data.products.created.isEmpty());
    ASSERT_EQ(data.products.updated.size(), 1);
    EXPECT_EQ(data.products.updated[0].id, 4);
    EXPECT_TRUE(data.products.deleted.isEmpty());
}

// Product ids and the tax rate accept numbers and numeric text, and fall back to 0 instead of
// failing.
TEST(SyncProductDtoTest, LenientNumbersAndTexts)
{
    // The id "12" reads as 12 and 41.9 is cut to 41, not rounded to 42. The image address keeps
    // its surrounding spaces, whereas SKU and barcode are trimmed.
    const SyncProductDto product = withProduct(R"({"id":"12","categoryId":41.9,"taxRatePercentage":"16",
        "name":{"en":"Latte"},"description":"not an object","imageUrl":"  https://img/1.png ","hasVariants":true,
        "variants":"none"})").products.created.at(0);
    EXPECT_EQ(product.id, 12);
    EXPECT_EQ(product.categoryId, 41);
    EXPECT_EQ(product.taxRatePercentage, 16.0);
    EXPECT_EQ(product.name, (LocalizedText{std::nullopt, QStringLiteral("Latte")}));
    EXPECT_EQ(product.description, LocalizedText{});
    EXPECT_EQ(product.imageUrl, QStringLiteral("  https://img/1.png "));
    EXPECT_TRUE(product.hasVariants);
    // The flag and the list are read independently: "hasVariants" stays true although no variant
    // could be read.
    EXPECT_TRUE(product.variants.isEmpty());

    // Unreadable text and null both end as 0, so an id of 0 can also mean that the answer held no
    // usable id.
    const SyncProductDto odd = withProduct(R"({"id":"abc","categoryId":null,"taxRatePercentage":"x"})").products.created.at(0);
    EXPECT_EQ(odd.id, 0);
    EXPECT_EQ(odd.categoryId, 0);
    EXPECT_EQ(odd.taxRatePercentage, 0.0);
    EXPECT_FALSE(odd.hasVariants);
}

// Prices stay text so that their written form is kept instead of passing through a rounded number.
TEST(SyncProductDtoTest, VariantPricesAreTextFormsAndCodesAreTrimmed)
{
    // The number 10.0 keeps its decimal and becomes "10.0", null becomes "0", and even true is
    // turned into its text. No check for a valid amount happens at this stage.
    const std::pair<const char *, const char *> prices[] = {
        {"2.5", "2.5"}, {"10", "10"}, {"10.0", "10.0"}, {R"("3.25")", "3.25"}, {"null", "0"}, {"true", "true"},
    };
    for (const auto &[value, text] : prices)
        EXPECT_EQ(variantOf(std::string(R"({"price":)") + value + "}").price, QString::fromUtf8(text)) << value;
    EXPECT_EQ(variantOf("{}").price, QStringLiteral("0"));

    const SyncVariantDto variant = variantOf(R"({"id":"21","sku":"  SKU-1 ","barcode":"   ","imageUrl":5,
        "isDefault":true,"prices":[{"channelId":2,"slug":"delivery","price":"3.10","available":true},7,
        {"channelId":3}],"toppings":[{"id":"4","name":{"en":"Cheese"},"price":0.5,"maxQuantity":"3"},"x"]})");
    EXPECT_EQ(variant.id, 21);
    EXPECT_EQ(variant.sku, QStringLiteral("SKU-1"));
    // A barcode of spaces is empty after trimming and counts as absent.
    EXPECT_EQ(variant.barcode, std::nullopt);
    // On a variant a non-text image address is ignored, while the same value on a product fails
    // the answer.
    EXPECT_EQ(variant.imageUrl, std::nullopt);
    EXPECT_TRUE(variant.isDefault);
    // The stray 7 is skipped, leaving channels 2 and 3.
    ASSERT_EQ(variant.prices.size(), 2);
    EXPECT_EQ(variant.prices[0], (SyncProductChannelPriceDto{2, QStringLiteral("delivery"), QStringLiteral("3.10"), true}));
    // A missing channel price stays absent and doesn't become "0" as a missing variant price does,
    // so "no price given" can be told from a price of zero.
    EXPECT_EQ(variant.prices[1], (SyncProductChannelPriceDto{3, QString(), std::nullopt, false}));
    ASSERT_EQ(variant.toppings.size(), 1);
    EXPECT_EQ(variant.toppings[0],
              (SyncToppingDto{4, LocalizedText{std::nullopt, QStringLiteral("Cheese")}, QStringLiteral("0.5"), 3, std::nullopt}));
}

// Whatever is missing, unreadable, zero or negative becomes 1, so a topping that is listed can be
// chosen at least once.
TEST(SyncProductDtoTest, ToppingMaximumIsAtLeastOne)
{
    // Each text begins with its own comma because it is pasted right after the id; the empty one
    // tests the missing key.
    const std::pair<const char *, int> cases[] = {{"", 1}, {R"(,"maxQuantity":0)", 1}, {R"(,"maxQuantity":-2)", 1},
                                                  {R"(,"maxQuantity":"x")", 1}, {R"(,"maxQuantity":2)", 2},
                                                  {R"(,"maxQuantity":"5")", 5}};
    for (const auto &[field, expected] : cases) {
        const SyncVariantDto variant = variantOf(std::string(R"({"toppings":[{"id":1)") + field + "}]}");
        EXPECT_EQ(variant.toppings.at(0).maxQuantity, expected) << field;
    }
}

// With several flagged variants the first of them wins, so 2 is chosen over 3. Without a flag it
// is the first in the list, and without variants the result is null, which callers have to check.
TEST(SyncProductDtoTest, DefaultVariantIsTheFlaggedOneElseTheFirst)
{
    const SyncProductDto flagged = withProduct(R"({"variants":[{"id":1},{"id":2,"isDefault":true},{"id":3,"isDefault":true}]})")
                                       .products.created.at(0);
    ASSERT_NE(flagged.defaultVariant(), nullptr);
    EXPECT_EQ(flagged.defaultVariant()->id, 2);
    const SyncProductDto unflagged = withProduct(R"({"variants":[{"id":5},{"id":6}]})").products.created.at(0);
    EXPECT_EQ(unflagged.defaultVariant()->id, 5);
    EXPECT_EQ(withProduct("{}").products.created.at(0).defaultVariant(), nullptr);
}

// Numbers and numeric text are kept in order, with 7.9 cut to 7; text that isn't a number, null
// and true are left out instead of becoming 0.
TEST(SyncFavoritesDataTest, IdsAreReadLenientlyAndBadOnesDropped)
{
    EXPECT_EQ(SyncFavoritesData::fromJson(Json::parse(R"({"productIds":[5,"6",7.9,"x",null,true]})")).productIds,
              (QList<int>{5, 6, 7}));
    // Even a root that isn't an object gives an empty list here. Inside a catalog answer a
    // "favorites" array fails instead, so that strictness lies with the catalog reader.
    for (const char *empty : {"{}", R"({"productIds":"1,2"})", R"({"productIds":{"a":1}})", "[1,2]", "null"})
        EXPECT_TRUE(SyncFavoritesData::fromJson(Json::parse(empty)).productIds.isEmpty()) << empty;
}

// No cursor is written as null and an empty one as "", a difference the full or incremental choice
// depends on. Favourite ids go out as given, in order and with duplicates.
TEST(SyncRequestTest, BodiesUseTheWireKeys)
{
    EXPECT_EQ(JsonRead::serialize(SyncCatalogRequest{}.toJson()), QByteArray(R"({"lastSyncAt":null})"));
    EXPECT_EQ(JsonRead::serialize(SyncCatalogRequest{QString()}.toJson()), QByteArray(R"({"lastSyncAt":""})"));
    EXPECT_EQ(JsonRead::serialize(SyncCatalogRequest{QStringLiteral("2024-05-01T10:00:00.000Z")}.toJson()),
              QByteArray(R"({"lastSyncAt":"2024-05-01T10:00:00.000Z"})"));
    EXPECT_EQ(JsonRead::serialize(SyncFavoritesRequest{{7, 3, 7}}.toJson()), QByteArray(R"({"productIds":[7,3,7]})"));
    EXPECT_EQ(JsonRead::serialize(SyncFavoritesRequest{}.toJson()), QByteArray(R"({"productIds":[]})"));
}

// The streaming reader must read every answer exactly as the whole-tree reader does.
TEST(SyncCatalogStreamDecoderTest, ReadsLikeTheWholeTreeReader)
{
    // The product with id 77 sits under "meta", outside the data object, so it must stay there and
    // not be streamed as a catalog product.
    const char *bodies[] = {
        R"({"success":true,"message":"OK","data":{"syncCompletedAt":"c2","categories":{"created":[{"id":1,"name":{"en":"A"}}]},
            "products":{"created":[{"id":1,"categoryId":1,"variants":[{"id":11,"price":"2.50","isDefault":true,
            "prices":[{"channelId":1,"slug":"normal","price":"2.50","available":true}],"toppings":[{"id":3,"price":"0.25"}]}]},
            5,{"id":2,"variants":[{"id":21,"price":1}]}],"updated":[{"id":1,"name":{"en":"B"}}],"deleted":[9]},
            "favorites":{"productIds":[2,1]}},"meta":{"products":{"created":[{"id":77}]}}})",
        // Keys in another order, a product list that is an object, nested look-alikes deeper down.
        R"({"data":{"products":{"deleted":[],"updated":[{"id":3,"variants":[{"id":31,"toppings":[{"id":1}]}]}],
            "created":{"id":4}},"favorites":null},"success":true})",
        // A repeated key replaces what came before it.
        R"({"success":true,"data":{"products":{"created":[{"id":1}],"created":[{"id":2},{"id":3}]}}})",
        R"({"success":true,"data":{"products":{"created":[{"id":1}]},"products":{"updated":[{"id":5}]}}})",
        R"({"success":true,"data":{"products":{"created":[{"id":1}]}},"data":{"syncCompletedAt":"x"}})",
        // A list that failed to read and is then given again reads as given the second time.
        R"({"success":true,"data":{"products":{"created":[{"id":1,"imageUrl":5}],"updated":[{"id":2}],"created":[{"id":3}]}}})",
        // No data object: nothing is streamed.
        R"({"success":false,"message":"Closed","data":[{"products":{"created":[{"id":1}]}}]})",
        R"({"success":true,"products":{"created":[{"id":1}]}})",
    };
    for (const char *body : bodies) {
        const BaseApiResponse<SyncCatalogData> whole = readEnvelope(Json::parse(body)).mapData(&SyncCatalogData::fromJson);

        // The decoder hands the created and updated products over apart from the rest, and the
        // remainder is read as an ordinary envelope.
        SyncCatalogStream stream = SyncCatalogStreamDecoder::decode(QByteArray(body));
        ASSERT_FALSE(stream.failure) << body;
        BaseApiResponse<SyncCatalogData> streamed =
            readEnvelope(JsonRead::parse(stream.remainder)).mapData(&SyncCatalogData::fromJson);
        // Puts the streamed lists back where the whole-tree reader has them. If the envelope has
        // no data object there is no place for them, and they must be empty.
        if (streamed.data) {
            streamed.data->products.created = stream.created;
            streamed.data->products.updated = stream.updated;
        } else {
            EXPECT_TRUE(stream.created.isEmpty() && stream.updated.isEmpty()) << body;
        }
        EXPECT_EQ(streamed.success, whole.success) << body;
        EXPECT_EQ(streamed.message, whole.message) << body;
        EXPECT_EQ(streamed.data, whole.data) << body;
        EXPECT_EQ(streamed.meta, whole.meta) << body;
    }
}

// Two kinds of failure are kept apart: a product that can't be read is stored in the stream for
// the caller to rethrow, while text that isn't valid JSON makes decode itself throw.
TEST(SyncCatalogStreamDecoderTest, KeepsTheFirstBadProductAndRefusesMalformedText)
{
    SyncCatalogStream stream = SyncCatalogStreamDecoder::decode(QByteArray(
        R"({"success":true,"data":{"products":{"created":[{"id":1},{"id":2,"imageUrl":5},{"id":3,"hasVariants":1}]}},
            "meta":{"update":{"latestVersion":"9.0.0"}}})"));
    // The caller has to look at this before using the lists, because decode returned normally.
    ASSERT_TRUE(stream.failure);
    EXPECT_THROW(std::rethrow_exception(stream.failure), DecodingException);
    // The rest of the answer is still there for the envelope reader.
    EXPECT_EQ(Json::parse(stream.remainder.toStdString())["meta"]["update"]["latestVersion"], "9.0.0");

    // A body cut off after a complete product must throw as well, so the products read up to there
    // aren't taken for the full list.
    for (const char *malformed : {R"({"success":true,"data":{"products":{"created":[{"id":1})", "", "nope"})
        EXPECT_THROW(SyncCatalogStreamDecoder::decode(QByteArray(malformed)), DecodingException) << malformed;
}

} // namespace
