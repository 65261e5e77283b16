/*
 * Checks the catalog store from both ends: JSON answers go in through applySync() and are compared
 * as raw table rows, while rows inserted by SQL are read back through getCatalog() as models and
 * entities. Each fixture test starts on its own database in a temporary directory. Hand-written
 * SQL sets up states that a sync would not leave behind, such as products without variants or
 * values of the wrong type. Every store call is waited for, so the statements of a test take
 * effect in the order they are written. The last test uses no database and converts between entity
 * and model only.
 */
#include "catalog_db.h"

#include "data/core/database/app_database.h"
#include "data/datasources/sqlite_menu_local_data_source.h"
#include "data/datasources/sqlite_settings_local_data_source.h"
#include "data/models/menu_catalog_model.h"
#include "domain/catalog/category_color.h"
#include "support/await.h"
#include "support/temp_dir.h"

#include <SQLiteCpp/Exception.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using test::exec;
using test::rows;

namespace {

const QString avatar = QStringLiteral("https://img.test/avatar.png");

// The order of the members matters: the database opens inside the directory, the settings source
// needs the database and the store needs both. They are destroyed in reverse, so the store goes
// first and the directory last.
class CatalogStore : public ::testing::Test
{
protected:
    // Waiting here means the rows can be queried as soon as the call returns. An exception thrown
    // by the write also comes out of this call, which the failed sync test relies on.
    void sync(const std::string &data) { test::await(store.applySync(SyncCatalogData::fromJson(Json::parse(data)))); }
    QStringList productIds() { return rows(database, "SELECT id FROM products ORDER BY id"); }
    QStringList categoryIds() { return rows(database, "SELECT id FROM categories ORDER BY id"); }
    MenuCatalogModel catalog() { return test::await(store.getCatalog()); }

    TestTempDir dir;
    AppDatabase database{dir.path()};
    SqliteSettingsLocalDataSource settings{database};
    SqliteMenuLocalDataSource store{database, settings, avatar};
};

// Two products with variants, channel prices and toppings, in categories 1 and 2.
const std::string twoProducts = R"({"syncCompletedAt":"c1","activeBranchId":3,
    "categories":{"created":[{"id":1,"name":{"en":"Drinks"},"sortOrder":1},{"id":2,"parentId":1,"name":{"en":"Hot"}}]},
    "products":{"created":[
      {"id":1,"categoryId":1,"variants":[
        {"id":11,"isDefault":true,"price":"2.00","prices":[{"channelId":1,"slug":"normal","price":"2.00","available":true}],
         "toppings":[{"id":1,"price":"0.50"},{"id":2,"price":"0.75"}]},
        {"id":12,"price":"3.00","prices":[{"channelId":1,"slug":"normal","price":"3.00","available":true}],
         "toppings":[{"id":1,"price":"0.50"}]}]},
      {"id":2,"categoryId":2,"variants":[
        {"id":21,"isDefault":true,"price":"4.00","prices":[{"channelId":2,"slug":"delivery","price":"4.50","available":true}],
         "toppings":[{"id":3,"price":"1.00"}]}]}]},
    "favorites":{"productIds":[2,1]}})";

TEST_F(CatalogStore, AnEmptyStoreGivesAnEmptyCatalogWithItsSettings)
{
    // The capital letter is deliberate input: the mode must still read as inclusive, so its case
    // does not count. The misc item flag is stricter, as the settings test further down shows with
    // "TRUE".
    test::await(settings.setSetting(QStringLiteral("catalog_tax_pricing_mode"), QStringLiteral("Inclusive")));
    test::await(settings.setSetting(QStringLiteral("catalog_misc_item_enabled"), QStringLiteral("true")));
    test::await(settings.setSetting(QStringLiteral("catalog_misc_item_product_id"), QStringLiteral("12")));
    // Rows of other tables are not used while there are no categories and no products.
    exec(database, "INSERT INTO product_variants VALUES (5, 1, NULL, NULL, 1, NULL, NULL, NULL, 1.0, 0)");

    MenuCatalogModel expected;
    expected.avatarUrl = avatar;
    expected.taxPricingMode = TaxPricingMode::inclusive;
    expected.miscItemEnabled = true;
    expected.miscItemProductId = 12;
    EXPECT_EQ(catalog(), expected);
    EXPECT_EQ(catalog().orderLabel, QStringLiteral("0482"));
    // The orphan variant row does not make the store count as cached either.
    EXPECT_FALSE(test::await(store.hasCachedCatalog()));
}

