/*
 * Places orders through the data source and the repository against an HTTP fixture server and a
 * SQLite database in a temporary directory, so both the JSON sent and the rows stored can be
 * checked. A case scripts the answer for the bulk path, awaits the call, then reads back the
 * recorded requests or the invoice table. Data source cases pin how an answer turns into results
 * or an exception. Repository cases pin what is filled in before sending and when an e-invoice is
 * kept. A live order also travels in the bulk endpoint's orders array, so its answers are wrapped
 * in a results list too.
 */
#include "support/api_test_env.h"

#include "core/network/no_internet_exception.h"
#include "core/no_internet/no_internet_controller.h"
#include "data/core/database/app_database.h"
#include "data/core/dto/decoding_exception.h"
#include "data/datasources/api_orders_remote_data_source.h"
#include "data/datasources/sqlite_order_invoices_local_data_source.h"
#include "data/datasources/sqlite_pending_orders_local_data_source.h"
#include "data/repositories/orders_repository_impl.h"
#include "support/temp_dir.h"

#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

using test::ApiTestEnv;
using test::remoteFailure;
using test::HttpFixtureServer;
using Response = HttpFixtureServer::Response;

namespace {

const QByteArray bulkPath = "/api/v1/orders/bulk";

// The payment carries no amount, which lets a test see the repository fill it in: cashOrder(12.0)
// goes out with a payment amount of 12.0.
PlaceOrderRequest cashOrder(double total)
{
    PlaceOrderRequest request;
    request.channelId = 1;
    request.subtotal = total;
    request.total = total;
    request.payment = PlaceOrderPaymentRequest{QStringLiteral("Cash"), 1, std::nullopt};
    return request;
}

// The list is pasted in as raw text, not built from JSON values, so a case can pass elements of
// the wrong kind, such as [7].
QByteArray results(const QByteArray &list)
{
    return ApiTestEnv::envelope(R"({"results":)" + list + "}");
}

// Declaration order matters here: members are built from top to bottom and destroyed in reverse.
// The database needs the path of dir, and the data sources and the repository need the database,
// so each must come after what it uses.
struct OrdersFixture
{
    ApiTestEnv env;
    TestTempDir dir;
    AppDatabase database{dir.path()};
    // The repository reaches this flag through a lambda, so a test can flip it after construction
    // and the next order placed sees the new value.
    bool connected = true;
    std::shared_ptr<ApiOrdersRemoteDataSource> remote =
        std::make_shared<ApiOrdersRemoteDataSource>(env.provider->ordersApi());
    std::shared_ptr<SqliteOrderInvoicesLocalDataSource> invoices =
        std::make_shared<SqliteOrderInvoicesLocalDataSource>(database);
    // The lambda captures the fixture's own address, so a fixture must stay where it was built and
    // not be copied or moved.
    OrdersRepositoryImpl repository{remote, std::make_shared<SqlitePendingOrdersLocalDataSource>(database), invoices,
                                    [this]() { return connected; }};

    // Returns the first order of one recorded bulk request. A negative index picks the latest
    // request: after two calls, -1 becomes index 1.
    Json sentOrder(int request = -1) const
    {
        const auto sent = env.backend.requestsTo(bulkPath);
        const Json body = JsonRead::parse(sent.at(request < 0 ? sent.size() - 1 : request).body);
        return body.at("orders").at(0);
    }

