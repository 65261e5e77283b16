/*
 * Checks how a menu state answers questions about its catalog: which categories and products to
 * show, what a typed or scanned text suggests or resolves to, and which product is the
 * miscellaneous item. The helpers build a small catalog whose barcodes, SKUs and names collide on
 * purpose, and wrap it in a state for one sales channel. A file-level flag, set by the fixture
 * before the test body runs, decides whether that state gets a search index. The whole suite
 * therefore runs twice with the same expected ids, so the scan and the index have to agree.
 */
#include "domain/domain_builders.h"

#include "core/localization/app_language.h"
#include "presentation/order/menu_state.h"

#include <gtest/gtest.h>

namespace {
// Sets the current language for one test and puts the previous one back.
class ScopedLanguage
{
public:
    // The member initialiser reads the current language before the body replaces it. In the
    // opposite order the destructor would put back the new language instead of the previous one.
    explicit ScopedLanguage(const QString &code)
        : m_previous(AppLanguage::current())
    {
        AppLanguage::sync(code);
    }
    ~ScopedLanguage() { AppLanguage::sync(m_previous); }
    // A copy would run the destructor a second time and could restore the language while the first
    // object still needs its own.
    ScopedLanguage(const ScopedLanguage &) = delete;
    ScopedLanguage &operator=(const ScopedLanguage &) = delete;

private:
    QString m_previous;
};

// An empty barcode or SKU means "keep what the builder gave the variant", so a test cannot use
// this helper to force either field to be empty.
ProductVariantEntity coded(int id, const QString &barcode, const QString &sku, QList<ProductChannelPriceEntity> prices,
                           bool isDefault = false)
{
    ProductVariantEntity v = variant(id, 2.0, std::move(prices), isDefault);
    if (!barcode.isEmpty())
        v.barcode = barcode;
    if (!sku.isEmpty())
        v.sku = sku;
    return v;
}

// The price differs by channel, 2.0 on channel 1 and 2.5 on channel 2, and a variant given this
// list is offered on both.
QList<ProductChannelPriceEntity> bothChannels()
{
    return {channelPrice(1, 2.0, true, QStringLiteral("normal")), channelPrice(2, 2.5, true, QStringLiteral("delivery"))};
}

// The expected ids in the tests depend on this data and on the product order. Variants 102 and 111
// share the SKU "DUP", variants 111 and 121 share the barcode "2000", and product 18 has as its
// name the barcode of variant 101. The category tree is 1 > 2 > (3, 4) and 1 > 6, with 5 as a
// second root.
MenuCatalogEntity sampleCatalog()
{
    MenuCatalogEntity catalog;
    catalog.categories = {
        {1, std::nullopt, {}, QStringLiteral("Food"), 0}, {5, std::nullopt, {}, QStringLiteral("Drinks"), 1},
        {2, 1, {}, QStringLiteral("Burgers"), 0},         {6, 1, {}, QStringLiteral("Sides"), 1},
        {3, 2, {}, QStringLiteral("Beef"), 0},            {4, 2, {}, QStringLiteral("Chicken"), 1},
    };
    MenuProductEntity beef = product(10, QStringLiteral("Beef Burger"),
                                     {coded(101, QStringLiteral("1001"), QStringLiteral("BB-S"), bothChannels(), true),
                                      coded(102, QStringLiteral("1002"), QStringLiteral("DUP"), bothChannels())},
                                     3);
    MenuProductEntity chicken = product(
        11, QStringLiteral("Chicken Burger"), {coded(111, QStringLiteral("2000"), QStringLiteral("DUP"), bothChannels())}, 4);
    chicken.isFavorite = true;
    MenuProductEntity cola =
        product(12, QStringLiteral("Cola"), {coded(121, QStringLiteral("2000"), QStringLiteral("COLA"), bothChannels())}, 5);
    cola.isFavorite = true;
    // Priced for channel 2 alone, so it drops out of answers for channel 1.
    const MenuProductEntity juice = product(13, QStringLiteral("Orange Juice"),
                                            {coded(131, QStringLiteral("3000"), {}, {channelPrice(2, 3.0)})}, 5);
    const MenuProductEntity fries = product(14, QStringLiteral("Fries"), {variant(141, 1.5)}, 6);
    // Barcode "0" makes this the miscellaneous item as long as the catalog names no other product
    // for that role.
    const MenuProductEntity open = product(15, QStringLiteral("Open item"), {coded(151, QStringLiteral("0"), {}, {})}, 6);
    const MenuProductEntity sauce = product(16, QStringLiteral("Burger Sauce"), {variant(161, 0.5)}, 6);
    const MenuProductEntity plain = product(17, QStringLiteral("Burger"), {variant(171, 4.0)}, 6);
    const MenuProductEntity nights = product(18, QStringLiteral("1001"), {variant(181, 4.0)}, 6);
    catalog.products = {beef, chicken, cola, juice, fries, open, sauce, plain, nights};
    return catalog;
}

// Whether the states of the running test search through a built index or scan their products.
bool withBuiltIndex = false;

// Passing nullopt leaves the channel unselected, a state in which the grid, the suggestions and
// the resolver all return nothing.
MenuState loaded(std::optional<int> channel = 1, const MenuCatalogEntity &catalog = sampleCatalog())
{
    // The products are handed over separately from the catalog because the state searches its own
    // list, which the last test edits directly.
    MenuState state = MenuState().copyWith({.status = RequestStatus::success, .catalog = catalog, .products = catalog.products});
    if (channel)
        state = state.copyWith({.selectedChannelId = *channel});
    // The index is built last, once products and channel are in place. The expectations on both
    // branches prove that a run really uses the mode its name claims.
    if (withBuiltIndex) {
        state.buildSearchIndex();
        EXPECT_TRUE(state.hasSearchIndex());
    } else {
        EXPECT_FALSE(state.hasSearchIndex());
    }
    return state;
}

// Keeps the order of the input, so comparing the ids checks the ranking as well as the content.
QList<int> idsOf(const QList<MenuProductEntity> &products)
{
    QList<int> ids;
    for (const MenuProductEntity &p : products)
        ids.append(p.id);
    return ids;
}

QList<int> idsOf(const QList<MenuCategoryEntity> &categories)
{
    QList<int> ids;
    for (const MenuCategoryEntity &c : categories)
        ids.append(c.id);
    return ids;
}

// Every answer is the same before the search index is built (a scan of the products) and after.
class MenuStateTest : public testing::TestWithParam<bool>
{
protected:
    // Runs before the test body, so calls to loaded() there already see the right mode.
    void SetUp() override { withBuiltIndex = GetParam(); }
    void TearDown() override { withBuiltIndex = false; }

