/*
 * Drives the menu controller through catalog loading, channel choice, cart edits, search, category
 * navigation and favourites, and checks the state it publishes after each step. Every test builds
 * its own fixture, so no cart, session or database row carries over. A catalog has to be synced
 * into the store before the controller can load it, which the fixture's loadCatalog does in one
 * call. The expected prices and ids come from the fixture's scripted catalog, so a change there
 * has to be matched here.
 */
#include "presentation/order/menu_cubit_fixture.h"

#include "catalog_generator.h"

#include <gtest/gtest.h>

using test::MenuCubitFixture;

namespace {

// Product ids from the scripted catalog; they have to stay equal to the ids in menuCatalogJson.
constexpr int tea = 100;
constexpr int burger = 101;
constexpr int cola = 102;

// Finds the nth line of a product, counting from 0. The decrement runs only when the product
// matches, so with nth = 1 the first match lowers it to 0 and the second is returned. The
// reference points into the given state, which must outlive it.
const CartLineEntity &lineOf(const MenuState &state, int productId, int nth = 0)
{
    for (const CartLineEntity &line : state.cart) {
        if (line.product.id == productId && nth-- == 0)
            return line;
    }
    // Static because a reference to it is returned. A missing line is reported as a test failure
    // and the caller reads an empty line instead of crashing.
    static const CartLineEntity none;
    ADD_FAILURE() << "no line for product " << productId;
    return none;
}

} // namespace

TEST(MenuCubitLoad, EmptyStoreFailsThenCatalogLoadsOnTheNormalChannel)
{
    MenuCubitFixture f;
    // Nothing has been synced yet, so the load finds an empty store. The same controller must
    // recover afterwards and clear its error message.
    test::await(f.cubit.loadMenuCatalog());
    EXPECT_EQ(f.cubit.state().status, RequestStatus::failure);
    EXPECT_EQ(f.cubit.state().errorMessage, QStringLiteral("Catalog is not available. Please sign in again."));

    f.loadCatalog();
    const MenuState &state = f.cubit.state();
    EXPECT_EQ(state.status, RequestStatus::success);
    EXPECT_FALSE(state.errorMessage);
    EXPECT_EQ(state.selectedChannelId, 1);
    // Five ordinary products plus the open item 900, which is part of the product list too.
    EXPECT_EQ(state.products.size(), 6);
    EXPECT_TRUE(state.cart.isEmpty());
}

TEST(MenuCubitLoad, WithoutANormalChannelNothingCanBeAdded)
{
    MenuCubitFixture f;
    // Replaces the fixture's channels before the load, so the controller finds no channel with the
    // slug "normal" to select by itself.
    f.session.setChannels({ChannelEntity{2, QStringLiteral("Delivery"), QStringLiteral("delivery"), true}});
    f.loadCatalog();
    EXPECT_FALSE(f.cubit.state().selectedChannelId);

    f.cubit.addProduct(f.product(tea));
    f.cubit.addMiscItem(QStringLiteral("Water"), 0.5);
    EXPECT_TRUE(f.cubit.state().cart.isEmpty());
    // Adding directly is ignored without a word, while the search names the missing channel as its
    // reason.
    EXPECT_EQ(f.cubit.addProductBySearch(QStringLiteral("TEA-1")).result, AddProductSearchResult::noChannel);
}

TEST(MenuCubitCart, SameLineMergesAndAnOverriddenLineStaysApart)
{
    MenuCubitFixture f;
    f.loadCatalog();
    f.cubit.addProduct(f.product(tea));
    f.cubit.addProduct(f.product(tea));
    ASSERT_EQ(f.cubit.state().cart.size(), 1);
    EXPECT_EQ(f.cubit.state().cart.at(0).quantity, 2);
    EXPECT_DOUBLE_EQ(f.cubit.state().cart.at(0).unitPrice, 1.5);
    EXPECT_EQ(f.cubit.state().cart.at(0).channelSlug, QStringLiteral("normal"));

    // An override marks the line, and a marked line no longer takes in further pieces of the same
    // product. The next Tea therefore starts a second line at the catalog price.
    f.cubit.overrideLinePrice(f.cubit.state().cart.at(0), 1.2);
    EXPECT_TRUE(f.cubit.state().cart.at(0).priceOverridden);
    f.cubit.addProduct(f.product(tea));
    ASSERT_EQ(f.cubit.state().cart.size(), 2);
    EXPECT_FALSE(f.cubit.state().cart.at(1).priceOverridden);

    // Typing the catalog price back ends the override, and the line joins its twin.
    f.cubit.overrideLinePrice(f.cubit.state().cart.at(0), 1.50004);
    // The two pieces from the overridden line and the one from its twin make 3 on a single line.
    ASSERT_EQ(f.cubit.state().cart.size(), 1);
    EXPECT_EQ(f.cubit.state().cart.at(0).quantity, 3);
    // The typed 1.50004 counts as equal to the catalog price, and the line takes exactly 1.5, so
    // the extra 0.00004 is not kept.
    EXPECT_DOUBLE_EQ(f.cubit.state().cart.at(0).unitPrice, 1.5);
    EXPECT_FALSE(f.cubit.state().cart.at(0).priceOverridden);
}

