/*
 * Checks how parked orders are written to and read from two SQLite tables, one for held and one
 * for on-hold orders, through the repository and its SQLite data source. Complete orders are saved
 * and loaded to show which parts of a product survive the stored JSON snapshot. Rows inserted with
 * raw SQL show which gaps in that JSON get defaults and which make the load throw. The remaining
 * checks cover list order, replacement, deletion and the stored time format. Tests that loop over
 * cases empty both tables before each one, since the database lives as long as the fixture.
 */
#include "data/core/database/app_database.h"
#include "support/print_qstring.h"
#include "data/core/dto/decoding_exception.h"
#include "data/datasources/sqlite_held_orders_local_data_source.h"
#include "data/repositories/held_orders_repository_impl.h"
#include "domain/catalog/category_color.h"
#include "support/await.h"
#include "support/temp_dir.h"

#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

// All times fall on one fixed day with zero seconds, so orders differ only by hour, minute and
// millisecond. Without a time spec, QDateTime takes the system's local zone, which is what the
// stored zone-less text is read back as.
QDateTime localTime(int hour, int minute, int ms = 0)
{
    return QDateTime(QDate(2024, 5, 1), QTime(hour, minute, 0, ms));
}

class HeldOrdersStore : public ::testing::Test
{
protected:
    // Writes a row without going through the repository, so a test can store times and JSON that
    // saving an order would not produce. The order name is always "Table 4". The table name goes
    // into the SQL text because SQLite cannot bind identifiers, so pass only literal table names.
    void insertRaw(const char *table, const QString &id, const QString &heldAt, const QByteArray &linesJson)
    {
        // Built through QString: g++ 12 warns falsely (array-bounds) on std::string concatenation here.
        const std::string sql = QStringLiteral("INSERT INTO %1 (id, name, held_at, lines_json) VALUES (?, ?, ?, ?)")
                                    .arg(QLatin1String(table))
                                    .toStdString();
        // The values are captured by copy, so the job does not depend on the caller's arguments
        // staying alive.
        test::await(database.run([sql, id, heldAt, linesJson](SQLite::Database &db) {
            SQLite::Statement insert(db, sql);
            insert.bind(1, id.toStdString());
            insert.bind(2, "Table 4");
            insert.bind(3, heldAt.toStdString());
            insert.bind(4, linesJson.toStdString());
            insert.exec();
        }));
    }

    // Empties both tables, since a row left by an earlier case would change the list sizes or make
    // the next load throw.
    void clear()
    {
        test::await(database.run([](SQLite::Database &db) {
            db.exec("DELETE FROM held_orders");
            db.exec("DELETE FROM on_hold_orders");
        }));
    }

    // Members are built in this order, each from the one before; the store is shared with the
    // repository, and the database must outlive both.
    TestTempDir dir;
    AppDatabase database{dir.path()};
    std::shared_ptr<SqliteHeldOrdersLocalDataSource> store = std::make_shared<SqliteHeldOrdersLocalDataSource>(database);
    HeldOrdersRepositoryImpl repository{store};
};

