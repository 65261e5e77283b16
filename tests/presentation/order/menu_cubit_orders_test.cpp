/*
 * Follows an order from the cart to the backend, the local journal or the parked lists. Placing
 * writes a row marked in flight before the request leaves; success or a clear refusal removes it,
 * and any unclear answer turns it into a queued one that syncPendingOrders later sends under the
 * same key. The tests compare the controller's state, the requests recorded by the scripted
 * backend and the database itself. Delayed answers and tasks that are not awaited at once open the
 * window in which a second action is tried.
 */
#include "presentation/order/menu_cubit_fixture.h"

#include "core/network/remote_api_exception.h"

#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

#include <functional>

using test::ApiTestEnv;
using test::HttpFixtureServer;
using test::MenuCubitFixture;
using Response = HttpFixtureServer::Response;

namespace {

// Live orders and later uploads both go to this path, so a count of its requests covers the two
// together.
const QByteArray bulkPath = "/api/v1/orders/bulk";

// A successful answer with one result. Its amounts are fixed and do not follow the cart that was
// sent.
QByteArray accepted(int id, const QByteArray &total = "3.48")
{
    return ApiTestEnv::envelope(R"({"results":[{"success":true,"status":201,"order":{"id":)" + QByteArray::number(id)
                                + R"(,"subtotal":"3.00","discountAmount":"0.00","total":")" + total + R"("}}]})");
}

// Lists the keys in the order they stand in the body. The expected lists are not alphabetical, so
// they check the order of the fields as well as their presence.
std::vector<std::string> keysOf(const Json &object)
{
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// Returns the first order in a recorded request body: index 0 is the first request, and a negative
// index means the latest. At least one request must have been recorded.
Json sentOrder(const MenuCubitFixture &f, int index = -1)
{
    const auto sent = f.env.backend.requestsTo(bulkPath);
    const Json body = JsonRead::parse(sent.at(index < 0 ? sent.size() - 1 : index).body);
    return body.at("orders").at(0);
}

} // namespace

TEST(MenuCubitPlace, RequestBodyFollowsTheWireTable)
{
    MenuCubitFixture f;
    f.loadCatalog();
    const MenuProductEntity tea = f.product(100);
    const ProductVariantEntity regular = *tea.defaultVariant();
    f.cubit.addProduct(tea, regular, {SelectedToppingEntity::fromTopping(regular.toppings.at(0), 2)});
    f.cubit.addProduct(f.product(102));
    // Longer than the limit of 255 characters, so the body checks below also cover the cut name.
    f.cubit.addMiscItem(QString(300, QLatin1Char('w')), 12.0);
    f.env.backend.on("POST", bulkPath, Response::json(200, accepted(7)));

    const PlaceOrderOutcome outcome = test::await(f.cubit.placeLiveOrder(QStringLiteral(" Cash "), 3));
    ASSERT_EQ(outcome.result, PlaceOrderResult::success);
    // The backend sends the number 7, while the app holds order ids as text.
    EXPECT_EQ(outcome.order->id, QStringLiteral("7"));
    EXPECT_TRUE(f.cubit.state().cart.isEmpty());

    const Json order = sentOrder(f);
    EXPECT_EQ(keysOf(order), (std::vector<std::string>{"idempotency_key", "channel_id", "discount_note", "customer_name",
                                                        "customer_phone", "notes", "placed_offline", "subtotal", "total",
                                                        "pricing_mode", "items", "payment", "placed_at"}));
    // Fields without a value are sent as null and not left out, unlike toppings and payment, whose
    // keys disappear.
    EXPECT_TRUE(order.at("discount_note").is_null());
    EXPECT_TRUE(order.at("customer_name").is_null());
    EXPECT_EQ(order.at("channel_id"), 1);
    EXPECT_EQ(order.at("pricing_mode"), "exclusive");
    EXPECT_EQ(order.at("placed_offline"), false);
    // Tea 1.5 + 2 × Mint 0.25 = 2.0; Cola 1.0; the open item 12.0.
    EXPECT_DOUBLE_EQ(order.at("subtotal").get<double>(), 15.0);
    // Comparing the dumped text shows that the method name was trimmed and that the amount is
    // written exactly like the order's total.
    EXPECT_EQ(order.at("payment").dump(), R"({"method":"Cash","payment_method_id":3,"amount":)"
                                              + order.at("total").dump() + "}");

    const Json &items = order.at("items");
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(keysOf(items.at(0)), (std::vector<std::string>{"product_id", "product_variant_id", "product_name",
                                                             "quantity", "unit_price", "total_before_discount",
                                                             "discount_amount", "total_after_discount", "tax_percentage",
                                                             "tax_amount", "total_after_tax", "toppings"}));
    // Only the id and count of a topping are sent; its price is already part of the unit price.
    EXPECT_EQ(items.at(0).at("toppings").dump(), R"([{"topping_id":5000,"quantity":2}])");
    // The dumped text tells 16.0 from 16, which a comparison of numbers would not. Rates and
    // prices go out with a decimal point, quantities without one.
    EXPECT_EQ(items.at(0).at("tax_percentage").dump(), "16.0");
    // 16 % of the line's 2.00 is 0.32.
    EXPECT_EQ(items.at(0).at("tax_amount").dump(), "0.32");
    EXPECT_FALSE(items.at(1).contains("toppings"));
    EXPECT_EQ(items.at(1).at("product_variant_id"), 1020);
    EXPECT_EQ(items.at(2).at("unit_price").dump(), "12.0");
    EXPECT_EQ(items.at(2).at("quantity").dump(), "1");
    EXPECT_EQ(items.at(2).at("product_name").get<std::string>(), std::string(255, 'w'));
}

TEST(MenuCubitPlace, DiscountNoteAndNoPaymentForOtherChannels)
{
    MenuCubitFixture f;
    f.loadCatalog();
    f.cubit.addProduct(f.product(102));
    f.cubit.setAppliedDiscount(AppliedDiscount::percentage(10));
    f.env.backend.on("POST", bulkPath, Response::json(200, accepted(8)));
    // Called without a payment method, which is why the body has no payment key at all.
    ASSERT_EQ(test::await(f.cubit.placeLiveOrder()).result, PlaceOrderResult::success);
    const Json order = sentOrder(f);
    EXPECT_EQ(order.at("discount_note"), "10%");
    EXPECT_FALSE(order.contains("payment"));
    // The discount belongs to the order just placed and must not carry over to the next cart.
    EXPECT_EQ(f.cubit.state().appliedDiscount, AppliedDiscount{});
}

TEST(MenuCubitPlace, RefusedOrderKeepsTheCartWhileTemporaryFailuresQueueIt)
{
    struct Case
    {
        const char *name;
        Response response;
        PlaceOrderResult result;
    };
    // Only a definite refusal, such as 422 or a result with status 409, fails the placement. Every
    // other answer here leaves open whether the backend took the order, so it is queued.
    const Case cases[] = {
        {"422", Response::json(422, R"({"success":false,"message":"Product unavailable"})"), PlaceOrderResult::failure},
        {"409 in the results", Response::json(200, ApiTestEnv::envelope(R"({"results":[{"success":false,"status":409,"message":"Duplicate"}]})")),
         PlaceOrderResult::failure},
        {"503", Response::json(503, R"({"success":false,"message":"Maintenance"})"), PlaceOrderResult::queuedOffline},
        {"429", Response::json(429, "{}"), PlaceOrderResult::queuedOffline},
        {"408", Response::json(408, "{}"), PlaceOrderResult::queuedOffline},
        {"success false", Response::json(200, R"({"success":false,"message":"Try later"})"), PlaceOrderResult::queuedOffline},
        // Answers that prove no refusal: the backend may hold the order, so the upload settles it.
        {"success without the order", Response::json(200, ApiTestEnv::envelope(R"({"results":[{"success":true,"status":201}]})")),
         PlaceOrderResult::queuedOffline},
        {"failed result with a 2xx status", Response::json(200, ApiTestEnv::envelope(R"({"results":[{"success":false,"status":200}]})")),
         PlaceOrderResult::queuedOffline},
        {"order that does not decode", Response::json(200, ApiTestEnv::envelope(R"({"results":[{"success":true,"status":201,"order":{"id":5,"status":7}}]})")),
         PlaceOrderResult::queuedOffline},
        {"two results for one order", Response::json(200, ApiTestEnv::envelope(R"({"results":[{"success":true,"status":201,"order":{"id":5}},{"success":true,"status":201,"order":{"id":6}}]})")),
         PlaceOrderResult::queuedOffline},
        {"malformed result", Response::json(200, ApiTestEnv::envelope(R"({"results":[null]})")), PlaceOrderResult::queuedOffline},
        {"truncated answer", Response::json(200, R"({"success":true,"data":{"results":[{"succ)"), PlaceOrderResult::queuedOffline},
        {"dropped connection", [] {
             // Built in a lambda that is called on the spot, because the flag has to be set on an
             // existing object inside the list.
             Response dropped;
             dropped.dropConnection = true;
             return dropped;
         }(),
         PlaceOrderResult::queuedOffline},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case, so that no cart or queued row from the previous one affects
        // the counts.
        MenuCubitFixture f;
        f.loadCatalog();
        f.cubit.addProduct(f.product(102));
        f.cubit.addProduct(f.product(100));
        f.env.backend.on("POST", bulkPath, c.response);
        const PlaceOrderOutcome outcome = test::await(f.cubit.placeLiveOrder(QStringLiteral("Cash"), 1));
        EXPECT_EQ(outcome.result, c.result);
        // Must be cleared on both outcomes, or the cart would stay frozen.
        EXPECT_FALSE(f.cubit.state().isPlacingOrder);
        if (c.result == PlaceOrderResult::failure) {
            // A refused order is kept for the cashier to correct, and nothing is left behind to
            // upload.
            EXPECT_EQ(f.cubit.state().cart.size(), 2);
            EXPECT_EQ(f.pendingRows(), 0);
            EXPECT_TRUE(outcome.message && !outcome.message->isEmpty());
        } else {
            EXPECT_TRUE(f.cubit.state().cart.isEmpty());
            EXPECT_EQ(f.pendingRows(), 1);
            ASSERT_TRUE(outcome.order);
            // The backend has not numbered this order, so its id is empty while the amounts are
            // worked out locally.
            EXPECT_EQ(outcome.order->id, QString());
            EXPECT_EQ(outcome.order->subtotal, QStringLiteral("2.50"));
            EXPECT_EQ(outcome.order->discountAmount, QStringLiteral("0.00"));
            // Cola 1.0 and Tea 1.5 make 2.50. Cola's tax rate is 0 and Tea's is 16 %, which adds
            // 0.24.
            EXPECT_EQ(outcome.order->total, QStringLiteral("2.74"));
            // Online at the time: the queued copy offers itself for upload at once.
            EXPECT_TRUE(f.pendingSync.state().visible);
            EXPECT_EQ(f.pendingSync.state().pendingCount, 1);
        }
    }
    // An error of an unknown kind says nothing about what the backend did, so the order is queued.
    // A 401 is a definite answer and is not.
    EXPECT_TRUE(MenuCubit::shouldQueueFailedOrder(std::make_exception_ptr(std::runtime_error("unreadable answer"))));
    EXPECT_FALSE(MenuCubit::shouldQueueFailedOrder(std::make_exception_ptr(RemoteApiException(401, std::nullopt))));
}

TEST(MenuCubitPlace, UnreachableBackendQueuesAnOfflineOrderAndUploadReusesItsKey)
{
    MenuCubitFixture f;
    f.loadCatalog();
    f.cubit.addProduct(f.product(102));
    f.env.backend.on("POST", bulkPath, Response::json(503, "{}"));
    // This changes only what the app believes. The loopback backend can still be reached, so the
    // live attempt is sent and recorded.
    f.connectivity.setConnected(false);
    ASSERT_EQ(test::await(f.cubit.placeLiveOrder(QStringLiteral("Cash"), 1)).result, PlaceOrderResult::queuedOffline);
    EXPECT_FALSE(f.pendingSync.state().visible); // offline: no prompt
    const QList<PendingOrderRow> rows = test::await(f.pendingLocal->getAll());
    ASSERT_EQ(rows.size(), 1);
    const QString queuedKey = rows.at(0).order->idempotencyKey;
    EXPECT_EQ(QString::fromStdString(sentOrder(f).at("idempotency_key").get<std::string>()), queuedKey);

    // Every upload attempt, failed or not, carries the key the order was queued with.
    f.connectivity.setConnected(true);
    // The first upload fails and the second is accepted, so one row passes through both outcomes.
    f.env.backend.onSequence("POST", bulkPath, {Response::json(503, "{}"), Response::json(200, accepted(11))});
    test::await(f.orders.syncPendingOrders());
    // A failed upload must leave the row in the queue for the next attempt.
    EXPECT_EQ(f.pendingRows(), 1);
    test::await(f.orders.syncPendingOrders());
    EXPECT_EQ(f.pendingRows(), 0);
    const auto uploads = f.env.backend.requestsTo(bulkPath);
    // One live attempt and two uploads.
    ASSERT_EQ(uploads.size(), 3);
    // Starts at 1 because request 0 is the live attempt, whose key was compared above.
    for (int i = 1; i < 3; ++i) {
        const Json uploaded = sentOrder(f, i);
        EXPECT_EQ(QString::fromStdString(uploaded.at("idempotency_key").get<std::string>()), queuedKey);
        // Still true although the connection is back: the flag records how the order was placed,
        // not how it was uploaded.
        EXPECT_EQ(uploaded.at("placed_offline"), true);
    }
}

TEST(MenuCubitPlace, TheQueuedCopyIsExactlyTheBodyThatWasSent)
{
    MenuCubitFixture f;
    f.loadCatalog();
    f.cubit.addProduct(f.product(102));
    // Online when placing: the live attempt goes out as not offline and meets a temporary failure.
    f.env.backend.onSequence("POST", bulkPath, {Response::json(503, "{}"), Response::json(200, accepted(21))});
    ASSERT_EQ(test::await(f.cubit.placeLiveOrder(QStringLiteral("Cash"), 1)).result, PlaceOrderResult::queuedOffline);

    test::await(f.orders.syncPendingOrders());
    EXPECT_EQ(f.pendingRows(), 0);
    // A backend that checks a repeated key's body sees the same body twice.
    ASSERT_EQ(f.env.backend.requestsTo(bulkPath).size(), 2);
    // Compares the complete text, so the key, the time of placing and the offline flag all have to
    // be stored and not worked out again at upload.
    EXPECT_EQ(sentOrder(f, 0).dump(), sentOrder(f, 1).dump());
    EXPECT_EQ(sentOrder(f, 0).at("placed_offline"), false);
}

namespace {

// The journal row of the order being sent, as the database holds it.
struct JournalRow
{
    QString key;
    QString state;
};

// Reads the table directly, in the order of insertion. Rows in flight show up here, although the
// pending count leaves them out.
QList<JournalRow> journal(MenuCubitFixture &f)
{
    return test::await(f.database.run([](SQLite::Database &db) {
        SQLite::Statement query(db, "SELECT idempotency_key, state FROM pending_orders ORDER BY rowid");
        QList<JournalRow> rows;
        while (query.executeStep())
            rows.append({QString::fromStdString(query.getColumn(0).getString()),
                         QString::fromStdString(query.getColumn(1).getString())});
        return rows;
    }));
}

// The idempotency key of a recorded request, with the same index rule as sentOrder.
QString sentKey(const MenuCubitFixture &f, int index = -1)
{
    return QString::fromStdString(sentOrder(f, index).at("idempotency_key").get<std::string>());
}

} // namespace

TEST(MenuCubitJournal, AnOrderIsOnDiskInFlightBeforeItLeavesAndNoUploadTakesItMeanwhile)
{
    const struct
    {
        const char *name;
        Response answer;
        PlaceOrderResult result;
        const char *stateAfter; // empty: the row is gone
    } cases[] = {
        {"placed", Response::json(200, accepted(31)), PlaceOrderResult::success, ""},
        {"no definite answer", Response::json(503, "{}"), PlaceOrderResult::queuedOffline, "queued"},
        {"refused", Response::json(422, R"({"message":"Closed"})"), PlaceOrderResult::failure, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MenuCubitFixture f;
        f.loadCatalog();
        f.cubit.addProduct(f.product(102));
        Response slow = c.answer;
        // Holds back the answer so that the checks in between run while the order is still in
        // flight.
        slow.delay = std::chrono::milliseconds(400);
        f.env.backend.on("POST", bulkPath, slow);

        // The task starts running on the call and is awaited only further down, which leaves the
        // placement open in the meantime.
        QCoro::Task<PlaceOrderOutcome> placing = f.cubit.placeLiveOrder(QStringLiteral("Cash"), 1);
        // Seeing the request arrive proves that it has left, so whatever the journal holds now was
        // written beforehand.
        ASSERT_TRUE(test::waitUntil([&] { return f.env.backend.requestsTo(bulkPath).size() == 1; }));
        // The request has left: its row was committed before, marked in flight.
        const QList<JournalRow> during = journal(f);
        ASSERT_EQ(during.size(), 1);
        EXPECT_EQ(during.at(0).key, sentKey(f));
        EXPECT_EQ(during.at(0).state, QStringLiteral("in_flight"));
        // An upload started now (the Sync button) leaves it alone: one key never goes out twice at once.
        test::await(f.orders.syncPendingOrders());
        // Still the one live request. If the sync had taken the row in flight, there would be two.
        EXPECT_EQ(f.env.backend.requestsTo(bulkPath).size(), 1);

        EXPECT_EQ(test::await(std::move(placing)).result, c.result);
        const QList<JournalRow> after = journal(f);
        // An empty stateAfter stands for a settled order, placed or refused, whose row has been
        // removed.
        if (std::string(c.stateAfter).empty()) {
            EXPECT_TRUE(after.isEmpty());
        } else {
            ASSERT_EQ(after.size(), 1);
            EXPECT_EQ(after.at(0).state, QString::fromLatin1(c.stateAfter));
            // The queued row keeps the key that the backend has already seen.
            EXPECT_EQ(after.at(0).key, sentKey(f, 0));
        }
    }
}

TEST(MenuCubitJournal, AnOrderLeftInFlightByATillThatStoppedIsQueuedAtTheNextStart)
{
    // Declared outside the inner scope so that the folder outlives the first fixture and the
    // second one can open the same database.
    TestTempDir dir;
    {
        MenuCubitFixture first(QString(), dir.path());
        first.loadCatalog();
        first.cubit.addProduct(first.product(102));
        // Prepares and journals the order without sending it, which leaves the disk as if the app
        // had stopped between the two steps.
        const PlaceOrderRequest request =
            first.orders.prepareLiveOrder(first.cubit.buildLiveOrderRequest(1, QStringLiteral("Cash"), 1));
        test::await(first.orders.journalLiveOrder(request, QStringLiteral("key-of-the-lost-send"), QString()));
        // The row exists but is marked in flight, so it does not count as waiting.
        EXPECT_EQ(first.pendingRows(), 0);
    }
    MenuCubitFixture next(QString(), dir.path());
    // Opening the same database again is enough to turn the stranded row into a queued one, and
    // the count goes from 0 to 1.
    EXPECT_EQ(next.pendingRows(), 1);
    next.env.backend.on("POST", bulkPath, Response::json(200, accepted(41)));
    test::await(next.orders.syncPendingOrders());
    // The upload has to use the stored key, because the lost send may have reached the backend
    // under it.
    EXPECT_EQ(sentKey(next), QStringLiteral("key-of-the-lost-send"));
    EXPECT_TRUE(journal(next).isEmpty());
}

TEST(MenuCubitJournal, TryingAgainAfterAnAttemptThatCouldNotBeQueuedReusesItsKey)
{
    MenuCubitFixture f;
    f.loadCatalog();
    f.cubit.addProduct(f.product(102));
    // The disk refuses every queue write.
    test::await(f.database.run([](SQLite::Database &db) {
        // The trigger aborts every insert into the journal table and stays in place to the end of
        // the test. The request is sent all the same.
        return db.exec("CREATE TRIGGER full_disk BEFORE INSERT ON pending_orders BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    }));
    f.env.backend.on("POST", bulkPath, Response::json(503, "{}"));
    // A 503 normally queues the order. With no row on disk it has to be reported as a failure, and
    // the cart is kept as the only copy.
    ASSERT_EQ(test::await(f.cubit.placeLiveOrder(QStringLiteral("Cash"), 1)).result, PlaceOrderResult::failure);
    ASSERT_EQ(f.cubit.state().cart.size(), 1);

    // The first key may be on the backend already: "Try again" sends the same body under it.
    f.env.backend.on("POST", bulkPath, Response::json(200, accepted(51)));
    ASSERT_EQ(test::await(f.cubit.placeLiveOrder(QStringLiteral("Cash"), 1)).result, PlaceOrderResult::success);
    ASSERT_EQ(f.env.backend.requestsTo(bulkPath).size(), 2);
    // The same text includes the same key and the same time of placing, so the retry is a true
    // repeat and not a new order.
    EXPECT_EQ(sentOrder(f, 0).dump(), sentOrder(f, 1).dump());

    // Another cart is another order, under a new key.
    f.cubit.addProduct(f.product(102));
    // The same product and payment as before. The earlier success has used up its key, so equal
    // contents alone do not bring it back.
    ASSERT_EQ(test::await(f.cubit.placeLiveOrder(QStringLiteral("Cash"), 1)).result, PlaceOrderResult::success);
    EXPECT_NE(sentKey(f, 2), sentKey(f, 0));
}

TEST(MenuCubitPark, NothingElseTouchesTheCartWhileItIsBeingParked)
{
    // Each action is tried on a new fixture while a hold is still running, and has to leave both
    // the cart and the parked copy as they were.
    const struct
    {
        const char *name;
        std::function<void(MenuCubitFixture &)> meanwhile;
    } cases[] = {
        {"place it", [](MenuCubitFixture &f) {
             EXPECT_EQ(test::await(f.cubit.placeLiveOrder(QStringLiteral("Cash"), 1)).result, PlaceOrderResult::failure);
         }},
        {"add a line", [](MenuCubitFixture &f) { f.cubit.addProduct(f.product(100)); }},
        {"park it again", [](MenuCubitFixture &f) {
             EXPECT_EQ(test::await(f.cubit.suspendCurrentOrder(QStringLiteral("Copy"))), HoldOrderResult::failure);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MenuCubitFixture f;
        f.loadCatalog();
        f.cubit.addProduct(f.product(102));
        f.env.backend.on("POST", bulkPath, Response::json(200, accepted(61)));
        // A copy taken before parking, since the cart in the state is emptied on success.
        const QList<CartLineEntity> parked = f.cubit.state().cart;

        QCoro::Task<HoldOrderResult> parking = f.cubit.holdCurrentOrder(QStringLiteral("Table 9"));
        // The cart is already locked when the call returns, before the store has answered, so
        // there is no gap for another action to slip into.
        ASSERT_TRUE(f.cubit.state().isCartBusy());
        c.meanwhile(f);
        EXPECT_EQ(f.cubit.state().cart, parked);

        EXPECT_EQ(test::await(std::move(parking)), HoldOrderResult::success);
        EXPECT_TRUE(f.cubit.state().cart.isEmpty());
        EXPECT_FALSE(f.cubit.state().isCartBusy());
        // One entry only, so the second attempt to park did not add another.
        ASSERT_EQ(f.cubit.state().heldOrders.size(), 1);
        const QList<CartLineEntity> &kept = f.cubit.state().heldOrders.at(0).lines;
        ASSERT_EQ(kept.size(), parked.size());
        EXPECT_EQ(kept.at(0).product.id, parked.at(0).product.id);
        EXPECT_EQ(kept.at(0).quantity, parked.at(0).quantity);
        // The backend was ready to accept an order. No request at all means the placement was
        // turned down before sending.
        EXPECT_TRUE(f.env.backend.requestsTo(bulkPath).isEmpty());
    }
}

TEST(MenuCubitPlace, TheCartIsFrozenWhileItIsBeingPlaced)
{
    MenuCubitFixture f;
    f.loadCatalog();
    f.cubit.addProduct(f.product(100));
    // Parks one order first, which empties the cart and gives the resume attempt further down
    // something real to open.
    ASSERT_EQ(test::await(f.cubit.suspendCurrentOrder(QStringLiteral("Table 4"))), HoldOrderResult::success);
    const QString heldId = f.cubit.state().onHoldOrders.at(0).id;
    f.cubit.addProduct(f.product(102));
    f.cubit.addProduct(f.product(100));
    Response slow = Response::json(200, accepted(30));
    slow.delay = std::chrono::milliseconds(300);
    f.env.backend.on("POST", bulkPath, slow);

    QCoro::Task<PlaceOrderOutcome> placement = f.cubit.placeLiveOrder();
    ASSERT_TRUE(f.cubit.state().isPlacingOrder);
    // A copy of the two lines being sent; the edits below take their lines from it.
    const QList<CartLineEntity> sent = f.cubit.state().cart;
    f.cubit.addProduct(f.product(101));
    f.cubit.addMiscItem(QStringLiteral("Extra"), 2.0);
    // While the cart is frozen, a search gives the same result as blank text, although Cola
    // exists.
    EXPECT_EQ(f.cubit.addProductBySearch(QStringLiteral("Cola")).result, AddProductSearchResult::empty);
    f.cubit.increment(sent.at(0));
    f.cubit.decrement(sent.at(0));
    f.cubit.remove(sent.at(1));
    f.cubit.setAppliedDiscount(AppliedDiscount::percentage(50));
    f.cubit.selectChannel(2);
    f.cubit.clearCart();
    // Eight attempted edits must leave no trace in the lines, and the channel and discount are
    // checked separately.
    EXPECT_EQ(f.cubit.state().cart, sent);
    EXPECT_EQ(f.cubit.state().selectedChannelId, 1);
    EXPECT_EQ(f.cubit.state().appliedDiscount, AppliedDiscount{});
    // Neither a copy of the cart being placed is parked, nor a parked order opened into it.
    EXPECT_EQ(test::await(f.cubit.holdCurrentOrder(QStringLiteral("Copy"))), HoldOrderResult::failure);
    EXPECT_EQ(test::await(f.cubit.resumeOnHoldOrder(heldId)), UnholdOrderResult::failure);

    EXPECT_EQ(test::await(std::move(placement)).result, PlaceOrderResult::success);
    EXPECT_TRUE(f.cubit.state().cart.isEmpty());
    EXPECT_TRUE(f.cubit.state().heldOrders.isEmpty());
    // The parked order is still there, so the refused resume did not take it off its list.
    EXPECT_EQ(f.cubit.state().onHoldOrders.size(), 1);
    // The request carries Cola and Tea, without the Burger or the extra item added during the
    // wait.
    EXPECT_EQ(sentOrder(f).at("items").size(), 2u);
}

TEST(MenuCubitPlace, SecondPlacementWhilePlacingSendsNothing)
{
    MenuCubitFixture f;
    f.loadCatalog();
    f.cubit.addProduct(f.product(102));
    Response slow = Response::json(200, accepted(12));
    slow.delay = std::chrono::milliseconds(300);
    f.env.backend.on("POST", bulkPath, slow);

    QCoro::Task<PlaceOrderOutcome> first = f.cubit.placeLiveOrder();
    EXPECT_TRUE(f.cubit.state().isPlacingOrder);
    // This call finishes while the first is still waiting for its delayed answer, because it is
    // turned down at once.
    const PlaceOrderOutcome second = test::await(f.cubit.placeLiveOrder());
    EXPECT_EQ(second.result, PlaceOrderResult::failure);
    // No message comes with this refusal, which sets it apart from one by the backend.
    EXPECT_FALSE(second.message);
    EXPECT_EQ(test::await(std::move(first)).result, PlaceOrderResult::success);
    EXPECT_EQ(f.env.backend.requestsTo(bulkPath).size(), 1);
}

TEST(MenuCubitPlace, EmptyCartAndMissingChannelAreRefusedFirst)
{
    MenuCubitFixture f;
    f.loadCatalog();
    EXPECT_EQ(test::await(f.cubit.placeLiveOrder()).result, PlaceOrderResult::emptyCart);
    f.cubit.addProduct(f.product(102));
    // Clearing the channel keeps the cart, so the missing channel is the only reason left for the
    // second refusal.
    f.cubit.selectChannel(std::nullopt);
    EXPECT_EQ(test::await(f.cubit.placeLiveOrder()).result, PlaceOrderResult::noChannel);
    EXPECT_TRUE(f.env.backend.requestsTo(bulkPath).isEmpty());
}

TEST(MenuCubitPark, NamesAreUniquePerListAndOpeningFollowsTheListRules)
{
    MenuCubitFixture f;
    f.loadCatalog();
    // The empty cart is reported before the name is looked at. The same blank name gives a plain
    // failure once there is a line to park.
    EXPECT_EQ(test::await(f.cubit.holdCurrentOrder(QStringLiteral("   "))), HoldOrderResult::emptyCart);
    f.cubit.addProduct(f.product(102));
    EXPECT_EQ(test::await(f.cubit.holdCurrentOrder(QStringLiteral("   "))), HoldOrderResult::failure);
    EXPECT_EQ(test::await(f.cubit.holdCurrentOrder(QStringLiteral(" lunch "))), HoldOrderResult::success);
    EXPECT_TRUE(f.cubit.state().cart.isEmpty());
    ASSERT_EQ(f.cubit.state().heldOrders.size(), 1);
    EXPECT_TRUE(f.cubit.state().heldOrders.at(0).id.startsWith(QStringLiteral("held_")));

    f.cubit.addProduct(f.product(102));
    // The first name was stored from " lunch ". Spaces around it and letter case are ignored, so
    // "Lunch" counts as taken, and the cart is kept for another name.
    EXPECT_EQ(test::await(f.cubit.holdCurrentOrder(QStringLiteral("Lunch"))), HoldOrderResult::duplicateName);
    EXPECT_EQ(f.cubit.state().cart.size(), 1);
    // The other list does not count.
    f.cubit.selectChannel(2);
    // Parked on channel 2 on purpose, to show later that resuming brings the channel back.
    EXPECT_EQ(test::await(f.cubit.suspendCurrentOrder(QStringLiteral("Lunch"))), HoldOrderResult::success);
    ASSERT_EQ(f.cubit.state().onHoldOrders.size(), 1);

    const QString savedId = f.cubit.state().heldOrders.at(0).id;
    const QString heldId = f.cubit.state().onHoldOrders.at(0).id;
    f.cubit.addProduct(f.product(100));
    // Opening a parked order must not overwrite or mix with lines already in the cart.
    EXPECT_EQ(test::await(f.cubit.unholdOrder(savedId)), UnholdOrderResult::cartNotEmpty);
    EXPECT_EQ(f.cubit.state().cart.size(), 1);
    f.cubit.clearCart();
    // Tried with an empty cart, since a filled one would be refused for that reason instead.
    EXPECT_EQ(test::await(f.cubit.unholdOrder(QStringLiteral("held_0"))), UnholdOrderResult::notFound);

    // A held order taken on channel 2 brings channel 2 back and leaves its list.
    f.cubit.selectChannel(1);
    EXPECT_EQ(test::await(f.cubit.resumeOnHoldOrder(heldId)), UnholdOrderResult::success);
    EXPECT_EQ(f.cubit.state().selectedChannelId, 2);
    // Resuming takes the order off the on-hold list, while a saved order may be opened repeatedly
    // and goes only when it is deleted.
    EXPECT_TRUE(f.cubit.state().onHoldOrders.isEmpty());
    ASSERT_EQ(f.cubit.state().cart.size(), 1);
    EXPECT_EQ(f.cubit.state().cart.at(0).channelId, 2);

    // A saved order stays and can be opened again.
    f.cubit.clearCart();
    EXPECT_EQ(test::await(f.cubit.unholdOrder(savedId)), UnholdOrderResult::success);
    // The saved order was taken on channel 1, so opening it switches back from channel 2.
    EXPECT_EQ(f.cubit.state().selectedChannelId, 1);
    f.cubit.clearCart();
    EXPECT_EQ(test::await(f.cubit.unholdOrder(savedId)), UnholdOrderResult::success);
    EXPECT_EQ(f.cubit.state().heldOrders.size(), 1);

    EXPECT_TRUE(test::await(f.cubit.deleteHeldOrder(savedId)));
    EXPECT_TRUE(f.cubit.state().heldOrders.isEmpty());
}

TEST(MenuCubitPark, AResumedOrderGoesBackWhenTheCartFilledDuringTheWait)
{
    MenuCubitFixture f;
    f.loadCatalog();
    f.cubit.addProduct(f.product(100));
    ASSERT_EQ(test::await(f.cubit.suspendCurrentOrder(QStringLiteral("Table 2"))), HoldOrderResult::success);
    const QString heldId = f.cubit.state().onHoldOrders.at(0).id;

    // The cashier scans a product while the store is still deleting the held order.
    QCoro::Task<UnholdOrderResult> resuming = f.cubit.resumeOnHoldOrder(heldId);
    // Unlike placing or parking, a running resume does not lock out new lines. The resume
    // therefore has to check the cart again once the store has answered.
    f.cubit.addProduct(f.product(102));
    EXPECT_EQ(test::await(std::move(resuming)), UnholdOrderResult::cartNotEmpty);
    ASSERT_EQ(f.cubit.state().cart.size(), 1);
    EXPECT_EQ(f.cubit.state().cart.at(0).product.id, 102);
    ASSERT_EQ(f.cubit.state().onHoldOrders.size(), 1);
    // The order returns under its old id, so it can still be opened by that id below.
    EXPECT_EQ(f.cubit.state().onHoldOrders.at(0).id, heldId);
    // The store is read as well, since the list in the state alone would not show whether the row
    // was written back.
    EXPECT_EQ(test::await(f.held.loadOnHoldOrders()).size(), 1);

    // Two resumes of one order (a double click) bring it into the cart once.
    f.cubit.clearCart();
    QCoro::Task<UnholdOrderResult> first = f.cubit.resumeOnHoldOrder(heldId);
    // Refused while the first resume is under way, so the lines cannot be added twice.
    EXPECT_EQ(test::await(f.cubit.resumeOnHoldOrder(heldId)), UnholdOrderResult::failure);
    EXPECT_EQ(test::await(std::move(first)), UnholdOrderResult::success);
    EXPECT_EQ(f.cubit.state().cart.size(), 1);
    EXPECT_EQ(f.cubit.state().cart.at(0).product.id, 100);
    EXPECT_TRUE(f.cubit.state().onHoldOrders.isEmpty());
    EXPECT_TRUE(test::await(f.held.loadOnHoldOrders()).isEmpty());
}

TEST(MenuCubitPark, AResumedOrderStaysOnDiskWhenTheListCannotBeReadAfterItsDelete)
{
    MenuCubitFixture f;
    f.loadCatalog();
    f.cubit.addProduct(f.product(100));
    ASSERT_EQ(test::await(f.cubit.suspendCurrentOrder(QStringLiteral("Table 5"))), HoldOrderResult::success);
    const QString heldId = f.cubit.state().onHoldOrders.at(0).id;
    // Deleting the held order leaves an unreadable row behind, so the list read right after fails.
    test::await(f.database.run([](SQLite::Database &db) {
        // The trigger fires when the resume deletes the row and inserts one whose lines are the
        // JSON text null. The delete itself succeeds and only the reading that follows it breaks.
        return db.exec("CREATE TRIGGER break_list AFTER DELETE ON on_hold_orders BEGIN "
                       "INSERT INTO on_hold_orders (id, name, held_at, lines_json) VALUES ('broken', 'x', 'x', 'null'); END");
    }));

    EXPECT_EQ(test::await(f.cubit.resumeOnHoldOrder(heldId)), UnholdOrderResult::failure);
    EXPECT_TRUE(f.cubit.state().cart.isEmpty());
    // Counted by SQL, because the broken row stops the list from being read through the
    // repository.
    const int kept = test::await(f.database.run([heldId](SQLite::Database &db) {
        SQLite::Statement query(db, "SELECT COUNT(*) FROM on_hold_orders WHERE id = ?");
        // Bound parameters are numbered from 1, while result columns start at 0.
        query.bind(1, heldId.toStdString());
        query.executeStep();
        return query.getColumn(0).getInt();
    }));
    // The parked order is in neither the cart nor a readable list at this point, so its row on
    // disk is the only copy and must have survived the failure.
    EXPECT_EQ(kept, 1);
}

TEST(MenuCubitLifetime, ResultsAfterTheControllerIsGoneAreDropped)
{
    MenuCubitFixture f;
    f.loadCatalog();
    // A second controller over the fixture's repositories and session, so it can be destroyed
    // while everything it uses lives on.
    auto cubit = std::make_unique<MenuCubit>(f.held, f.orders, f.menu,
                                             MenuCubitContext{&f.session, &f.connectivity, &f.pendingSync});
    // The fixture has already filled the store, so this controller only has to load from it.
    test::await(cubit->loadMenuCatalog());
    cubit->addProduct(f.product(102));
    // The backend refuses temporarily, so the controller's gone state must not stop the queueing.
    Response slow = Response::json(503, "{}");
    slow.delay = std::chrono::milliseconds(200);
    f.env.backend.on("POST", bulkPath, slow);
    QCoro::Task<PlaceOrderOutcome> placing = cubit->placeLiveOrder();
    // Destroys the controller while the backend is still holding back its answer for 200 ms.
    cubit.reset();
    // The task outlives its controller and still gives its result, so the code that runs after the
    // wait must not rely on the controller.
    EXPECT_EQ(test::await(std::move(placing)).result, PlaceOrderResult::queuedOffline);
    // The order would be lost if the queueing depended on the controller; the row proves that it
    // reached the journal.
    EXPECT_EQ(f.pendingRows(), 1);
}
