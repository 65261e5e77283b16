/*
 * Checks how call-center JSON becomes entities and how an entity becomes the place-order request,
 * along with the URL paths built from order ids. Everything runs on literal JSON without a server.
 * Order fields are tested through a table whose rows pair a text with its own checks, and the
 * later tests cover the incoming list, the summary, the request body and path encoding. The common
 * rule on the reading side is that a wrong or missing field falls back to a default or to none and
 * does not fail the whole order.
 */
#include "data/core/api/api_endpoints.h"
#include "data/core/dto/call_center_order_dto.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the text through both the parser and the DTO, so a case fails if either of them changes its
// behaviour.
CallCenterOrderEntity read(const char *json)
{
    return CallCenterOrderDto::toEntity(JsonRead::parse(QByteArray(json)));
}

struct OrderCase
{
    const char *name;
    const char *json;
    // Holds the row's assertions. An ASSERT that fails inside only leaves this function, so the
    // following rows still run.
    std::function<void(const CallCenterOrderEntity &)> check;
};

TEST(CallCenterReadersTest, OrderFieldsReadLeniently)
{
    const QList<OrderCase> cases{
        {"an empty object reads as defaults", "{}",
         [](const CallCenterOrderEntity &o) {
             // Qt treats null and empty strings as equal, so this accepts either.
             EXPECT_EQ(o.id, QString());
             EXPECT_EQ(o.status, CallCenterOrderStatus::unknown);
             EXPECT_EQ(o.type, CallCenterOrderType::unknown);
             // A missing pricing mode does not read as empty but as exclusive, and inclusive has
             // to be sent explicitly.
             EXPECT_EQ(o.taxPricingMode, QStringLiteral("exclusive"));
             EXPECT_FALSE(o.customer || o.scheduledFor || o.channelId || o.paymentMethodName || o.agentName);
             EXPECT_TRUE(o.items.isEmpty());
             EXPECT_FALSE(o.updatedByCallCenter);
         }},
        {"numbers as text, ids as numbers", R"({"id": 42, "number": "7001", "version": "3", "branchId": 2.9,
            "channelId": "5", "subtotal": "10.5", "total": 12, "taxAmount": "x"})",
         [](const CallCenterOrderEntity &o) {
             EXPECT_EQ(o.id, QStringLiteral("42"));
             EXPECT_EQ(o.number, 7001);
             EXPECT_EQ(o.version, 3);
             // Fractions are cut off: 2.9 reads as 2, not 3.
             EXPECT_EQ(o.branchId, 2);
             EXPECT_EQ(o.channelId, 5);
             EXPECT_DOUBLE_EQ(o.subtotal, 10.5);
             EXPECT_DOUBLE_EQ(o.total, 12.0);
             // Text that is no number gives 0 for a plain amount.
             EXPECT_DOUBLE_EQ(o.taxAmount, 0.0);
         }},
        {"unreadable optional integer is none", R"({"channelId": "abc", "version": null})",
         [](const CallCenterOrderEntity &o) {
             // An optional integer that cannot be read is none, so it is not mistaken for an id of
             // 0. The version is not optional and falls back to 0.
             EXPECT_FALSE(o.channelId.has_value());
             EXPECT_EQ(o.version, 0);
         }},
        {"blank texts are none, others kept untrimmed",
         R"({"customer": {"id": 9, "name": "Lina", "phone": "   ", "internalNotes": ""},
            "notes": " extra napkins ", "deliveryAddress": "", "cancelReason": "  "})",
         [](const CallCenterOrderEntity &o) {
             ASSERT_TRUE(o.customer.has_value());
             EXPECT_EQ(o.customer->name, QStringLiteral("Lina"));
             // Three spaces count as blank just like an empty text.
             EXPECT_FALSE(o.customer->phone.has_value());
             EXPECT_FALSE(o.customer->internalNotes.has_value());
             // Blankness is only tested for; the spaces around real text survive.
             EXPECT_EQ(o.notes, QStringLiteral(" extra napkins "));
             EXPECT_FALSE(o.deliveryAddress || o.cancelReason);
         }},
        {"enumerations by their texts", R"({"status": "accepted", "type": "pickup"})",
         [](const CallCenterOrderEntity &o) {
             EXPECT_EQ(o.status, CallCenterOrderStatus::accepted);
             EXPECT_EQ(o.type, CallCenterOrderType::pickup);
         }},
        {"any other type or status is unknown", R"({"status": "Pending", "type": "dine-in"})",
         [](const CallCenterOrderEntity &o) {
             // Matching is case-sensitive, so "Pending" is not the known "pending".
             EXPECT_EQ(o.status, CallCenterOrderStatus::unknown);
             EXPECT_EQ(o.type, CallCenterOrderType::unknown);
         }},
        {"objects that are not objects are none", R"({"customer": "Lina", "paymentMethod": 1, "agent": []})",
         [](const CallCenterOrderEntity &o) { EXPECT_FALSE(o.customer || o.paymentMethodName || o.agentName); }},
        {"names of payment method and agent", R"({"paymentMethod": {"id": 1, "name": "Cash"}, "agent": {}})",
         [](const CallCenterOrderEntity &o) {
             EXPECT_EQ(o.paymentMethodName, QStringLiteral("Cash"));
             // An agent object without a name gives a present but empty name, whereas the array in
             // the row above gives none. An empty optional would not compare equal to QString().
             EXPECT_EQ(o.agentName, QString());
         }},
        {"date-times: offsets kept, bad texts none", R"({"scheduledFor": "2024-05-07T09:05:00Z", "sentAt": "soon",
            "updatedAt": ""})",
         [](const CallCenterOrderEntity &o) {
             ASSERT_TRUE(o.scheduledFor.has_value());
             // Comparing instants in milliseconds keeps the check independent of how the date-time
             // represents its zone.
             EXPECT_EQ(o.scheduledFor->toMSecsSinceEpoch(),
                       QDateTime(QDate(2024, 5, 7), QTime(9, 5), Qt::UTC).toMSecsSinceEpoch());
             EXPECT_FALSE(o.sentAt || o.updatedAt);
         }},
        {"items: non-objects skipped, lenient numbers",
         R"({"items": [1, {"productId": "12", "productVariantId": null, "productName": "Pizza", "quantity": "2",
            "toppings": [{"toppingId": 3, "name": "Olives", "quantity": "2", "unitPrice": 1}, "x"],
            "note": " ", "taxClassId": "4"}]})",
         [](const CallCenterOrderEntity &o) {
             // The bare 1 in the list is skipped without a placeholder. The ASSERT also protects
             // the call to first() below.
             ASSERT_EQ(o.items.size(), 1);
             const CallCenterOrderItemEntity &item = o.items.first();
             EXPECT_EQ(item.productId, 12);
             EXPECT_FALSE(item.productVariantId.has_value());
             EXPECT_DOUBLE_EQ(item.quantity, 2.0);
             // The text "x" is dropped in the same way, and the quantity "2" becomes a number. The
             // unit price in the JSON is not among the values compared.
             EXPECT_EQ(item.toppings, (QList<CallCenterOrderTopping>{{3, QStringLiteral("Olives"), 2}}));
             EXPECT_FALSE(item.note.has_value());
             EXPECT_EQ(item.taxClassId, 4);
         }},
        {"items that are not a list read as empty", R"({"items": {"productId": 1}})",
         [](const CallCenterOrderEntity &o) { EXPECT_TRUE(o.items.isEmpty()); }},
    };
    for (const OrderCase &c : cases) {
        SCOPED_TRACE(c.name);
        c.check(read(c.json));
    }
}

