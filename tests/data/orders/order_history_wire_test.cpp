// History page, refundable items and refund body as they cross the wire, over the real client stack
// and a scripted loopback backend.
#include "support/api_test_env.h"

#include "data/core/database/app_database.h"
#include "data/core/dto/order_history_data.h"
#include "data/core/dto/refund_data.h"
#include "data/datasources/api_orders_remote_data_source.h"
#include "data/datasources/sqlite_order_invoices_local_data_source.h"
#include "data/datasources/sqlite_pending_orders_local_data_source.h"
#include "data/repositories/orders_repository_impl.h"
#include "support/temp_dir.h"

#include <QDateTime>
#include <QRegularExpression>

#include <gtest/gtest.h>

using test::ApiTestEnv;
using Response = test::HttpFixtureServer::Response;

namespace {

// Takes the same two steps as the client, JSON to DTO and DTO to entity, so a test sees the
// fallbacks of both. Decoding errors come out as exceptions.
OrderHistoryOrderEntity readOrder(const char *json)
{
    return OrderHistoryOrderDto::fromJson(Json::parse(json)).toEntity();
}

TEST(OrderHistoryReaderTest, OrdersReadLeniently)
{
    // Numbers and text are mixed on purpose: orderNumber is a number that must come out as text,
    // while paymentMethodId and refundCount are text that must come out as numbers. The 7 and the
    // "x" among the items are no objects and have to be dropped without failing the order.
    const OrderHistoryOrderEntity full = readOrder(R"({
        "orderNumber": 1042, "orderId": "77", "branchId": "3", "status": "completed",
        "paymentMethodId": "2", "paymentMethod": "Card", "totalPrice": 11.6, "refundStatus": "partially_refunded",
        "refundedAmount": "1.500", "refundableAmount": "10.100", "refundCount": "1", "canRefund": true,
        "totalItems": 2.9, "totalQuantity": 3,
        "items": [{"itemNumber": 1, "orderItemId": "501", "itemName": "Tea", "itemPrice": "1.500",
                   "itemQuantity": 2, "itemSubtotal": "3.000"}, 7, "x", {"itemName": "Cake"}],
        "eInvoice": {"qrCode": "QR", "status": "submitted", "simulated": true}})");
    EXPECT_EQ(full.orderNumber, QStringLiteral("1042"));
    EXPECT_EQ(full.orderId, QStringLiteral("77"));
    EXPECT_EQ(full.status, QStringLiteral("completed"));
    EXPECT_EQ(full.paymentMethodId, 2);
    EXPECT_EQ(full.paymentMethod, QStringLiteral("Card"));
    // An amount sent as a number becomes its plain text and is not padded to three decimals: 11.6
    // gives "11.6", while the text "10.100" keeps its zeros.
    EXPECT_EQ(full.totalPrice, QStringLiteral("11.6"));
    EXPECT_TRUE(full.isPartiallyRefunded());
    EXPECT_FALSE(full.isFullyRefunded());
    EXPECT_EQ(full.refundableAmount, QStringLiteral("10.100"));
    EXPECT_EQ(full.refundCount, 1);
    EXPECT_TRUE(full.canRefund);
    // A fractional count is cut, not rounded: 2.9 gives 2.
    EXPECT_EQ(full.totalItems, 2);
    EXPECT_EQ(full.totalQuantity, QStringLiteral("3"));
    ASSERT_EQ(full.items.size(), 2);
    EXPECT_EQ(full.items[0], (OrderHistoryItemEntity{501, QStringLiteral("Tea"), QStringLiteral("1.500"),
                                                     QStringLiteral("2"), QStringLiteral("3.000")}));
    // An item with nothing but a name is kept. Its missing id is an empty optional, not 0, so it
    // can't be taken for a real order line.
    EXPECT_EQ(full.items[1], (OrderHistoryItemEntity{std::nullopt, QStringLiteral("Cake"), {}, {}, {}}));
    EXPECT_EQ(full.eInvoice, (EInvoiceEntity{QStringLiteral("QR"), QStringLiteral("submitted"), true}));
    EXPECT_EQ(full.reference(), QStringLiteral("77"));

    // Everything absent: the fallbacks.
    const OrderHistoryOrderEntity bare = readOrder(R"({"orderNumber": "A-1", "totalPrice": "5.000"})");
    EXPECT_EQ(bare.refundStatus, QStringLiteral("not_refunded"));
    // Without a refundableAmount the total price stands in for it, here "5.000". canRefund still
    // defaults to false, so the amount alone does not make an order refundable.
    EXPECT_EQ(bare.refundableAmount, QStringLiteral("5.000"));
    EXPECT_EQ(bare.status, QString());
    EXPECT_FALSE(bare.paymentMethodId.has_value());
    EXPECT_FALSE(bare.paymentMethod.has_value());
    EXPECT_FALSE(bare.canRefund);
    EXPECT_TRUE(bare.items.isEmpty());
    EXPECT_FALSE(bare.eInvoice.has_value());
    // The reference is the order id when there is one, "77" above, and otherwise the order number.
    EXPECT_EQ(bare.reference(), QStringLiteral("A-1"));