TEST(MenuCubitCart, OverrideIsRefusedWithoutPermissionOrAPositivePrice)
{
    MenuCubitFixture f;
    f.loadCatalog();
    f.cubit.addProduct(f.product(cola));
    // A copy, so the final comparison is against the line as it was before any attempt.
    const CartLineEntity line = f.cubit.state().cart.at(0);
    // Tried while the permission is still granted, so the price alone can be the reason for the
    // refusal. The later 3.0 is a valid price and fails only for lack of permission.
    for (const double price : {0.0, -1.0})
        f.cubit.overrideLinePrice(line, price);
    f.session.setPermissions({});
    f.cubit.overrideLinePrice(line, 3.0);
    EXPECT_EQ(f.cubit.state().cart.at(0), line);
}

TEST(MenuCubitCart, ChannelSwitchRepricesOnlyCatalogPricedLines)
{
    MenuCubitFixture f;
    f.loadCatalog();
    MenuProductEntity burgerProduct = f.product(burger);
    f.cubit.addProduct(f.product(tea));
    f.cubit.addProduct(burgerProduct, burgerProduct.variantById(1011)); // Double: not sold on channel 2
    f.cubit.addProduct(f.product(cola));
    f.cubit.overrideLinePrice(lineOf(f.cubit.state(), cola), 0.8);
    f.cubit.addMiscItem(QStringLiteral("Water"), 0.5);

    // The cart now holds a catalog-priced line, a line whose variant is unavailable on channel 2,
    // an overridden line and an open item. Only the first may change its price.
    f.cubit.selectChannel(2);
    const MenuState &state = f.cubit.state();
    EXPECT_EQ(state.selectedChannelId, 2);
    ASSERT_EQ(state.cart.size(), 4);
    EXPECT_DOUBLE_EQ(lineOf(state, tea).unitPrice, 2.0);
    // The slug comes from the product's own price entry for the channel, not from the channel,
    // whose slug is plain "delivery".
    EXPECT_EQ(lineOf(state, tea).channelSlug, QStringLiteral("delivery-tea"));
    EXPECT_EQ(lineOf(state, tea).channelId, 2);
    // Channel 2 lists Double at 9.0 but marks it unavailable, so the line stays in the cart at its
    // old 7.0.
    EXPECT_DOUBLE_EQ(lineOf(state, burger).unitPrice, 7.0);
    EXPECT_DOUBLE_EQ(lineOf(state, cola).unitPrice, 0.8);
    EXPECT_TRUE(lineOf(state, cola).priceOverridden);
    // 900 is the product id behind open items. Their price was typed in, so no catalog price
    // replaces it.
    EXPECT_DOUBLE_EQ(lineOf(state, 900).unitPrice, 0.5);

    // Selecting the same channel again changes nothing; no channel keeps the cart.
    const MenuState before = f.cubit.state();
    f.cubit.selectChannel(2);
    EXPECT_EQ(f.cubit.state().cart, before.cart);
    f.cubit.selectChannel(std::nullopt);
    EXPECT_FALSE(f.cubit.state().selectedChannelId);
    EXPECT_EQ(f.cubit.state().cart, before.cart);
}