TEST_F(CatalogStore, ReadsRowsIntoModelsAndResolvesEntities)
{
    // The rows are chosen to be awkward: product 20 points to category 99, which does not exist,
    // each category has a name in one language only, and variant 202 and topping 5 are inserted
    // before 201 and 4, although their order columns put them second.
    exec(database, R"(
        INSERT INTO categories VALUES (1, NULL, '', 'Drinks', 2), (2, 1, 'ساخن', '', 1);
        INSERT INTO products VALUES (10, 2, 'قهوة', 'Coffee', 'وصف', '', 'P-SKU', 'P-BAR', 2.5, NULL, 'https://img/10', 16.0, 0);
        INSERT INTO products VALUES (20, 99, '', 'Tea', '', '', 'T-SKU', NULL, 9.0, 8.0, '', 8.0, 0);
        INSERT INTO product_channel_prices VALUES (10, 1, 'normal', 2.5, 1), (10, 2, 'delivery', NULL, 2);
        INSERT INTO favorite_products VALUES (20, 0);
        INSERT INTO product_variants VALUES (202, 20, NULL, 'Large', 1, NULL, 'B-202', NULL, 3.0, 1);
        INSERT INTO product_variants VALUES (201, 20, 'صغير', ' Small ', 0, 'S-201', NULL, 'https://img/201', 2.0, 0);
        INSERT INTO variant_channel_prices VALUES (202, 1, 'normal', 3.0, 1);
        INSERT INTO variant_toppings VALUES (201, 5, '', 'Honey', 0.25, 2, NULL, 1), (201, 4, 'جبنة', '', 0.5, 1, 'https://img/t4', 0);
    )");

    const MenuCatalogModel model = catalog();
    ASSERT_EQ(model.categories.size(), 2);
    // Category 2 comes first because its sort order is 1 and that of category 1 is 2; the ids do
    // not decide.
    EXPECT_EQ(model.categories[0], (MenuCategoryModel{2, 1, QStringLiteral("ساخن"), QString(), 1}));
    EXPECT_EQ(model.categories[1], (MenuCategoryModel{1, std::nullopt, QString(), QStringLiteral("Drinks"), 2}));
    ASSERT_EQ(model.products.size(), 2);
    const MenuProductModel &coffee = model.products[0];
    EXPECT_EQ(coffee.categoryLabelAr, QStringLiteral("ساخن"));
    // Category 2 has no English name, so the English label falls back to the Arabic one. Tea's
    // label below is empty because its category has no row at all.
    EXPECT_EQ(coffee.categoryLabelEn, QStringLiteral("ساخن"));
    // The availability column of channel 2 holds 2, and that reads as not available. Its NULL
    // price stays absent instead of turning into 0.
    EXPECT_EQ(coffee.channelPrices,
              (QList<ProductChannelPriceModel>{{1, QStringLiteral("normal"), 2.5, true},
                                               {2, QStringLiteral("delivery"), std::nullopt, false}}));
    EXPECT_TRUE(coffee.variants.isEmpty());
    EXPECT_FALSE(coffee.isFavorite);
    const MenuProductModel &tea = model.products[1];
    EXPECT_EQ(tea.categoryLabelEn, QString());
    EXPECT_TRUE(tea.isFavorite);
    EXPECT_EQ(tea.defaultPrice, 8.0);
    ASSERT_EQ(tea.variants.size(), 2);
    EXPECT_EQ(tea.variants[0].id, 201);
    EXPECT_EQ(tea.variants[0].toppings,
              (QList<ProductToppingModel>{{4, QStringLiteral("جبنة"), QString(), 0.5, 1, QStringLiteral("https://img/t4")},
                                          {5, QString(), QStringLiteral("Honey"), 0.25, 2, std::nullopt}}));
    // A NULL variant name stays absent, while the empty names of categories and toppings come back
    // as empty strings.
    EXPECT_EQ(tea.variants[1].nameAr, std::nullopt);
    EXPECT_TRUE(tea.variants[0].channelPrices.isEmpty());

    const MenuCatalogEntity entity = model.toEntity();
    // A product without variant rows sells through one made-up default variant.
    const MenuProductEntity &coffeeEntity = entity.products[0];
    ASSERT_EQ(coffeeEntity.variants.size(), 1);
    // The made-up variant borrows the product's own id, 10, along with its price, codes and
    // channel prices. Code that looks variants up by id can therefore meet a product id here.
    ProductVariantEntity made;
    made.id = 10;
    made.isDefault = true;
    made.price = 2.5;
    made.sku = QStringLiteral("P-SKU");
    made.barcode = QStringLiteral("P-BAR");
    made.channelPrices = {{1, QStringLiteral("normal"), 2.5, true}, {2, QStringLiteral("delivery"), std::nullopt, false}};
    EXPECT_EQ(coffeeEntity.variants[0], made);
    EXPECT_FALSE(coffeeEntity.hasVariants);
    EXPECT_EQ(coffeeEntity.color, categoryColorFromId(2));
    // Channel 2 is listed for this product but is flagged unavailable and has no price.
    EXPECT_FALSE(coffeeEntity.isAvailableFor(2));
    // Price and codes come from the default variant, the product's own code fills a gap.
    const MenuProductEntity &teaEntity = entity.products[1];
    // Three prices compete: 9.0 and 8.0 in the product row and 3.0 in variant 202, the default
    // one. The variant wins. Its sku is NULL, so T-SKU from the product is used, while its own
    // barcode B-202 stands.
    EXPECT_EQ(teaEntity.price, 3.0);
    // The flag in the product row is 0, yet the entity says true, because two variant rows were
    // found. For coffee the same stored 0 stays false.
    EXPECT_TRUE(teaEntity.hasVariants);
    EXPECT_EQ(teaEntity.sku, QStringLiteral("T-SKU"));
    EXPECT_EQ(teaEntity.barcode, QStringLiteral("B-202"));
    EXPECT_EQ(teaEntity.channelPrices, (QList<ProductChannelPriceEntity>{{1, QStringLiteral("normal"), 3.0, true}}));
    // The stored name is " Small ", so the surrounding spaces are trimmed when the name is picked,
    // not when the row is read or written.
    EXPECT_EQ(teaEntity.variants[0].localizedName(QStringLiteral("en")), QStringLiteral("Small"));
}

