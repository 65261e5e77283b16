/*
 * Checks the catalogue a client syncs from the server, the favourites saved beside it, and the
 * product pictures its answers point at. Each test starts its own TestServer and signs in before
 * its first request. sync() posts a cursor and returns the answer's data; the syncCompletedAt in
 * that data is the cursor for a later call. Admin requests change the menu between two syncs, and
 * ids() reduces a change list to a set that is easy to compare.
 */
#include "support/test_server.h"

#include <QImage>

#include <gtest/gtest.h>

#include <set>

using namespace vds;
using namespace vds::test;

namespace {

// A null cursor asks for the full copy. The checks are EXPECT because gtest's ASSERT macros cannot
// be used in a function that returns a value, so a failed request is reported here and the caller
// still carries on with whatever data came back.
Json sync(TestServer &server, const Json &cursor)
{
    const Reply reply = server.post(QStringLiteral("/sync/catalog"), Json{{"lastSyncAt", cursor}});
    EXPECT_EQ(reply.status, 200) << reply.raw.left(300).toStdString();
    EXPECT_TRUE(reply.json["success"].get<bool>());
    return reply.data();
}

// Accepts both shapes of change list: objects with an "id", as in created and updated, and bare
// numbers, as in deleted. The set drops order and duplicates, so comparisons made with it do not
// notice an id listed twice.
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
    // With 14 categories and 4 at the top level, the other 10 must name a parent.
    int topLevel = 0;
    for (const Json &category : categories) {
        topLevel += category["parentId"].is_null() ? 1 : 0;
        EXPECT_FALSE(category["name"]["ar"].get<std::string>().empty());
    }
    EXPECT_EQ(topLevel, 4);

