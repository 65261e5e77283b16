/*
 * Checks the rules the order dialogs follow for typed prices, product options, discounts and
 * favorites, on plain objects without showing a window. Small builders make menu products, stored
 * toppings and discounts with values chosen so that reading the wrong source gives a wrong number.
 * The selection objects keep state between calls, so the later steps of a test depend on the
 * earlier ones: a variant switch acts on the quantities set before it, and a discount choice is
 * settled once its list has loaded or failed.
 */
#include "presentation/order/dialogs/discount_selection.h"
#include "presentation/order/dialogs/favorites_selection.h"
#include "presentation/order/dialogs/price_text.h"
#include "presentation/order/dialogs/product_options_selection.h"

#include <gtest/gtest.h>

namespace {

constexpr int channel = 1;

ProductToppingEntity topping(int id, double price, int maxQuantity)
{
    return ProductToppingEntity{id, {}, QStringLiteral("T%1").arg(id), price, maxQuantity, std::nullopt};
}

// Sold on channel 1 at `price` (or at the base price when `channelPrice` is false); not on channel 2.
ProductVariantEntity variant(int id, double price, bool isDefault, QList<ProductToppingEntity> toppings = {},
                             bool channelPrice = true)
{
    ProductVariantEntity v;
    v.id = id;
    v.nameEn = QStringLiteral("V%1").arg(id);
    v.isDefault = isDefault;
    // The base price is set 100 too high when channel prices exist, so a total taken from the
    // wrong one stands out: variant 1 at 5 has a base price of 105.
    v.price = channelPrice ? price + 100 : price;
    if (channelPrice) {
        // Channel 2 has a row with a price, but its last flag is false. A lookup that only asks
        // whether a row exists would wrongly offer the variant there.
        v.channelPrices = {ProductChannelPriceEntity{channel, QStringLiteral("normal"), price, true},
                           ProductChannelPriceEntity{2, QStringLiteral("delivery"), price, false}};
    }
    v.toppings = std::move(toppings);
    return v;
}

MenuProductEntity product(QList<ProductVariantEntity> variants)
{
    MenuProductEntity p;
    p.id = 7;
    p.nameEn = QStringLiteral("Pizza");
    p.hasVariants = variants.size() > 1;
    p.variants = std::move(variants);
    return p;
}

SelectedToppingEntity chosen(int id, int quantity)
{
    // The stored price of 0.0 differs from the menu's prices, so a total built from stored prices
    // would come out too low.
    return SelectedToppingEntity{id, {}, QStringLiteral("T%1").arg(id), 0.0, quantity};
}

TEST(PriceTextTest, ParsesTypedPrices)
{
    // Either a comma or a dot may mark the decimals, but only one mark in all, so "1,2.3" is
    // refused. Zero gives no value, just like unreadable text, so a caller cannot tell the two
    // apart.
    const struct
    {
        const char *text;
        std::optional<double> price;
    } cases[] = {
        {"2,5", 2.5},     {" 3.50 ", 3.5},     {".5", 0.5},          {"5.", 5.0},         {"12", 12.0},
        {"0", {}},        {"0.00", {}},        {"0,0", {}},          {".", {}},           {",", {}},
        {"", {}},         {"   ", {}},         {"1.2.3", {}},        {"1,2.3", {}},       {"abc", {}},
    };
    for (const auto &c : cases) {
        const std::optional<double> parsed = PriceText::parse(QString::fromUtf8(c.text));
        EXPECT_EQ(parsed.has_value(), c.price.has_value()) << c.text;
        // EXPECT_EQ does not stop the test on a mismatch, so both sides are checked before they
        // are dereferenced.
        if (parsed && c.price) {
            EXPECT_DOUBLE_EQ(*parsed, *c.price) << c.text;
        }
    }
}

TEST(PriceTextTest, WritesOrderAmounts)
{
    // Empty text is shown as zero, while text that is no number comes back unchanged. Amounts are
    // rounded to cents: "1.239" becomes $1.24.
    const struct
    {
        const char *text;
        const char *shown;
        bool aboveZero;
    } cases[] = {
        {"12.5", "$12.50", true}, {"0", "$0.00", false},  {"", "$0.00", false},
        {"abc", "abc", false},    {"1.239", "$1.24", true}, {" 7 ", "$7.00", true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(PriceText::orderAmount(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown)) << c.text;
        EXPECT_EQ(PriceText::isAboveZero(QString::fromUtf8(c.text)), c.aboveZero) << c.text;
    }
    EXPECT_EQ(PriceText::money(3.5), QStringLiteral("$3.50"));
    EXPECT_EQ(PriceText::plainNumber(12.0), QStringLiteral("12"));
    EXPECT_EQ(PriceText::plainNumber(12.5), QStringLiteral("12.5"));
}

TEST(ProductOptionsSelectionTest, OpensOnlyWithAnOfferedVariantAndPicksTheInitialOne)
{
    const MenuProductEntity pizza = product({variant(1, 5, false), variant(2, 7, true), variant(3, 9, false)});
    EXPECT_FALSE(ProductOptionsSelection::open(pizza, 2, std::nullopt).has_value());

    // A wanted variant wins over the default one, which is 2 here. Id 99 is not on the menu, so
    // the choice falls back to the default.
    const struct
    {
        std::optional<int> initial;
        int expected;
    } cases[] = {{3, 3}, {std::nullopt, 2}, {99, 2}};
    for (const auto &c : cases) {
        std::optional<ProductVariantEntity> initial;
        if (c.initial)
            initial = variant(*c.initial, 0, false);
        const auto selection = ProductOptionsSelection::open(pizza, channel, initial);
        ASSERT_TRUE(selection.has_value());
        EXPECT_EQ(selection->selectedVariant().id, c.expected);
        EXPECT_TRUE(selection->offersSizeChoice());
    }
    // Without a default variant the first offered one.
    const auto noDefault = ProductOptionsSelection::open(product({variant(4, 5, false), variant(5, 6, false)}), channel, std::nullopt);
    EXPECT_EQ(noDefault->selectedVariant().id, 4);
    EXPECT_FALSE(ProductOptionsSelection::open(product({variant(6, 5, true)}), channel, std::nullopt)->offersSizeChoice());
}

TEST(ProductOptionsSelectionTest, StoredToppingsAreCappedOrDropped)
{
    const MenuProductEntity pizza = product({variant(1, 5, true, {topping(10, 0.5, 3), topping(11, 1.0, 0), topping(12, 2.0, 2)})});
    // Four ways a stored topping can differ from the menu: 5 chosen where 3 are allowed, a maximum
    // of 0, a chosen quantity of 0, and id 99, which the variant does not offer. Only the first
    // survives, giving 5 + 3 * 0.5 = 6.5.
    const auto selection = ProductOptionsSelection::open(
        pizza, channel, std::nullopt, {chosen(10, 5), chosen(11, 1), chosen(12, 0), chosen(99, 1)});
    ASSERT_TRUE(selection.has_value());
    EXPECT_EQ(selection->quantityOf(10), 3); // capped at its maximum
    EXPECT_EQ(selection->quantityOf(11), 0); // its maximum is now 0
    EXPECT_EQ(selection->quantityOf(12), 0); // chosen below 1
    const QList<SelectedToppingEntity> toppings = selection->selectedToppings();
    ASSERT_EQ(toppings.size(), 1);
    EXPECT_EQ(toppings.at(0).toppingId, 10);
    EXPECT_DOUBLE_EQ(toppings.at(0).unitPrice, 0.5); // the offered price, not the stored one
    EXPECT_DOUBLE_EQ(selection->unitPrice(), 5 + 3 * 0.5);
}

TEST(ProductOptionsSelectionTest, QuantitiesAreClampedAndSwitchingKeepsSharedToppings)
{
    const MenuProductEntity pizza = product({variant(1, 5, true, {topping(10, 0.5, 4), topping(11, 1.0, 3)}),
                                             variant(2, 8, false, {topping(11, 1.5, 1)}, false)});
    auto selection = *ProductOptionsSelection::open(pizza, channel, std::nullopt);
    // Quantities are limited to the range from 0 to the topping's maximum: 9 becomes 3, and -2
    // becomes 0.
    selection.setToppingQuantity(11, 9);
    EXPECT_EQ(selection.quantityOf(11), 3);
    selection.setToppingQuantity(10, -2);
    EXPECT_EQ(selection.quantityOf(10), 0);
    selection.setToppingQuantity(10, 2);

    // Switching drops toppings the new variant lacks but does not apply its maximum. Topping 11
    // stays at 3 and is charged at the new price, so the unit price is 8 + 3 * 1.5 = 12.5.
    selection.selectVariant(2);
    EXPECT_EQ(selection.quantityOf(10), 0); // not offered by the new variant
    EXPECT_EQ(selection.quantityOf(11), 3); // kept, even above the new maximum of 1
    // Base price when the variant has no channel prices, plus the new variant's topping price.
    EXPECT_DOUBLE_EQ(selection.variantPrice(selection.selectedVariant()), 8.0);
    EXPECT_DOUBLE_EQ(selection.unitPrice(), 8.0 + 3 * 1.5);
    // The new maximum takes hold at the next change: 3 - 1 asks for 2, which is limited to 1.
    selection.setToppingQuantity(11, selection.quantityOf(11) - 1);
    EXPECT_EQ(selection.quantityOf(11), 1);

    selection.selectVariant(2); // already selected: nothing changes
    EXPECT_EQ(selection.quantityOf(11), 1);
}

DiscountEntity discount(int id, const char *type, double value)
{
    DiscountEntity d;
    d.id = id;
    d.type = QString::fromLatin1(type);
    d.value = value;
    return d;
}

TEST(DiscountSelectionTest, InitialChoiceFollowsTheCurrentDiscount)
{
    // The type of discount 2 is spelled with a capital on purpose; it must still match
    // DiscountType::percentage.
    const QList<DiscountEntity> listed{discount(1, "fixed", 5), discount(2, "Percentage", 10), discount(3, "percentage", 15)};
    const AppliedDiscount none{};
    // An unlisted id falls back to type and value, so 10 % with id 42 selects discount 2. When
    // nothing matches, a percentage becomes the custom choice with its value as text, provided
    // custom is allowed, and a fixed amount selects nothing.
    const struct
    {
        const char *name;
        bool fromList;
        bool custom;
        std::optional<AppliedDiscount> current;
        QList<DiscountEntity> discounts;
        std::optional<int> selectedId;
        bool customSelected;
        const char *customText;
    } cases[] = {
        {"no current discount: the first listed", true, true, std::nullopt, listed, 1, false, ""},
        {"a zero discount without id counts as none", true, true, none, listed, 1, false, ""},
        {"the listed id", true, true, AppliedDiscount{DiscountType::percentage, 15, 3}, listed, 3, false, ""},
        {"an unlisted id matching type and value", true, true, AppliedDiscount{DiscountType::percentage, 10, 42}, listed, 2, false, ""},
        {"a custom percentage nobody lists", true, true, AppliedDiscount::percentage(12.5), listed, std::nullopt, true, "12.5"},
        {"a whole custom percentage", true, true, AppliedDiscount::percentage(20), listed, std::nullopt, true, "20"},
        {"custom percentage without the custom permission", true, false, AppliedDiscount::percentage(20), listed, std::nullopt, false, ""},
        {"an unmatched fixed amount", true, true, AppliedDiscount{DiscountType::fixed, 7, std::nullopt}, listed, std::nullopt, false, ""},
        {"an empty list offers custom", true, true, std::nullopt, {}, std::nullopt, true, ""},
        {"an empty list without custom", true, false, std::nullopt, {}, std::nullopt, false, ""},
    };
    for (const auto &c : cases) {
        DiscountSelection selection(c.fromList, c.custom, c.current);
        // While a list is still to come, custom is not selected, even in the cases that end up
        // there.
        EXPECT_FALSE(selection.isCustomSelected()) << c.name;
        selection.beginLoading();
        selection.finishLoading(c.discounts);
        EXPECT_FALSE(selection.isLoading()) << c.name;
        EXPECT_EQ(selection.selectedId(), c.selectedId) << c.name;
        EXPECT_EQ(selection.isCustomSelected(), c.customSelected) << c.name;
        EXPECT_EQ(selection.initialCustomText(), QString::fromUtf8(c.customText)) << c.name;
    }
}

TEST(DiscountSelectionTest, StartFailureAndSubmit)
{
    EXPECT_FALSE(DiscountSelection::canOffer(false, false));
    // With no list to wait for, custom is selected from construction and submit works without any
    // loading call.
    DiscountSelection customOnly(false, true, std::nullopt);
    EXPECT_FALSE(customOnly.needsList());
    EXPECT_TRUE(customOnly.isCustomSelected());

    // A custom percentage is whole digits from 0 to 100, with spaces around it ignored. A sign is
    // refused even in "+5", and unlike a typed price, 0 is a valid answer.
    const struct
    {
        const char *text;
        std::optional<double> percent;
    } cases[] = {{"100", 100.0}, {" 0 ", 0.0}, {"7", 7.0}, {"101", {}}, {"", {}}, {"12.5", {}}, {"-5", {}}, {"+5", {}}};
    for (const auto &c : cases) {
        const std::optional<AppliedDiscount> answer = customOnly.submit(QString::fromUtf8(c.text));
        EXPECT_EQ(answer.has_value(), c.percent.has_value()) << c.text;
        if (answer && c.percent) {
            EXPECT_EQ(*answer, AppliedDiscount::percentage(*c.percent)) << c.text;
        }
    }

    // A failed load leaves an empty list and moves to custom, so the dialog can still be used
    // where custom is allowed.
    DiscountSelection failed(true, true, AppliedDiscount::percentage(10));
    failed.beginLoading();
    failed.failLoading();
    EXPECT_TRUE(failed.discounts().isEmpty());
    EXPECT_TRUE(failed.isCustomSelected());
    DiscountSelection listOnly(true, false, std::nullopt);
    listOnly.failLoading();
    EXPECT_FALSE(listOnly.isCustomSelected());
    EXPECT_EQ(listOnly.submit(QStringLiteral("10")), std::nullopt); // nothing to choose at all

    DiscountSelection listed(true, true, std::nullopt);
    listed.finishLoading({discount(1, "fixed", 5), discount(2, "bogus", 3)});
    // The first listed discount is already selected after loading, so submitting without text
    // answers with it, its id included.
    EXPECT_EQ(listed.submit({}), (AppliedDiscount{DiscountType::fixed, 5, 1}));
    // A discount of unknown type can be selected; it is submit that gives no answer for it.
    listed.selectDiscount(2);
    EXPECT_EQ(listed.submit({}), std::nullopt); // a type this client does not know
    listed.selectCustom();
    EXPECT_EQ(listed.selectedId(), std::nullopt);
    EXPECT_EQ(listed.submit(QStringLiteral("30")), AppliedDiscount::percentage(30));
}

TEST(FavoritesSelectionTest, SavedOrderKeepsOldFavoritesFirst)
{
    MenuState state;
    MenuCatalogEntity catalog;
    // Product 900 is also marked as a favorite below, so it has to be kept out of the initial
    // favorites as well as the offered products.
    catalog.miscItemProductId = 900;
    state.catalog = catalog;
    for (const auto &[id, name, favorite] : {std::tuple{1, "Tea", false}, std::tuple{2, "Cola", true},
                                              std::tuple{900, "Open item", true}, std::tuple{3, "Burger", true},
                                              std::tuple{4, "Bun", false}}) {
        MenuProductEntity p;
        p.id = id;
        p.nameEn = QString::fromLatin1(name);
        p.isFavorite = favorite;
        state.products.append(p);
    }
    FavoritesSelection selection(state);
    EXPECT_EQ(selection.products().size(), 4); // the miscellaneous item is not offered
    EXPECT_EQ(selection.initialFavoriteIds(), (QList<int>{2, 3}));

    selection.toggle(4);
    selection.toggle(2); // unticked ...
    selection.toggle(1);
    selection.toggle(2); // ... and ticked again: back in its old place
    // Old favorites keep their saved places and new ones follow. 1 comes before 4 although 4 was
    // ticked first, so the order of ticking does not count.
    EXPECT_EQ(selection.orderedIds(), (QList<int>{2, 3, 1, 4}));

    // The result holds row positions in products(), not ids. The search ignores case and outer
    // spaces, so "  BU " finds Burger at row 2 and Bun at row 3.
    EXPECT_EQ(selection.visibleRows(QStringLiteral("  BU ")), (QList<qsizetype>{2, 3}));
    EXPECT_EQ(selection.visibleRows(QString()).size(), 4);
    // All four are ticked by now, so toggling each once leaves nothing, old favorites included.
    for (const int id : {1, 2, 3, 4})
        selection.toggle(id);
    EXPECT_TRUE(selection.orderedIds().isEmpty());
}

} // namespace