TEST(CatalogStoreReadTest, AValueOfTheWrongTypeFailsTheRead)
{
    // SQLite keeps a value that it cannot convert to the column's type, so these inserts succeed
    // and the error can only come from the read. Each statement spoils one column, and together
    // they touch all the tables that hold categories, products, variants, prices and toppings.
    const char *corruptions[] = {
        "INSERT INTO products VALUES (3, 'abc', '', '', '', '', NULL, NULL, 1.0, NULL, '', 0, 0)",
        "INSERT INTO categories VALUES (3, NULL, '', '', 1.5)",
        "INSERT INTO product_variants VALUES (31, 1, NULL, NULL, 'yes', NULL, NULL, NULL, 1.0, 0)",
        "INSERT INTO variant_toppings VALUES (11, 9, '', '', 'cheap', 1, NULL, 0)",
        "INSERT INTO variant_channel_prices VALUES (11, 9, x'00', NULL, 1)",
        "INSERT INTO product_channel_prices VALUES (1, 9, 'x', 'free', 1)",
        "INSERT INTO product_variants VALUES (32, 'x', NULL, NULL, 0, NULL, NULL, NULL, 1.0, 1)",
    };
    for (const char *corruption : corruptions) {
        // Every corruption gets a new database, since one bad row makes the whole read fail and
        // would hide whether the next one is noticed.
        TestTempDir dir;
        AppDatabase database(dir.path());
        SqliteSettingsLocalDataSource settings(database);
        SqliteMenuLocalDataSource store(database, settings, avatar);
        exec(database, "INSERT INTO categories VALUES (1, NULL, '', 'A', 0);"
                       "INSERT INTO products VALUES (1, 1, '', 'P', '', '', NULL, NULL, 1.0, NULL, '', 0, 0);"
                       "INSERT INTO product_variants VALUES (11, 1, NULL, NULL, 1, NULL, NULL, NULL, 1.0, 0)");
        // The sound rows must read without an error first, otherwise the exception below could
        // have another cause than the corruption.
        ASSERT_NO_THROW(test::await(store.getCatalog()));
        exec(database, corruption);
        EXPECT_THROW(test::await(store.getCatalog()), SQLite::Exception) << corruption;
    }
}