TEST_F(HeldOrdersStore, ALineComesBackWithItsProductAsACatalogProductWithoutVariants)
{
    // The default variant shares its SKU, barcode and price with the product below, so the
    // product's own values are already the resolved ones.
    ProductVariantEntity small{.id = 71, .nameAr = QStringLiteral("صغير"), .nameEn = QStringLiteral("Small"),
                               .isDefault = true, .sku = QStringLiteral("S-71"), .barcode = QStringLiteral("6001"),
                               .imageUrl = std::nullopt, .price = 2.0,
                               .channelPrices = {{2, QStringLiteral("delivery"), 2.4, true}}, .toppings = {}};
    // The variant that is ordered. It carries a channel price and an offered topping so the test
    // can see both dropped on loading.
    ProductVariantEntity large{.id = 72, .nameAr = std::nullopt, .nameEn = QStringLiteral("Large"), .isDefault = false,
                               .sku = QStringLiteral("L-72"), .barcode = std::nullopt,
                               .imageUrl = QStringLiteral("http://img/l.png"), .price = 3.0,
                               .channelPrices = {{2, QStringLiteral("delivery"), 3.6, true}},
                               .toppings = {{9, QStringLiteral("جبنة"), QStringLiteral("Cheese"), 0.5, 3, std::nullopt}}};
    MenuProductEntity latte;
    latte.id = 7;
    latte.nameAr = QStringLiteral("لاتيه");
    latte.nameEn = QStringLiteral("Latte");
    latte.descriptionEn = QStringLiteral("Milk coffee");
    latte.categoryId = 3;
    latte.categoryLabelAr = QStringLiteral("قهوة");
    latte.categoryLabelEn = QStringLiteral("Coffee");
    // This colour is not kept: the loaded product gets the one derived from its category id, see
    // the expected product below.
    latte.color = 0x123456;
    latte.price = 2.0;
    latte.imageUrl = QStringLiteral("http://img/latte.png");
    latte.sku = QStringLiteral("S-71");
    latte.barcode = QStringLiteral("6001");
    // Differs from the price of 2.0, so mixing up the two fields would show.
    latte.defaultPrice = 2.2;
    latte.isFavorite = true;
    latte.channelPrices = small.channelPrices;
    latte.taxRatePercentage = 16.0;
    latte.hasVariants = true;
    latte.variants = {small, large};

    // The unit price of 4.6 is the large variant's delivery price of 3.6 plus two cheese toppings
    // at 0.5. The line stores it as a finished figure, so it must survive although the channel
    // prices it came from do not.
    CartLineEntity coffee{.product = latte,
                          .quantity = 3,
                          .unitPrice = 4.6,
                          .channelId = 2,
                          .channelSlug = QStringLiteral("delivery"),
                          .displayName = std::nullopt,
                          .variant = large,
                          .toppings = {{9, QStringLiteral("جبنة"), QStringLiteral("Cheese"), 0.5, 2}},
                          .priceOverridden = true};
    MenuProductEntity misc;
    misc.id = 99;
    misc.nameEn = QStringLiteral("Misc");
    misc.categoryId = 1;
    misc.price = 0.0;
    CartLineEntity openPrice{.product = misc, .quantity = 1, .unitPrice = 1.25, .channelId = std::nullopt,
                             .channelSlug = std::nullopt, .displayName = QStringLiteral("Gift wrap"),
                             .variant = std::nullopt, .toppings = {}, .priceOverridden = false};
    // The 123 milliseconds check that the stored time is not cut to whole seconds.
    const HeldOrderEntity order{.id = QStringLiteral("held_1714550400123000"), .name = QStringLiteral("Table 4"),
                                .lines = {coffee, openPrice}, .heldAt = localTime(9, 30, 123)};

    test::await(repository.saveHeldOrder(order));
    const QList<HeldOrderEntity> loaded = test::await(repository.loadHeldOrders());
    ASSERT_EQ(loaded.size(), 1);

    // The snapshot keeps the resolved price and codes; channel prices, variant list and offered
    // toppings are gone, and one default variant stands in for the product itself.
    MenuProductEntity expectedProduct = latte;
    // Recomputed from category 3, replacing the 0x123456 set above.
    expectedProduct.color = categoryColorFromId(3);
    expectedProduct.channelPrices = {};
    expectedProduct.hasVariants = false;
    expectedProduct.variants = {ProductVariantEntity{.id = 7, .nameAr = std::nullopt, .nameEn = std::nullopt,
                                                     .isDefault = true, .sku = QStringLiteral("S-71"),
                                                     .barcode = QStringLiteral("6001"), .imageUrl = std::nullopt,
                                                     .price = 2.0, .channelPrices = {}, .toppings = {}}};
    // The chosen variant keeps its own id, names, codes, image and price of 3.0; only its channel
    // prices and offered toppings are lost.
    ProductVariantEntity expectedVariant = large;
    expectedVariant.channelPrices = {};
    expectedVariant.toppings = {};
    CartLineEntity expectedCoffee = coffee;
    expectedCoffee.product = expectedProduct;
    expectedCoffee.variant = expectedVariant;
    CartLineEntity expectedOpenPrice = openPrice;
    // The same rules apply to a product that never had variants: it also comes back with a single
    // default one, with id 99.
    expectedOpenPrice.product.color = categoryColorFromId(1);
    expectedOpenPrice.product.variants = {
        ProductVariantEntity{.id = 99, .nameAr = std::nullopt, .nameEn = std::nullopt, .isDefault = true,
                             .sku = std::nullopt, .barcode = std::nullopt, .imageUrl = std::nullopt, .price = 0.0,
                             .channelPrices = {}, .toppings = {}}};

    const HeldOrderEntity &back = loaded.first();
    EXPECT_EQ(back.id, order.id);
    EXPECT_EQ(back.name, order.name);
    EXPECT_EQ(back.heldAt, order.heldAt);
    // Stops the test here if a line is missing, because the checks below index into the list.
    ASSERT_EQ(back.lines.size(), 2);
    // Compared before the whole line, so a failure shows whether the product or the rest of the
    // line differs.
    EXPECT_EQ(back.lines[0].product, expectedProduct);
    EXPECT_EQ(back.lines[0], expectedCoffee);
    EXPECT_EQ(back.lines[1], expectedOpenPrice);
    // 13.8 for the coffees plus 1.25 for the wrapping gives 15.05; toppings are already inside the
    // unit price and must not be added again.
    EXPECT_DOUBLE_EQ(back.total(), 4.6 * 3 + 1.25);
    EXPECT_EQ(back.totalQuantity(), 4);
}