    // Each row leaves out totalPrice, so a null or missing refundableAmount has nothing to fall
    // back on and ends up empty, while a 0 stays "0". Only the JSON boolean true allows a refund;
    // "true" and 1 do not. An empty payment method reads as absent, the number 5 as "5", and the
    // id 4.7 as 4, but "abc" gives no id.
    const struct
    {
        const char *json;
        bool canRefund;
        QString refundableAmount;
        std::optional<QString> paymentMethod;
        std::optional<int> paymentMethodId;
    } cases[] = {
        {R"({"canRefund": "true", "refundableAmount": null})", false, QString(), std::nullopt, std::nullopt},
        {R"({"canRefund": 1, "paymentMethod": "", "paymentMethodId": "abc"})", false, QString(), std::nullopt, std::nullopt},
        {R"({"canRefund": false, "paymentMethod": 5, "paymentMethodId": 4.7})", false, QString(), QStringLiteral("5"), 4},
        {R"({"canRefund": true, "refundableAmount": 0})", true, QStringLiteral("0"), std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        const OrderHistoryOrderEntity order = readOrder(c.json);
        EXPECT_EQ(order.canRefund, c.canRefund) << c.json;
        EXPECT_EQ(order.refundableAmount, c.refundableAmount) << c.json;
        EXPECT_EQ(order.paymentMethod, c.paymentMethod) << c.json;
        EXPECT_EQ(order.paymentMethodId, c.paymentMethodId) << c.json;
    }
    EXPECT_FALSE(readOrder(R"({"eInvoice": "QR"})").eInvoice.has_value());
    // Status is strict, unlike the amounts and ids above: a number there fails the whole order.
    EXPECT_THROW(readOrder(R"({"status": 3})"), DecodingException);
}

TEST(OrderHistoryReaderTest, PageNumbersComeFromMetaWithFallbacks)
{
    // The data part is read once without page numbers. These come from the separate meta value
    // given to toPage(), so one object can serve all the rows below.
    const OrderHistoryData data = OrderHistoryData::fromJson(Json::parse(R"({
        "summary": {"totalOrders": "12", "totalRevenue": 100.5, "totalRefund": "3.000", "netRevenue": "97.500"},
        "orders": [{"orderNumber": "1"}, null, [1], {"orderNumber": "2"}]})"));
    // The second argument of toPage() is 4 in these rows and takes the place of a current page
    // that is missing or unreadable; the last page falls back to 1. Numbers sent as text count as
    // readable.
    const struct
    {
        const char *name;
        std::optional<Json> meta;
        int currentPage;
        int lastPage;
    } cases[] = {
        {"no meta", std::nullopt, 4, 1},
        {"empty meta", Json::object(), 4, 1},
        {"numbers as text", Json::parse(R"({"currentPage": "2", "lastPage": "7", "perPage": 15, "total": 99})"), 2, 7},
        {"unreadable", Json::parse(R"({"currentPage": "x", "lastPage": null})"), 4, 1},
    };
    for (const auto &c : cases) {
        const OrderHistoryPageEntity page = data.toPage(c.meta, 4);
        EXPECT_EQ(page.currentPage, c.currentPage) << c.name;
        EXPECT_EQ(page.lastPage, c.lastPage) << c.name;
    }
    const OrderHistoryPageEntity page = data.toPage(std::nullopt, 1);
    EXPECT_EQ(page.summary, (OrderHistorySummaryEntity{12, QStringLiteral("100.5"), QStringLiteral("3.000"),
                                                       QStringLiteral("97.500")}));
    // The null and the [1] are dropped, so the second order sent moves from position 3 to position
    // 1.
    ASSERT_EQ(page.orders.size(), 2);
    EXPECT_EQ(page.orders[1].orderNumber, QStringLiteral("2"));

    const OrderHistoryData empty = OrderHistoryData::fromJson(Json::object());
    EXPECT_EQ(empty.summary.totalOrders, 0);
    EXPECT_TRUE(empty.orders.isEmpty());
}

TEST(RefundReaderTest, RefundableItemsAndRecordedRefundReadLeniently)
{
    const RefundableOrderEntity order = RefundableOrderData::fromJson(Json::parse(R"({
        "order": {"id": 77, "total": "11.600", "refundableAmount": 8.1, "refundCount": "2"},
        "items": [{"orderItemId": "501", "productId": 3, "productName": "Tea", "unitPrice": 1.5, "quantity": "2",
                   "refundedQuantity": 2, "remainingQuantity": "0", "totalAfterTax": "3.480"},
                  "skip",
                  {"orderItemId": 502, "quantity": 1.5, "remainingQuantity": "1.5"}]})")).toEntity();
    EXPECT_EQ(order.refundableAmount, QStringLiteral("8.1"));
    ASSERT_EQ(order.items.size(), 2);
    // The refundedQuantity of the first line is not carried into the entity. isRefunded() goes
    // with a remaining quantity of 0, which arrives here as the text "0".
    EXPECT_EQ(order.items[0], (RefundableItemEntity{501, QStringLiteral("Tea"), QStringLiteral("1.5"), 2.0, 0.0,
                                                    QStringLiteral("3.480")}));
    EXPECT_TRUE(order.items[0].isRefunded());
    EXPECT_FALSE(order.items[1].isRefunded());
    EXPECT_EQ(order.items[1].remainingQuantity, 1.5);
    // Counts lines, not quantities: only the second line is open, with 1.5 left, and that makes 1.
    EXPECT_EQ(order.remainingCount(), 1);

    const RefundableOrderData bare = RefundableOrderData::fromJson(Json::object());
    EXPECT_EQ(bare.order.refundStatus, QStringLiteral("not_refunded"));
    EXPECT_TRUE(bare.items.isEmpty());

    const RecordedRefundData recorded = RecordedRefundData::fromJson(Json::parse(R"({"refund": {"id": "9",
        "refundNumber": "RF-000009", "total": 3.48, "order": {"refundStatus": "partially_refunded",
        "refundedAmount": "3.480", "refundableAmount": "8.120"}}})"));
    EXPECT_EQ(recorded.refund.id, 9);
    EXPECT_EQ(recorded.refund.total, QStringLiteral("3.48"));
    // The order's refund status is nested under "order" in the reply but sits directly on the
    // refund here. With no reply content at all it reads as "not_refunded".
    EXPECT_EQ(recorded.refund.orderRefundStatus, QStringLiteral("partially_refunded"));
    EXPECT_EQ(RecordedRefundData::fromJson(Json::object()).refund.orderRefundStatus, QStringLiteral("not_refunded"));
}

