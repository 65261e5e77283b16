#include "catalog_generator.h"

#include "domain/catalog/category_color.h"

#include <array>

namespace {
constexpr int kTopCount = 8;
constexpr int kSecondFirst = 9;
constexpr int kLeafFirst = 41;
constexpr int kLeafCount = 160;

struct Word
{
    const char16_t *en;
    const char16_t *ar;
};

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
constexpr std::array<Word, 4> kToppingStyles{
    {{u"", u""}, {u" (double)", u" (مضاعف)"}, {u" (light)", u" (خفيف)"}, {u" (side)", u" (جانبي)"}}};

QString text(const char16_t *value)
{
    return QString::fromUtf16(value);
}

quint64 splitmix64(quint64 x)
{
    x += 0x9E3779B97F4A7C15ULL;
    quint64 z = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

double cents(qint64 value)
{
    return static_cast<double>(value) / 100.0;
}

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

QString generatedBarcode(int productId, int variantNumber)
{
    const QString digits = QString(u"629" + QStringLiteral("%1").arg(productId * 10 + variantNumber, 9, 10, QChar(u'0')));
    int sum = 0;
    for (qsizetype i = 0; i < digits.size(); ++i)
        sum += digits.at(i).digitValue() * (i % 2 == 0 ? 1 : 3);
    return QString(digits + QString::number((10 - sum % 10) % 10));
}

MenuCatalogEntity generateCatalog(const CatalogRecipe &recipe)
{
    const auto h = [&](quint64 a, quint64 b) { return splitmix64(recipe.seed + a * 1000003ULL + b); };

    MenuCatalogEntity catalog;
    catalog.orderLabel = QStringLiteral("0482");
    for (int id = 1; id <= kLeafFirst + kLeafCount - 1; ++id)
        catalog.categories.append(makeCategory(id, catalog.categories));

    catalog.products.reserve(recipe.productCount);
    for (int id = 1; id <= recipe.productCount; ++id) {
        const auto uid = static_cast<quint64>(id);
        const Word &adjective = kAdjectives[h(uid, 1) % kAdjectives.size()];
        const Word &noun = kNouns[h(uid, 2) % kNouns.size()];
        const MenuCategoryEntity &leaf = catalog.categories.at(kLeafFirst - 1 + (id - 1) % kLeafCount);
        const qint64 baseCents = 100 + static_cast<qint64>(h(uid, 3) % 2000);

        MenuProductEntity product;
        product.id = id;
        product.nameEn = QString(text(adjective.en) + u' ' + text(noun.en) + u' ' + QString::number(id));
        product.nameAr = QString(text(noun.ar) + u' ' + text(adjective.ar) + u' ' + QString::number(id));
        product.descriptionEn = QString(u"House " + text(noun.en) + u" made fresh daily");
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
            variant.id = id * 10 + v;
            variant.nameEn = text(kSizes[static_cast<std::size_t>(v - 1)].en);
            variant.nameAr = text(kSizes[static_cast<std::size_t>(v - 1)].ar);
            variant.isDefault = v == 2;
            variant.sku = QStringLiteral("SKU-%1-%2").arg(id, 6, 10, QChar(u'0')).arg(v);
            variant.barcode = generatedBarcode(id, v);
            variant.price = cents(priceCents);
            variant.channelPrices = {
                ProductChannelPriceEntity{1, QStringLiteral("normal"), cents(priceCents), true},
                ProductChannelPriceEntity{2, QStringLiteral("delivery"), cents(priceCents + 150),
                                          h(uid, 10 + static_cast<quint64>(v)) % 10 != 0},
            };
            for (int t = 0; t < 4; ++t) {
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
        const ProductVariantEntity &defaultVariant = product.variants.at(1);
        product.price = defaultVariant.price;
        product.sku = defaultVariant.sku;
        product.barcode = defaultVariant.barcode;
        product.channelPrices = defaultVariant.channelPrices;
        catalog.products.append(product);
    }
    return catalog;
}