TEST(CallCenterReadersTest, IncomingListAndSummary)
{
    const CallCenterOrdersData data = CallCenterOrdersData::fromJson(
        JsonRead::parse(R"({"orders": [{"id": "a"}, 3, null, {"id": "b"}], "serverTime": "2024-05-01T10:00:00.123456Z"})"));
    // Of four entries the 3 and the null are dropped and the rest keep their order, which puts "b"
    // at index 1.
    ASSERT_EQ(data.orders.size(), 2);
    EXPECT_EQ(data.orders.at(1).id, QStringLiteral("b"));
    // The cursor stays text. A QDateTime holds only milliseconds, so passing it through one would
    // lose the final 456.
    EXPECT_EQ(data.serverTime, QStringLiteral("2024-05-01T10:00:00.123456Z"));
    EXPECT_TRUE(CallCenterOrdersData::fromJson(JsonRead::parse(R"({"orders": "none"})")).orders.isEmpty());
    EXPECT_EQ(CallCenterOrdersData::fromJson(Json::object()).serverTime, QString());

    // The version arrives as text and becomes 4, while the absent branchId is nullopt and not 0.
    EXPECT_EQ(CallCenterOrderDto::summaryFromJson(JsonRead::parse(R"({"id": 7, "reference": "CC-7", "version": "4"})")),
              (CallCenterOrderSummary{QStringLiteral("7"), QStringLiteral("CC-7"), 4, std::nullopt}));
    EXPECT_EQ(CallCenterOrderDto::summaryFromJson(JsonRead::parse(R"({"branchId": "2"})")).branchId, 2);
}