TEST_F(CatalogStore, ApplyingASyncWritesEveryRowAndTheSettings)
{
    // The answer mixes numbers with numeric texts and spreads the rows over "created" and
    // "updated", which are both written. The default variant, 52, is placed second on purpose, so
    // taking the first variant by mistake would show in the product row.
    sync(R"({"syncCompletedAt":"2024-05-01T10:00:00Z","activeBranchId":7,"taxPricingMode":"inclusive",
        "miscItemEnabled":true,"miscItemProductId":"5",
        "categories":{"created":[{"id":1,"parentId":null,"name":{"ar":"مشروبات"},"sortOrder":2}],
                      "updated":[{"id":2,"parentId":1,"name":{"en":"Hot"},"sortOrder":1}]},
        "products":{"created":[{"id":5,"categoryId":2,"name":{"en":"Latte"},"description":{"ar":"قهوة"},
          "hasVariants":true,"taxRatePercentage":"16","imageUrl":"https://img/5",
          "variants":[
            {"id":51,"name":{"en":"Small"},"price":2.5,"sku":"S-51","prices":[{"channelId":1,"slug":"normal","price":"x","available":true}],
             "toppings":[{"id":3,"name":{"en":"Honey"},"price":"abc","maxQuantity":0},{"id":2,"price":"0.75","maxQuantity":"2","imageUrl":" https://img/t2 "}]},
            {"id":52,"isDefault":true,"price":"3.10","sku":"S-52","barcode":"629052",
             "prices":[{"channelId":1,"slug":"normal","price":"3.10","available":true},{"channelId":2,"slug":"delivery","price":null,"available":false}]}]}],
          "updated":[{"id":6,"categoryId":1}]},
        "favorites":{"productIds":[6,5]}})");

    EXPECT_EQ(rows(database, "SELECT * FROM categories ORDER BY id"),
              (QStringList{QStringLiteral("1|NULL|مشروبات||2"), QStringLiteral("2|1||Hot|1")}));
    // The sku, barcode and price 3.1 of product 5 are those of its default variant 52. Product 6
    // arrives with an id and a category only: its codes become NULL, its texts empty and its price
    // 0.0.
    EXPECT_EQ(rows(database, "SELECT * FROM products ORDER BY id"),
              (QStringList{QStringLiteral("5|2||Latte|قهوة||S-52|629052|3.1|NULL|https://img/5|16.0|1"),
                           QStringLiteral("6|1|||||NULL|NULL|0.0|NULL||0.0|0")}));
    // The last column is the variant's position in the answer, counted from 0. A missing variant
    // name is stored as NULL, unlike a missing product name, which is stored as an empty text.
    EXPECT_EQ(rows(database, "SELECT * FROM product_variants ORDER BY id"),
              (QStringList{QStringLiteral("51|5|NULL|Small|0|S-51|NULL|NULL|2.5|0"),
                           QStringLiteral("52|5|NULL|NULL|1|S-52|629052|NULL|3.1|1")}));
    EXPECT_EQ(rows(database, "SELECT * FROM variant_channel_prices ORDER BY variant_id, channel_id"),
              (QStringList{QStringLiteral("51|1|normal|NULL|1"), QStringLiteral("52|1|normal|3.1|1"),
                           QStringLiteral("52|2|delivery|NULL|0")}));
    // Only the default variant's prices become the product's.
    EXPECT_EQ(rows(database, "SELECT * FROM product_channel_prices ORDER BY product_id, channel_id"),
              (QStringList{QStringLiteral("5|1|normal|3.1|1"), QStringLiteral("5|2|delivery|NULL|0")}));
    // The topping price "abc" becomes 0.0 and a maximum quantity of 0 is raised to 1. The image
    // address loses its spaces. Toppings keep the order of the answer, so id 3 has position 0 and
    // id 2 has position 1.
    EXPECT_EQ(rows(database, "SELECT * FROM variant_toppings ORDER BY variant_id, sort_order"),
              (QStringList{QStringLiteral("51|3||Honey|0.0|1|NULL|0"), QStringLiteral("51|2|||0.75|2|https://img/t2|1")}));
    // The sort order is the position in the answer's list, so 6 comes before 5.
    EXPECT_EQ(rows(database, "SELECT * FROM favorite_products ORDER BY sort_order"),
              (QStringList{QStringLiteral("6|0"), QStringLiteral("5|1")}));
    EXPECT_EQ(rows(database, "SELECT * FROM settings WHERE key LIKE 'catalog_%' ORDER BY key"),
              (QStringList{QStringLiteral("catalog_active_branch_id|7"), QStringLiteral("catalog_last_sync_at|2024-05-01T10:00:00Z"),
                           QStringLiteral("catalog_misc_item_enabled|true"), QStringLiteral("catalog_misc_item_product_id|5"),
                           QStringLiteral("catalog_tax_pricing_mode|inclusive")}));

    EXPECT_EQ(test::await(store.getLastSyncAt()), QStringLiteral("2024-05-01T10:00:00Z"));
    EXPECT_EQ(test::await(store.getTaxPricingMode()), TaxPricingMode::inclusive);
    EXPECT_EQ(test::await(store.getMiscItem()), (MenuLocalDataSource::MiscItem{true, 5}));
    EXPECT_TRUE(test::await(store.hasCachedCatalog()));
    EXPECT_TRUE(test::await(store.hasProductVariants()));
    EXPECT_TRUE(test::await(store.hasProductChannelPrices()));

    // An answer that leaves the settings out does not keep the old ones: the misc item is switched
    // off and the tax mode goes back to exclusive.
    sync(R"({"syncCompletedAt":"c2"})");
    EXPECT_EQ(test::await(store.getMiscItem()), (MenuLocalDataSource::MiscItem{false, std::nullopt}));
    // One row with an empty value is expected: the setting is overwritten with an empty text. A
    // deleted row would give an empty list and a NULL would give "NULL".
    EXPECT_EQ(rows(database, "SELECT value FROM settings WHERE key = 'catalog_misc_item_product_id'"), QStringList{QString()});
    EXPECT_EQ(test::await(store.getTaxPricingMode()), TaxPricingMode::exclusive);
}