TEST_F(HeldOrdersStore, StoredLinesReadBackWithTheirDefaults)
{
    // A bare key and value without outer braces, to be spliced into each line's object; it holds
    // only the product keys that a load insists on.
    const QByteArray product = R"("product":{"id":7,"category_id":3,"price":2.5})";
    // Each case pairs the JSON of one line with the checks for what it must turn into.
    const struct
    {
        const char *name;
        QByteArray line;
        std::function<void(const CartLineEntity &)> check;
    } cases[] = {
        {"only the required keys", "{\"quantity\":2," + product + "}",
         [](const CartLineEntity &line) {
             EXPECT_EQ(line.quantity, 2);
             EXPECT_EQ(line.unitPrice, 2.5); // the product snapshot's price
             EXPECT_EQ(line.channelId, std::nullopt);
             EXPECT_EQ(line.channelSlug, std::nullopt);
             EXPECT_EQ(line.displayName, std::nullopt);
             EXPECT_EQ(line.variant, std::nullopt);
             EXPECT_TRUE(line.toppings.isEmpty());
             EXPECT_FALSE(line.priceOverridden);
             // A null QString equals an empty one, so this accepts either; the optional fields, by
             // contrast, must be nullopt.
             EXPECT_EQ(line.product.nameAr, QString());
             EXPECT_EQ(line.product.imageUrl, QString());
             EXPECT_EQ(line.product.sku, std::nullopt);
             EXPECT_EQ(line.product.defaultPrice, std::nullopt);
             EXPECT_FALSE(line.product.isFavorite);
             EXPECT_EQ(line.product.taxRatePercentage, 0.0);
             EXPECT_EQ(line.product.price, 2.5);
         }},
        {"own unit price", "{\"quantity\":1,\"unit_price\":3,\"channel_id\":4," + product + "}",
         [](const CartLineEntity &line) {
             // The line's price of 3 beats the product's 2.5, and a JSON number without decimals
             // is accepted.
             EXPECT_EQ(line.unitPrice, 3.0);
             EXPECT_EQ(line.channelId, 4);
         }},
        {"toppings with gaps", "{\"quantity\":1,\"toppings\":[{\"name_en\":\"Cheese\"},5,\"x\",null,"
                               "{\"topping_id\":9,\"unit_price\":0.5,\"quantity\":2}]," + product + "}",
         [](const CartLineEntity &line) {
             // Of five entries, 5, "x" and null are skipped and the two objects stay in order.
             // Missing keys become id 0, an empty name, price 0.0 and quantity 1.
             const QList<SelectedToppingEntity> expected{{0, QString(), QStringLiteral("Cheese"), 0.0, 1},
                                                         {9, QString(), QString(), 0.5, 2}};
             EXPECT_EQ(line.toppings, expected);
         }},
        {"variant as text, toppings as object", "{\"quantity\":1,\"variant\":\"large\",\"toppings\":{}," + product + "}",
         [](const CartLineEntity &line) {
             // A variant that is not an object counts as no variant, and toppings that are not a
             // list count as none; neither makes the load fail.
             EXPECT_EQ(line.variant, std::nullopt);
             EXPECT_TRUE(line.toppings.isEmpty());
         }},
        {"variant as number", "{\"quantity\":1,\"variant\":12," + product + "}",
         [](const CartLineEntity &line) { EXPECT_EQ(line.variant, std::nullopt); }},
        {"null names", R"({"quantity":1,"variant":{"name_ar":null},"product":{"id":7,"name_ar":null,"category_id":3,"price":2.5}})",
         [](const CartLineEntity &line) {
             EXPECT_EQ(line.product.nameAr, QString());
             // An object is enough for a variant to exist, even with nothing usable in it: it then
             // has id 0, price 0.0 and is not the default. Asserted first because the checks below
             // dereference it.
             ASSERT_TRUE(line.variant.has_value());
             EXPECT_EQ(line.variant->nameAr, std::nullopt);
             EXPECT_EQ(line.variant->id, 0);
             EXPECT_EQ(line.variant->price, 0.0);
             EXPECT_FALSE(line.variant->isDefault);
         }},
    };
    for (const auto &c : cases) {
        // Adds the case name to failure messages, including those raised inside the check
        // functions.
        SCOPED_TRACE(c.name);
        clear();
        // The case holds a single line, so it is wrapped in brackets to form the list the column
        // stores.
        insertRaw("held_orders", QStringLiteral("held_1"), QStringLiteral("2024-05-01T09:30:00.000"), "[" + c.line + "]");
        const QList<HeldOrderEntity> loaded = test::await(repository.loadHeldOrders());
        ASSERT_EQ(loaded.size(), 1);
        ASSERT_EQ(loaded[0].lines.size(), 1);
        c.check(loaded[0].lines[0]);
    }
}

