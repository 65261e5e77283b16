/*
 * Builds a made-up bilingual menu from a seed and writes it out as the JSON text of a sync answer.
 * generateCatalog makes the categories first, then products that copy names and ids from them,
 * drawing the varied parts from a hash of seed and id, so equal recipes give equal menus.
 * generateSyncAnswer takes a finished catalog and appends it piece by piece to one string. The two
 * command line functions meet only through an environment variable: takeProductCountArgument
 * writes it and benchRecipe reads it, so the first has to run before the second.
 */
#include "catalog_generator.h"

#include "domain/catalog/category_color.h"

#include <array>
#include <cmath>
#include <string>

namespace {
// These numbers depend on each other and on the divisors in makeCategory: 8 top categories with 4
// children each fill ids 9 to 40, and those 32 with 5 children each give the 160 leaves from 41
// on. Changing one means changing the others.
constexpr int kTopCount = 8;
constexpr int kSecondFirst = 9;
constexpr int kLeafFirst = 41;
constexpr int kLeafCount = 160;

// Holds pointers to string literals only, so the tables can be constexpr and no QString exists
// until text() makes one.
struct Word
{
    const char16_t *en;
    const char16_t *ar;
};

// Indexed by id - 1 for ids up to kTopCount, so the table needs at least that many entries.
constexpr std::array<Word, 8> kTopNames{{{u"Drinks", u"مشروبات"},
                                         {u"Bakery", u"مخبوزات"},
                                         {u"Breakfast", u"فطور"},
                                         {u"Grill", u"مشاوي"},
                                         {u"Salads", u"سلطات"},
                                         {u"Desserts", u"حلويات"},
                                         {u"Sandwiches", u"سندويشات"},
                                         {u"Snacks", u"وجبات خفيفة"}}};
constexpr std::array<Word, 4> kGroupNames{{{u"Hot", u"ساخن"}, {u"Cold", u"بارد"}, {u"Classic", u"كلاسيك"},
                                           {u"Special", u"مميز"}}};
// The entry is picked by a hash modulo the table size. Adding or removing a word therefore renames
// products all over the catalog, not just those using that word; the same goes for kNouns.
constexpr std::array<Word, 10> kAdjectives{{{u"Classic", u"كلاسيك"},
                                            {u"Spicy", u"حار"},
                                            {u"Golden", u"ذهبي"},
                                            {u"Fresh", u"طازج"},
                                            {u"Royal", u"ملكي"},
                                            {u"Smoky", u"مدخن"},
                                            {u"Sweet", u"حلو"},
                                            {u"Crispy", u"مقرمش"},
                                            {u"Iced", u"مثلج"},
                                            {u"Roasted", u"محمص"}}};
constexpr std::array<Word, 16> kNouns{{{u"Latte", u"لاتيه"},
                                       {u"Burger", u"برجر"},
                                       {u"Wrap", u"راب"},
                                       {u"Salad", u"سلطة"},
                                       {u"Cake", u"كعكة"},
                                       {u"Juice", u"عصير"},
                                       {u"Toast", u"توست"},
                                       {u"Pizza", u"بيتزا"},
                                       {u"Tea", u"شاي"},
                                       {u"Muffin", u"مافن"},
                                       {u"Falafel", u"فلافل"},
                                       {u"Shawarma", u"شاورما"},
                                       {u"Croissant", u"كرواسون"},
                                       {u"Mocha", u"موكا"},
                                       {u"Sandwich", u"ساندويتش"},
                                       {u"Omelette", u"عجة"}}};
constexpr std::array<Word, 3> kSizes{{{u"Small", u"صغير"}, {u"Medium", u"وسط"}, {u"Large", u"كبير"}}};
constexpr std::array<Word, 10> kToppings{{{u"Cheese", u"جبنة"},
                                          {u"Onion", u"بصل"},
                                          {u"Tomato", u"طماطم"},
                                          {u"Olives", u"زيتون"},
                                          {u"Mushroom", u"فطر"},
                                          {u"Pickles", u"مخلل"},
                                          {u"Jalapeno", u"هالبينو"},
                                          {u"Garlic sauce", u"صوص الثوم"},
                                          {u"Honey", u"عسل"},
                                          {u"Almonds", u"لوز"}}};
// The space before each bracket belongs to the text, because a style is joined to the topping name
// without a separator. Ten toppings in four styles give the 40 topping ids that generateCatalog
// cycles through.
constexpr std::array<Word, 4> kToppingStyles{
    {{u"", u""}, {u" (double)", u" (مضاعف)"}, {u" (light)", u" (خفيف)"}, {u" (side)", u" (جانبي)"}}};

// Reads up to the terminating zero, so the pointer must lead to a terminated string, as the
// literals in the tables do.
QString text(const char16_t *value)
{
    return QString::fromUtf16(value);
}

// Unsigned arithmetic wraps by definition, so the result is the same on every platform. Each step
// can be undone (an addition, xor-shifts, odd multipliers), so two different inputs never give the
// same output. The constants and shifts are part of the data: altering one changes names, prices
// and availability.
quint64 splitmix64(quint64 x)
{
    x += 0x9E3779B97F4A7C15ULL;
    quint64 z = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// The result is the nearest double, often not the exact decimal. Prices are therefore worked out
// in whole cents and converted last, and appendPrice rounds back to cents.
double cents(qint64 value)
{
    return static_cast<double>(value) / 100.0;
}

// Needs `before` to hold the categories 1 to id - 1 in id order, because a parent is found by
// position: id n sits at index n - 1. Names grow from the parent's: id 14 has position 1 under
// parent 2 and becomes "Bakery Cold", and id 67 has position 1 under parent 14 and becomes "Bakery
// Cold 2".
MenuCategoryEntity makeCategory(int id, const QList<MenuCategoryEntity> &before)
{
    MenuCategoryEntity category;
    category.id = id;
    if (id <= kTopCount) {
        category.sortOrder = id - 1;
        category.nameEn = text(kTopNames[static_cast<std::size_t>(id - 1)].en);
        category.nameAr = text(kTopNames[static_cast<std::size_t>(id - 1)].ar);
    } else if (id < kLeafFirst) {
        const int position = (id - kSecondFirst) % 4;
        // The 1 is the first parent id and the - 1 turns an id into an index. Ids 9 to 12 give
        // index 0, and id 40 gives index 7, the last top category.
        const MenuCategoryEntity &parent = before.at(1 + (id - kSecondFirst) / 4 - 1);
        category.parentId = parent.id;
        category.sortOrder = position;
        category.nameEn = QString(parent.nameEn + u' ' + text(kGroupNames[static_cast<std::size_t>(position)].en));
        category.nameAr = QString(parent.nameAr + u' ' + text(kGroupNames[static_cast<std::size_t>(position)].ar));
    } else {
        const int position = (id - kLeafFirst) % 5;
        const MenuCategoryEntity &parent = before.at(kSecondFirst + (id - kLeafFirst) / 5 - 1);
        category.parentId = parent.id;
        category.sortOrder = position;
        category.nameEn = QString(parent.nameEn + u' ' + QString::number(position + 1));
        category.nameAr = QString(parent.nameAr + u' ' + QString::number(position + 1));
    }
    return category;
}
} // namespace

// Product 1, variant 1 gives the number 11 and the digits 629000000011. The weighted sum is 6 +
// 2*3 + 9 + 1 + 1*3 = 25, so the check digit is 5 and the barcode 6290000000115. The padding only
// fills up to nine digits, so product ids must stay below 100,000,000 to keep the length at 13.
QString generatedBarcode(int productId, int variantNumber)
{
    const QString digits = QString(u"629" + QStringLiteral("%1").arg(productId * 10 + variantNumber, 9, 10, QChar(u'0')));
    int sum = 0;
    for (qsizetype i = 0; i < digits.size(); ++i)
        sum += digits.at(i).digitValue() * (i % 2 == 0 ? 1 : 3);
    // The outer % 10 covers a sum that is already a multiple of ten: 10 - 0 would otherwise add
    // two digits instead of a 0.
    return QString(digits + QString::number((10 - sum % 10) % 10));
}

MenuCatalogEntity generateCatalog(const CatalogRecipe &recipe)
{
    // The second argument separates the draws for one product: 1 to 3 serve the adjective, noun
    // and price, 11 to 13 the delivery availability of the three variants. A new draw needs a
    // number of its own, or it will move in step with an existing one.
    const auto h = [&](quint64 a, quint64 b) { return splitmix64(recipe.seed + a * 1000003ULL + b); };

    MenuCatalogEntity catalog;
    catalog.orderLabel = QStringLiteral("0482");
    // Ids must rise from 1 without gaps, since makeCategory looks parents up in the list built so
    // far.
    for (int id = 1; id <= kLeafFirst + kLeafCount - 1; ++id)
        catalog.categories.append(makeCategory(id, catalog.categories));

    catalog.products.reserve(recipe.productCount);
    for (int id = 1; id <= recipe.productCount; ++id) {
        const auto uid = static_cast<quint64>(id);
        const Word &adjective = kAdjectives[h(uid, 1) % kAdjectives.size()];
        const Word &noun = kNouns[h(uid, 2) % kNouns.size()];
        // Products go round the leaves in turn: product 1 gets index 40, which is category 41,
        // product 160 gets category 200, and product 161 starts again at 41. The reference stays
        // valid because no category is added after this point.
        const MenuCategoryEntity &leaf = catalog.categories.at(kLeafFirst - 1 + (id - 1) % kLeafCount);
        // The range is 100 to 2099 cents. The floor of 100 keeps the small variant, 75 cents
        // cheaper, at 25 cents or more.
        const qint64 baseCents = 100 + static_cast<qint64>(h(uid, 3) % 2000);

        MenuProductEntity product;
        product.id = id;
        product.nameEn = QString(text(adjective.en) + u' ' + text(noun.en) + u' ' + QString::number(id));
        product.nameAr = QString(text(noun.ar) + u' ' + text(adjective.ar) + u' ' + QString::number(id));
        product.descriptionEn = QString(u"House " + text(noun.en) + u" made fresh daily");
        // For every seventh product the Arabic description keeps its default, and appendNames
        // still writes the "ar" key for it, as an empty text rather than null.
        if (id % 7 != 0)
            product.descriptionAr = QString(text(noun.ar) + u" طازج يحضر يوميا");
        product.categoryId = leaf.id;
        product.categoryLabelAr = leaf.nameAr;
        product.categoryLabelEn = leaf.nameEn;
        product.color = categoryColorFromId(leaf.id);
        product.taxRatePercentage = id % 10 == 0 ? 0.0 : (id % 10 == 5 ? 8.0 : 16.0);
        product.isFavorite = id % 50 == 0;
        product.hasVariants = true;

        for (int v = 1; v <= 3; ++v) {
            const qint64 priceCents = baseCents + (v - 2) * 75;
            ProductVariantEntity variant;
            // The last digit is the variant number, so ids stay unique across products as long as
            // a product has fewer than ten variants. Product 42 gets 421, 422 and 423.
            variant.id = id * 10 + v;
            variant.nameEn = text(kSizes[static_cast<std::size_t>(v - 1)].en);
            variant.nameAr = text(kSizes[static_cast<std::size_t>(v - 1)].ar);
            variant.isDefault = v == 2;
            variant.sku = QStringLiteral("SKU-%1-%2").arg(id, 6, 10, QChar(u'0')).arg(v);
            variant.barcode = generatedBarcode(id, v);
            variant.price = cents(priceCents);
            // A delivery price is filled in even when the hash marks it as unavailable, which
            // happens for about one variant in ten.
            variant.channelPrices = {
                ProductChannelPriceEntity{1, QStringLiteral("normal"), cents(priceCents), true},
                ProductChannelPriceEntity{2, QStringLiteral("delivery"), cents(priceCents + 150),
                                          h(uid, 10 + static_cast<quint64>(v)) % 10 != 0},
            };
            for (int t = 0; t < 4; ++t) {
                // Steps of 10 modulo 40 give four different ids that share (k - 1) % 10, so a
                // product gets one topping in all four styles. Product 1 gets 2, 12, 22 and 32,
                // each an onion. The variant number plays no part, so the three sizes carry equal
                // toppings.
                const int k = 1 + (id + 10 * t) % 40;
                ProductToppingEntity topping;
                topping.toppingId = k;
                topping.nameEn = QString(text(kToppings[static_cast<std::size_t>((k - 1) % 10)].en)
                                         + text(kToppingStyles[static_cast<std::size_t>((k - 1) / 10)].en));
                topping.nameAr = QString(text(kToppings[static_cast<std::size_t>((k - 1) % 10)].ar)
                                         + text(kToppingStyles[static_cast<std::size_t>((k - 1) / 10)].ar));
                topping.price = cents(25 * (1 + (k - 1) % 8));
                topping.maxQuantity = 1 + (k - 1) % 3;
                variant.toppings.append(topping);
            }
            product.variants.append(variant);
        }
        // Index 1 is v = 2, the variant flagged isDefault above; the two must change together. The
        // copy has to follow the loop, once the variants exist.
        const ProductVariantEntity &defaultVariant = product.variants.at(1);
        product.price = defaultVariant.price;
        product.sku = defaultVariant.sku;
        product.barcode = defaultVariant.barcode;
        product.channelPrices = defaultVariant.channelPrices;
        catalog.products.append(product);
    }
    return catalog;
}

namespace {

void appendText(std::string &out, const QString &text)
{
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        if (c == '"' || c == '\\') {
            out += '\\';
            // The cast matters where char is signed: the bytes of Arabic letters are then negative
            // and would otherwise pass as control characters.
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            static const char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[(c >> 4) & 0xF];
            out += hex[c & 0xF];
        } else {
            out += c;
        }
    }
    out += '"';
}

void appendNames(std::string &out, const QString &ar, const QString &en)
{
    out += "{\"ar\":";
    appendText(out, ar);
    out += ",\"en\":";
    appendText(out, en);
    out += '}';
}

// Rounding comes first because a double can lie just under its decimal value: 1.15 * 100 is
// slightly less than 115, and cutting it off would print 1.14. The fraction needs its own zero, so
// 205 cents become "2.05". The split relies on a price that is not negative.
void appendPrice(std::string &out, double price)
{
    const long long cents = std::llround(price * 100.0);
    const long long fraction = cents % 100;
    out += '"';
    out += std::to_string(cents / 100);
    out += fraction < 10 ? ".0" : ".";
    out += std::to_string(fraction);
    out += '"';
}

// Keeps a missing value apart from an empty one: no value gives null, an empty text gives a pair
// of quotes.
void appendOptionalText(std::string &out, const std::optional<QString> &text)
{
    if (text)
        appendText(out, *text);
    else
        out += "null";
}

} // namespace

