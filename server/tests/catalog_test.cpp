#include "support/test_server.h"

#include <gtest/gtest.h>

#include <set>

using namespace vds;
using namespace vds::test;

namespace {

Json sync(TestServer &server, const Json &cursor)
{
    const Reply reply = server.post(QStringLiteral("/sync/catalog"), Json{{"lastSyncAt", cursor}});
    EXPECT_EQ(reply.status, 200) << reply.raw.left(300).toStdString();
    EXPECT_TRUE(reply.json["success"].get<bool>());
    return reply.data();
}

std::set<int> ids(const Json &list)
{
    std::set<int> out;
    for (const Json &item : list) {
        out.insert(item.is_object() ? item["id"].get<int>() : item.get<int>());
    }
    return out;
}

}  // namespace

TEST(ServerCatalog, FullSyncServesTheDemoMenu)
{
    TestServer server;
    server.signIn();
    const Json data = sync(server, nullptr);
    EXPECT_EQ(data["taxPricingMode"], "exclusive");
    EXPECT_EQ(data["activeBranchId"], 1);
    EXPECT_FALSE(data["branchChanged"].get<bool>());
    EXPECT_TRUE(data["miscItemEnabled"].get<bool>());
    ASSERT_TRUE(data["miscItemProductId"].is_number_integer());
    EXPECT_TRUE(data["products"]["updated"].empty());
    EXPECT_TRUE(data["products"]["deleted"].empty());

    const Json &categories = data["categories"]["created"];
    const Json &products = data["products"]["created"];
    EXPECT_EQ(categories.size(), 14u);
    EXPECT_GE(products.size(), 55u);
    EXPECT_LE(products.size(), 65u);
    int topLevel = 0;
    for (const Json &category : categories) {
        topLevel += category["parentId"].is_null() ? 1 : 0;
        EXPECT_FALSE(category["name"]["ar"].get<std::string>().empty());
    }
    EXPECT_EQ(topLevel, 4);

    bool sawSizes = false, sawToppingLimit = false, sawUnavailable = false, sawNoPrice = false, sawMisc = false;
    for (const Json &product : products) {
        EXPECT_FALSE(product["name"]["en"].get<std::string>().empty());
        EXPECT_FALSE(product["name"]["ar"].get<std::string>().empty());
        EXPECT_FALSE(product["description"]["ar"].get<std::string>().empty());
        ASSERT_FALSE(product["variants"].empty());
        for (const Json &variant : product["variants"]) {
            EXPECT_TRUE(variant["price"].is_string());
            for (const Json &price : variant["prices"]) {
                // Channel prices travel as text (or null), never as numbers.
                EXPECT_TRUE(price["price"].is_string() || price["price"].is_null());
                sawUnavailable |= !price["available"].get<bool>();
                sawNoPrice |= price["price"].is_null();
            }
            for (const Json &topping : variant["toppings"]) {
                EXPECT_GE(topping["maxQuantity"].get<int>(), 1);
                sawToppingLimit |= topping["maxQuantity"].get<int>() > 1;
            }
        }
        sawSizes |= product["variants"].size() == 3 && product["hasVariants"].get<bool>();
        sawMisc |= product["id"] == data["miscItemProductId"] && product["variants"][0]["prices"].empty();
    }
    EXPECT_TRUE(sawSizes && sawToppingLimit && sawUnavailable && sawNoPrice && sawMisc);
    EXPECT_FALSE(data["favorites"]["productIds"].empty());
}

TEST(ServerCatalog, IncrementalSyncListsWhatChangedAfterTheCursor)
{
    TestServer server;
    server.signIn();
    const Json full = sync(server, nullptr);
    const Json cursor = full["syncCompletedAt"];

    const Json unchanged = sync(server, cursor);
    EXPECT_TRUE(unchanged["products"]["created"].empty());
    EXPECT_TRUE(unchanged["products"]["updated"].empty());
    EXPECT_TRUE(unchanged["products"]["deleted"].empty());
    EXPECT_TRUE(unchanged["categories"]["created"].empty());
    EXPECT_FALSE(unchanged["favorites"]["productIds"].empty()) << "favourites come with every answer";

    ASSERT_EQ(server.admin("POST", QStringLiteral("/admin/catalog/products/3"), Json{{"price", 9.5}}).status, 200);
    ASSERT_EQ(server.admin("POST", QStringLiteral("/admin/catalog/products/4/delete")).status, 200);
    const Reply created = server.admin("POST", QStringLiteral("/admin/catalog/products"),
                                       Json{{"categoryId", 11}, {"nameEn", "Cortado"}, {"nameAr", "كورتادو"}, {"price", 2.2}});
    ASSERT_EQ(created.status, 201);
    const int newId = created.data()["id"].get<int>();

    const Json changes = sync(server, cursor);
    EXPECT_EQ(ids(changes["products"]["updated"]), std::set<int>{3});
    EXPECT_EQ(changes["products"]["updated"][0]["variants"][0]["price"], "9.50");
    EXPECT_EQ(ids(changes["products"]["deleted"]), std::set<int>{4});
    EXPECT_EQ(ids(changes["products"]["created"]), std::set<int>{newId});
    // A deleted favourite drops out of the list.
    const Json favorites = changes["favorites"]["productIds"];
    EXPECT_EQ(std::find(favorites.begin(), favorites.end(), 4), favorites.end());

    // The new cursor sees nothing more; an older one sees the same changes again.
    EXPECT_TRUE(sync(server, changes["syncCompletedAt"])["products"]["updated"].empty());
    EXPECT_EQ(ids(sync(server, cursor)["products"]["updated"]), std::set<int>{3});
}