    // As a fixture member it is constructed before SetUp and destroyed after TearDown, so the
    // language holds for the whole test.
    ScopedLanguage language{QStringLiteral("en")};
};
} // namespace

// The generator turns the flag into a readable suffix, giving names such as
// Search/MenuStateTest.MenuGrid/Indexed.
INSTANTIATE_TEST_SUITE_P(Search, MenuStateTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &info) { return info.param ? "Indexed" : "Scanning"; });

TEST_P(MenuStateTest, InitialValues)
{
    const MenuState state;
    EXPECT_EQ(state.status, RequestStatus::init);
    EXPECT_EQ(state.catalog, std::nullopt);
    EXPECT_TRUE(state.appliedDiscount.isNone());
    EXPECT_EQ(state.appliedDiscount.type, DiscountType::percentage);
    EXPECT_EQ(state.taxPricingMode(), TaxPricingMode::exclusive);
    EXPECT_TRUE(state.filteredProducts().isEmpty());
    EXPECT_TRUE(state.visibleCategories().isEmpty());
}

TEST_P(MenuStateTest, CopyWithKeepsLeftOutFieldsAndClearFlagsWin)
{
    const MenuState start = MenuState().copyWith({.categoryPath = QList<int>{1, 2},
                                                  .selectedCategoryId = 3,
                                                  .selectedChannelId = 1,
                                                  .menuQuery = QStringLiteral("tea"),
                                                  .errorMessage = QStringLiteral("Offline")});
    const MenuState kept = start.copyWith({.status = RequestStatus::loading});
    EXPECT_EQ(kept.status, RequestStatus::loading);
    EXPECT_EQ(kept.categoryPath, (QList<int>{1, 2}));
    EXPECT_EQ(kept.selectedCategoryId, 3);
    EXPECT_EQ(kept.selectedChannelId, 1);
    EXPECT_EQ(kept.menuQuery, QStringLiteral("tea"));
    EXPECT_EQ(kept.errorMessage, QStringLiteral("Offline"));

    // Clearing navigation empties the path, whatever path is passed, and leaves the selected category.
    const MenuState cleared = start.copyWith({.categoryPath = QList<int>{9}, .clearCategoryNavigation = true});
    EXPECT_TRUE(cleared.categoryPath.isEmpty());
    EXPECT_EQ(cleared.selectedCategoryId, 3);

    // Three fields receive a new value together with their clear flag, and the flag wins. The path
    // stays {1, 2}, since clearing the selected category does not touch navigation.
    const MenuState allCleared = start.copyWith({.selectedCategoryId = 4,
                                                 .selectedChannelId = 2,
                                                 .errorMessage = QStringLiteral("again"),
                                                 .clearSelectedCategoryId = true,
                                                 .clearSelectedChannelId = true,
                                                 .clearErrorMessage = true});
    EXPECT_EQ(allCleared.selectedCategoryId, std::nullopt);
    EXPECT_EQ(allCleared.selectedChannelId, std::nullopt);
    EXPECT_EQ(allCleared.errorMessage, std::nullopt);
    EXPECT_EQ(allCleared.categoryPath, (QList<int>{1, 2}));
}

