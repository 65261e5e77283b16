/*
 * Follows orders through their life on the server: bulk placement, history, refunds, restarts and
 * seeding with demo orders. place() posts a batch and returns one result per order in the order
 * sent, history() runs a filtered query, and orderRows() counts what was really stored. Orders and
 * refunds carry idempotency keys, and much of the testing is about repeats: the same key must give
 * back the first outcome and store nothing new. Money is compared as text with three decimals, so
 * the rounding is part of what is checked.
 */
#include "support/test_server.h"

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

using namespace vds;
using namespace vds::test;

namespace {

// The request as a whole answers 200 even when single orders in it are refused, so callers must
// look at each result's own success and status.
Json place(TestServer &server, const Json &orders)
{
    const Reply reply = server.post(QStringLiteral("/orders/bulk"), Json{{"orders", orders}});
    EXPECT_EQ(reply.status, 200) << reply.raw.toStdString();
    EXPECT_TRUE(reply.json["success"].get<bool>());
    return reply.data()["results"];
}

// Counts all rows directly, past any filter the API might apply, so an order stored by mistake
// cannot stay hidden.
int orderRows(TestServer &server)
{
    return server.server().database().db().execAndGet("SELECT COUNT(*) FROM orders").getInt();
}

// Returns the whole answer and not just its data, because the page counts are in "meta" beside it.
Json history(TestServer &server, const QString &query)
{
    const Reply reply = server.get(QStringLiteral("/orders/history?") + query);
    EXPECT_EQ(reply.status, 200) << reply.raw.toStdString();
    return reply.json;
}

}  // namespace

TEST(ServerOrders, BulkPlacementAnswersPerOrderWithEInvoices)
{
    TestServer server;
    server.signIn();
    Json bad = orderElement(QStringLiteral("k-bad"));
    bad["items"][0]["product_id"] = 999999;
    Json mismatched = orderElement(QStringLiteral("k-total"));
    // Only the total is changed, so it no longer agrees with the order's lines, which come to
    // 6.380.
    mismatched["total"] = 1.0;
    Json closedChannel = orderElement(QStringLiteral("k-channel"), 3, 1, 2.75, 42);
    const Json results = place(server, Json::array({orderElement(QStringLiteral("k-1")), bad, mismatched, closedChannel,
                                                    Json("not an order")}));
    ASSERT_EQ(results.size(), 5u);
    EXPECT_TRUE(results[0]["success"].get<bool>());
    EXPECT_EQ(results[0]["status"], 201);
    const Json &order = results[0]["order"];
    // A subtotal of 5.500 with 16% tax gives 0.880, together 6.380.
    EXPECT_EQ(order["total"], "6.380");
    EXPECT_EQ(order["subtotal"], "5.500");
    EXPECT_EQ(order["taxAmount"], "0.880");
    EXPECT_EQ(order["status"], "completed");
    EXPECT_TRUE(order["eInvoice"]["simulated"].get<bool>());
    EXPECT_EQ(order["eInvoice"]["status"], "submitted");
    EXPECT_FALSE(order["eInvoice"]["qrCode"].get<std::string>().empty());
    // The four refused orders follow the good one in the batch. They neither undo it nor leave
    // rows of their own, as the count after the loop shows.
    for (int i = 1; i < 5; ++i) {
        EXPECT_FALSE(results[i]["success"].get<bool>()) << i;
        EXPECT_EQ(results[i]["status"], 422) << i;
        EXPECT_FALSE(results[i]["message"].get<std::string>().empty()) << i;
    }
    EXPECT_EQ(orderRows(server), 1);
}