TEST_F(HeldOrdersStore, OneUnreadableRowFailsTheLoadOfItsListOnly)
{
    // Valid on its own, so in the cases that use it the failure comes from the rest of the line.
    const QByteArray product = R"("product":{"id":7,"category_id":3,"price":2.5})";
    // Each case has one defect, in the time or in the lines, and the other column is well formed.
    // Unlike a variant or toppings of the wrong type, a wrongly typed name, quantity or flag is an
    // error and gets no default.
    const struct
    {
        const char *name;
        QString heldAt;
        QByteArray lines;
    } cases[] = {
        {"lines not a list", QStringLiteral("2024-05-01T09:30:00.000"), "{}"},
        {"lines not JSON", QStringLiteral("2024-05-01T09:30:00.000"), "[{"},
        {"unparsable time", QStringLiteral("half past nine"), "[]"},
        {"line not an object", QStringLiteral("2024-05-01T09:30:00.000"), "[5]"},
        {"no product", QStringLiteral("2024-05-01T09:30:00.000"), R"([{"quantity":1}])"},
        {"no quantity", QStringLiteral("2024-05-01T09:30:00.000"), "[{" + product + "}]"},
        {"quantity as text", QStringLiteral("2024-05-01T09:30:00.000"), "[{\"quantity\":\"2\"," + product + "}]"},
        {"product without id", QStringLiteral("2024-05-01T09:30:00.000"),
         R"([{"quantity":1,"product":{"category_id":3,"price":2.5}}])"},
        {"product without category", QStringLiteral("2024-05-01T09:30:00.000"),
         R"([{"quantity":1,"product":{"id":7,"price":2.5}}])"},
        {"product without price", QStringLiteral("2024-05-01T09:30:00.000"),
         R"([{"quantity":1,"product":{"id":7,"category_id":3}}])"},
        {"name of the wrong type", QStringLiteral("2024-05-01T09:30:00.000"),
         R"([{"quantity":1,"product":{"id":7,"name_en":5,"category_id":3,"price":2.5}}])"},
        {"flag of the wrong type", QStringLiteral("2024-05-01T09:30:00.000"),
         "[{\"quantity\":1,\"price_overridden\":\"yes\"," + product + "}]"},
    };
    // Sits in the other table as the witness that a bad held row does not affect on-hold orders.
    const HeldOrderEntity held{.id = QStringLiteral("onhold_1"), .name = QStringLiteral("Kept"), .lines = {},
                               .heldAt = localTime(8, 0)};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        // Saved again for each case, because clear() has just removed it along with the held rows.
        test::await(repository.saveOnHoldOrder(held));
        // A readable, earlier row next to the bad one: the load must throw instead of returning
        // just the good order.
        insertRaw("held_orders", QStringLiteral("held_good"), QStringLiteral("2024-05-01T09:00:00.000"), "[]");
        insertRaw("held_orders", QStringLiteral("held_bad"), c.heldAt, c.lines);
        EXPECT_THROW(test::await(repository.loadHeldOrders()), DecodingException);
        // Read after the failed load, so this also shows that the repository remains usable after
        // the exception.
        EXPECT_EQ(test::await(repository.loadOnHoldOrders()), QList<HeldOrderEntity>{held});
    }
}

