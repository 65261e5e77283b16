/*
 * Generates a catalog answer as JSON text, with sections, products, variants, toppings and
 * favorites. Nearly all values are computed from ids, so equal settings of the CatalogAnswer give
 * identical bytes. The settings choose the product range, the suffix on English names, the cursor
 * and the branch flag; the sections are always the same twenty.
 */
#include "catalog_answers.h"

#include <nlohmann/json.hpp>

#include <string>

namespace test {

namespace {
using Json = nlohmann::ordered_json;

// Formats with integers only, so no rounding creeps in: 205 gives "2.05" and 250 gives "2.50". The
// amount must not be negative, as -5 would come out as "0.0-5".
std::string price(int cents)
{
    std::string text = std::to_string(cents / 100);
    text += cents % 100 < 10 ? ".0" : ".";
    text += std::to_string(cents % 100);
    return text;
}
} // namespace

QByteArray CatalogAnswer::envelope() const
{
    // Added to English section, product, topping and description texts; Arabic texts and variant
    // names stay without it.
    const std::string suffix = nameSuffix.toStdString();
    Json categories = Json::array();
    for (int id = 1; id <= 20; ++id) {
        // Sections 1 to 4 are roots, and the others take them as parents in turn: 5 goes under 1,
        // 8 under 4, 9 under 1 again.
        categories.push_back({{"id", id},
                              {"parentId", id <= 4 ? Json(nullptr) : Json(1 + (id - 5) % 4)},
                              {"name", {{"ar", std::string("قسم ") + std::to_string(id)}, {"en", std::string("Section ") + std::to_string(id) + suffix}}},
                              {"sortOrder", id % 5}});
    }
    Json products = Json::array();
    Json favorites = Json::array();
    // The end is exclusive. A count of 0 leaves products and favorites empty while the sections
    // are still sent.
    for (int id = firstProductId; id < firstProductId + productCount; ++id) {
        Json variants = Json::array();
        for (int v = 1; v <= 3; ++v) {
            // Product 1 in size 1 costs 100 + 37 + 50 = 187 cents, and each further size adds 50.
            const int cents = 100 + (id * 37) % 900 + v * 50;
            Json toppings = Json::array();
            for (int t = 0; t < 4; ++t) {
                // The steps 0, 7, 14 and 21 stay below 30, so a variant never repeats a topping.
                // Product 1 gets 2, 9, 16 and 23, the same for all its sizes.
                const int k = 1 + (id + 7 * t) % 30;
                toppings.push_back({{"id", k},
                                    {"name", {{"ar", std::string("إضافة ") + std::to_string(k)}, {"en", std::string("Extra ") + std::to_string(k) + suffix}}},
                                    {"price", price(25 * (1 + k % 4))},
                                    {"maxQuantity", 1 + k % 3},
                                    {"imageUrl", nullptr}});
            }
            // Sizes stay below 10, so variant ids cannot collide: product 12 has 121 to 123.
            variants.push_back({{"id", id * 10 + v},
                                {"name", {{"ar", std::string("حجم ") + std::to_string(v)}, {"en", std::string("Size ") + std::to_string(v)}}},
                                {"isDefault", v == 2},
                                {"sku", std::string("SKU-") + std::to_string(id) + "-" + std::to_string(v)},
                                {"barcode", std::string("629") + std::to_string(id * 10 + v)},
                                {"imageUrl", nullptr},
                                {"price", price(cents)},
                                {"prices", Json::array({{{"channelId", 1}, {"slug", "normal"}, {"price", price(cents)}, {"available", true}},
                                                        {{"channelId", 2}, {"slug", "delivery"}, {"price", price(cents + 150)},
                                                         {"available", id % 10 != 0}}})},
                                {"toppings", std::move(toppings)}});
        }
        // The category falls between 5 and 20, so products never sit directly in a root section:
        // product 15 goes to 20, product 16 to 5.
        products.push_back({{"id", id},
                            {"categoryId", 5 + id % 16},
                            {"name", {{"ar", std::string("منتج ") + std::to_string(id)}, {"en", std::string("Product ") + std::to_string(id) + suffix}}},
                            {"description", {{"ar", "وصف"}, {"en", std::string("Made fresh") + suffix}}},
                            {"imageUrl", nullptr},
                            {"hasVariants", true},
                            {"taxRatePercentage", id % 10 == 0 ? 0.0 : 16.0},
                            {"variants", std::move(variants)}});
        // A range without a multiple of 50, such as 1 to 49, has no favorites.
        if (id % 50 == 0)
            favorites.push_back(id);
    }
    // Everything is sent as created. The arrays are moved in and must not be read afterwards.
    const Json envelope = {
        {"success", true},
        {"message", "OK"},
        {"data",
         {{"syncCompletedAt", cursor.toStdString()},
          {"branchChanged", branchChanged},
          {"activeBranchId", 3},
          {"taxPricingMode", "exclusive"},
          {"miscItemEnabled", false},
          {"miscItemProductId", nullptr},
          {"categories", {{"created", std::move(categories)}, {"updated", Json::array()}, {"deleted", Json::array()}}},
          {"products", {{"created", std::move(products)}, {"updated", Json::array()}, {"deleted", Json::array()}}},
          {"favorites", {{"productIds", std::move(favorites)}}}}},
    };
    const std::string text = envelope.dump();
    // QByteArray copies the bytes, so the local string may end here.
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace test