QByteArray generateSyncAnswer(const MenuCatalogEntity &catalog, const QString &cursor)
{
    std::string out;
    // An estimate that spares repeated regrowing, about 52 MB for 20,000 products. A wrong guess
    // costs time or memory but does not change the output.
    out.reserve(static_cast<std::size_t>(catalog.products.size()) * 2600 + 65536);
    out += "{\"success\":true,\"message\":\"OK\",\"data\":{\"syncCompletedAt\":";
    appendText(out, cursor);
    out += ",\"branchChanged\":false,\"activeBranchId\":1,\"taxPricingMode\":";
    out += catalog.taxPricingMode == TaxPricingMode::inclusive ? "\"inclusive\"" : "\"exclusive\"";
    out += ",\"miscItemEnabled\":";
    out += catalog.miscItemEnabled ? "true" : "false";
    out += ",\"miscItemProductId\":";
    out += catalog.miscItemProductId ? std::to_string(*catalog.miscItemProductId) : std::string("null");

    out += ",\"categories\":{\"created\":[";
    for (qsizetype i = 0; i < catalog.categories.size(); ++i) {
        const MenuCategoryEntity &category = catalog.categories.at(i);
        out += i ? ",{\"id\":" : "{\"id\":";
        out += std::to_string(category.id);
        out += ",\"parentId\":";
        out += category.parentId ? std::to_string(*category.parentId) : std::string("null");
        out += ",\"name\":";
        appendNames(out, category.nameAr, category.nameEn);
        out += ",\"sortOrder\":";
        out += std::to_string(category.sortOrder);
        out += '}';
    }
    out += "],\"updated\":[],\"deleted\":[]}";

    out += ",\"products\":{\"created\":[";
    // Favourites are gathered while the products are written, because their list comes after the
    // products in the answer; this saves a second pass.
    std::string favorites;
    for (qsizetype i = 0; i < catalog.products.size(); ++i) {
        const MenuProductEntity &product = catalog.products.at(i);
        if (product.isFavorite) {
            if (!favorites.empty())
                favorites += ',';
            favorites += std::to_string(product.id);
        }
        // The comma goes before each element except the first, so an empty list comes out as []
        // and no comma is left at the end.
        out += i ? ",{\"id\":" : "{\"id\":";
        out += std::to_string(product.id);
        out += ",\"categoryId\":";
        out += std::to_string(product.categoryId);
        out += ",\"name\":";
        appendNames(out, product.nameAr, product.nameEn);
        out += ",\"description\":";
        appendNames(out, product.descriptionAr, product.descriptionEn);
        out += ",\"imageUrl\":";
        if (product.imageUrl.isEmpty())
            out += "null";
        else
            appendText(out, product.imageUrl);
        out += ",\"hasVariants\":";
        out += product.hasVariants ? "true" : "false";
        out += ",\"taxRatePercentage\":";
        // The rate is cut to an integer and ".0" is added as text, so 8 becomes 8.0. This fits
        // whole-number rates such as the 0, 8 and 16 that generateCatalog assigns.
        out += std::to_string(static_cast<int>(product.taxRatePercentage));
        out += ".0,\"variants\":[";
        for (qsizetype v = 0; v < product.variants.size(); ++v) {
            const ProductVariantEntity &variant = product.variants.at(v);
            out += v ? ",{\"id\":" : "{\"id\":";
            out += std::to_string(variant.id);
            out += ",\"name\":";
            // A variant name that is not set is written as an empty text, unlike the SKU and
            // barcode below, which become null.
            appendNames(out, variant.nameAr.value_or(QString()), variant.nameEn.value_or(QString()));
            out += ",\"isDefault\":";
            out += variant.isDefault ? "true" : "false";
            out += ",\"sku\":";
            appendOptionalText(out, variant.sku);
            out += ",\"barcode\":";
            appendOptionalText(out, variant.barcode);
            out += ",\"imageUrl\":";
            appendOptionalText(out, variant.imageUrl);
            out += ",\"price\":";
            appendPrice(out, variant.price);
            out += ",\"prices\":[";
            for (qsizetype p = 0; p < variant.channelPrices.size(); ++p) {
                const ProductChannelPriceEntity &price = variant.channelPrices.at(p);
                out += p ? ",{\"channelId\":" : "{\"channelId\":";
                out += std::to_string(price.channelId);
                out += ",\"slug\":";
                appendText(out, price.slug);
                out += ",\"price\":";
                if (price.price)
                    appendPrice(out, *price.price);
                else
                    out += "null";
                out += ",\"available\":";
                out += price.available ? "true}" : "false}";
            }
            out += "],\"toppings\":[";
            for (qsizetype t = 0; t < variant.toppings.size(); ++t) {
                const ProductToppingEntity &topping = variant.toppings.at(t);
                out += t ? ",{\"id\":" : "{\"id\":";
                out += std::to_string(topping.toppingId);
                out += ",\"name\":";
                appendNames(out, topping.nameAr, topping.nameEn);
                out += ",\"price\":";
                appendPrice(out, topping.price);
                out += ",\"maxQuantity\":";
                out += std::to_string(topping.maxQuantity);
                out += ",\"imageUrl\":";
                appendOptionalText(out, topping.imageUrl);
                out += '}';
            }
            out += "]}";
        }
        out += "]}";
    }
    out += "],\"updated\":[],\"deleted\":[]},\"favorites\":{\"productIds\":[";
    out += favorites;
    // Closes the id list, the favourites, "data" and the envelope, in that order.
    out += "]}}}";
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

// Compacts argv in place: `kept` starts after the program name and never passes i, so no argument
// is overwritten before it is read. "bench --products 500 -x" leaves "bench -x" and stores 500. If
// the option is repeated, the last value wins. A final "--products" with no value after it stays
// in argv. The value is stored unchecked, as benchRecipe does the checking.
void takeProductCountArgument(int &argc, char **argv)
{
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        QByteArray value;
        if (arg == "--products" && i + 1 < argc)
            value = argv[++i];
        else if (arg.startsWith("--products="))
            value = arg.mid(11);
        else {
            argv[kept++] = argv[i];
            continue;
        }
        qputenv("VANTRO_BENCH_PRODUCTS", value);
    }
    argc = kept;
    // Keeps the convention that argv ends with a null pointer at argv[argc], for parsers that rely
    // on it.
    argv[argc] = nullptr;
}

// A variable that is unset, not a number, zero or negative leaves the default product count in
// place. The seed is not configurable here, so runs of equal size use the same catalog.
CatalogRecipe benchRecipe()
{
    CatalogRecipe recipe;
    bool ok = false;
    const int count = qEnvironmentVariableIntValue("VANTRO_BENCH_PRODUCTS", &ok);
    if (ok && count > 0)
        recipe.productCount = count;
    return recipe;
}