TEST(MenuCubitCart, RepricingMergesLinesThatBecomeEqualInFirstOccurrenceOrder)
{
    MenuCubitFixture f;
    f.loadCatalog();
    const MenuProductEntity teaProduct = f.product(tea);
    const MenuProductEntity colaProduct = f.product(cola);
    // A stored line may lack its variant; repricing gives it the default one, which its twin has.
    const QList<CartLineEntity> cart{
        CartLineEntity{.product = teaProduct, .quantity = 2, .unitPrice = 1.5, .channelId = 1},
        CartLineEntity{.product = colaProduct, .quantity = 1, .unitPrice = 1.0, .channelId = 1,
                       .variant = colaProduct.defaultVariant()},
        CartLineEntity{.product = teaProduct, .quantity = 3, .unitPrice = 1.5, .channelId = 1,
                       .variant = teaProduct.defaultVariant()},
    };
    // Both Tea lines end up with the default variant at 2.0 and merge: 2 + 3 = 5. The merged line
    // keeps the place of the first one, so Cola stays second although it stood between them.
    const QList<CartLineEntity> remapped = f.cubit.remapCartToChannel(cart, 2);
    ASSERT_EQ(remapped.size(), 2);
    EXPECT_EQ(remapped.at(0).product.id, tea);
    EXPECT_EQ(remapped.at(0).quantity, 5);
    EXPECT_DOUBLE_EQ(remapped.at(0).unitPrice, 2.0);
    EXPECT_EQ(remapped.at(1).product.id, cola);
}

TEST(MenuCubitCart, SearchOutcomes)
{
    MenuCubitFixture f;
    f.loadCatalog();
    struct Case
    {
        const char *text;
        AddProductSearchResult result;
        int cartLines;
    };
    // The cases share one cart and run in order, so cartLines is a running total: COLA makes it 1
    // and bundle makes it 2. "bu" fits Burger, Bun and Bundle and is ambiguous, while a full name
    // picks its product even though another begins alike. Letter case does not matter.
    const Case cases[] = {
        {"   ", AddProductSearchResult::empty, 0},
        {"COLA", AddProductSearchResult::added, 1},
        {"TEA-1", AddProductSearchResult::needsOptions, 1}, // toppings to choose
        {"MISC", AddProductSearchResult::needsMiscDetails, 1},
        {"nothing like it", AddProductSearchResult::notFound, 1},
        {"bu", AddProductSearchResult::ambiguous, 1},
        {"Burger", AddProductSearchResult::needsOptions, 1},
        {"bundle", AddProductSearchResult::added, 2},
    };
    for (const Case &c : cases) {
        const AddProductSearchOutcome outcome = f.cubit.addProductBySearch(QString::fromUtf8(c.text));
        EXPECT_EQ(outcome.result, c.result) << c.text;
        EXPECT_EQ(f.cubit.state().cart.size(), c.cartLines) << c.text;
        if (c.result == AddProductSearchResult::needsOptions) {
            ASSERT_TRUE(outcome.product);
            // Two cases ask for options: Burger because of its variants, and TEA-1, which must
            // return Tea.
            EXPECT_EQ(outcome.product->id, QString::fromUtf8(c.text) == u"Burger" ? burger : tea);
        }
    }
}

TEST(MenuCubitCart, MiscItemsMergeByNameAndPrice)
{
    MenuCubitFixture f;
    f.loadCatalog();
    f.cubit.addMiscItem(QStringLiteral(" Water "), 0.5);
    f.cubit.addMiscItem(QStringLiteral("Water"), 0.5);
    f.cubit.addMiscItem(QStringLiteral("Water"), 0.75);
    // A blank name and a zero price are both rejected, so six calls leave three lines.
    f.cubit.addMiscItem(QStringLiteral("   "), 1.0);
    f.cubit.addMiscItem(QStringLiteral("Free"), 0.0);
    f.cubit.addMiscItem(QString(300, QLatin1Char('x')), 2.0);
    const MenuState &state = f.cubit.state();
    ASSERT_EQ(state.cart.size(), 3);
    // The first name had spaces around it. It is trimmed before comparing, which is why it merged
    // with the second call into quantity 2.
    EXPECT_EQ(state.cart.at(0).displayName, QStringLiteral("Water"));
    EXPECT_EQ(state.cart.at(0).quantity, 2);
    EXPECT_EQ(state.cart.at(1).quantity, 1);
    // The name of 300 characters is cut to 255 rather than refused.
    EXPECT_EQ(state.cart.at(2).displayName->size(), 255);

    // Decrement at quantity 1 removes the line.
    f.cubit.decrement(f.cubit.state().cart.at(1));
    EXPECT_EQ(f.cubit.state().cart.size(), 2);
    // With the 0.75 line gone, index 0 is still the merged Water line, which goes from 2 to 1 and
    // stays.
    f.cubit.decrement(f.cubit.state().cart.at(0));
    EXPECT_EQ(f.cubit.state().cart.at(0).quantity, 1);
}