TEST(RefundRequestTest, BodyKeepsItsKeyOrderAndPresenceRules)
{
    // Milliseconds since the epoch, the same instant as 2024-05-01T09:30:12.345Z in the expected
    // bodies. A fixed time is what allows comparing them byte for byte.
    const auto at = std::chrono::system_clock::time_point(std::chrono::milliseconds(1714555812345));
    const QList<RefundLineInput> lines{{501, 2.0, true}, {502, 1.5, true}};
    // The bodies are compared as text, so key order and number format count: the whole quantity
    // 2.0 is written as 2, and 1.5 stays fractional. The reason is trimmed, and when nothing is
    // left its key is omitted, as is the key of a missing payment method.
    const struct
    {
        const char *name;
        std::optional<int> paymentMethodId;
        QString reason;
        QByteArray expected;
    } cases[] = {
        {"everything", 2, QStringLiteral(" Cold food "),
         R"({"items":[{"invoice_item_id":501,"quantity":2,"restock":true},{"invoice_item_id":502,"quantity":1.5,"restock":true}],)"
         R"("payment_method_id":2,"refunded_at":"2024-05-01T09:30:12.345Z","refunded_offline":false,"reason":"Cold food","idempotency_key":"k-1"})"},
        {"no payment method, blank reason", std::nullopt, QStringLiteral("   "),
         R"({"items":[{"invoice_item_id":501,"quantity":2,"restock":true},{"invoice_item_id":502,"quantity":1.5,"restock":true}],)"
         R"("refunded_at":"2024-05-01T09:30:12.345Z","refunded_offline":false,"idempotency_key":"k-1"})"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(JsonRead::serialize(RefundRequestJson::toJson(lines, c.paymentMethodId, c.reason, QStringLiteral("k-1"), at)),
                  c.expected)
            << c.name;
}

// Members are built in the order they are declared, and later ones use earlier ones: the database
// needs the path of dir, and the repository needs env, database and invoices. Destruction runs
// backwards, so the database is gone before its directory object. Reordering them would break
// both.
struct RemoteFixture
{
    ApiTestEnv env;
    TestTempDir dir;
    AppDatabase database{dir.path()};
    std::shared_ptr<SqliteOrderInvoicesLocalDataSource> invoices =
        std::make_shared<SqliteOrderInvoicesLocalDataSource>(database);
    OrdersRepositoryImpl repository{std::make_shared<ApiOrdersRemoteDataSource>(env.provider->ordersApi()),
                                    std::make_shared<SqlitePendingOrdersLocalDataSource>(database), invoices,
                                    [] { return true; }};
};

TEST(OrderHistoryRepositoryTest, PageKeepsEveryOrdersInvoiceUnderItsReference)
{
    RemoteFixture f;
    // The three orders cover the cases for keeping an invoice: one with an id, one with an empty
    // id that has to fall back to its number "N-2", and one without an invoice.
    f.env.backend.on("GET", "/api/v1/orders/history",
                     Response::json(200, R"({"success":true,"data":{"orders":[
                         {"orderNumber":"1","orderId":"10","eInvoice":{"qrCode":"Q10","status":"submitted"}},
                         {"orderNumber":"N-2","orderId":"","eInvoice":{"qrCode":"Q2","status":"ok","simulated":true}},
                         {"orderNumber":"3","orderId":"30"}]},
                         "meta":{"currentPage":2,"lastPage":3}})"));
    const OrderHistoryPageEntity page = test::await(f.repository.getOrderHistory(
        2, QStringLiteral(" tea "), QStringLiteral("fully_refunded"), std::nullopt, std::nullopt, std::nullopt));
    ASSERT_EQ(f.env.backend.requests().size(), 1);
    // The search text is trimmed from " tea " to "tea", and the three empty arguments leave no key
    // in the query. The page size of 15 is added by the client, as the call does not pass one.
    EXPECT_EQ(f.env.backend.requests()[0].target,
              QByteArray("/api/v1/orders/history?page=2&per_page=15&search=tea&refund_status=fully_refunded"));
    EXPECT_EQ(page.currentPage, 2);
    EXPECT_EQ(page.lastPage, 3);
    ASSERT_EQ(page.orders.size(), 3);
    EXPECT_EQ(test::await(f.repository.findOrderInvoice(QStringLiteral("10"))),
              (EInvoiceEntity{QStringLiteral("Q10"), QStringLiteral("submitted"), false}));
    EXPECT_EQ(test::await(f.repository.findOrderInvoice(QStringLiteral("N-2"))),
              (EInvoiceEntity{QStringLiteral("Q2"), QStringLiteral("ok"), true}));
    // Order 30 came without an invoice, so looking it up gives an empty result and not an error.
    EXPECT_FALSE(test::await(f.repository.findOrderInvoice(QStringLiteral("30"))).has_value());
}