TEST_F(CatalogStore, PriceTextsAreStoredAsNumbersOrAsZero)
{
    // Surrounding spaces, a single sign, an exponent and a missing leading zero are accepted.
    // Infinity, NaN, a decimal comma, hexadecimal, trailing letters and digits of other scripts
    // are not, and give 0.0. No accepted text here equals zero, so a stored 0.0 always marks a
    // rejected one.
    const std::pair<const char *, const char *> prices[] = {
        {"2.50", "2.5"}, {" 3.5 ", "3.5"}, {"+2", "2.0"}, {"1e2", "100.0"}, {".5", "0.5"}, {"-1.25", "-1.25"},
        {"inf", "0.0"},  {"NaN", "0.0"},   {"1,5", "0.0"}, {"0x10", "0.0"}, {"++5", "0.0"}, {"", "0.0"},
        {"12abc", "0.0"}, {"٣", "0.0"},
    };
    std::string variants;
    QStringList expected;
    int id = 1;
    for (const auto &[text, stored] : prices) {
        // Each text is used twice, as the variant's price and as its channel price, because the
        // two treat an unreadable value differently. Ids count up from 1, so sorting by id keeps
        // the rows in step with the expected list.
        variants += std::string(variants.empty() ? "" : ",") + R"({"id":)" + std::to_string(id) + R"(,"price":")" + text
            + R"(","prices":[{"channelId":1,"price":")" + text + R"("}]})";
        expected.append(QString::number(id) + u'|' + QString::fromUtf8(stored));
        ++id;
    }
    sync(R"({"products":{"created":[{"id":1,"variants":[)" + variants + "]}]}}");
    EXPECT_EQ(rows(database, "SELECT id, price FROM product_variants ORDER BY id"), expected);
    // A channel price that does not read is no price at all.
    QStringList channelPrices;
    for (QString row : expected) {
        // The bar is part of the match, so "4|100.0" is left alone. For the rejected "inf",
        // "7|0.0" loses its last three characters and becomes "7|NULL".
        if (row.endsWith(QStringLiteral("|0.0")))
            row = QString(row.chopped(3) + QStringLiteral("NULL"));
        channelPrices.append(row);
    }
    EXPECT_EQ(rows(database, "SELECT variant_id, price FROM variant_channel_prices ORDER BY variant_id"), channelPrices);
}

TEST_F(CatalogStore, WipesOnlyOnABranchChangeOrWhenAnOldStoreGetsNewProducts)
{
    const auto seedWithVariants = [this] { sync(twoProducts); };
    // A store written before variants were kept: categories and products only.
    const auto seedWithoutVariants = [this] {
        exec(database, "INSERT INTO categories VALUES (1, NULL, '', 'A', 0), (2, NULL, '', 'B', 1);"
                       "INSERT INTO products VALUES (1, 1, '', 'P1', '', '', NULL, NULL, 1.0, NULL, '', 0, 0),"
                       "(2, 1, '', 'P2', '', '', NULL, NULL, 1.0, NULL, '', 0, 0);"
                       "INSERT INTO favorite_products VALUES (1, 0)");
    };
    // This answer and the next carry the same category, product and variant; just the list they
    // stand in differs. Any difference in the outcome therefore comes from "created" against
    // "updated".
    const std::string createsThree =
        R"({"categories":{"created":[{"id":9}]},"products":{"created":[{"id":3,"categoryId":9,"variants":[{"id":31}]}]}})";
    const std::string updatesThree =
        R"({"categories":{"updated":[{"id":9}]},"products":{"updated":[{"id":3,"categoryId":9,"variants":[{"id":31}]}]}})";
    // The two lists are the ids expected after the answer has been applied to the seeded store, in
    // ascending order.
    struct Case
    {
        const char *name;
        std::function<void()> seed;
        std::string answer;
        QStringList products;
        QStringList categories;
    };
    // A branch change wipes even if the answer holds updates only, and leaves no categories when
    // it brings none. Without one, a wipe needs both a store with products but no variants and an
    // answer with created products. Taking either condition away, as the second and fourth cases
    // do, gives a merge: 1 and 2 stay and 3 is added.
    const Case cases[] = {
        {"branch changed", seedWithVariants,
         R"({"branchChanged":true,"products":{"updated":[{"id":3,"variants":[{"id":31}]}]}})",
         {QStringLiteral("3")}, {}},
        {"full answer merged into a store with variants", seedWithVariants, createsThree,
         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")},
         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("9")}},
        {"old store gets created products", seedWithoutVariants, createsThree, {QStringLiteral("3")}, {QStringLiteral("9")}},
        {"old store gets only updates", seedWithoutVariants, updatesThree,
         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")},
         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("9")}},
    };
    for (const Case &c : cases) {
        // The cases share one database. Emptying it lets the seeds insert the same ids again and
        // stops variants left by one case from making the next store look up to date.
        test::await(store.wipeCatalog());
        c.seed();
        sync(c.answer);
        EXPECT_EQ(productIds(), c.products) << c.name;
        EXPECT_EQ(categoryIds(), c.categories) << c.name;
        // Rows of wiped products never survive in the other tables.
        EXPECT_EQ(rows(database, "SELECT COUNT(*) FROM product_variants WHERE product_id NOT IN (SELECT id FROM products)"),
                  QStringList{QStringLiteral("0")})
            << c.name;
    }
}