TEST(ServerOrders, TheSameIdempotencyKeyAnswersTheSameOrder)
{
    TestServer server;
    server.signIn();
    const Json first = place(server, Json::array({orderElement(QStringLiteral("same-key"))}))[0];
    // A retry, also one inside the same batch and one after a restart, never makes a second order.
    const Json retry = place(server, Json::array({orderElement(QStringLiteral("same-key")),
                                                  orderElement(QStringLiteral("same-key"))}));
    server.restart();
    server.signIn();
    const Json afterRestart = place(server, Json::array({orderElement(QStringLiteral("same-key"))}))[0];
    // The status tells the two cases apart: 201 for the order just made, 200 for one found by its
    // key.
    EXPECT_EQ(first["status"], 201);
    for (const Json &again : {retry[0], retry[1], afterRestart}) {
        EXPECT_TRUE(again["success"].get<bool>());
        EXPECT_EQ(again["status"], 200);
        EXPECT_EQ(again["order"]["id"], first["order"]["id"]);
        // An equal e-invoice shows that the stored one is handed back and no new one is issued for
        // the retry.
        EXPECT_EQ(again["order"]["eInvoice"], first["order"]["eInvoice"]);
    }
    EXPECT_EQ(orderRows(server), 1);
    // The order differs only in its key, and still counts as new: orders are matched by key and
    // not by content.
    place(server, Json::array({orderElement(QStringLiteral("other-key"))}));
    EXPECT_EQ(orderRows(server), 2);
}

TEST(ServerOrders, BulkRequestLimits)
{
    TestServer server;
    server.signIn();
    EXPECT_EQ(server.post(QStringLiteral("/orders/bulk"), Json{{"orders", Json::array()}}).status, 422);
    Json many = Json::array();
    // 101 orders are one too many, and the batch is refused as a whole. Dropping the first leaves
    // 100, the largest batch accepted.
    for (int i = 0; i < 101; ++i) {
        many.push_back(orderElement(QStringLiteral("k-%1").arg(i)));
    }
    EXPECT_EQ(server.post(QStringLiteral("/orders/bulk"), Json{{"orders", many}}).status, 422);
    many.erase(many.begin());
    const Json results = place(server, many);
    EXPECT_EQ(results.size(), 100u);
    // The order k-0 was only in the refused batch, so if that batch had been stored there would be
    // 101 rows.
    EXPECT_EQ(orderRows(server), 100);
}

