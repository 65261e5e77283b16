/*
 * Builds the small hand-written menu as ready-made wire JSON in English and Arabic. Constant seed
 * tables hold the data and demoMenu() walks them: a category row becomes one JSON object, while a
 * product row is expanded into one variant per size, with helpers filling in the nested topping
 * and channel lists. Nothing is kept between calls, so repeated calls give the same catalog.
 * Product ids are not written in the tables but come from row order, and variant ids, SKUs and
 * barcodes are derived from them.
 */
#include "catalog/seed_catalog.h"

#include "common/money.h"

#include <cmath>
#include <set>

namespace vds {

namespace {

// A child's id here is its parent's id plus one more digit, as in 21 under 2, but nothing relies
// on that pattern: the tree is given by parentId alone.
struct CategorySeed {
    int id;
    int parentId;  // 0: top level
    const char *en;
    const char *ar;
    int sortOrder;
};

const CategorySeed kCategories[] = {
    {1, 0, "Drinks", "مشروبات", 1},
    {11, 1, "Hot Drinks", "مشروبات ساخنة", 1},
    {12, 1, "Cold Drinks", "مشروبات باردة", 2},
    {13, 1, "Fresh Juices", "عصائر طازجة", 3},
    {2, 0, "Food", "طعام", 2},
    {21, 2, "Breakfast", "فطور", 1},
    {22, 2, "Sandwiches", "سندويشات", 2},
    {23, 2, "Salads", "سلطات", 3},
    {24, 2, "Pizza", "بيتزا", 4},
    {3, 0, "Desserts", "حلويات", 3},
    {31, 3, "Cakes", "كيك", 1},
    {32, 3, "Ice Cream", "بوظة", 2},
    {4, 0, "Other", "أخرى", 4},
    {41, 4, "Miscellaneous", "متفرقات", 1},
};

// Selects the size table in demoMenu(): drink and pizza give three variants, single gives one.
enum class Sizes { single, drink, pizza };
enum class Extras { none, coffee, sandwich, pizza, iceCream };
// Channel quirks that make availability visible in the demo.
enum class Quirk { none, notOnDelivery, noDeliveryPrice, notForTakeaway, openPrice };

// The last two fields have defaults, so most rows leave them out. Values are filled by position,
// which is why Mineral Water has to spell out Quirk::none to reach its 0.0 tax rate.
struct ProductSeed {
    int categoryId;
    const char *en;
    const char *ar;
    double price;
    Sizes sizes;
    Extras extras;
    Quirk quirk = Quirk::none;
    double taxRate = 16.0;
};

// A row's position is its product id, counted from 1: Espresso is 1, Iced Latte 13, Margherita 46.
// Inserting, removing or moving a row renumbers the products below it and shifts what the
// favourites in demoMenu() point to. Adding a row at the end leaves existing ids alone.
const ProductSeed kProducts[] = {
    {11, "Espresso", "إسبريسو", 1.50, Sizes::drink, Extras::coffee},
    {11, "Americano", "أمريكانو", 2.00, Sizes::drink, Extras::coffee},
    {11, "Cappuccino", "كابتشينو", 2.75, Sizes::drink, Extras::coffee},
    {11, "Latte", "لاتيه", 2.90, Sizes::drink, Extras::coffee},
    {11, "Flat White", "فلات وايت", 3.00, Sizes::drink, Extras::coffee},
    {11, "Mocha", "موكا", 3.25, Sizes::drink, Extras::coffee},
    {11, "Hot Chocolate", "شوكولاتة ساخنة", 2.75, Sizes::drink, Extras::coffee},
    {11, "Turkish Coffee", "قهوة تركية", 1.75, Sizes::single, Extras::none, Quirk::noDeliveryPrice},
    {11, "Arabic Coffee", "قهوة عربية", 1.50, Sizes::single, Extras::none},
    {11, "Black Tea", "شاي أسود", 1.00, Sizes::drink, Extras::none},
    {11, "Mint Tea", "شاي بالنعناع", 1.25, Sizes::drink, Extras::none},
    {11, "Green Tea", "شاي أخضر", 1.25, Sizes::drink, Extras::none},
    {12, "Iced Latte", "لاتيه مثلج", 3.25, Sizes::drink, Extras::coffee},
    {12, "Iced Americano", "أمريكانو مثلج", 2.50, Sizes::drink, Extras::coffee},
    {12, "Frappe", "فرابيه", 3.75, Sizes::drink, Extras::coffee},
    {12, "Iced Tea", "شاي مثلج", 2.00, Sizes::drink, Extras::none},
    {12, "Lemon Mint", "ليمون بالنعناع", 2.50, Sizes::drink, Extras::none},
    {12, "Cola", "كولا", 1.00, Sizes::single, Extras::none},
    {12, "Sparkling Water", "مياه غازية", 1.00, Sizes::single, Extras::none},
    {12, "Mineral Water", "مياه معدنية", 0.50, Sizes::single, Extras::none, Quirk::none, 0.0},
    {13, "Orange Juice", "عصير برتقال", 2.50, Sizes::drink, Extras::none},
    {13, "Carrot Juice", "عصير جزر", 2.50, Sizes::drink, Extras::none},
    {13, "Mango Juice", "عصير مانجا", 3.00, Sizes::drink, Extras::none},
    {13, "Strawberry Juice", "عصير فراولة", 3.00, Sizes::drink, Extras::none},
    {13, "Avocado Juice", "عصير أفوكادو", 3.50, Sizes::drink, Extras::none},
    {13, "Fruit Cocktail", "كوكتيل فواكه", 3.50, Sizes::drink, Extras::none},
    {21, "Foul Medames", "فول مدمس", 2.00, Sizes::single, Extras::none},
    {21, "Hummus", "حمص", 2.00, Sizes::single, Extras::none},
    {21, "Falafel Plate", "صحن فلافل", 2.25, Sizes::single, Extras::none},
    {21, "Shakshuka", "شكشوكة", 3.50, Sizes::single, Extras::none, Quirk::notForTakeaway},
    {21, "Zaatar Manakish", "مناقيش زعتر", 1.50, Sizes::single, Extras::none},
    {21, "Cheese Manakish", "مناقيش جبنة", 2.00, Sizes::single, Extras::none},
    {21, "Omelette", "أومليت", 3.00, Sizes::single, Extras::sandwich},
    {22, "Chicken Shawarma", "شاورما دجاج", 3.50, Sizes::single, Extras::sandwich},
    {22, "Beef Burger", "برغر لحم", 5.50, Sizes::single, Extras::sandwich},
    {22, "Chicken Burger", "برغر دجاج", 4.75, Sizes::single, Extras::sandwich},
    {22, "Club Sandwich", "كلوب ساندويش", 4.50, Sizes::single, Extras::sandwich},
    {22, "Halloumi Sandwich", "ساندويش حلوم", 3.75, Sizes::single, Extras::sandwich},
    {22, "Tuna Sandwich", "ساندويش تونة", 3.50, Sizes::single, Extras::sandwich},
    {22, "Falafel Wrap", "لفافة فلافل", 2.00, Sizes::single, Extras::sandwich},
    {23, "Fattoush", "فتوش", 3.00, Sizes::single, Extras::none},
    {23, "Tabbouleh", "تبولة", 3.00, Sizes::single, Extras::none},
    {23, "Caesar Salad", "سلطة سيزر", 4.50, Sizes::single, Extras::none},
    {23, "Greek Salad", "سلطة يونانية", 4.25, Sizes::single, Extras::none},
    {23, "Quinoa Salad", "سلطة كينوا", 5.00, Sizes::single, Extras::none},
    {24, "Margherita", "مارغريتا", 6.00, Sizes::pizza, Extras::pizza},
    {24, "Pepperoni", "بيبروني", 7.50, Sizes::pizza, Extras::pizza},
    {24, "Vegetarian Pizza", "بيتزا خضار", 6.75, Sizes::pizza, Extras::pizza},
    {24, "BBQ Chicken Pizza", "بيتزا دجاج باربيكيو", 8.00, Sizes::pizza, Extras::pizza},
    {24, "Four Cheese Pizza", "بيتزا أربعة أجبان", 8.25, Sizes::pizza, Extras::pizza},
    {31, "Chocolate Cake", "كيك شوكولاتة", 3.50, Sizes::single, Extras::none},
    {31, "Cheesecake", "تشيز كيك", 4.00, Sizes::single, Extras::none},
    {31, "Carrot Cake", "كيك جزر", 3.25, Sizes::single, Extras::none},
    {31, "Red Velvet", "ريد فيلفت", 3.75, Sizes::single, Extras::none},
    {31, "Kunafa", "كنافة", 3.50, Sizes::single, Extras::none},
    {31, "Baklava", "بقلاوة", 3.00, Sizes::single, Extras::none},
    {32, "Vanilla Scoop", "بوظة فانيلا", 1.50, Sizes::single, Extras::iceCream, Quirk::notOnDelivery},
    {32, "Chocolate Scoop", "بوظة شوكولاتة", 1.50, Sizes::single, Extras::iceCream, Quirk::notOnDelivery},
    {32, "Pistachio Scoop", "بوظة فستق", 1.75, Sizes::single, Extras::iceCream, Quirk::notOnDelivery},
    {32, "Mango Sorbet", "سوربيه مانجا", 1.75, Sizes::single, Extras::iceCream, Quirk::notOnDelivery},
    {41, "Miscellaneous Item", "صنف متفرقات", 0.00, Sizes::single, Extras::none, Quirk::openPrice},
};

struct ToppingSeed {
    int id;
    const char *en;
    const char *ar;
    double price;
    int maxQuantity;
};

const ToppingSeed kCoffeeToppings[] = {
    {1, "Extra shot", "جرعة إضافية", 0.50, 3},
    {2, "Vanilla syrup", "شراب الفانيلا", 0.40, 2},
    {3, "Oat milk", "حليب الشوفان", 0.60, 1},
    {4, "Whipped cream", "كريمة مخفوقة", 0.30, 1},
};
// Id 5 also appears in kPizzaToppings with the same name, price and limit. Change both rows
// together, so that one id keeps meaning one topping.
const ToppingSeed kSandwichToppings[] = {
    {5, "Extra cheese", "جبنة إضافية", 0.75, 2},
    {6, "Avocado", "أفوكادو", 1.00, 1},
    {7, "Jalapenos", "هالابينو", 0.25, 2},
};
const ToppingSeed kPizzaToppings[] = {
    {5, "Extra cheese", "جبنة إضافية", 0.75, 2},
    {8, "Olives", "زيتون", 0.50, 2},
    {9, "Mushrooms", "فطر", 0.75, 2},
};
const ToppingSeed kIceCreamToppings[] = {
    {10, "Chocolate sauce", "صوص الشوكولاتة", 0.25, 2},
    {11, "Mixed nuts", "مكسرات مشكلة", 0.50, 1},
};

// The result depends on the product's Extras alone, so every size of a product offers the same
// toppings at the same prices.
Json toppingsFor(Extras extras)
{
    // Created explicitly as an array so that Extras::none yields an empty list rather than null.
    Json list = Json::array();
    // The generic parameter binds to the seed array itself and keeps its length, so tables of
    // four, three and two rows can share one loop.
    const auto add = [&list](const auto &seeds) {
        for (const ToppingSeed &seed : seeds) {
            list.push_back({{"id", seed.id}, {"name", localized(seed.en, seed.ar)},
                            {"price", toStd(priceText(seed.price))}, {"maxQuantity", seed.maxQuantity},
                            {"imageUrl", nullptr}});
        }
    };
    switch (extras) {
    case Extras::coffee: add(kCoffeeToppings); break;
    case Extras::sandwich: add(kSandwichToppings); break;
    case Extras::pizza: add(kPizzaToppings); break;
    case Extras::iceCream: add(kIceCreamToppings); break;
    case Extras::none: break;
    }
    return list;
}

// Adds 15 percent and rounds to the nearest 0.05: multiplying by 20 turns steps of 0.05 into whole
// numbers for std::round. For 2.90 that is 3.335, then 66.7, rounded to 67, giving 3.35.
double deliveryPrice(double price) { return std::round(price * 1.15 * 20.0) / 20.0; }

// Called once per variant with that size's price, so the delivery markup applies to the size
// surcharge too. Normal and takeaway carry the price unchanged.
Json channelPrices(double price, Quirk quirk)
{
    if (quirk == Quirk::openPrice) {
        return Json::array();  // sold everywhere; the cashier types the price
    }
    // Price and availability are independent. Pistachio Scoop at 1.75 still carries a delivery
    // price of 2.00 although it is marked unavailable there. The object is kept in a variable so
    // that its price can be replaced below.
    Json delivery = {{"channelId", kDeliveryChannelId}, {"slug", "delivery-app"},
                     {"price", toStd(priceText(deliveryPrice(price)))}, {"available", quirk != Quirk::notOnDelivery}};
    // Null says that no delivery price is set, which differs from a price of zero. The entry stays
    // available, as with Turkish Coffee.
    if (quirk == Quirk::noDeliveryPrice) {
        delivery["price"] = nullptr;
    }
    return Json::array({
        {{"channelId", kNormalChannelId}, {"slug", "normal"}, {"price", toStd(priceText(price))}, {"available", true}},
        delivery,
        {{"channelId", kTakeawayChannelId}, {"slug", "takeaway"}, {"price", toStd(priceText(price))},
         {"available", quirk != Quirk::notForTakeaway}},
    });
}

struct SizeSeed {
    const char *en;
    const char *ar;
    const char *code;
    double extra;
    bool isDefault;
};

}  // namespace

SeedCatalog demoMenu()
{
    SeedCatalog catalog;
    for (const CategorySeed &seed : kCategories) {
        catalog.categories.push_back(
            {seed.id, Json{{"id", seed.id}, {"parentId", seed.parentId == 0 ? Json(nullptr) : Json(seed.parentId)},
                           {"name", localized(seed.en, seed.ar)}, {"sortOrder", seed.sortOrder}}});
    }
    // The surcharge is added to the product's base price, so Latte at 2.90 gives 2.90, 3.40 and
    // 3.90. Each size table marks exactly one default.
    const SizeSeed drinkSizes[] = {{"Small", "صغير", "S", 0.0, true},
                                   {"Medium", "وسط", "M", 0.50, false},
                                   {"Large", "كبير", "L", 1.00, false}};
    // The default here is the middle size, so the preselected price is not the one in kProducts:
    // Margherita is listed at 6.00, but its default variant costs 8.50.
    const SizeSeed pizzaSizes[] = {{"Small", "صغير", "S", 0.0, false},
                                   {"Medium", "وسط", "M", 2.50, true},
                                   {"Large", "كبير", "L", 5.00, false}};
    const SizeSeed single[] = {{"Regular", "عادي", "R", 0.0, true}};

    int id = 0;
    for (const ProductSeed &seed : kProducts) {
        ++id;
        // The pointer loses the array's length, so sizeCount has to be set along with it and must
        // match the table it points to.
        const SizeSeed *sizes = single;
        int sizeCount = 1;
        if (seed.sizes == Sizes::drink) {
            sizes = drinkSizes;
            sizeCount = 3;
        } else if (seed.sizes == Sizes::pizza) {
            sizes = pizzaSizes;
            sizeCount = 3;
        }
        Json variants = Json::array();
        for (int i = 0; i < sizeCount; ++i) {
            // Ids are the product id times ten plus a counter from 1: Latte, product 4, gets 41,
            // 42 and 43. They stay distinct between products for up to ten sizes.
            const int variantId = id * 10 + i + 1;
            const double price = seed.price + sizes[i].extra;
            // The SKU pads the product id to three digits, so a medium Latte is DM-004-M. The
            // barcode number adds the variant id to a twelve-digit base, giving 629100000041 for
            // the small one; largeMenu() uses another base, which keeps the two menus' numbers
            // apart.
            variants.push_back({
                {"id", variantId},
                {"name", localized(sizes[i].en, sizes[i].ar)},
                {"isDefault", sizes[i].isDefault},
                {"sku", toStd(QStringLiteral("DM-%1-%2").arg(id, 3, 10, QLatin1Char('0')).arg(QLatin1String(sizes[i].code)))},
                {"barcode", toStd(ean13(629100000000LL + variantId))},
                {"imageUrl", nullptr},
                {"price", toStd(priceText(price))},
                {"prices", channelPrices(price, seed.quirk)},
                {"toppings", toppingsFor(seed.extras)},
            });
        }
        // The seed text is UTF-8, so it is decoded explicitly before the description suffixes are
        // appended; a Latin-1 conversion would garble the Arabic.
        const QString en = QString::fromUtf8(seed.en);
        const QString ar = QString::fromUtf8(seed.ar);
        // A product with a single size still has one entry in variants, named Regular, while
        // hasVariants is false. Its price is found in that variant, as the product object has no
        // price field.
        Json product = {
            {"id", id},
            {"categoryId", seed.categoryId},
            {"name", localized(en, ar)},
            {"description", localized(en + QStringLiteral(", prepared fresh to order."),
                                      ar + QStringLiteral("، يُحضَّر طازجاً عند الطلب."))},
            {"imageUrl", nullptr},
            {"hasVariants", sizeCount > 1},
            {"taxRatePercentage", seed.taxRate},
            {"variants", variants},
        };
        // Records the id of the open-price row, 61 with the present table. Were there several such
        // rows, the last would win.
        if (seed.quirk == Quirk::openPrice) {
            catalog.miscProductId = id;
        }
        // The id and category are given beside the JSON as well as inside it, and both copies have
        // to agree.
        catalog.products.push_back({id, seed.categoryId, product});
    }
    // Product ids by row position: Cappuccino, Latte, Iced Latte, Chicken Shawarma, Beef Burger,
    // Margherita and Chocolate Cake. Update them when rows of kProducts move.
    catalog.favorites = {3, 4, 13, 34, 35, 46, 51};
    return catalog;
}

}  // namespace vds