TEST_F(CatalogStore, DeletingAProductRemovesAllItsRowsAndDeletingACategoryKeepsItsProducts)
{
    sync(twoProducts);
    const QStringList before = test::catalogSnapshot(database);
    sync(R"({"categories":{"deleted":[2]},"products":{"deleted":[1]},"favorites":{"productIds":[2]}})");

    EXPECT_EQ(categoryIds(), QStringList{QStringLiteral("1")});
    EXPECT_EQ(productIds(), QStringList{QStringLiteral("2")});
    // The prices and toppings of a variant carry no product id, so they can only be found through
    // variants 11 and 12. They would be stranded if the variant rows were removed without them.
    const char *leftovers[] = {
        "SELECT COUNT(*) FROM product_channel_prices WHERE product_id = 1",
        "SELECT COUNT(*) FROM product_variants WHERE product_id = 1",
        "SELECT COUNT(*) FROM variant_channel_prices WHERE variant_id IN (11, 12)",
        "SELECT COUNT(*) FROM variant_toppings WHERE variant_id IN (11, 12)",
        "SELECT COUNT(*) FROM favorite_products WHERE product_id = 1",
    };
    for (const char *query : leftovers)
        EXPECT_EQ(rows(database, query), QStringList{QStringLiteral("0")}) << query;
    // Product 2 is untouched.
    for (const char *query : {"SELECT * FROM product_variants WHERE product_id = 2",
                              "SELECT * FROM variant_toppings WHERE variant_id = 21",
                              "SELECT * FROM variant_channel_prices WHERE variant_id = 21",
                              "SELECT * FROM product_channel_prices WHERE product_id = 2"}) {
        const QStringList now = rows(database, query);
        // Product 2 was seeded with exactly one row in each of these tables, so a lost or an added
        // row fails here. The loop below then catches a changed value, as such a row would not be
        // in the earlier snapshot.
        EXPECT_EQ(now.size(), 1) << query;
        for (const QString &row : now)
            EXPECT_TRUE(before.contains(row)) << query;
    }
}

TEST_F(CatalogStore, ProductWritesReplaceTheirVariantsEvenWhenVariantsMoveBetweenProducts)
{
    sync(twoProducts);
    // Variant 11 moves to product 2, product 1 is then deleted: the moved variant must stay.
    sync(R"({"products":{"updated":[{"id":2,"variants":[{"id":11,"isDefault":true,"price":"9.00",
        "toppings":[{"id":8,"price":"0.10"}]}]}],"deleted":[1]}})");
    // Variant 21 is gone because the update replaces the variants of product 2, and 12 is gone
    // with product 1. Variant 11 now names product 2 as its owner, so deleting product 1 no longer
    // reaches it.
    EXPECT_EQ(rows(database, "SELECT id, product_id, price FROM product_variants ORDER BY id"),
              QStringList{QStringLiteral("11|2|9.0")});
    // Rows the variant had under its old product are replaced one by one, not dropped with it.
    EXPECT_EQ(rows(database, "SELECT variant_id, topping_id FROM variant_toppings ORDER BY variant_id, topping_id"),
              (QStringList{QStringLiteral("11|1"), QStringLiteral("11|2"), QStringLiteral("11|8")}));
    // The update gave variant 11 no channel prices, so this row is still the one from its time
    // under product 1. It also shows the order of the work: had the deletion run before the move,
    // this row and toppings 1 and 2 would have gone with the product.
    EXPECT_EQ(rows(database, "SELECT variant_id, channel_id FROM variant_channel_prices"), QStringList{QStringLiteral("11|1")});

    // A product both created and updated in one answer keeps the variants of its last write only.
    sync(R"({"products":{"created":[{"id":4,"variants":[{"id":41,"toppings":[{"id":1}]},{"id":42}]}],
                         "updated":[{"id":4,"variants":[{"id":43,"price":"1.25","prices":[{"channelId":1,"price":"1.00","available":true}]}]}]}})");
    // Created products are written before updated ones, so 43 replaces 41 and 42.
    EXPECT_EQ(rows(database, "SELECT id FROM product_variants WHERE product_id = 4"), QStringList{QStringLiteral("43")});
    EXPECT_EQ(rows(database, "SELECT COUNT(*) FROM variant_toppings WHERE variant_id IN (41, 42)"), QStringList{QStringLiteral("0")});
    // No variant flagged default: the product's price comes from its first variant but it gets no channel prices.
    EXPECT_EQ(rows(database, "SELECT price FROM products WHERE id = 4"), QStringList{QStringLiteral("1.25")});
    EXPECT_EQ(rows(database, "SELECT COUNT(*) FROM product_channel_prices WHERE product_id = 4"), QStringList{QStringLiteral("0")});
}