TEST(ServerOrders, HistoryFiltersPagesAndSummarises)
{
    TestServer server;
    server.signIn();
    Json orders = Json::array();
    for (int i = 0; i < 17; ++i) {
        Json element = orderElement(QStringLiteral("h-%1").arg(i), 3, 1, 2.75);
        // Days are padded to two digits, so the orders fall on 1 to 17 March 2026, one a day.
        element["placed_at"] = toStd(QStringLiteral("2026-03-%1T10:00:00.000Z").arg(1 + i, 2, 10, QLatin1Char('0')));
        // The odd values from 1 to 15 pay by card, which makes 8 orders for the payment filter
        // below.
        if (i % 2 == 1) {
            element["payment"] = {{"method", "Card"}, {"payment_method_id", 2}};
        }
        orders.push_back(element);
    }
    Json latte = orderElement(QStringLiteral("h-latte"), 4, 1, 2.9);
    latte["items"][0]["product_name"] = "Iced Latte";
    latte["placed_at"] = "2026-04-02T08:00:00Z";
    orders.push_back(latte);
    place(server, orders);

    // 17 orders and the latte make 18, so pages of 15 give two pages with 3 orders on the second.
    const Json first = history(server, QStringLiteral("page=1&per_page=15"));
    EXPECT_EQ(first["meta"]["currentPage"], 1);
    EXPECT_EQ(first["meta"]["lastPage"], 2);
    EXPECT_EQ(first["meta"]["total"], 18);
    EXPECT_EQ(first["data"]["orders"].size(), 15u);
    EXPECT_EQ(first["data"]["summary"]["totalOrders"], 18);
    EXPECT_EQ(first["data"]["orders"][0]["items"][0]["itemName"], "Iced Latte") << "newest first";
    // Index 0 is the latte of 2 April, so this is the order of 17 March. Nothing has been refunded
    // on it, so its whole price is still refundable.
    const Json &row = first["data"]["orders"][1];
    EXPECT_EQ(row["refundStatus"], "not_refunded");
    EXPECT_TRUE(row["canRefund"].get<bool>());
    EXPECT_EQ(row["refundableAmount"], row["totalPrice"]);
    EXPECT_TRUE(row["eInvoice"].is_object());
    EXPECT_EQ(history(server, QStringLiteral("page=2&per_page=15"))["data"]["orders"].size(), 3u);

    EXPECT_EQ(history(server, QStringLiteral("page=1&per_page=15&search=latte"))["meta"]["total"], 1);
    // Two words as a form writes them ("+" for the space), and a plus sign as "%2B".
    EXPECT_EQ(history(server, QStringLiteral("page=1&per_page=15&search=iced+latte"))["meta"]["total"], 1);
    EXPECT_EQ(history(server, QStringLiteral("page=1&per_page=15&search=iced%2Blatte"))["meta"]["total"], 0);
    EXPECT_EQ(history(server, QStringLiteral("page=1&per_page=15&payment_method_id=2"))["meta"]["total"], 8);
    // Both end dates are included: 5, 6 and 7 March.
    EXPECT_EQ(history(server, QStringLiteral("page=1&per_page=15&date_from=2026-03-05&date_to=2026-03-07"))["meta"]["total"],
              3);
    EXPECT_EQ(history(server, QStringLiteral("page=1&per_page=15&refund_status=fully_refunded"))["meta"]["total"], 0);
    // %25 decodes to a percent sign. Taken as an SQL wildcard it would match all 18 orders; taken
    // literally it matches none.
    EXPECT_EQ(history(server, QStringLiteral("page=1&per_page=15&search=%25"))["meta"]["total"], 0)
        << "wildcards are matched literally";

    // Each query has a single bad value: a page below 1, a page that is no number, too large a
    // page size, an unknown refund status, a thirteenth month, and a date in another format.
    for (const char *query : {"page=0", "page=x", "per_page=1000", "refund_status=maybe", "date_from=2026-13-01",
                              "date_to=01/02/2026"}) {
        const Reply reply = server.get(QStringLiteral("/orders/history?") + QString::fromLatin1(query));
        EXPECT_EQ(reply.status, 422) << query;
        EXPECT_FALSE(reply.message().empty()) << query;
    }
}