    // These flags collect over the whole menu. No single product has to show all the cases, but
    // the demo menu must contain each of them at least once, so removing the last example of one
    // fails the test.
    bool sawSizes = false, sawToppingLimit = false, sawUnavailable = false, sawNoPrice = false, sawMisc = false;
    for (const Json &product : products) {
        EXPECT_FALSE(product["name"]["en"].get<std::string>().empty());
        EXPECT_FALSE(product["name"]["ar"].get<std::string>().empty());
        EXPECT_FALSE(product["description"]["ar"].get<std::string>().empty());
        // Fatal, because the first variant is read by index further down.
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
        // The misc product is recognised by the id the answer itself announces, and its first
        // variant must carry no channel prices.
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
    // The cursor is the server's own completion time, so the test does not depend on its clock
    // matching the server's.
    const Json cursor = full["syncCompletedAt"];

    const Json unchanged = sync(server, cursor);
    EXPECT_TRUE(unchanged["products"]["created"].empty());
    EXPECT_TRUE(unchanged["products"]["updated"].empty());
    EXPECT_TRUE(unchanged["products"]["deleted"].empty());
    EXPECT_TRUE(unchanged["categories"]["created"].empty());
    EXPECT_FALSE(unchanged["favorites"]["productIds"].empty()) << "favourites come with every answer";

    // One update, one delete and one create, all after the cursor. Each must then show up in its
    // own list and in no other, which is why whole sets are compared below.
    ASSERT_EQ(server.admin("POST", QStringLiteral("/admin/catalog/products/3"), Json{{"price", 9.5}}).status, 200);
    ASSERT_EQ(server.admin("POST", QStringLiteral("/admin/catalog/products/4/delete")).status, 200);
    const Reply created = server.admin("POST", QStringLiteral("/admin/catalog/products"),
                                       Json{{"categoryId", 11}, {"nameEn", "Cortado"}, {"nameAr", "كورتادو"}, {"price", 2.2}});
    ASSERT_EQ(created.status, 201);
    const int newId = created.data()["id"].get<int>();

    const Json changes = sync(server, cursor);
    EXPECT_EQ(ids(changes["products"]["updated"]), std::set<int>{3});
    // The price went in as the number 9.5 and comes back as text with two decimals.
    EXPECT_EQ(changes["products"]["updated"][0]["variants"][0]["price"], "9.50");
    EXPECT_EQ(ids(changes["products"]["deleted"]), std::set<int>{4});
    EXPECT_EQ(ids(changes["products"]["created"]), std::set<int>{newId});
    // A deleted favourite drops out of the list.
    const Json favorites = changes["favorites"]["productIds"];
    EXPECT_EQ(std::find(favorites.begin(), favorites.end(), 4), favorites.end());

    // The new cursor sees nothing more; an older one sees the same changes again.
    EXPECT_TRUE(sync(server, changes["syncCompletedAt"])["products"]["updated"].empty());
    // Using a cursor does not consume it: a client that lost an answer can ask again from the same
    // point.
    EXPECT_EQ(ids(sync(server, cursor)["products"]["updated"]), std::set<int>{3});
}

TEST(ServerCatalog, AnUnreadableCursorGivesAFullCopy)
{
    TestServer server;
    server.signIn();
    const size_t all = sync(server, nullptr)["products"]["created"].size();
    // Text that is no time and a time far in the future both count as no usable cursor. The client
    // then gets everything again instead of silently missing changes.
    for (const Json &cursor : {Json(""), Json("yesterday"), Json("2999-01-01T00:00:00Z")}) {
        EXPECT_EQ(sync(server, cursor)["products"]["created"].size(), all) << cursor.dump();
    }
    // A cursor of the wrong JSON type is a malformed request, unlike unreadable text, and is
    // refused.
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
    // Cursors are compared as text, so their format must keep later times sorting after earlier
    // ones.
    EXPECT_GT(changes["syncCompletedAt"].get<std::string>(), cursor.get<std::string>());
}

TEST(ServerCatalog, FavouritesAreSavedPerBranchInOrder)
{
    TestServer server;
    server.signIn();
    // The repeated 7 keeps its first place only, so 7, 2, 7, 9 is stored as 7, 2, 9. The order is
    // the user's and is not sorted.
    const Reply saved = server.post(QStringLiteral("/sync/favorites"), Json{{"productIds", {7, 2, 7, 9}}});
    ASSERT_EQ(saved.status, 200);
    EXPECT_EQ(saved.data()["productIds"], Json::parse("[7,2,9]"));
    EXPECT_EQ(sync(server, nullptr)["favorites"]["productIds"], Json::parse("[7,2,9]"));
    // Three refusals: a list mixing a number with text, a product that does not exist, and a body
    // without the list.
    EXPECT_EQ(server.post(QStringLiteral("/sync/favorites"), Json{{"productIds", {1, "2"}}}).status, 422);
    EXPECT_EQ(server.post(QStringLiteral("/sync/favorites"), Json{{"productIds", {999999}}}).status, 422);
    EXPECT_EQ(server.post(QStringLiteral("/sync/favorites"), Json::object()).status, 422);

    // The same server, now signed in for branch 2: the list saved before must not appear here.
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
    // Fatal, since a fixed index into the products is read at the end of the test.
    ASSERT_EQ(products.size(), 20000u);
    ASSERT_EQ(categories.size(), 200u);
    // Maps each category to its parent, with 0 standing for "none". This relies on no category
    // having the id 0.
    std::map<int, int> parent;
    for (const Json &category : categories) {
        parent[category["id"].get<int>()] = category["parentId"].is_null() ? 0 : category["parentId"].get<int>();
    }
    int deepest = 0;
    for (const auto &[id, up] : parent) {
        int depth = 1;
        // Walks up to the top: a top-level category has depth 1, its child 2, a grandchild 3. An
        // unknown parent is inserted by operator[] with the value 0, which ends the walk, and
        // inserting into a std::map leaves the outer loop's iterators valid. A cycle among parents
        // would never end.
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
    // 20000 products with 3 variants each make 60000 barcodes. A single repeat would shrink the
    // set.
    EXPECT_EQ(barcodes.size(), 60000u);
    // The same seed gives the same menu.
    const Json again = sync(server, nullptr);
    EXPECT_EQ(again["products"]["created"][12345], products[12345]);
}

namespace {

// Decodes strictly as PNG. On failure the image stays null, so callers check its size or isNull()
// before using it.
QImage picture(const Reply &reply)
{
    QImage image;
    image.loadFromData(reply.raw, "PNG");
    return image;
}

}  // namespace

TEST(ServerCatalog, EveryProductHasAGeneratedPictureOnePerCategoryColour)
{
    TestServer server;
    server.signIn();
    const Json products = sync(server, nullptr)["products"]["created"];
    ASSERT_FALSE(products.empty());
    std::map<int, QRgb> colourOfCategory;
    std::set<QRgb> colours;
    for (const Json &product : products) {
        const int id = product["id"].get<int>();
        const std::string expected = toStd(server.base() + QStringLiteral("/images/products/%1.png").arg(id));
        ASSERT_EQ(product["imageUrl"], expected);
        // Variants keep their own (none): the client falls back to the product's.
        EXPECT_TRUE(product["variants"][0]["imageUrl"].is_null());

        // Cutting off the base leaves the path, such as /images/products/3.png, so the picture is
        // fetched by the very address the catalogue gave.
        const Reply reply = server.get(QString::fromStdString(expected).mid(server.base().size()));
        ASSERT_EQ(reply.status, 200) << id;
        EXPECT_EQ(reply.header("content-type"), QByteArray("image/png"));
        // These are the eight signature bytes that open a PNG file.
        EXPECT_TRUE(reply.raw.startsWith("\x89PNG\r\n\x1a\n"));
        const QImage image = picture(reply);
        // Fatal, because reading pixels of a null or smaller image would be out of range.
        ASSERT_EQ(image.size(), QSize(256, 256)) << id;
        // The corner shows the tile's colour: the same for a category, another for the next one.
        const QRgb corner = image.pixel(2, 2);
        const int category = product["categoryId"].get<int>();
        // emplace() stores the colour only for a category not met before. In both cases
        // known.first points at the stored entry, so the first product sets the colour and later
        // ones are compared with it.
        const auto known = colourOfCategory.emplace(category, corner);
        EXPECT_EQ(known.first->second, corner) << "product " << id << " in category " << category;
        colours.insert(corner);
        // Something is drawn on the tile: the middle differs from the corner.
        EXPECT_NE(image.pixel(128, 100), corner) << id;
    }
    // Equal counts mean no two categories share a colour. The lower bound after it keeps the check
    // from passing on a menu with very few categories.
    EXPECT_EQ(colours.size(), colourOfCategory.size());
    EXPECT_GE(colours.size(), 9u);
}

TEST(ServerCatalog, PictureAddressesFollowTheHostTheClientUsed)
{
    TestServer server;
    server.signIn();
    // The empty object carries no cursor, so the answer is a full copy and created has a first
    // entry to read. Only the Host header varies between calls.
    const auto firstImageUrl = [&server](const QByteArray &host) {
        const Reply reply = server.post(QStringLiteral("/sync/catalog"), QByteArray("{}"), {{"Host", host}});
        return reply.data()["products"]["created"][0]["imageUrl"].get<std::string>();
    };
    // The server's own address is the fallback when the Host header is not a plain host with an
    // optional port.
    const std::string own = toStd(server.base() + QStringLiteral("/images/products/1.png"));
    EXPECT_EQ(firstImageUrl("pos.example.test:8443"), "http://pos.example.test:8443/images/products/1.png");
    EXPECT_EQ(firstImageUrl("[::1]:8080"), "http://[::1]:8080/images/products/1.png");
    // Anything else is not copied into the answer.
    EXPECT_EQ(firstImageUrl("evil.test/\"x"), own);
    EXPECT_EQ(firstImageUrl("a b"), own);
}

TEST(ServerCatalog, APictureFollowsItsProductAndUnknownOnesAreNotFound)
{
    TestServer server;
    server.signIn();
    // A name that looks like the key being filled in stays a name.
    const std::string trickyName = "Tea \"imageUrl\":null {[";
    ASSERT_EQ(server.admin("POST", QStringLiteral("/admin/catalog/products/2"), Json{{"nameEn", trickyName}}).status, 200);
    const Json products = sync(server, nullptr)["products"]["created"];
    const auto second = std::find_if(products.begin(), products.end(), [](const Json &p) { return p["id"] == 2; });
    // Must be fatal: the iterator is dereferenced next.
    ASSERT_NE(second, products.end());
    EXPECT_EQ((*second)["name"]["en"], trickyName);
    EXPECT_EQ((*second)["imageUrl"], toStd(server.base() + QStringLiteral("/images/products/2.png")));

    const Reply renamed = server.get(QStringLiteral("/images/products/2.png"));
    ASSERT_EQ(renamed.status, 200);
    EXPECT_FALSE(picture(renamed).isNull());
    ASSERT_EQ(server.admin("POST", QStringLiteral("/admin/catalog/products/2"), Json{{"nameEn", "Tea"}}).status, 200);
    // The address stays the same after a rename while the bytes change, so the picture depends on
    // the product's current name.
    EXPECT_NE(server.get(QStringLiteral("/images/products/2.png")).raw, renamed.raw);

    ASSERT_EQ(server.admin("POST", QStringLiteral("/admin/catalog/products/4/delete")).status, 200);
    // A deleted product, an id that is not in use, zero, a name that is no number, and a wrong
    // extension. Product 2 still exists, so the last one is refused for its extension alone.
    for (const char *path : {"/images/products/4.png", "/images/products/99999.png", "/images/products/0.png",
                             "/images/products/x.png", "/images/products/2.jpg"}) {
        EXPECT_EQ(server.get(QString::fromLatin1(path)).status, 404) << path;
    }
    // Pictures load like any web picture: without the bearer token.
    server.setToken(QString());
    EXPECT_EQ(server.get(QStringLiteral("/images/products/1.png")).status, 200);
}