TEST(MenuCubitCart, ReconfiguringMergesIntoAnEqualLineAndDropsTheOverride)
{
    MenuCubitFixture f;
    f.loadCatalog();
    const MenuProductEntity product = f.product(burger);
    const ProductVariantEntity single = *product.variantById(1010);
    const ProductVariantEntity doubleVariant = *product.variantById(1011);
    f.cubit.addProduct(product, single);
    f.cubit.addProduct(product, doubleVariant);
    f.cubit.addProduct(product, doubleVariant);
    f.cubit.overrideLinePrice(f.cubit.state().cart.at(0), 4.0);

    // The line turns into a Double without toppings and joins the existing Double line: 1 + 2 = 3.
    // The override of 4.0 belonged to the old configuration, so the catalog price of 7.0 applies.
    f.cubit.updateLineConfiguration(f.cubit.state().cart.at(0), {}, doubleVariant);
    ASSERT_EQ(f.cubit.state().cart.size(), 1);
    const CartLineEntity &line = f.cubit.state().cart.at(0);
    EXPECT_EQ(line.quantity, 3);
    EXPECT_EQ(line.variant->id, 1011);
    EXPECT_DOUBLE_EQ(line.unitPrice, 7.0);
    EXPECT_FALSE(line.priceOverridden);
}

TEST(MenuCubitNavigation, PathAndLeafSelection)
{
    MenuCubitFixture f;
    f.loadCatalog();
    // The ids match the scripted catalog, where 11 is a child of 10. Tapping 10 therefore opens a
    // level, while tapping the leaf 11 only selects it and leaves the path alone.
    const MenuCategoryEntity drinks{.id = 10, .nameEn = QStringLiteral("Drinks")};
    const MenuCategoryEntity hot{.id = 11, .parentId = 10, .nameEn = QStringLiteral("Hot")};
    f.cubit.onCategoryTap(drinks);
    EXPECT_EQ(f.cubit.state().categoryPath, QList<int>{10});
    f.cubit.onCategoryTap(hot);
    EXPECT_EQ(f.cubit.state().selectedCategoryId, 11);
    EXPECT_EQ(f.cubit.state().categoryPath, QList<int>{10});
    f.cubit.navigateToBreadcrumb(5); // outside the path: nothing
    EXPECT_EQ(f.cubit.state().selectedCategoryId, 11);
    // Index 0 is the first entry of the path. Going back to it drops the leaf selection; -1 below
    // goes to the root and empties the path.
    f.cubit.navigateToBreadcrumb(0);
    EXPECT_FALSE(f.cubit.state().selectedCategoryId);
    f.cubit.navigateToBreadcrumb(-1);
    EXPECT_TRUE(f.cubit.state().categoryPath.isEmpty());

    f.cubit.setMenuQuery(QStringLiteral("  tea "));
    EXPECT_EQ(f.cubit.state().menuQuery, QStringLiteral("tea"));
}