TEST(ServerOrders, RefundsArePricedByTheServerAndIdempotent)
{
    TestServer server;
    server.signIn();
    // Three units at 2.75 make 8.250, and with 16% tax 9.570.
    Json element = orderElement(QStringLiteral("r-1"), 3, 3, 2.75);
    const Json order = place(server, Json::array({element}))[0]["order"];
    const QString id = QString::number(order["id"].get<int>());

    const Reply refundable = server.get(QStringLiteral("/orders/%1/refundable-items").arg(id));
    ASSERT_EQ(refundable.status, 200);
    const Json item = refundable.data()["items"][0];
    EXPECT_EQ(item["remainingQuantity"], 3);
    EXPECT_EQ(refundable.data()["order"]["refundableAmount"], "9.570");
    const int itemId = item["orderItemId"].get<int>();

    // The extra pair of braces makes "items" an array holding one object; without it the JSON
    // library would build a plain object. The request names no amount, so the server has to work
    // it out: a third of 9.570 is 3.190.
    const Json partial = {{"items", {{{"invoice_item_id", itemId}, {"quantity", 1}, {"restock", true}}}},
                          {"payment_method_id", 1},
                          {"refunded_at", "2026-03-02T10:00:00.000Z"},
                          {"refunded_offline", false},
                          {"idempotency_key", "refund-1"}};
    const Reply first = server.post(QStringLiteral("/orders/%1/refunds").arg(id), partial);
    ASSERT_EQ(first.status, 201) << first.raw.toStdString();
    EXPECT_EQ(first.data()["refund"]["total"], "3.190");
    EXPECT_EQ(first.data()["refund"]["order"]["refundStatus"], "partially_refunded");
    // Sending the same key again returns the first refund with 200. The remaining quantity checked
    // below is 2, so the replay took nothing more.
    const Reply replay = server.post(QStringLiteral("/orders/%1/refunds").arg(id), partial);
    EXPECT_EQ(replay.status, 200);
    EXPECT_EQ(replay.data()["refund"]["id"], first.data()["refund"]["id"]);
    EXPECT_EQ(server.get(QStringLiteral("/orders/%1/refundable-items").arg(id)).data()["items"][0]["remainingQuantity"], 2);

    Json tooMuch = partial;
    // Each further attempt needs a fresh key, or it could be answered as a replay before its
    // content is looked at. Here 3 units are asked for while 2 are left.
    tooMuch["idempotency_key"] = "refund-2";
    tooMuch["items"][0]["quantity"] = 3;
    EXPECT_EQ(server.post(QStringLiteral("/orders/%1/refunds").arg(id), tooMuch).status, 422);
    Json stranger = partial;
    stranger["idempotency_key"] = "refund-3";
    // This id belongs to no item of the order.
    stranger["items"][0]["invoice_item_id"] = itemId + 100;
    EXPECT_EQ(server.post(QStringLiteral("/orders/%1/refunds").arg(id), stranger).status, 422);

    // The rest takes exactly what is left, so the order ends fully refunded to the cent.
    Json rest = partial;
    rest["idempotency_key"] = "refund-4";
    rest["items"][0]["quantity"] = 2;
    const Reply last = server.post(QStringLiteral("/orders/%1/refunds").arg(id), rest);
    ASSERT_EQ(last.status, 201);
    // 9.570 less the 3.190 already returned.
    EXPECT_EQ(last.data()["refund"]["total"], "6.380");
    EXPECT_EQ(last.data()["refund"]["order"]["refundStatus"], "fully_refunded");
    EXPECT_EQ(last.data()["refund"]["order"]["refundableAmount"], "0.000");
    const Json row = history(server, QStringLiteral("page=1&per_page=15"))["data"]["orders"][0];
    EXPECT_FALSE(row["canRefund"].get<bool>());
    // Two refunds went through; the replay and the refused attempts are not counted.
    EXPECT_EQ(row["refundCount"], 2);
    EXPECT_EQ(row["refundedAmount"], "9.570");
    Json after = partial;
    after["idempotency_key"] = "refund-5";
    EXPECT_EQ(server.post(QStringLiteral("/orders/%1/refunds").arg(id), after).status, 422);

    // A key used for one order cannot refund another.
    const Json other = place(server, Json::array({orderElement(QStringLiteral("r-2"))}))[0]["order"];
    // The body still names an item of the first order, yet the answer is 409 and not 422: the
    // clash of keys is reported ahead of the wrong item.
    EXPECT_EQ(server.post(QStringLiteral("/orders/%1/refunds").arg(other["id"].get<int>()), partial).status, 409);
    EXPECT_EQ(server.get(QStringLiteral("/orders/999999/refundable-items")).status, 404);
    // The order number works as a reference too.
    EXPECT_EQ(server.get(QStringLiteral("/orders/%1/refundable-items").arg(fromStd(order["orderNumber"].get<std::string>())))
                  .status,
              200);
}