TEST_F(CatalogStore, FavouritesFollowEachSyncAndEachReplacement)
{
    for (const char *withoutFavourites : {R"({})", R"({"favorites":null})", R"({"favorites":{"productIds":[]}})",
                                          R"({"favorites":{}})"}) {
        // The favourites are put back in every round, as the answer before has cleared them. A
        // missing, null or empty list all mean that there are no favourites, not that the old ones
        // stay.
        sync(twoProducts);
        ASSERT_EQ(rows(database, "SELECT COUNT(*) FROM favorite_products"), QStringList{QStringLiteral("2")});
        sync(withoutFavourites);
        EXPECT_EQ(rows(database, "SELECT COUNT(*) FROM favorite_products"), QStringList{QStringLiteral("0")}) << withoutFavourites;
    }

    // The last mention of a repeated id counts: 7 is first stored at position 0 and then again at
    // 2, so position 0 stays unused. Neither 7 nor 3 is a product in this store, and both are
    // stored all the same.
    test::await(store.replaceFavorites({7, 3, 7}));
    EXPECT_EQ(rows(database, "SELECT product_id, sort_order FROM favorite_products ORDER BY sort_order"),
              (QStringList{QStringLiteral("3|1"), QStringLiteral("7|2")}));
    test::await(store.replaceFavorites({2}));
    EXPECT_EQ(rows(database, "SELECT product_id, sort_order FROM favorite_products"), QStringList{QStringLiteral("2|0")});
    // The model holds products 1 and 2 in that order, so index 1 is the favourite.
    const MenuCatalogModel model = catalog();
    EXPECT_TRUE(model.products[1].isFavorite);
    EXPECT_FALSE(model.products[0].isFavorite);
}

TEST_F(CatalogStore, AFailedSyncLeavesTheCatalogAndCursorAsTheyWere)
{
    sync(twoProducts);
    // The trigger makes one particular insert fail inside SQLite, which is a way to break a sync
    // in the middle without touching the store's code.
    exec(database, "CREATE TRIGGER refuse_666 BEFORE INSERT ON product_variants WHEN NEW.id = 6661 "
                   "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const QStringList before = test::catalogSnapshot(database);
    // Both a wiping and a merging answer fail part-way through their products.
    for (const bool branchChanged : {true, false}) {
        // Product 5 comes before the refused variant, so there is something written to take back
        // when the error strikes. With a branch change the old catalog has to come back as well.
        const std::string answer = std::string(R"({"syncCompletedAt":"c2","branchChanged":)")
            + (branchChanged ? "true" : "false")
            + R"(,"products":{"created":[{"id":5,"variants":[{"id":51}]},{"id":666,"variants":[{"id":6661}]}]},
                 "favorites":{"productIds":[5]}})";
        EXPECT_THROW(sync(answer), SQLite::Exception);
        // The snapshot includes the catalog settings, so it covers the cursor too. The second
        // round also depends on this result, as it starts from whatever the first one left.
        EXPECT_EQ(test::catalogSnapshot(database), before);
    }
    EXPECT_EQ(test::await(store.getLastSyncAt()), QStringLiteral("c1"));
}

TEST_F(CatalogStore, CountsAndWipe)
{
    exec(database, "INSERT INTO categories VALUES (1, NULL, '', 'A', 0)");
    // A category alone does not count as a cached catalog; it takes a product, as the next insert
    // shows.
    EXPECT_FALSE(test::await(store.hasCachedCatalog()));
    exec(database, "INSERT INTO products VALUES (1, 1, '', 'P', '', '', NULL, NULL, 1.0, NULL, '', 0, 0)");
    EXPECT_TRUE(test::await(store.hasCachedCatalog()));
    EXPECT_FALSE(test::await(store.hasProductVariants()));
    EXPECT_FALSE(test::await(store.hasProductChannelPrices()));

    sync(twoProducts);
    test::await(store.wipeCatalog());
    const QStringList snapshot = test::catalogSnapshot(database);
    const QStringList settingsRows = rows(database, "SELECT * FROM settings WHERE key LIKE 'catalog_%' ORDER BY key");
    // The 8 stands for the query texts that catalogSnapshot() adds, one for each of its queries,
    // so it has to change together with that list. Everything beyond them must be a settings row.
    EXPECT_EQ(snapshot.size(), 8 + settingsRows.size()) << "only the settings rows are left";
    // Wiping removes the catalog rows but keeps the cursor of the last sync.
    EXPECT_EQ(test::await(store.getLastSyncAt()), QStringLiteral("c1"));
}