TEST_P(MenuStateTest, CategoryPathValues)
{
    MenuState state = loaded();
    EXPECT_EQ(state.currentParentId(), std::nullopt);
    EXPECT_EQ(idsOf(state.visibleCategories()), (QList<int>{1, 5}));
    state = state.copyWith({.categoryPath = QList<int>{1}});
    EXPECT_EQ(state.currentParentId(), 1);
    EXPECT_EQ(idsOf(state.visibleCategories()), (QList<int>{2, 6}));
    // The unknown id 99 is skipped in the breadcrumbs, while the last id, 2, still decides which
    // children are visible.
    state = state.copyWith({.categoryPath = QList<int>{1, 99, 2}});
    EXPECT_EQ(idsOf(state.breadcrumbCategories()), (QList<int>{1, 2}));
    EXPECT_EQ(idsOf(state.visibleCategories()), (QList<int>{3, 4}));
}

TEST_P(MenuStateTest, MenuGrid)
{
    const MenuState start = loaded();
    struct Case
    {
        const char *what;
        MenuState state;
        QList<int> expected;
    };
    // Favourites move to the front in the start view but not in a category or a search: 11 comes
    // first at the start, yet follows 10 for "BURGER". A selected category narrows the path, so
    // {1, 2} with 3 selected gives 10 without 11. A blank query gives an empty grid rather than
    // the start view.
    const QList<Case> cases{
        {"start view: favourites first, each group in catalog order", start, {11, 12, 10, 14, 16, 17, 18}},
        {"another channel", loaded(2), {11, 12, 10, 13, 14, 16, 17, 18}},
        {"no channel", loaded(std::nullopt), {}},
        {"entered a category: it and everything below", start.copyWith({.categoryPath = QList<int>{1}}),
         {10, 11, 14, 16, 17, 18}},
        {"picked a leaf", start.copyWith({.categoryPath = QList<int>{1, 2}, .selectedCategoryId = 3}), {10}},
        {"favourites only", start.copyWith({.favoritesOnly = true}), {11, 12}},
        {"search", start.copyWith({.menuQuery = QStringLiteral("BURGER")}), {10, 11, 16, 17}},
        {"search inside a category", start.copyWith({.categoryPath = QList<int>{1, 2}, .menuQuery = QStringLiteral("burger")}),
         {10, 11}},
        {"open item never shown", start.copyWith({.menuQuery = QStringLiteral("open")}), {}},
        {"blank query", start.copyWith({.menuQuery = QStringLiteral(" ")}), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(idsOf(c.state.filteredProducts()), c.expected) << c.what;
}

TEST_P(MenuStateTest, SuggestionsRankBarcodeThenExactNameThenPrefixThenName)
{
    const MenuState state = loaded();
    // The text is trimmed first. "Burger" is the exact name of 17 and a prefix of 16, while 10 and
    // 11 merely contain it.
    EXPECT_EQ(idsOf(state.cartSearchSuggestions(QStringLiteral(" Burger "))), (QList<int>{17, 16, 10, 11}));
    // Product 10 owns this barcode through variant 101 and so ranks above 18, which has the text
    // as its exact name.
    EXPECT_EQ(idsOf(state.cartSearchSuggestions(QStringLiteral("1001"))), (QList<int>{10, 18}));
    EXPECT_EQ(idsOf(state.cartSearchSuggestions(QStringLiteral("2000"))), (QList<int>{11, 12}));
    // The limit applies after ranking. Cutting the catalog order at two would have given 10 and
    // 11.
    EXPECT_EQ(idsOf(state.cartSearchSuggestions(QStringLiteral("burger"), 2)), (QList<int>{17, 16}));
    EXPECT_TRUE(state.cartSearchSuggestions(QStringLiteral("open")).isEmpty());
    EXPECT_TRUE(state.cartSearchSuggestions(QStringLiteral("  ")).isEmpty());
    EXPECT_TRUE(loaded(std::nullopt).cartSearchSuggestions(QStringLiteral("burger")).isEmpty());
}

TEST_P(MenuStateTest, ResolvingATypedOrScannedText)
{
    struct Case
    {
        const char *text;
        std::optional<int> channel;
        std::optional<int> productId;
        std::optional<int> variantId;
    };
    // "cola" is both a SKU and a product name, and getting variant 121 back shows that the SKU is
    // tried before the name. A match by name carries no variant.
    const QList<Case> cases{
        {" 2000 ", 1, 11, 111},                   // two products share a barcode: the first wins
        {"1002", 1, 10, 102},                     // not the default variant: the scanned one
        {"dup", 1, std::nullopt, std::nullopt},   // an SKU of two products resolves to nothing
        {"cola", 1, 12, 121},                     // a unique SKU comes with its variant
        {"Beef Burger", 1, 10, std::nullopt},     // exact name
        {"burger", 1, 17, std::nullopt},          // exact name beats the other products containing it
        {"chick", 1, 11, std::nullopt},           // the only product containing the text
        {"orange", 1, std::nullopt, std::nullopt}, // not sold on this channel
        {"orange", 2, 13, std::nullopt},
        {"3000", 2, 13, 131},
        {"open", 1, std::nullopt, std::nullopt},  // the open item is never resolved
        {"sau", std::nullopt, std::nullopt, std::nullopt},
        {"   ", 1, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        const auto match = loaded(c.channel).resolveCartSearchProduct(QString::fromUtf8(c.text));
        // Stops the test on a mismatch, so the expected product id is known to be present when it
        // is dereferenced below.
        ASSERT_EQ(match.has_value(), c.productId.has_value()) << c.text;
        if (!match)
            continue;
        EXPECT_EQ(match->product.id, *c.productId) << c.text;
        EXPECT_EQ(match->variant ? std::optional<int>(match->variant->id) : std::nullopt, c.variantId) << c.text;
    }
}

TEST_P(MenuStateTest, MiscellaneousProduct)
{
    MenuCatalogEntity catalog = sampleCatalog();
    MenuState state = loaded(1, catalog);
    // Positions 5 and 6 are products 15 and 16, so reordering the sample catalog would break this
    // test.
    const MenuProductEntity open = catalog.products.at(5);
    const MenuProductEntity sauce = catalog.products.at(6);

    // Without a named product, barcode "0" marks it; a product without variants also needs price 0.
    EXPECT_TRUE(state.isMiscCatalogProduct(open));
    EXPECT_FALSE(state.isMiscCatalogProduct(sauce));
    MenuProductEntity bare = product(30, QStringLiteral("Bare"), {});
    // The surrounding spaces check that the barcode is trimmed before it is compared with "0".
    bare.barcode = QStringLiteral(" 0 ");
    EXPECT_TRUE(state.isMiscCatalogProduct(bare));
    bare.price = 1.0;
    EXPECT_FALSE(state.isMiscCatalogProduct(bare));
    // Recognising a product as miscellaneous is not enough: nothing is offered until the catalog
    // enables the item.
    EXPECT_EQ(state.miscItemProduct(), std::nullopt);
    EXPECT_FALSE(state.queryTargetsMiscItem(QStringLiteral("0")));

    // A named product is the miscellaneous one whether or not the item is offered.
    catalog.miscItemProductId = 16;
    // The state holds its own copy of the catalog, so a change to the local one needs a newly
    // loaded state.
    state = loaded(1, catalog);
    EXPECT_TRUE(state.isMiscCatalogProduct(sauce));
    EXPECT_FALSE(state.isMiscCatalogProduct(open));
    EXPECT_EQ(state.miscItemProduct(), std::nullopt);
    // Naming product 16 hides it from suggestions and frees 15, which is now found like an
    // ordinary product despite its barcode "0".
    EXPECT_EQ(idsOf(state.cartSearchSuggestions(QStringLiteral("sauce"))), QList<int>{});
    EXPECT_EQ(idsOf(state.cartSearchSuggestions(QStringLiteral("open"))), QList<int>{15});

    catalog.miscItemProductId = 15;
    catalog.miscItemEnabled = true;
    state = loaded(1, catalog);
    ASSERT_TRUE(state.miscItemProduct().has_value());
    EXPECT_EQ(state.miscItemProduct()->id, 15);
    struct Case
    {
        QString text;
        bool expected;
    };
    // The text must be the barcode or the full name, ignoring case and outer spaces; "open" is
    // just part of the name and does not count.
    const QList<Case> cases{{QStringLiteral(" 0 "), true},       {QStringLiteral("OPEN ITEM"), true},
                            {QStringLiteral("open"), false},     {QStringLiteral(""), false},
                            {QStringLiteral("burger"), false}};
    for (const Case &c : cases)
        EXPECT_EQ(state.queryTargetsMiscItem(c.text), c.expected) << c.text.toStdString();
}

TEST_P(MenuStateTest, ProductsChangedInPlaceAreNeverAnsweredFromStaleSearchTexts)
{
    MenuState state = loaded();
    // Searching once before the edits makes sure the old texts have been in use, so a later stale
    // answer would show up.
    ASSERT_EQ(idsOf(state.cartSearchSuggestions(QStringLiteral("cola"))), QList<int>{12});
    // Index 2 is product 12. Its name, variant SKU and product SKU all change, so that no current
    // field still contains "cola".
    state.products[2].nameEn = QStringLiteral("Lemonade");
    state.products[2].variants[0].sku = QStringLiteral("LEM");
    state.products[2].sku = QStringLiteral("LEM");
    EXPECT_TRUE(state.cartSearchSuggestions(QStringLiteral("cola")).isEmpty());
    EXPECT_EQ(idsOf(state.cartSearchSuggestions(QStringLiteral("lemon"))), QList<int>{12});
    EXPECT_EQ(state.resolveCartSearchProduct(QStringLiteral("lem"))->product.id, 12);
    // Removing product 10 moves the remaining ones down a position, so answers based on remembered
    // positions would now point to the wrong products.
    state.products.removeFirst();
    EXPECT_EQ(idsOf(state.copyWith({.menuQuery = QStringLiteral("burger")}).filteredProducts()),
              (QList<int>{11, 16, 17}));
}