TEST(OrderHistoryRepositoryTest, RefundGoesToTheEncodedReferenceAndRefusalsFail)
{
    RemoteFixture f;
    // The slash in "A/1 x" has to travel as %2F and the space as %20. A bare slash would split the
    // reference into two path segments and reach another route.
    f.env.backend.on("POST", "/api/v1/orders/A%2F1%20x/refunds",
                     Response::json(200, R"({"success":true,"data":{"refund":{"id":1}}})"));
    f.env.backend.on("GET", "/api/v1/orders/A%2F1%20x/refundable-items",
                     Response::json(200, R"({"success":false,"message":"Order not found"})"));
    test::await(f.repository.recordRefund(QStringLiteral("key-1"), {{7, 3.0, true}}, QStringLiteral("A/1 x"), 1,
                                          QString()));
    const auto sent = f.env.backend.requestsTo("/api/v1/orders/A%2F1%20x/refunds");
    ASSERT_EQ(sent.size(), 1);
    const Json body = JsonRead::parse(sent[0].body);
    EXPECT_EQ(body["items"][0]["quantity"], 3);
    // The JSON comparison above treats 3 and 3.0 as equal, so the type is checked separately to
    // make sure that the 3.0 passed in is sent as an integer.
    EXPECT_TRUE(body["items"][0]["quantity"].is_number_integer());
    EXPECT_FALSE(body.contains("reason"));
    EXPECT_EQ(body["idempotency_key"], "key-1");
    // UTC with milliseconds, taken now.
    const QString refundedAt = QString::fromStdString(body["refunded_at"].get<std::string>());
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3,6}Z$)"))
                    .match(refundedAt)
                    .hasMatch())
        << refundedAt.toStdString();
    // The time is taken inside recordRefund() and can't be fixed from here, so up to a minute of
    // difference is accepted. The absolute value also catches a time in the future.
    EXPECT_LT(std::abs(QDateTime::fromString(refundedAt, Qt::ISODateWithMs).secsTo(QDateTime::currentDateTimeUtc())), 60);

    const RemoteApiException refused = test::remoteFailure(f.repository.getRefundableItems(QStringLiteral("A/1 x")));
    // The backend answered with HTTP 200 but "success" false. This still has to fail the call,
    // with the backend's message and status code 0.
    EXPECT_EQ(refused.statusCode(), 0);
    EXPECT_EQ(refused.message(), QStringLiteral("Order not found"));
}

} // namespace
