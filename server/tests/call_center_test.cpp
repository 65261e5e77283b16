/*
 * Tests the call-center orders as a branch terminal sees them: listing, accepting, rejecting,
 * moving, placing and the simulator. Requests through get() and post() act as the signed-in
 * terminal, while admin() plays the call center that changes orders behind its back. Two ideas run
 * through the tests: an order's version grows with each change, so an outdated accept is refused,
 * and serverTime from one listing is the cursor for the next.
 */
#include "support/test_server.h"

#include <gtest/gtest.h>

using namespace vds;
using namespace vds::test;

namespace {

// Without a cursor this asks for the full list, with one only for later changes. The cursor is
// percent-encoded because a plus sign in a query may be read as a space. A wrong status is
// recorded as a failure, but the test goes on.
Json incoming(TestServer &server, const QString &since = {})
{
    const Reply reply = server.get(since.isEmpty() ? QStringLiteral("/call-center-orders/incoming")
                                                   : QStringLiteral("/call-center-orders/incoming?updated_since=")
                                                         + QString::fromLatin1(QUrl::toPercentEncoding(since)));
    EXPECT_EQ(reply.status, 200) << reply.raw.toStdString();
    return reply.data();
}

// Gives an empty id when no order is pending.
QString firstPending(const Json &page)
{
    for (const Json &order : page["orders"]) {
        if (order["status"] == "pending") {
            return fromStd(order["id"].get<std::string>());
        }
    }
    return {};
}

}  // namespace

TEST(ServerCallCenter, IncomingListsTheBranchOrdersWithTheirShape)
{
    TestServer server;
    server.signIn();
    const Json page = incoming(server);
    ASSERT_EQ(page["orders"].size(), 3u);
    EXPECT_FALSE(page["serverTime"].get<std::string>().empty());
    for (const Json &order : page["orders"]) {
        EXPECT_EQ(order["branchId"], 1);
        EXPECT_TRUE(order["status"] == "pending" || order["status"] == "accepted");
        EXPECT_GE(order["version"].get<int>(), 1);
        EXPECT_TRUE(order["customer"]["name"].is_string());
        EXPECT_TRUE(order["items"].is_array());
        EXPECT_TRUE(order["channelId"].is_number_integer());
        EXPECT_TRUE(order["sentAt"].is_string());
    }
    // A terminal of branch 2 gets that branch's single order, not the three of branch 1.
    server.signIn(QStringLiteral("cashier"), QStringLiteral("fp-airport"), 2);
    EXPECT_EQ(incoming(server)["orders"].size(), 1u);
    // A cursor that is not a time is refused rather than ignored.
    EXPECT_EQ(server.get(QStringLiteral("/call-center-orders/incoming?updated_since=soon")).status, 422);
}

// Follows one order through its versions. Starting at 1, the admin update makes it 2, accepting
// with 1 is refused and changes nothing, and accepting with 2 makes it 3.
TEST(ServerCallCenter, VersionsGrowAndStaleAcceptsConflict)
{
    TestServer server;
    server.signIn();
    const QString id = firstPending(incoming(server));
    ASSERT_FALSE(id.isEmpty());
    const Json before = server.get(QStringLiteral("/call-center-orders/") + id).data();
    const int version = before["version"].get<int>();

    const Reply updated = server.admin("POST", QStringLiteral("/admin/call-center/orders/%1/update").arg(id));
    ASSERT_EQ(updated.status, 200);
    EXPECT_EQ(updated.data()["version"], version + 1);

    const Reply stale = server.post(QStringLiteral("/call-center-orders/%1/accept").arg(id), Json{{"version", version}});
    EXPECT_EQ(stale.status, 409);
    // The conflict answer carries the current order, so the client can show it and retry with the
    // right version.
    EXPECT_EQ(stale.json["data"]["status"], "pending");
    EXPECT_EQ(stale.json["data"]["version"], version + 1);
    EXPECT_FALSE(stale.message().empty());

    const Reply accepted = server.post(QStringLiteral("/call-center-orders/%1/accept").arg(id), Json{{"version", version + 1}});
    ASSERT_EQ(accepted.status, 200);
    EXPECT_EQ(accepted.data()["status"], "accepted");
    EXPECT_EQ(accepted.data()["version"], version + 2);
    // The version is current here, so the refusal comes from the status alone.
    EXPECT_EQ(server.post(QStringLiteral("/call-center-orders/%1/accept").arg(id), Json{{"version", version + 2}}).status,
              409)
        << "only a pending order can be accepted";

    // A reason of spaces is refused and leaves the order as it was. The next call then rejects it,
    // which shows that an accepted order can still be rejected, and without sending a version.
    EXPECT_EQ(server.post(QStringLiteral("/call-center-orders/%1/reject").arg(id), Json{{"reason", "  "}}).status, 422);
    const Reply rejected = server.post(QStringLiteral("/call-center-orders/%1/reject").arg(id), Json{{"reason", "Closed"}});
    ASSERT_EQ(rejected.status, 200);
    EXPECT_EQ(rejected.data()["status"], "rejected");
    EXPECT_EQ(rejected.data()["cancelReason"], "Closed");
    // The order is rejected by now, yet the missing version is reported first: 422, not 409.
    EXPECT_EQ(server.post(QStringLiteral("/call-center-orders/%1/accept").arg(id), Json::object()).status, 422);
}