TEST_F(HeldOrdersStore, TheTwoListsAreSeparateListedOldestFirstAndDeletedById)
{
    // Saved first though it is the later order, so listing by insertion would come out wrong.
    const HeldOrderEntity later{.id = QStringLiteral("held_2"), .name = QStringLiteral("Window"), .lines = {},
                                .heldAt = localTime(10, 5)};
    const HeldOrderEntity earlier{.id = QStringLiteral("held_1"), .name = QStringLiteral("Terrace"), .lines = {},
                                  .heldAt = localTime(10, 1, 7)};
    // Has the same name as an order in the other list; orders are told apart by id, not by name.
    const HeldOrderEntity onHold{.id = QStringLiteral("onhold_1"), .name = QStringLiteral("Window"), .lines = {},
                                 .heldAt = localTime(9, 0)};
    test::await(repository.saveHeldOrder(later));
    test::await(repository.saveHeldOrder(earlier));
    test::await(repository.saveOnHoldOrder(onHold));
    // Written elsewhere with microseconds: still read, and placed by its time.
    insertRaw("held_orders", QStringLiteral("held_0"), QStringLiteral("2024-05-01T10:03:00.250999"), "[]");

    QList<HeldOrderEntity> saved = test::await(repository.loadHeldOrders());
    QStringList ids;
    for (const HeldOrderEntity &order : saved)
        ids.append(order.id);
    // By time these are 10:01, 10:03 and 10:05. That matches neither insertion order (2, 1, 0) nor
    // id order (0, 1, 2), so only sorting by time passes.
    EXPECT_EQ(ids, (QStringList{QStringLiteral("held_1"), QStringLiteral("held_0"), QStringLiteral("held_2")}));
    EXPECT_EQ(saved[0], earlier);
    // The extra digits are cut off, not rounded: .250999 becomes 250 ms, not 251.
    EXPECT_EQ(saved[1].heldAt.time().msec(), 250);
    EXPECT_EQ(test::await(repository.loadOnHoldOrders()), QList<HeldOrderEntity>{onHold});

    // Saving under an existing id replaces that order.
    HeldOrderEntity renamed = later;
    renamed.name = QStringLiteral("Window seat");
    test::await(repository.saveHeldOrder(renamed));
    saved = test::await(repository.loadHeldOrders());
    // Still three orders, so the save replaced a row and did not add one.
    ASSERT_EQ(saved.size(), 3);
    // Its time is unchanged, so it keeps the last place under its new name.
    EXPECT_EQ(saved.last(), renamed);

    test::await(repository.deleteHeldOrder(QStringLiteral("held_2")));
    // Deleting an id that does not exist is no error and removes nothing.
    test::await(repository.deleteHeldOrder(QStringLiteral("held_404")));
    test::await(repository.deleteOnHoldOrder(QStringLiteral("held_1"))); // not in that list
    // Only held_2 is gone. The held_1 passed to the on-hold delete is still here, since each
    // delete touches its own table.
    EXPECT_EQ(test::await(repository.loadHeldOrders()).size(), 2);
    EXPECT_EQ(test::await(repository.loadOnHoldOrders()).size(), 1);
    test::await(repository.deleteOnHoldOrder(QStringLiteral("onhold_1")));
    EXPECT_TRUE(test::await(repository.loadOnHoldOrders()).isEmpty());

    // The stored time is local and zone-less, to the millisecond.
    const QString stored = test::await(database.run([](SQLite::Database &db) {
        return QString::fromStdString(db.execAndGet("SELECT held_at FROM held_orders WHERE id = 'held_1'").getString());
    }));
    // Milliseconds are padded to three digits, so 7 ms is written as .007, and no offset or Z
    // follows.
    EXPECT_EQ(stored, QStringLiteral("2024-05-01T10:01:00.007"));
}

} // namespace
