#include "domain_builders.h"

#include "domain/catalog/category_color.h"
#include "domain/catalog/category_tree.h"
#include "domain/catalog/menu_category_entity.h"
#include "domain/catalog/menu_product_entity.h"

#include <gtest/gtest.h>

#include <climits>

namespace {
const QString kAr = QStringLiteral("ar");
const QString kEn = QStringLiteral("en");

QSet<int> ids(std::initializer_list<int> values)
{
    return QSet<int>(values.begin(), values.end());
}

QList<int> idsOf(const QList<MenuCategoryEntity> &categories)
{
    QList<int> result;
    for (const MenuCategoryEntity &category : categories)
        result.append(category.id);
    return result;
}
} // namespace

TEST(CatalogTextTest, NamesFallBackToTheOtherLanguageWhenEmpty)
{
    struct Case
    {
        QString ar, en, language, expected;
    };
    const QList<Case> cases{
        {QString(), QStringLiteral("Drinks"), kAr, QStringLiteral("Drinks")},
        {QStringLiteral("مشروبات"), QStringLiteral("Drinks"), kAr, QStringLiteral("مشروبات")},
        {QStringLiteral("مشروبات"), QString(), kEn, QStringLiteral("مشروبات")},
        {QStringLiteral("مشروبات"), QStringLiteral("Drinks"), kEn, QStringLiteral("Drinks")},
        {QStringLiteral("مشروبات"), QStringLiteral("Drinks"), QStringLiteral("fr"), QStringLiteral("Drinks")},
        {QString(), QString(), kAr, QString()},
    };
    for (const Case &c : cases) {
        const MenuCategoryEntity category{1, std::nullopt, c.ar, c.en, 0};
        EXPECT_EQ(category.localizedName(c.language), c.expected) << c.language.toStdString();
        MenuProductEntity p;
        p.nameAr = c.ar;
        p.nameEn = c.en;
        EXPECT_EQ(p.localizedName(c.language), c.expected);
    }
}

TEST(CatalogTextTest, DescriptionLabelAndToppingUseTheGivenLanguage)
{
    MenuProductEntity p;
    p.descriptionAr = QStringLiteral("وصف");
    p.descriptionEn = QStringLiteral("Description");
    p.categoryLabelEn = QStringLiteral("Burgers");
    const ProductToppingEntity cheese = topping(1, QStringLiteral("Cheese"), 0.5, QStringLiteral("جبنة"));
    EXPECT_EQ(p.localizedDescription(kAr), QStringLiteral("وصف"));
    EXPECT_EQ(p.localizedCategoryLabel(kAr), QStringLiteral("Burgers"));
    EXPECT_EQ(cheese.localizedName(kAr), QStringLiteral("جبنة"));
    EXPECT_EQ(p.localizedDescription(kEn), QStringLiteral("Description"));
    EXPECT_EQ(cheese.localizedName(kEn), QStringLiteral("Cheese"));
}

TEST(CatalogTextTest, VariantNamesAreTrimmedAndMayBeAbsent)
{
    ProductVariantEntity v;
    v.nameAr = QStringLiteral("  كبير ");
    v.nameEn = QStringLiteral("   ");
    EXPECT_EQ(v.localizedName(kEn), QStringLiteral("كبير"));
    EXPECT_EQ(v.localizedName(kAr), QStringLiteral("كبير"));
    v.nameEn = QStringLiteral(" Large\t");
    EXPECT_EQ(v.localizedName(kEn), QStringLiteral("Large"));
    v.nameAr = std::nullopt;
    EXPECT_EQ(v.localizedName(kAr), QStringLiteral("Large"));
    v.nameEn = QStringLiteral(" ");
    EXPECT_EQ(v.localizedName(kEn), std::nullopt);
}

TEST(CatalogChannelTest, VariantAvailabilityAndPricePerChannel)
{
    struct Case
    {
        const char *what;
        ProductVariantEntity variant;
        std::optional<int> channel;
        bool available;
        std::optional<double> price;
    };
    const ProductVariantEntity onlyChannel2 = variant(1, 3.0, {channelPrice(2, 4.0)});
    const ProductVariantEntity everywhere = variant(2, 2.5);
    const QList<Case> cases{
        {"entry for another channel", onlyChannel2, 3, false, std::nullopt},
        {"entry for this channel", onlyChannel2, 2, true, 4.0},
        {"no channel selected", onlyChannel2, std::nullopt, false, std::nullopt},
        {"no entries: every channel at base price", everywhere, 3, true, 2.5},
        {"no entries, no channel", everywhere, std::nullopt, false, std::nullopt},
        {"entry unavailable", variant(3, 3.0, {channelPrice(2, 4.0, false)}), 2, false, std::nullopt},
        {"entry without price", variant(4, 3.0, {channelPrice(2, std::nullopt, true)}), 2, false, std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.variant.isAvailableFor(c.channel), c.available) << c.what;
        EXPECT_EQ(c.variant.priceForChannel(c.channel), c.price) << c.what;
    }
}

