/*
 * Provides the scripted catalog and the steps by which the controller tests bring a fixture into a
 * known state. Data takes the full path: the loopback backend answers the sync, the repository
 * writes it to SQLite, and the controller then loads it from that store. The helpers wait for each
 * step to finish, so a test can read the controller's state straight after the call.
 */
#include "presentation/order/menu_cubit_fixture.h"

namespace test {

QByteArray menuCatalogJson()
{
    // Hot names Drinks as its parent, which makes Drinks a level to open rather than a leaf. Cola,
    // Bun, Bundle and the open item have one price and no list per channel. The favourites test
    // replaces parts of this text literally, so the spacing of Tea's entries matters.
    return R"({
  "syncCompletedAt": "2026-12-15T08:00:00Z", "branchChanged": false, "activeBranchId": 1,
  "taxPricingMode": "exclusive", "miscItemEnabled": true, "miscItemProductId": 900,
  "categories": {"created": [
    {"id": 10, "parentId": null, "name": {"en": "Drinks", "ar": "مشروبات"}, "sortOrder": 1},
    {"id": 11, "parentId": 10, "name": {"en": "Hot", "ar": "ساخن"}, "sortOrder": 1},
    {"id": 12, "parentId": null, "name": {"en": "Food", "ar": "طعام"}, "sortOrder": 2},
    {"id": 13, "parentId": null, "name": {"en": "Other", "ar": "أخرى"}, "sortOrder": 3}],
    "updated": [], "deleted": []},
  "products": {"created": [
    {"id": 100, "categoryId": 11, "name": {"en": "Tea", "ar": "شاي"}, "hasVariants": false, "taxRatePercentage": 16,
     "variants": [{"id": 1000, "name": {"en": "Regular"}, "isDefault": true, "barcode": "TEA-1", "price": "1.5",
       "prices": [{"channelId": 1, "slug": "normal", "price": "1.5", "available": true},
                  {"channelId": 2, "slug": "delivery-tea", "price": "2.0", "available": true}],
       "toppings": [{"id": 5000, "name": {"en": "Mint"}, "price": "0.25", "maxQuantity": 3}]}]},
    {"id": 101, "categoryId": 12, "name": {"en": "Burger", "ar": "برجر"}, "hasVariants": true, "taxRatePercentage": 16,
     "variants": [
       {"id": 1010, "name": {"en": "Single"}, "isDefault": true, "price": "5.0",
        "prices": [{"channelId": 1, "slug": "normal", "price": "5.0", "available": true},
                   {"channelId": 2, "slug": "delivery", "price": "6.0", "available": true}]},
       {"id": 1011, "name": {"en": "Double"}, "isDefault": false, "price": "7.0",
        "prices": [{"channelId": 1, "slug": "normal", "price": "7.0", "available": true},
                   {"channelId": 2, "slug": "delivery", "price": "9.0", "available": false}]}]},
    {"id": 102, "categoryId": 10, "name": {"en": "Cola", "ar": "كولا"}, "hasVariants": false, "taxRatePercentage": 0,
     "variants": [{"id": 1020, "isDefault": true, "price": "1.0", "barcode": "COLA"}]},
    {"id": 103, "categoryId": 12, "name": {"en": "Bun", "ar": "خبز"}, "hasVariants": false,
     "variants": [{"id": 1030, "isDefault": true, "price": "0.5"}]},
    {"id": 104, "categoryId": 12, "name": {"en": "Bundle", "ar": "حزمة"}, "hasVariants": false,
     "variants": [{"id": 1040, "isDefault": true, "price": "4.0"}]},
    {"id": 900, "categoryId": 13, "name": {"en": "Open item", "ar": "صنف مفتوح"}, "hasVariants": false,
     "variants": [{"id": 9000, "isDefault": true, "price": "0", "barcode": "MISC"}]}],
    "updated": [], "deleted": []},
  "favorites": {"productIds": []}
})";
}

// Members are built in the order of their declaration, so dir exists before database asks for its
// path. A given databaseDir lets two fixtures open the same database one after the other.
MenuCubitFixture::MenuCubitFixture(const QString &baseUrl, const QString &databaseDir)
    : env(ApiClientProvider::defaultTransferTimeout, true, baseUrl),
      database(databaseDir.isEmpty() ? dir.path() : databaseDir)
{
    // The controller already exists here and holds a pointer to this session, so a test may still
    // replace the channels before it loads the catalog.
    session.setChannels({ChannelEntity{1, QStringLiteral("Normal"), QStringLiteral("normal"), true},
                         ChannelEntity{2, QStringLiteral("Delivery"), QStringLiteral("delivery"), true}});
    // Granted by default so that price overrides work; a test of the refusal clears it.
    session.setPermissions({Permissions::overridePrice});
}

void MenuCubitFixture::loadCatalog(const QByteArray &catalog)
{
    // The answer has to be scripted before the sync asks for it, and the sync has to finish before
    // the load, which fails on an empty store.
    env.backend.on("POST", "/api/v1/sync/catalog",
                   HttpFixtureServer::Response::json(200, ApiTestEnv::envelope(catalog)));
    test::await(menu.syncCatalog());
    test::await(cubit.loadMenuCatalog());
}

// Searches the products the controller has loaded, so loadCatalog has to come first. An unknown id
// fails the test and yields a default product.
MenuProductEntity MenuCubitFixture::product(int id) const
{
    for (const MenuProductEntity &candidate : cubit.state().products) {
        if (candidate.id == id)
            return candidate;
    }
    ADD_FAILURE() << "no product " << id;
    return {};
}

// Counts orders waiting for upload, not table rows: an order still in flight is left out.
int MenuCubitFixture::pendingRows()
{
    return test::await(orders.pendingOrdersCount());
}

} // namespace test