TEST(ServerCallCenter, AnOrderMovedAwayIsNotFoundAndTheCursorReportsIt)
{
    TestServer server;
    server.signIn();
    const Json page = incoming(server);
    const QString cursor = fromStd(page["serverTime"].get<std::string>());
    const QString id = firstPending(page);
    // Nothing changed since the first listing, so orders already delivered are not sent again.
    EXPECT_TRUE(incoming(server, cursor)["orders"].empty());

    ASSERT_EQ(server.admin("POST", QStringLiteral("/admin/call-center/orders/%1/move").arg(id), Json{{"branchId", 2}}).status,
              200);
    EXPECT_EQ(server.get(QStringLiteral("/call-center-orders/") + id).status, 404);
    // Version 99 would not match either. The 404 shows that the branch is checked before the
    // version.
    EXPECT_EQ(server.post(QStringLiteral("/call-center-orders/%1/accept").arg(id), Json{{"version", 99}}).status, 404);
    EXPECT_EQ(server.get(QStringLiteral("/call-center-orders/cc-nope")).status, 404);

    const Reply created = server.admin("POST", QStringLiteral("/admin/call-center/orders"), Json{{"branchId", 1}});
    ASSERT_EQ(created.status, 201);
    const Json changes = incoming(server, cursor);
    // Changes come oldest first: the moved order, then the new one.
    ASSERT_EQ(changes["orders"].size(), 2u);
    EXPECT_EQ(changes["orders"][0]["id"], toStd(id));
    EXPECT_EQ(changes["orders"][0]["branchId"], 2) << "the branch learns where it went";
    EXPECT_EQ(changes["orders"][1]["id"], created.data()["id"]);
    // The new cursor lies past both changes.
    EXPECT_TRUE(incoming(server, fromStd(changes["serverTime"].get<std::string>()))["orders"].empty());
}

TEST(ServerCallCenter, PlacingThroughTheBulkEndpoint)
{
    TestServer server;
    server.signIn();
    const QString id = firstPending(incoming(server));
    Json element = orderElement(QStringLiteral("cc-place-1"));
    element["call_center_order_id"] = toStd(id);
    // A call-center order can be placed without its own placing time.
    element.erase("placed_at");
    const Reply placed = server.post(QStringLiteral("/orders/bulk"), Json{{"orders", {element}}});
    ASSERT_EQ(placed.status, 200);
    const Json result = placed.data()["results"][0];
    // The bulk request answers 200 as a whole, so each element's own result has to be checked.
    ASSERT_TRUE(result["success"].get<bool>()) << result.dump();
    EXPECT_EQ(result["order"]["callCenterOrderId"], toStd(id));
    // The order went from pending to placed with no accept call in between.
    EXPECT_EQ(server.get(QStringLiteral("/call-center-orders/") + id).data()["status"], "placed");

    // Retrying with the same key answers the same order; a new key cannot place it twice.
    const Json replay = server.post(QStringLiteral("/orders/bulk"), Json{{"orders", {element}}}).data()["results"][0];
    EXPECT_EQ(replay["order"]["id"], result["order"]["id"]);
    element["idempotency_key"] = "cc-place-2";
    const Json twice = server.post(QStringLiteral("/orders/bulk"), Json{{"orders", {element}}}).data()["results"][0];
    EXPECT_FALSE(twice["success"].get<bool>());
    EXPECT_EQ(twice["status"], 409);
    // Takes a new key again, so that the answer depends on the unknown order id and not on a
    // replay.
    element["call_center_order_id"] = "cc-unknown";
    element["idempotency_key"] = "cc-place-3";
    EXPECT_EQ(server.post(QStringLiteral("/orders/bulk"), Json{{"orders", {element}}}).data()["results"][0]["status"], 404);
}

// Watches the sum of all versions straight in the database, which grows when the simulator changes
// an order.
TEST(ServerCallCenter, SimulatorChangesOrdersOnItsTimer)
{
    TestServer server([](ServerOptions &o) { o.simulatorIntervalMs = 20; });
    server.signIn();
    const auto versions = [&server] {
        return server.server().database().db().execAndGet("SELECT SUM(version) FROM call_center_orders").getInt();
    };
    const int start = versions();
    // At 20 ms a tick, five steps need about 100 ms if each tick makes one change. The 5 seconds
    // only leave room for a slow machine.
    EXPECT_TRUE(waitUntil([&] { return versions() >= start + 5; }, 5000));
    ASSERT_EQ(server.admin("POST", QStringLiteral("/admin/call-center/simulator"), Json{{"intervalMs", 0}}).status, 200);
    const int stopped = versions();
    // The condition is never true, so this simply lets 200 ms pass, time for ten ticks if the
    // timer were still running.
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(versions(), stopped);
}