TEST(CatalogChannelTest, EntriesAndSlugsAreFoundEvenWhenNotSold)
{
    const ProductVariantEntity v =
        variant(1, 3.0, {channelPrice(2, 4.0, false, QStringLiteral("talabat")), channelPrice(5, 1.0, true)});
    ASSERT_TRUE(v.channelPriceFor(2).has_value());
    EXPECT_FALSE(v.channelPriceFor(2)->available);
    EXPECT_EQ(v.channelSlugFor(2), QStringLiteral("talabat"));
    EXPECT_EQ(v.channelSlugFor(5), QString()); // an empty slug is still the entry's slug
    EXPECT_EQ(v.channelSlugFor(7), std::nullopt);
    EXPECT_EQ(v.channelSlugFor(std::nullopt), std::nullopt);
}

TEST(CatalogProductTest, DefaultVariantIsTheFlaggedOneElseTheFirst)
{
    EXPECT_EQ(product(1, QStringLiteral("A"), {variant(11, 1), variant(12, 2, {}, true)}).defaultVariant()->id, 12);
    EXPECT_EQ(product(1, QStringLiteral("A"), {variant(11, 1), variant(12, 2)}).defaultVariant()->id, 11);
    EXPECT_EQ(product(1, QStringLiteral("A"), {}).defaultVariant(), std::nullopt);
}

TEST(CatalogProductTest, ProductWithoutVariantsUsesItsOwnPriceAndChannels)
{
    MenuProductEntity bare = product(1, QStringLiteral("Bare"), {});
    bare.price = 7.0;
    EXPECT_TRUE(bare.isAvailableFor(4));
    EXPECT_EQ(bare.priceForChannel(4), 7.0);
    EXPECT_FALSE(bare.isAvailableFor(std::nullopt));
    bare.channelPrices = {channelPrice(1, 6.0), channelPrice(2, 9.0, false)};
    EXPECT_EQ(bare.priceForChannel(1), 6.0);
    EXPECT_FALSE(bare.isAvailableFor(2));
    EXPECT_EQ(bare.priceForChannel(2), std::nullopt);
    EXPECT_FALSE(bare.isAvailableFor(3));
}

TEST(CatalogProductTest, ProductAvailabilityAndPriceFollowTheVariants)
{
    // Default variant is not sold on channel 2, the other one is.
    const MenuProductEntity p = product(1, QStringLiteral("Tea"),
                                        {variant(11, 1.0, {channelPrice(1, 1.0)}, true),
                                         variant(12, 2.0, {channelPrice(1, 2.0), channelPrice(2, 2.5)})});
    EXPECT_TRUE(p.isAvailableFor(2));
    EXPECT_EQ(p.priceForChannel(2), std::nullopt);
    EXPECT_EQ(p.priceForChannel(1), 1.0);
    EXPECT_EQ(p.availableVariants(2).size(), 1);
    EXPECT_EQ(p.availableVariants(2).first().id, 12);
    EXPECT_FALSE(p.isAvailableFor(3));
}

TEST(CatalogProductTest, ChannelSlugPrefersANonEmptyDefaultVariantSlug)
{
    MenuProductEntity p = product(1, QStringLiteral("Tea"),
                                  {variant(11, 1.0, {channelPrice(1, 1.0, true, QStringLiteral("dine-in"))}, true)});
    p.channelPrices = {channelPrice(1, 1.0, true, QStringLiteral("product-slug")), channelPrice(2, 1.0)};
    EXPECT_EQ(p.channelSlugFor(1), QStringLiteral("dine-in"));
    p.variants[0].channelPrices[0].slug.clear();
    EXPECT_EQ(p.channelSlugFor(1), QStringLiteral("product-slug"));
    EXPECT_EQ(p.channelSlugFor(2), QString());
    EXPECT_EQ(p.channelSlugFor(3), std::nullopt);
}