    // Counts in the table itself instead of asking the data source by order id, so a row saved
    // under an unexpected id is noticed as well.
    int invoiceRows()
    {
        return test::await(database.run([](SQLite::Database &db) {
            return db.execAndGet("SELECT COUNT(*) FROM order_invoices").getInt();
        }));
    }
};

TEST(OrdersRemoteDataSourceTest, EmptyBulkSendsNothing)
{
    OrdersFixture f;
    // The route is given a valid answer although no request is expected, so the check that matters
    // is the empty request list below.
    f.env.backend.on("POST", bulkPath, Response::json(200, results("[]")));
    EXPECT_TRUE(test::await(f.remote->placeOrdersBulk({})).isEmpty());
    EXPECT_TRUE(f.env.backend.requests().isEmpty());
}

TEST(OrdersRemoteDataSourceTest, BulkSendsElementsInOrderAndReturnsResultsInAnswerOrder)
{
    OrdersFixture f;
    // The three results differ on purpose: one with an order, one whose status is the text "409"
    // and must read as the number 409, and one accepted without an order.
    f.env.backend.on("POST", bulkPath,
                     Response::json(200, results(R"([{"success":true,"status":201,"order":{"id":9,"total":5}},
                                                     {"success":false,"status":"409","message":"Duplicate"},
                                                     {"success":true,"status":200}])")));
    // A time that is already set must go out unchanged, while the other two orders leave it for
    // the data source to fill in.
    PlaceOrderRequest stamped = cashOrder(3.0);
    stamped.placedAt = QStringLiteral("2024-01-01T00:00:00.000Z");
    const auto answer = test::await(f.remote->placeOrdersBulk(
        {{QStringLiteral("k1"), cashOrder(5.0)}, {QStringLiteral("k2"), stamped}, {QStringLiteral("k3"), cashOrder(1.0)}}));

    const auto sent = f.env.backend.requestsTo(bulkPath);
    // Has to be a fatal check, because sent[0] is read right after it.
    ASSERT_EQ(sent.size(), 1);
    const Json orders = JsonRead::parse(sent[0].body).at("orders");
    ASSERT_EQ(orders.size(), 3u);
    EXPECT_EQ(orders[0]["idempotency_key"], "k1");
    EXPECT_EQ(orders[0]["total"], 5.0);
    // cashOrder sets no time, yet the element sent has one.
    EXPECT_TRUE(orders[0]["placed_at"].is_string());
    EXPECT_EQ(orders[1]["idempotency_key"], "k2");
    EXPECT_EQ(orders[1]["placed_at"], "2024-01-01T00:00:00.000Z");
    EXPECT_EQ(orders[2]["idempotency_key"], "k3");

    ASSERT_EQ(answer.size(), 3);
    EXPECT_TRUE(answer[0].success);
    EXPECT_EQ(answer[0].status, 201);
    ASSERT_TRUE(answer[0].order.has_value());
    // The answer holds the id and the total as the numbers 9 and 5; the entity keeps both as text.
    EXPECT_EQ(answer[0].order->id, QStringLiteral("9"));
    EXPECT_EQ(answer[0].order->total, QStringLiteral("5"));
    EXPECT_FALSE(answer[1].success);
    EXPECT_EQ(answer[1].status, 409);
    EXPECT_EQ(answer[1].message, QStringLiteral("Duplicate"));
    EXPECT_TRUE(answer[2].success);
    EXPECT_FALSE(answer[2].order.has_value());
}

TEST(OrdersRemoteDataSourceTest, LiveOrderFailuresCarryTheFirstResultOrAFixedText)
{
    // The status is 0 where the answer gives none that can be tied to this order, and a missing
    // message means the exception carries none. A result marked as success still fails a live
    // order when it brings no order, since there is nothing to return to the caller.
    const struct
    {
        const char *name;
        QByteArray body;
        int status;
        std::optional<QString> message;
    } cases[] = {
        {"no results", results("[]"), 0, QStringLiteral("Order was not processed.")},
        {"results absent", ApiTestEnv::envelope("{}"), 0, QStringLiteral("Order was not processed.")},
        {"refused", results(R"([{"success":false,"status":422,"message":"Product unavailable"}])"), 422,
         QStringLiteral("Product unavailable")},
        // Which of two results is this order's cannot be told: no proof either way.
        {"two results", results(R"([{"success":false,"status":422,"message":"Product unavailable"},{"success":true,"order":{"id":1}}])"),
         0, QStringLiteral("Order was not processed.")},
        {"malformed result", results("[7]"), 0, std::nullopt},
        {"success without order", results(R"([{"success":true,"status":200}])"), 200, std::nullopt},
        {"refused envelope", R"({"success":false,"message":"Branch closed"})", 0, QStringLiteral("Branch closed")},
        {"envelope without data", R"({"success":true,"message":"OK"})", 0, QStringLiteral("OK")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case keeps the count of recorded requests at the end of the loop
        // from including earlier cases.
        OrdersFixture f;
        f.env.backend.on("POST", bulkPath, Response::json(200, c.body));
        const RemoteApiException error = remoteFailure(f.remote->placeLiveOrder(QStringLiteral("k"), cashOrder(2.0)));
        EXPECT_EQ(error.statusCode(), c.status);
        EXPECT_EQ(error.message(), c.message);
        // One request per call: a failed live order is not repeated by the data source.
        EXPECT_EQ(f.env.backend.requestsTo(bulkPath).size(), 1);
    }
}

TEST(OrdersRemoteDataSourceTest, MalformedResultsAreADecodingFailure)
{
    OrdersFixture f;
    // A results value of the wrong type is told apart from an absent one. Absent results end in
    // the fixed "not processed" text with a RemoteApiException, a string in their place in a
    // DecodingException.
    f.env.backend.on("POST", bulkPath, Response::json(200, ApiTestEnv::envelope(R"({"results":"none"})")));
    EXPECT_THROW(test::await(f.remote->placeLiveOrder(QStringLiteral("k"), cashOrder(2.0))), DecodingException);
}

TEST(OrdersRepositoryTest, PlacesWithAmountOfflineFlagAndAFreshKeyAndKeepsTheEInvoice)
{
    OrdersFixture f;
    f.env.backend.on("POST", bulkPath,
                     Response::json(200, results(R"([{"success":true,"status":201,"order":{"id":"ord-7",
                        "subtotal":"12.00","discountAmount":"0.00","total":"12.00",
                        "eInvoice":{"qrCode":"QR-DATA","status":"submitted","simulated":true}}}])")));

    const PlacedOrderEntity placed = test::await(f.repository.placeLiveOrder(cashOrder(12.0)));
    EXPECT_EQ(placed.id, QStringLiteral("ord-7"));
    EXPECT_EQ(placed.total, QStringLiteral("12.00"));

    const Json first = f.sentOrder();
    EXPECT_EQ(first["payment"]["amount"], 12.0);
    EXPECT_EQ(first["placed_offline"], false);
    const std::string firstKey = first["idempotency_key"].get<std::string>();
    // A UUID in text form has 36 characters: 32 hex digits and 4 hyphens.
    EXPECT_EQ(firstKey.size(), 36u);

    const EInvoiceEntity expected{QStringLiteral("QR-DATA"), QStringLiteral("submitted"), true};
    EXPECT_EQ(test::await(f.repository.findOrderInvoice(QStringLiteral("ord-7"))), expected);
    // Another id finds nothing, so the lookup really goes by order id.
    EXPECT_FALSE(test::await(f.repository.findOrderInvoice(QStringLiteral("ord-8"))).has_value());

    // A retry is a new attempt: new key; an amount already set is kept; offline is taken at send time.
    f.connected = false;
    PlaceOrderRequest paid = cashOrder(12.0);
    paid.payment->amount = 20.0;
    // Set to the opposite of what is expected below, which shows that the connection state
    // overrides the caller's value.
    paid.placedOffline = false;
    test::await(f.repository.placeLiveOrder(paid));
    const Json second = f.sentOrder();
    EXPECT_NE(second["idempotency_key"].get<std::string>(), firstKey);
    EXPECT_EQ(second["payment"]["amount"], 20.0);
    EXPECT_EQ(second["placed_offline"], true);

    // No payment stays no payment.
    PlaceOrderRequest unpaid = cashOrder(4.0);
    unpaid.payment.reset();
    test::await(f.repository.placeLiveOrder(unpaid));
    EXPECT_FALSE(f.sentOrder().contains("payment"));
}

TEST(OrdersRepositoryTest, FollowsTheConnectivityController)
{
    ApiTestEnv env;
    TestTempDir dir;
    AppDatabase database{dir.path()};
    // Declared before the repository that is given it, so it is destroyed after it.
    NoInternetController connectivity;
    OrdersRepositoryImpl repository{std::make_shared<ApiOrdersRemoteDataSource>(env.provider->ordersApi()),
                                    std::make_shared<SqlitePendingOrdersLocalDataSource>(database),
                                    std::make_shared<SqliteOrderInvoicesLocalDataSource>(database), connectivity};
    env.backend.on("POST", bulkPath, Response::json(200, results(R"([{"success":true,"order":{"id":1}}])")));
    // The change comes after the repository is built and before the order is placed; the flag sent
    // has to follow the state at placing.
    connectivity.setConnected(false);
    test::await(repository.placeLiveOrder(cashOrder(1.0)));
    const Json sent = JsonRead::parse(env.backend.requestsTo(bulkPath).last().body).at("orders").at(0);
    EXPECT_EQ(sent["placed_offline"], true);
}

TEST(OrdersRepositoryTest, SavesNothingWithoutAnEInvoiceOrAnIdOrOnFailure)
{
    // Each answer lacks one thing needed for saving: the e-invoice, its object form, the order id
    // or the success itself. The refused one holds a complete order with an id and an e-invoice,
    // so the refusal alone must prevent the row.
    const struct
    {
        const char *name;
        QByteArray body;
    } cases[] = {
        {"no e-invoice", results(R"([{"success":true,"order":{"id":"A1"}}])")},
        {"e-invoice not an object", results(R"([{"success":true,"order":{"id":"A1","eInvoice":"QR"}}])")},
        {"empty id", results(R"([{"success":true,"order":{"eInvoice":{"qrCode":"QR","status":"ok"}}}])")},
        {"refused", results(R"([{"success":false,"status":422,"order":{"id":"A1","eInvoice":{"qrCode":"QR"}}}])")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OrdersFixture f;
        f.env.backend.on("POST", bulkPath, Response::json(200, c.body));
        // The refused case throws and the outcome of the call is not the point here, so that
        // exception is swallowed. An exception of another type still fails the test.
        try {
            test::await(f.repository.placeLiveOrder(cashOrder(1.0)));
        } catch (const RemoteApiException &) {
        }
        // Shows that the order did go out, so the empty table is not just the result of a call
        // that ended early.
        EXPECT_EQ(f.env.backend.requestsTo(bulkPath).size(), 1);
        EXPECT_EQ(f.invoiceRows(), 0);
    }
}

TEST(OrderInvoicesStoreTest, ReplacesPerOrderAndReadsEmptyQrAsNone)
{
    TestTempDir dir;
    AppDatabase database{dir.path()};
    SqliteOrderInvoicesLocalDataSource store(database);

    test::await(store.save(EInvoiceEntity{QStringLiteral("QR-1"), QStringLiteral("pending"), false}, QStringLiteral("7")));
    // A second save for order 7 must replace the first row, not add one.
    test::await(store.save(EInvoiceEntity{QStringLiteral("QR-2"), QStringLiteral("submitted"), true}, QStringLiteral("7")));
    // An empty code and a missing code are stored differently, as empty text and as NULL, but both
    // read back as no code.
    test::await(store.save(EInvoiceEntity{QString(), QStringLiteral("failed"), false}, QStringLiteral("8")));
    test::await(store.save(EInvoiceEntity{std::nullopt, QString(), false}, QStringLiteral("9")));
    // An empty order id, and below it a missing e-invoice, are accepted calls that write no row.
    test::await(store.save(EInvoiceEntity{QStringLiteral("QR"), QStringLiteral("ok"), false}, QString()));
    test::await(store.save(std::nullopt, QStringLiteral("10")));

    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(test::await(store.find(QStringLiteral("7"))),
              (EInvoiceEntity{QStringLiteral("QR-2"), QStringLiteral("submitted"), true}));
    EXPECT_EQ(test::await(store.find(QStringLiteral("8"))), (EInvoiceEntity{std::nullopt, QStringLiteral("failed"), false}));
    EXPECT_EQ(test::await(store.find(QStringLiteral("9"))), (EInvoiceEntity{std::nullopt, QString(), false}));
    EXPECT_FALSE(test::await(store.find(QStringLiteral("10"))).has_value());
    EXPECT_FALSE(test::await(store.find(QString())).has_value());
    // An id that looks like SQL is just an id.
    EXPECT_FALSE(test::await(store.find(QStringLiteral("7' OR '1'='1"))).has_value());

    // Builds one "id:is-null" text per row, so "8:0" means that order 8 holds a code that is not
    // NULL. The text is copied out while the statement is alive.
    const auto rows = test::await(database.run([](SQLite::Database &db) {
        SQLite::Statement query(db, "SELECT order_id, qr_code IS NULL, updated_at FROM order_invoices ORDER BY order_id");
        QStringList out;
        while (query.executeStep()) {
            out.append(QStringLiteral("%1:%2").arg(QString::fromStdString(query.getColumn(0).getString()))
                           .arg(query.getColumn(1).getInt()));
            const QString updatedAt = QString::fromStdString(query.getColumn(2).getString());
            // A bad time adds an entry of its own, which breaks the list comparison below and
            // shows the offending value in the failure.
            if (!updatedAt.endsWith(QLatin1Char('Z')) || !QDateTime::fromString(updatedAt, Qt::ISODateWithMs).isValid())
                out.append(QString(QStringLiteral("bad time ") + updatedAt));
        }
        return out;
    }));
    EXPECT_EQ(rows, (QStringList{QStringLiteral("7:0"), QStringLiteral("8:0"), QStringLiteral("9:1")}));
}

} // namespace
