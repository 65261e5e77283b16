/*
 * Generates a synthetic menu of a requested size, in the same JSON shape as the demo menu. It
 * first builds a fixed three-level category tree, then deals products out over the lowest level in
 * turn. Names, ids and codes are computed from the product number, whereas base prices, delivery
 * availability and topping choices come from one seeded random generator. Because those draws
 * happen in sequence, their order is part of the result.
 */
#include "catalog/seed_catalog.h"

#include <random>

namespace vds {

namespace {

struct Word {
    const char *en;
    const char *ar;
};

const Word kDishes[] = {
    {"Coffee", "قهوة"}, {"Tea", "شاي"},      {"Juice", "عصير"},    {"Sandwich", "ساندويش"},
    {"Salad", "سلطة"},  {"Pizza", "بيتزا"},  {"Cake", "كيك"},      {"Soup", "شوربة"},
    {"Pasta", "معكرونة"}, {"Burger", "برغر"}, {"Wrap", "لفافة"},    {"Pie", "فطيرة"},
};
const Word kFlavours[] = {
    {"with Mint", "بالنعناع"},   {"with Lemon", "بالليمون"}, {"with Cheese", "بالجبنة"},
    {"with Chicken", "بالدجاج"}, {"with Honey", "بالعسل"},   {"with Chocolate", "بالشوكولاتة"},
    {"with Vanilla", "بالفانيلا"}, {"with Thyme", "بالزعتر"},
};
// Indexed by the variant loop in largeMenu(), whose bound of 3 has to match the length of this
// table.
const Word kSizes[] = {{"Small", "صغير"}, {"Medium", "وسط"}, {"Large", "كبير"}};
const Word kToppingWords[] = {
    {"Extra cheese", "جبنة إضافية"}, {"Olives", "زيتون"},     {"Mushrooms", "فطر"},     {"Honey", "عسل"},
    {"Nuts", "مكسرات"},              {"Cream", "كريمة"},      {"Sesame", "سمسم"},       {"Pickles", "مخلل"},
    {"Caramel", "كراميل"},           {"Cinnamon", "قرفة"},
};

}  // namespace

// The count affects only how many products follow the tree, so a smaller menu equals the beginning
// of a larger one. Zero or a negative count gives the categories and favourites without products.
SeedCatalog largeMenu(int productCount)
{
    SeedCatalog catalog;
    std::mt19937 random(20240501u);  // fixed seed: the same menu on every machine
    std::vector<int> leaves;
    // One counter numbers all three levels depth first: section 1 is id 1, its first group 2, that
    // group's leaves 3 to 7, and the next group 8. A section takes 1 + 4 * 6 = 25 ids, so the tree
    // has 200 categories, 160 of them leaves.
    int categoryId = 0;
    for (int top = 1; top <= 8; ++top) {
        const int topId = ++categoryId;
        catalog.categories.push_back({topId, Json{{"id", topId}, {"parentId", nullptr},
                                                  {"name", localized(QStringLiteral("Section %1").arg(top),
                                                                     QStringLiteral("القسم %1").arg(top))},
                                                  {"sortOrder", top}}});
        for (int middle = 1; middle <= 4; ++middle) {
            const int middleId = ++categoryId;
            const QString middleCode = QStringLiteral("%1.%2").arg(top).arg(middle);
            catalog.categories.push_back(
                {middleId, Json{{"id", middleId}, {"parentId", topId},
                                {"name", localized(QStringLiteral("Group ") + middleCode,
                                                   QStringLiteral("المجموعة ") + middleCode)},
                                {"sortOrder", middle}}});
            for (int leaf = 1; leaf <= 5; ++leaf) {
                const int leafId = ++categoryId;
                const QString leafCode = middleCode + QStringLiteral(".%1").arg(leaf);
                catalog.categories.push_back(
                    {leafId, Json{{"id", leafId}, {"parentId", middleId},
                                  {"name", localized(QStringLiteral("Menu ") + leafCode,
                                                     QStringLiteral("قائمة ") + leafCode)},
                                  {"sortOrder", leaf}}});
                leaves.push_back(leafId);
            }
        }
    }

    constexpr int toppingPool = 40;
    // Both bounds are inclusive, so base prices run from 0.50 to 15.00.
    std::uniform_int_distribution<int> cents(50, 1500);
    std::uniform_int_distribution<int> toppingPick(1, toppingPool);
    std::uniform_int_distribution<int> percent(0, 99);
    for (int id = 1; id <= productCount; ++id) {
        // Round robin over the 160 leaves: products 1 and 161 both land in the first leaf,
        // category 3. The subtraction is there because ids start at 1 and indexes at 0.
        const int leaf = leaves[static_cast<std::size_t>((id - 1) % static_cast<int>(leaves.size()))];
        // Dish and flavour step at different rates, so neighbouring products vary. Product 20
        // takes dish 20 % 12 = 8 and flavour 20 / 7 = 2, giving "Pasta with Cheese 20"; the number
        // keeps names unique once the word pairs repeat.
        const Word &dish = kDishes[static_cast<std::size_t>(id % std::size(kDishes))];
        const Word &flavour = kFlavours[static_cast<std::size_t>((id / 7) % std::size(kFlavours))];
        const QString en = QString::fromUtf8(dish.en) + QLatin1Char(' ') + QString::fromUtf8(flavour.en)
            + QStringLiteral(" %1").arg(id);
        const QString ar = QString::fromUtf8(dish.ar) + QLatin1Char(' ') + QString::fromUtf8(flavour.ar)
            + QStringLiteral(" %1").arg(id);
        // One price draw per product, followed for each variant by one availability draw and four
        // topping draws. Adding, removing or reordering a draw changes every random value after
        // it.
        const double base = cents(random) / 100.0;
        Json variants = Json::array();
        for (int v = 0; v < 3; ++v) {
            const int variantId = id * 10 + v + 1;
            const double price = base + v * 0.75;
            // Values 0 to 4 out of 0 to 99 mean unavailable, so about 5 percent of variants are
            // not on delivery.
            const bool deliveryAvailable = percent(random) >= 5;
            Json toppings = Json::array();
            for (int t = 0; t < 4; ++t) {
                // Only the id is random; word, price and limit are computed from it, so an id
                // means the same topping wherever it turns up. Id 7 is "Pickles 7" at 0.25 * (1 +
                // 3) = 1.00, at most 2 per item.
                const int toppingId = toppingPick(random);
                const Word &word = kToppingWords[static_cast<std::size_t>(toppingId % std::size(kToppingWords))];
                toppings.push_back({{"id", toppingId},
                                    {"name", localized(QString::fromUtf8(word.en) + QStringLiteral(" %1").arg(toppingId),
                                                       QString::fromUtf8(word.ar) + QStringLiteral(" %1").arg(toppingId))},
                                    {"price", toStd(priceText(0.25 * (1 + toppingId % 4)))},
                                    {"maxQuantity", 1 + toppingId % 3},
                                    {"imageUrl", nullptr}});
            }
            // Unlike the demo menu, there is no takeaway entry, and the delivery markup is not
            // rounded to steps of 0.05.
            variants.push_back({
                {"id", variantId},
                {"name", localized(kSizes[v].en, kSizes[v].ar)},
                {"isDefault", v == 0},
                {"sku", toStd(QStringLiteral("LG-%1-%2").arg(id, 5, 10, QLatin1Char('0')).arg(v + 1))},
                {"barcode", toStd(ean13(629200000000LL + variantId))},
                {"imageUrl", nullptr},
                {"price", toStd(priceText(price))},
                {"prices", Json::array({
                               {{"channelId", kNormalChannelId}, {"slug", "normal"},
                                {"price", toStd(priceText(price))}, {"available", true}},
                               {{"channelId", kDeliveryChannelId}, {"slug", "delivery-app"},
                                {"price", toStd(priceText(price * 1.15))}, {"available", deliveryAvailable}},
                           })},
                {"toppings", toppings},
            });
        }
        catalog.products.push_back(
            {id, leaf,
             Json{{"id", id},
                  {"categoryId", leaf},
                  {"name", localized(en, ar)},
                  {"description", localized(en + QStringLiteral(": a house recipe."),
                                            ar + QStringLiteral(": وصفة خاصة بالمطعم."))},
                  {"imageUrl", nullptr},
                  {"hasVariants", true},
                  {"taxRatePercentage", 16.0},
                  {"variants", variants}}});
    }
    // These are the first eight products, so productCount has to be at least 8 for all of them to
    // exist.
    catalog.favorites = {1, 2, 3, 4, 5, 6, 7, 8};
    return catalog;
}

}  // namespace vds