TEST(CatalogProductTest, NeedsConfiguration)
{
    ProductVariantEntity plain = variant(11, 1.0, {channelPrice(1, 1.0)});
    ProductVariantEntity withToppings = variant(12, 2.0, {channelPrice(1, 2.0)});
    withToppings.toppings = {topping(1, QStringLiteral("Cheese"), 0.5)};
    ProductVariantEntity otherChannel = variant(13, 2.0, {channelPrice(2, 2.0)});
    otherChannel.toppings = withToppings.toppings;

    struct Case
    {
        const char *what;
        QList<ProductVariantEntity> variants;
        std::optional<ProductVariantEntity> preset;
        bool expected;
    };
    const QList<Case> cases{
        {"two available", {plain, withToppings}, std::nullopt, true},
        {"one available without toppings", {plain, otherChannel}, std::nullopt, false},
        {"one available with toppings", {withToppings}, std::nullopt, true},
        {"none available", {otherChannel}, std::nullopt, false},
        {"preset without toppings", {plain, withToppings}, plain, false},
        {"preset with toppings", {plain}, withToppings, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(product(1, QStringLiteral("P"), c.variants).needsConfiguration(1, c.preset), c.expected) << c.what;
}

TEST(CatalogProductTest, FromPriceCountsOnlyWhatIsSoldOnTheChannel)
{
    const auto sized = [](double a, double b, double c) {
        return product(1, QStringLiteral("Coffee"),
                       {variant(11, a, {channelPrice(1, a)}, true), variant(12, b, {channelPrice(1, b)}),
                        variant(13, c, {channelPrice(1, c)})});
    };
    MenuProductEntity mixed = sized(2.5, 2.5, 3.0);
    mixed.hasVariants = true;
    EXPECT_EQ(mixed.startingPriceFor(1), 2.5);
    EXPECT_TRUE(mixed.showsFromPrice(1));

    MenuProductEntity same = sized(2.5, 2.5, 2.5);
    same.hasVariants = true;
    EXPECT_FALSE(same.showsFromPrice(1));

    mixed.hasVariants = false;
    EXPECT_FALSE(mixed.showsFromPrice(1));

    // A cheaper size not sold here, and one sold everywhere at its base price.
    MenuProductEntity partial = product(1, QStringLiteral("Juice"),
                                        {variant(11, 4.0, {channelPrice(1, 4.0)}, true),
                                         variant(12, 1.0, {channelPrice(1, 1.0, false)}), variant(13, 3.5)});
    partial.hasVariants = true;
    EXPECT_EQ(partial.startingPriceFor(1), 3.5);
    EXPECT_TRUE(partial.showsFromPrice(1));
    EXPECT_EQ(partial.startingPriceFor(std::nullopt), std::nullopt);
    EXPECT_FALSE(partial.showsFromPrice(std::nullopt));
}

TEST(CatalogCodeLookupTest, BarcodeAndSkuMatchExactlyAfterTrimmingAndLowerCasing)
{
    ProductVariantEntity small = variant(11, 1.0);
    small.barcode = QStringLiteral("12345");
    small.sku = QStringLiteral("TEA-S");
    ProductVariantEntity large = variant(12, 2.0, {}, true);
    large.barcode = QStringLiteral("");
    large.sku = QStringLiteral("tea-l");
    MenuProductEntity tea = product(1, QStringLiteral("Tea"), {small, large});
    tea.barcode = QStringLiteral(" ABC9 ");
    tea.sku = QStringLiteral("TEA");

    EXPECT_EQ(tea.variantByExactBarcode(QStringLiteral("  12345 "))->id, 11);
    EXPECT_EQ(tea.variantByExactBarcode(QStringLiteral("1234")), std::nullopt);
    EXPECT_EQ(tea.variantByExactBarcode(QString()), std::nullopt);
    EXPECT_EQ(tea.variantByExactBarcode(QStringLiteral("   ")), std::nullopt);
    // The product's own code answers with the default variant, not the first one.
    EXPECT_EQ(tea.variantByExactBarcode(QStringLiteral("abc9"))->id, 12);

    EXPECT_EQ(tea.variantByExactSku(QStringLiteral("tea-s"))->id, 11);
    EXPECT_EQ(tea.variantByExactSku(QStringLiteral(" TEA-L"))->id, 12);
    EXPECT_EQ(tea.variantByExactSku(QStringLiteral("Tea"))->id, 12);
    EXPECT_EQ(tea.variantByExactSku(QStringLiteral("tea-")), std::nullopt);

    MenuProductEntity bare = product(2, QStringLiteral("Bare"), {});
    bare.barcode = QStringLiteral("777");
    EXPECT_EQ(bare.variantByExactBarcode(QStringLiteral("777")), std::nullopt);
}

TEST(CatalogSearchTextTest, MatchesEveryFieldInTheRightLanguage)
{
    ProductVariantEntity large = variant(11, 2.0, {}, true);
    large.nameEn = QStringLiteral("Large");
    large.nameAr = QStringLiteral("كبير");
    large.sku = QStringLiteral("VAR-SKU-9");
    large.barcode = QStringLiteral("5550001");
    MenuProductEntity p = product(1, QStringLiteral("Beef Burger"), {large});
    p.nameAr = QStringLiteral("برجر لحم");
    p.descriptionEn = QStringLiteral("Char-grilled");
    p.descriptionAr = QStringLiteral("مشوي");
    p.categoryLabelEn = QStringLiteral("Grill");
    p.sku = QStringLiteral("PRD-1");
    p.barcode = QStringLiteral("9990001");

    struct Case
    {
        QString text;
        QString language;
        bool expected;
    };
    const QList<Case> cases{
        {QStringLiteral("  BURGER "), kEn, true}, // trimmed, any case
        {QStringLiteral("لحم"), kEn, true},       // both names always count
        {QStringLiteral("grilled"), kEn, true},   // description in the current language
        {QStringLiteral("مشوي"), kEn, false},     // ... only in that language
        {QStringLiteral("مشوي"), kAr, true},
        {QStringLiteral("grill"), kAr, true},     // label falls back to English
        {QStringLiteral("prd-1"), kEn, true},
        {QStringLiteral("0001"), kEn, true},
        {QStringLiteral("larg"), kEn, true},      // variant name in the current language
        {QStringLiteral("كبير"), kEn, false},
        {QStringLiteral("كبير"), kAr, true},
        {QStringLiteral("var-sku"), kAr, true},
        {QStringLiteral("555"), kEn, true},
        {QStringLiteral("   "), kEn, false},
        {QStringLiteral("pizza"), kEn, false},
        {QStringLiteral("beef  burger"), kEn, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(p.containsSearchText(c.text, c.language), c.expected) << c.text.toStdString();
}

TEST(CategoryColorTest, PicksFromEightColoursByAbsoluteId)
{
    const QList<std::pair<int, quint32>> cases{{0, 0xFFFF6B35u}, {3, 0xFFA855F7u},  {-3, 0xFFA855F7u},
                                            {7, 0xFFEC4899u}, {8, 0xFFFF6B35u},  {-15, 0xFFEC4899u},
                                            {21, 0xFFF59E0Bu}, {INT_MIN, 0xFFFF6B35u}};
    for (const auto &[id, colour] : cases)
        EXPECT_EQ(categoryColorFromId(id), colour) << id;
}

TEST(CategoryTreeTest, GroupsByParentSortedWithTiesInInputOrder)
{
    const QList<MenuCategoryEntity> categories{
        {1, std::nullopt, {}, QStringLiteral("Food"), 2}, {2, std::nullopt, {}, QStringLiteral("Drinks"), 1},
        {3, 1, {}, QStringLiteral("B"), 5},               {4, 1, {}, QStringLiteral("A"), 0},
        {5, 1, {}, QStringLiteral("C"), 5},               {6, 3, {}, QStringLiteral("Leaf"), 0},
        {7, 99, {}, QStringLiteral("Orphan"), 0},         {8, std::nullopt, {}, QStringLiteral("Tie"), 1},
    };
    const CategoryTree tree = CategoryTree::fromCategories(categories);
    EXPECT_EQ(idsOf(tree.childrenOf(std::nullopt)), (QList<int>{2, 8, 1}));
    EXPECT_EQ(idsOf(tree.childrenOf(1)), (QList<int>{4, 3, 5}));
    EXPECT_TRUE(tree.childrenOf(6).isEmpty());
    EXPECT_EQ(idsOf(tree.childrenOf(99)), QList<int>{7});
    EXPECT_TRUE(tree.hasChildren(1));
    EXPECT_FALSE(tree.hasChildren(6));

    EXPECT_EQ(tree.descendantCategoryIds(6), ids({6}));
    EXPECT_EQ(tree.descendantCategoryIds(1), ids({1, 3, 4, 5, 6}));
    EXPECT_EQ(tree.descendantCategoryIds(42), ids({42}));

    EXPECT_EQ(CategoryTree::findById(5, categories)->nameEn, QStringLiteral("C"));
    EXPECT_EQ(CategoryTree::findById(50, categories), std::nullopt);
}

TEST(CategoryTreeTest, DescendantsSurviveACycleInTheData)
{
    const QList<MenuCategoryEntity> categories{
        {1, 3, {}, QStringLiteral("A"), 0},
        {2, 1, {}, QStringLiteral("B"), 0},
        {3, 2, {}, QStringLiteral("C"), 0},
        {4, 4, {}, QStringLiteral("Self"), 0},
    };
    const CategoryTree tree = CategoryTree::fromCategories(categories);
    EXPECT_EQ(tree.descendantCategoryIds(2), ids({1, 2, 3}));
    EXPECT_EQ(tree.descendantCategoryIds(4), ids({4}));
    EXPECT_TRUE(tree.childrenOf(std::nullopt).isEmpty());
}