TEST(ServerOrders, OrdersRefundsAndRegistrationsSurviveARestart)
{
    TestServer server;
    server.signIn(QStringLiteral("manager"), QStringLiteral("till-keep"), 2);
    const Json order = place(server, Json::array({orderElement(QStringLiteral("keep-1"))}))[0]["order"];
    const int itemId = server.get(QStringLiteral("/orders/%1/refundable-items").arg(order["id"].get<int>()))
                           .data()["items"][0]["orderItemId"]
                           .get<int>();
    server.post(QStringLiteral("/orders/%1/refunds").arg(order["id"].get<int>()),
                Json{{"items", {{{"invoice_item_id", itemId}, {"quantity", 1}, {"restock", true}}}},
                     {"idempotency_key", "keep-refund"}});
    server.restart();
    // Logs in by hand and not through signIn(), because the login answer itself is under test: the
    // known fingerprint must need no new registration and must lead back to branch 2.
    const Reply login = server.post(QStringLiteral("/auth/login/desktop"),
                                    Json{{"companyCode", "DEMO"}, {"username", "manager"}, {"password", "demo1234"}},
                                    {{"Fingerprint", "till-keep"}});
    EXPECT_FALSE(login.data()["requiresDeviceRegistration"].get<bool>());
    EXPECT_EQ(login.data()["branchId"], 2);
    // The later requests need both the new token and the fingerprint of the registered device.
    server.setToken(fromStd(login.data()["accessToken"].get<std::string>()));
    server.setFingerprint(QStringLiteral("till-keep"));
    const Json row = history(server, QStringLiteral("page=1&per_page=15"))["data"]["orders"][0];
    // History gives the order id as text, while placement gives it as a number.
    EXPECT_EQ(row["orderId"], std::to_string(order["id"].get<int>()));
    EXPECT_EQ(row["refundStatus"], "partially_refunded");
    EXPECT_EQ(row["refundCount"], 1);
}

TEST(ServerOrders, SeedingInsertsReadableOrdersAtOnce)
{
    TestServer server;
    server.signIn();
    const Reply seeded = server.admin("POST", QStringLiteral("/admin/orders/seed"), Json{{"count", 40}, {"days", 2}});
    ASSERT_EQ(seeded.status, 201) << seeded.raw.toStdString();
    EXPECT_EQ(seeded.data()["seeded"], 40);
    EXPECT_EQ(orderRows(server), 40);

    const Json all = history(server, QStringLiteral("page=1&per_page=15"));
    EXPECT_EQ(all["meta"]["total"], 40);
    // 40 orders in pages of 15 fill two pages and leave 10 for a third.
    EXPECT_EQ(all["meta"]["lastPage"], 3);
    const Json &order = all["data"]["orders"][0];
    EXPECT_EQ(order["status"], "completed");
    EXPECT_FALSE(order["orderNumber"].get<std::string>().empty());
    EXPECT_FALSE(order["items"].empty());
    // The active methods in turn (Cash, Card, Mobile Wallet); the inactive Voucher never.
    const int cash = history(server, QStringLiteral("page=1&payment_method_id=1"))["meta"]["total"].get<int>();
    const int voucher = history(server, QStringLiteral("page=1&payment_method_id=4"))["meta"]["total"].get<int>();
    EXPECT_EQ(cash, 14);
    EXPECT_EQ(voucher, 0);
    // Half of them today, half yesterday (UTC days, as the history's date filter reads them).
    const QString today = QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate);
    // arg() replaces both %1 markers with the same date, so the range covers that one day.
    EXPECT_EQ(history(server, QStringLiteral("page=1&date_from=%1&date_to=%1").arg(today))["meta"]["total"], 20);

    const Reply named = server.admin("POST", QStringLiteral("/admin/orders/seed"), Json{{"count", 3}, {"paymentMethodId", 2}});
    ASSERT_EQ(named.status, 201);
    // 13 card orders from the first seeding, plus the 3 that name the method outright.
    EXPECT_EQ(history(server, QStringLiteral("page=1&payment_method_id=2"))["meta"]["total"], 13 + 3);

    // Counts of 0 and 20001 are outside the accepted range. The rest try zero days, an unknown
    // payment method and an unknown branch.
    for (const Json &bad : {Json{{"count", 0}}, Json{{"count", 20001}}, Json{{"days", 0}}, Json{{"paymentMethodId", 99}},
                            Json{{"branchId", 77}}}) {
        EXPECT_EQ(server.admin("POST", QStringLiteral("/admin/orders/seed"), bad).status, 422) << bad.dump();
    }
}