TEST(CallCenterReadersTest, PlaceBodyHasTheDocumentedKeysInOrder)
{
    // The first item is complete; the second has only an id, a name and a quantity, to show what
    // is written for fields that were never set.
    CallCenterOrderEntity order = read(R"({"id": "cc-1", "channelId": 1, "taxPricingMode": "inclusive",
        "customer": {"name": "Lina", "phone": "+962"}, "subtotal": 10, "total": "11.5",
        "items": [{"productId": 5, "productVariantId": 6, "productName": "Tea", "quantity": "2", "unitPrice": 5,
                   "totalBeforeDiscount": 10, "discount": 0, "totalAfterDiscount": 10, "taxRatePercentage": 15,
                   "taxAmount": 1.5, "totalAfterTax": 11.5, "taxRateId": 3,
                   "toppings": [{"toppingId": 8, "name": "Mint", "quantity": 1}]},
                  {"productId": 9, "productName": "Water", "quantity": 1}]})");
    const Json body = CallCenterPlaceOrderJson::body(QStringLiteral("key-1"), order, 4);
    // Comparing serialized text pins key order and number format too, so 10 has to come out as
    // 10.0. The Water item leaves out its variant, tax rate and toppings keys, yet its amounts are
    // written as 0.0 and the order's missing notes as null. The last argument becomes
    // payment_method_id, and both amount and tendered repeat the total of 11.5, leaving change_due
    // at 0.
    EXPECT_EQ(QString::fromUtf8(JsonRead::serialize(body)),
              QStringLiteral(
                  R"({"orders":[{"idempotency_key":"key-1","call_center_order_id":"cc-1","channel_id":1,)"
                  R"("pricing_mode":"inclusive","customer_name":"Lina","customer_phone":"+962","notes":null,)"
                  R"("placed_offline":false,"subtotal":10.0,"total":11.5,"items":[{"product_id":5,)"
                  R"("product_variant_id":6,"product_name":"Tea","quantity":2.0,"unit_price":5.0,)"
                  R"("total_before_discount":10.0,"discount_amount":0.0,"total_after_discount":10.0,)"
                  R"("tax_percentage":15.0,"tax_amount":1.5,"total_after_tax":11.5,"tax_rate_id":3,)"
                  R"("toppings":[{"topping_id":8,"quantity":1}]},{"product_id":9,"product_name":"Water",)"
                  R"("quantity":1.0,"unit_price":0.0,"total_before_discount":0.0,"discount_amount":0.0,)"
                  R"("total_after_discount":0.0,"tax_percentage":0.0,"tax_amount":0.0,"total_after_tax":0.0}],)"
                  R"("payment":{"payment_method_id":4,"amount":11.5,"tendered":11.5,"change_due":0}}]})"));

    // Without a customer both keys remain in the body with null values.
    order.customer.reset();
    const Json element = CallCenterPlaceOrderJson::body(QStringLiteral("k"), order, 4)["orders"][0];
    EXPECT_TRUE(element["customer_name"].is_null());
    EXPECT_TRUE(element["customer_phone"].is_null());
}

TEST(CallCenterReadersTest, OrderIdsAreOnePathSegment)
{
    EXPECT_EQ(ApiEndpoints::callCenterOrder(QStringLiteral("cc-7001")), QStringLiteral("/call-center-orders/cc-7001"));
    // The slashes are encoded so the id cannot add path segments. Dots within a longer id stay as
    // they are.
    EXPECT_EQ(ApiEndpoints::callCenterAccept(QStringLiteral("a/../b c")),
              QStringLiteral("/call-center-orders/a%2F..%2Fb%20c/accept"));
    // An id of just two dots is a parent segment to URL handling, which would shorten the path to
    // /reject, so here the dots are encoded as well.
    EXPECT_EQ(ApiEndpoints::callCenterReject(QStringLiteral("..")), QStringLiteral("/call-center-orders/%2E%2E/reject"));
    // Left plain, the question mark would start a query and the hash a fragment, cutting the id
    // off the path.
    EXPECT_EQ(ApiEndpoints::callCenterOrder(QStringLiteral("?x=1#y")), QStringLiteral("/call-center-orders/%3Fx%3D1%23y"));
}

} // namespace