TEST(ServerCatalog, AnUnreadableCursorGivesAFullCopy)
{
    TestServer server;
    server.signIn();
    const size_t all = sync(server, nullptr)["products"]["created"].size();
    for (const Json &cursor : {Json(""), Json("yesterday"), Json("2999-01-01T00:00:00Z")}) {
        EXPECT_EQ(sync(server, cursor)["products"]["created"].size(), all) << cursor.dump();
    }
    EXPECT_EQ(server.post(QStringLiteral("/sync/catalog"), Json{{"lastSyncAt", 5}}).status, 422);
}

TEST(ServerCatalog, ChangesSurviveARestartAndTheCursorStaysValid)
{
    TestServer server;
    server.signIn();
    const Json cursor = sync(server, nullptr)["syncCompletedAt"];
    server.admin("POST", QStringLiteral("/admin/catalog/products/5"), Json{{"nameEn", "Flat White Deluxe"}});
    server.restart();
    const Json changes = sync(server, cursor);
    ASSERT_EQ(changes["products"]["updated"].size(), 1u);
    EXPECT_EQ(changes["products"]["updated"][0]["name"]["en"], "Flat White Deluxe");
    EXPECT_GT(changes["syncCompletedAt"].get<std::string>(), cursor.get<std::string>());
}

TEST(ServerCatalog, FavouritesAreSavedPerBranchInOrder)
{
    TestServer server;
    server.signIn();
    const Reply saved = server.post(QStringLiteral("/sync/favorites"), Json{{"productIds", {7, 2, 7, 9}}});
    ASSERT_EQ(saved.status, 200);
    EXPECT_EQ(saved.data()["productIds"], Json::parse("[7,2,9]"));
    EXPECT_EQ(sync(server, nullptr)["favorites"]["productIds"], Json::parse("[7,2,9]"));
    EXPECT_EQ(server.post(QStringLiteral("/sync/favorites"), Json{{"productIds", {1, "2"}}}).status, 422);
    EXPECT_EQ(server.post(QStringLiteral("/sync/favorites"), Json{{"productIds", {999999}}}).status, 422);
    EXPECT_EQ(server.post(QStringLiteral("/sync/favorites"), Json::object()).status, 422);

    server.signIn(QStringLiteral("cashier"), QStringLiteral("fp-airport"), 2);
    EXPECT_NE(sync(server, nullptr)["favorites"]["productIds"], Json::parse("[7,2,9]"));
}

TEST(ServerCatalog, LargeCatalogHasTheAgreedShape)
{
    TestServer server([](ServerOptions &o) { o.catalog = QStringLiteral("large"); });
    server.signIn();
    const Json data = sync(server, nullptr);
    const Json &products = data["products"]["created"];
    const Json &categories = data["categories"]["created"];
    ASSERT_EQ(products.size(), 20000u);
    ASSERT_EQ(categories.size(), 200u);
    std::map<int, int> parent;
    for (const Json &category : categories) {
        parent[category["id"].get<int>()] = category["parentId"].is_null() ? 0 : category["parentId"].get<int>();
    }
    int deepest = 0;
    for (const auto &[id, up] : parent) {
        int depth = 1;
        for (int at = up; at != 0; at = parent[at]) {
            ++depth;
        }
        deepest = std::max(deepest, depth);
    }
    EXPECT_EQ(deepest, 3);
    std::set<std::string> barcodes;
    for (const Json &product : products) {
        ASSERT_EQ(product["variants"].size(), 3u);
        EXPECT_FALSE(product["name"]["ar"].get<std::string>().empty());
        for (const Json &variant : product["variants"]) {
            EXPECT_EQ(variant["prices"].size(), 2u);
            EXPECT_EQ(variant["toppings"].size(), 4u);
            barcodes.insert(variant["barcode"].get<std::string>());
        }
    }
    EXPECT_EQ(barcodes.size(), 60000u);
    // The same seed gives the same menu.
    const Json again = sync(server, nullptr);
    EXPECT_EQ(again["products"]["created"][12345], products[12345]);
}