TEST(MenuCubitFavorites, SavingKeepsTheCartAndToppingsNoLongerOffered)
{
    MenuCubitFixture f;
    f.loadCatalog();
    const MenuProductEntity teaProduct = f.product(tea);
    const ProductVariantEntity regular = *teaProduct.defaultVariant();
    // Two Mints at 0.25 add 0.5 to the Tea price of 1.5, hence the 2.0 checked below.
    const SelectedToppingEntity mint = SelectedToppingEntity::fromTopping(regular.toppings.at(0), 2);
    f.cubit.addProduct(teaProduct, regular, {mint});
    ASSERT_DOUBLE_EQ(f.cubit.state().cart.at(0).unitPrice, 2.0);

    // The backend drops Mint and raises the tea price; the favourites are Cola then Tea.
    QByteArray changed = test::menuCatalogJson();
    // A plain text replacement: it has to match the fixture's JSON character by character, spaces
    // included, or the catalog goes out unchanged.
    changed.replace(R"("toppings": [{"id": 5000, "name": {"en": "Mint"}, "price": "0.25", "maxQuantity": 3}])",
                    R"("toppings": [])");
    changed.replace(R"("slug": "normal", "price": "1.5")", R"("slug": "normal", "price": "1.75")");
    f.env.backend.on("POST", "/api/v1/sync/catalog", test::HttpFixtureServer::Response::json(
                                                         200, test::ApiTestEnv::envelope(changed)));
    f.env.backend.on("POST", "/api/v1/sync/favorites", test::HttpFixtureServer::Response::json(
                                                           200, test::ApiTestEnv::envelope("{}")));
    // Saving also brings in the changed catalog, as the new Tea price in the cart shows. That
    // answer lists no favourites, so the flags checked below stem from the ids saved here.
    EXPECT_EQ(test::await(f.cubit.saveFavorites({cola, tea})), SaveFavoritesResult::success);

    const MenuState &state = f.cubit.state();
    ASSERT_EQ(state.cart.size(), 1);
    EXPECT_DOUBLE_EQ(state.cart.at(0).unitPrice, 1.75 + 0.5); // the kept Mint at its old price
    EXPECT_EQ(state.cart.at(0).toppings, QList<SelectedToppingEntity>{mint});
    EXPECT_TRUE(f.product(tea).isFavorite);
    EXPECT_FALSE(f.product(burger).isFavorite);

    f.env.backend.on("POST", "/api/v1/sync/favorites", test::HttpFixtureServer::Response::json(
                                                           500, R"({"success":false,"message":"down"})"));
    EXPECT_EQ(test::await(f.cubit.saveFavorites({tea})), SaveFavoritesResult::failure);
    // The failed save asked for Tea alone. Cola is still a favourite, so the earlier list was left
    // in place.
    EXPECT_TRUE(f.product(cola).isFavorite);
}

TEST(MenuCubitLoad, SearchIndexIsBuiltOffTheUiThreadAndSearchesAnswerTheSameMeanwhile)
{
    MenuCubitFixture f;
    // Large enough that the index cannot be ready by the time the loaded state is announced.
    const MenuCatalogEntity generated = generateCatalog({.productCount = 5000});
    f.env.backend.on("POST", "/api/v1/sync/catalog", test::HttpFixtureServer::Response::json(200, generateSyncAnswer(generated)));
    // Only the store is filled here. The fixture's loadCatalog would also load the controller,
    // before the handler below is connected to observe that load.
    test::await(f.menu.syncCatalog());

    // Runs a query on a copy of the state, so the controller's own query stays untouched and no
    // state change is emitted.
    const auto idsFor = [](const MenuState &state, const QString &query) {
        QList<int> ids;
        for (const MenuProductEntity &product : state.copyWith({.menuQuery = query}).filteredProducts())
            ids.append(product.id);
        return ids;
    };
    const QStringList queries{QStringLiteral("spicy"), QStringLiteral("4999"), QStringLiteral("sku-000777"),
                              QStringLiteral("no such thing")};
    // Empty until the first successful state arrives. The handler then returns early on later
    // states, such as the one that brings the index, so the plain scan's results are recorded
    // once.
    std::optional<bool> indexedWhenLoaded;
    QList<QList<int>> scanned;
    QObject::connect(&f.cubit, &MenuCubit::stateChanged, &f.cubit, [&](const MenuState &state) {
        if (state.status != RequestStatus::success || indexedWhenLoaded)
            return;
        indexedWhenLoaded = state.hasSearchIndex();
        for (const QString &query : queries)
            scanned.append(idsFor(state, query));
        // Browsing a category works as well.
        EXPECT_FALSE(state.copyWith({.categoryPath = QList<int>{1}}).filteredProducts().isEmpty());
    });
    test::await(f.cubit.loadMenuCatalog());
    // An empty optional is not equal to false, so this also fails when the handler saw no loaded
    // state.
    ASSERT_EQ(indexedWhenLoaded, false);
    ASSERT_TRUE(test::waitUntil([&] { return f.cubit.state().hasSearchIndex(); }, std::chrono::seconds(30)));

    // The index has to give the same ids in the same order as the scan did.
    for (qsizetype i = 0; i < queries.size(); ++i)
        EXPECT_EQ(idsFor(f.cubit.state(), queries.at(i)), scanned.at(i)) << queries.at(i).toStdString();
    // Guards the comparison above, which two empty lists would pass as well.
    EXPECT_FALSE(scanned.at(0).isEmpty());
    EXPECT_EQ(scanned.at(2), QList<int>{777});
    EXPECT_TRUE(scanned.at(3).isEmpty());
}