TEST_F(CatalogStore, SettingsRowsReadBackThroughTheirRules)
{
    test::await(store.setLastSyncAt(QString()));
    EXPECT_EQ(test::await(store.getLastSyncAt()), QString());
    test::await(store.setActiveBranchId(12));
    test::await(store.setTaxPricingMode(TaxPricingMode::inclusive));
    EXPECT_EQ(rows(database, "SELECT * FROM settings WHERE key IN ('catalog_active_branch_id', 'catalog_tax_pricing_mode') ORDER BY key"),
              (QStringList{QStringLiteral("catalog_active_branch_id|12"), QStringLiteral("catalog_tax_pricing_mode|inclusive")}));

    // Each entry is the stored flag, the stored product id and what must be read. Only the exact
    // text "true" switches the item on. An id counts when it is a positive number, so "0", "abc",
    // an empty text and "-4" all give no id, and the last two show that the item can be on without
    // one.
    const std::tuple<QString, QString, MenuLocalDataSource::MiscItem> stored[] = {
        {QStringLiteral("true"), QStringLiteral("12"), {true, 12}},
        {QStringLiteral("TRUE"), QStringLiteral("0"), {false, std::nullopt}},
        {QStringLiteral("false"), QStringLiteral("abc"), {false, std::nullopt}},
        {QStringLiteral("true"), QString(), {true, std::nullopt}},
        {QStringLiteral("true"), QStringLiteral("-4"), {true, std::nullopt}},
    };
    for (const auto &[enabled, productId, expected] : stored) {
        test::await(settings.setSetting(QStringLiteral("catalog_misc_item_enabled"), enabled));
        test::await(settings.setSetting(QStringLiteral("catalog_misc_item_product_id"), productId));
        EXPECT_EQ(test::await(store.getMiscItem()), expected) << enabled.toStdString() << " " << productId.toStdString();
    }
    test::await(store.setMiscItem(true, 44));
    EXPECT_EQ(test::await(store.getMiscItem()), (MenuLocalDataSource::MiscItem{true, 44}));
    // Having no product is stored as an empty text, so the row remains and reads back as no id.
    test::await(store.setMiscItem(false, std::nullopt));
    EXPECT_EQ(rows(database, "SELECT value FROM settings WHERE key LIKE 'catalog_misc_item_%' ORDER BY key"),
              (QStringList{QStringLiteral("false"), QString()}));
}

TEST(MenuModelTest, ProductEntityRoundTripsThroughItsModel)
{
    // The price, sku and channel prices set on this product repeat those of its default variant
    // 72. The conversion back takes them from that variant, so differing values would not survive
    // the round trip and the comparison would fail.
    MenuProductEntity entity;
    entity.id = 7;
    entity.nameAr = QStringLiteral("شاي");
    entity.nameEn = QStringLiteral("Tea");
    entity.categoryId = -3;
    entity.color = categoryColorFromId(-3);
    entity.price = 1.5;
    entity.sku = QStringLiteral("SKU-72");
    // Unlike the price of 1.5 this is not taken from a variant, and the different number shows
    // that the two are not mixed up.
    entity.defaultPrice = 2.0;
    entity.isFavorite = true;
    entity.taxRatePercentage = 8.0;
    entity.hasVariants = true;
    ProductVariantEntity small;
    small.id = 71;
    small.nameEn = QStringLiteral("Small");
    small.price = 1.0;
    small.toppings = {{3, QStringLiteral("عسل"), QStringLiteral("Honey"), 0.25, 2, QStringLiteral("https://img/3")}};
    // The copy brings the name and toppings of the small variant along; just the fields set below
    // differ.
    ProductVariantEntity large = small;
    large.id = 72;
    large.isDefault = true;
    large.price = 1.5;
    large.sku = QStringLiteral("SKU-72");
    large.channelPrices = {{1, QStringLiteral("normal"), 1.5, true}};
    entity.variants = {small, large};
    entity.channelPrices = large.channelPrices;

    const MenuProductModel model = MenuProductModel::fromEntity(entity);
    EXPECT_EQ(model.variants.size(), 2);
    EXPECT_EQ(model.toEntity(), entity);

    // A snapshot without variants (as parked orders keep it) comes back with its own default variant.
    MenuProductModel snapshot = model;
    // With variants and channel prices gone, the product's own fields are all that is left to
    // build from. The restored variant therefore has id 7 and price 1.5, neither the default price
    // 2.0 nor an id of 71 or 72.
    snapshot.variants.clear();
    snapshot.channelPrices.clear();
    snapshot.hasVariants = false;
    const MenuProductEntity restored = snapshot.toEntity();
    ASSERT_EQ(restored.variants.size(), 1);
    EXPECT_EQ(restored.variants[0].id, 7);
    EXPECT_EQ(restored.variants[0].price, 1.5);
    EXPECT_EQ(restored.sku, QStringLiteral("SKU-72"));
    EXPECT_FALSE(restored.hasVariants);
}

} // namespace
