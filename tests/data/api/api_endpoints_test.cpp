/*
 * Runs the client's API groups against an HTTP fixture server and compares the method, the target
 * and, for two calls, the body that arrive there with literal values. The path builders in
 * ApiEndpoints are also called directly, which checks query order and escaping without a
 * connection. Those builders return paths without the /api/v1 prefix while the recorded targets
 * carry it, so the two kinds of expectation differ by that prefix. Requests are recorded in order
 * of arrival, so a check that reads them by index has to start from an empty list.
 */
#include "support/api_test_env.h"

#include "data/core/api/api_endpoints.h"

#include <gtest/gtest.h>

#include <functional>

using test::ApiTestEnv;
using test::HttpFixtureServer;

namespace {

TEST(ApiEndpointsTest, EveryOperationUsesItsMethodAndPath)
{
    ApiTestEnv env;
    // One success answer for all routes keeps the test on what is sent; the awaited results are
    // dropped.
    env.backend.setFallback([](const HttpFixtureServer::Request &) {
        return HttpFixtureServer::Response::json(200, R"({"success":true,"data":{}})");
    });
    ApiClientProvider &p = *env.provider;

    struct Call
    {
        std::function<void()> run;
        const char *method;
        const char *target;
    };
    // Targets include the query string. A default history query still sends page=1 and
    // per_page=15, a null cursor adds no query to the incoming list, and placing a call center
    // order shares the bulk endpoint with placeOrdersBulk.
    const Call calls[] = {
        {[&] { test::await(p.authApi().desktopLogin({})); }, "POST", "/api/v1/auth/login/desktop"},
        {[&] { test::await(p.authApi().logout()); }, "POST", "/api/v1/auth/logout"},
        {[&] { test::await(p.authApi().getPermissions()); }, "GET", "/api/v1/permissions"},
        {[&] { test::await(p.authApi().getActiveBranches()); }, "GET", "/api/v1/branches/active"},
        {[&] { test::await(p.authApi().registerDevice({})); }, "POST", "/api/v1/auth/devices/register"},
        {[&] { test::await(p.systemApi().getConfiguration()); }, "GET", "/api/v1/system/configuration"},
        {[&] { test::await(p.syncApi().syncCatalog(Json::object())); }, "POST", "/api/v1/sync/catalog"},
        {[&] { test::await(p.syncApi().syncFavorites(Json::object())); }, "POST", "/api/v1/sync/favorites"},
        {[&] { test::await(p.channelsApi().getChannels()); }, "GET", "/api/v1/channels"},
        {[&] { test::await(p.discountsApi().getDiscounts()); }, "GET", "/api/v1/discounts"},
        {[&] { test::await(p.paymentMethodsApi().getPaymentMethods()); }, "GET", "/api/v1/payment-methods"},
        {[&] { test::await(p.ordersApi().placeOrdersBulk(Json::object())); }, "POST", "/api/v1/orders/bulk"},
        {[&] { test::await(p.ordersApi().getOrderHistory({})); }, "GET", "/api/v1/orders/history?page=1&per_page=15"},
        {[&] { test::await(p.ordersApi().getRefundableItems(QStringLiteral("55"))); }, "GET", "/api/v1/orders/55/refundable-items"},
        {[&] { test::await(p.ordersApi().recordRefund(QStringLiteral("55"), Json::object())); }, "POST", "/api/v1/orders/55/refunds"},
        {[&] { test::await(p.printersApi().getPrinters()); }, "GET", "/api/v1/printers"},
        {[&] { test::await(p.callCenterApi().getRealtimeSettings()); }, "GET", "/api/v1/call-center/realtime"},
        {[&] { test::await(p.callCenterApi().getIncoming(QString())); }, "GET", "/api/v1/call-center-orders/incoming"},
        {[&] { test::await(p.callCenterApi().getOrder(QStringLiteral("cc-9"))); }, "GET", "/api/v1/call-center-orders/cc-9"},
        {[&] { test::await(p.callCenterApi().acceptOrder(QStringLiteral("cc-9"), 4)); }, "POST", "/api/v1/call-center-orders/cc-9/accept"},
        {[&] { test::await(p.callCenterApi().rejectOrder(QStringLiteral("cc-9"), QStringLiteral("busy"))); }, "POST", "/api/v1/call-center-orders/cc-9/reject"},
        {[&] { test::await(p.callCenterApi().placeOrder(QStringLiteral("k"), CallCenterOrderEntity{}, 1)); }, "POST", "/api/v1/orders/bulk"},
    };
    for (const Call &call : calls) {
        env.backend.clearRequests();
        call.run();
        // Stops the test before index 0 is read from an empty list, and also fails if a single
        // call sends a second request.
        ASSERT_EQ(env.backend.requests().size(), 1) << call.target;
        EXPECT_EQ(env.backend.requests()[0].method, QByteArray(call.method)) << call.target;
        EXPECT_EQ(env.backend.requests()[0].target, QByteArray(call.target));
    }

    env.backend.clearRequests();
    test::await(p.callCenterApi().acceptOrder(QStringLiteral("cc-9"), 4));
    test::await(p.callCenterApi().rejectOrder(QStringLiteral("cc-9"), QStringLiteral("Out of stock")));
    ASSERT_EQ(env.backend.requests().size(), 2);
    // Bodies are compared byte for byte, so the key names, the unquoted number 4 and the compact
    // form without spaces all count.
    EXPECT_EQ(env.backend.requests()[0].body, QByteArray(R"({"version":4})"));
    EXPECT_EQ(env.backend.requests()[1].body, QByteArray(R"({"reason":"Out of stock"})"));
}

TEST(ApiEndpointsTest, HistoryQueryListsTheSetFiltersInOrder)
{
    OrderHistoryQuery query;
    query.page = 2;
    // Filters left unset add no parameter, while per_page is sent with its default of 15.
    EXPECT_EQ(ApiEndpoints::orderHistory(query), QStringLiteral("/orders/history?page=2&per_page=15"));

    query.search = QStringLiteral("  pizza & co  ");
    query.refundStatus = QStringLiteral("partially_refunded");
    query.paymentMethodId = 3;
    query.dateFrom = QDate(2024, 5, 1);
    query.dateTo = QDate(2024, 5, 31);
    // The search text is trimmed and then form-encoded: "  pizza & co  " becomes "pizza & co" and
    // then pizza+%26+co. A bare & would end the value and start another parameter. The order of
    // the parameters is fixed by the expected string, not by the order of assignment above.
    EXPECT_EQ(ApiEndpoints::orderHistory(query),
              QStringLiteral("/orders/history?page=2&per_page=15&search=pizza+%26+co&refund_status=partially_refunded"
                             "&payment_method_id=3&date_from=2024-05-01&date_to=2024-05-31"));

    // Text made of spaces trims to nothing and drops the parameter, just as a reset filter does.
    // dateFrom stays set to show that one date bound works without the other.
    query.search = QStringLiteral("   ");
    query.refundStatus.reset();
    query.paymentMethodId.reset();
    query.dateTo.reset();
    EXPECT_EQ(ApiEndpoints::orderHistory(query), QStringLiteral("/orders/history?page=2&per_page=15&date_from=2024-05-01"));
}

TEST(ApiEndpointsTest, EncodesRefundReferencesCursorsAndCallCenterIds)
{
    // A slash inside a reference has to become %2F, or it would split the reference into two path
    // segments. Spaces in a path become %20, unlike the + used for the search filter.
    EXPECT_EQ(ApiEndpoints::refundableItems(QStringLiteral("A/1 2")), QStringLiteral("/orders/A%2F1%202/refundable-items"));
    EXPECT_EQ(ApiEndpoints::refunds(QStringLiteral("ORD-7")), QStringLiteral("/orders/ORD-7/refunds"));
    EXPECT_EQ(ApiEndpoints::callCenterOrder(QStringLiteral("a b")), QStringLiteral("/call-center-orders/a%20b"));
    // The + of the time zone offset has to travel as %2B, because form decoding reads a bare + as
    // a space and would spoil the timestamp.
    EXPECT_EQ(ApiEndpoints::callCenterIncomingSince(QStringLiteral("2024-05-01T09:30:12+03:00")),
              QStringLiteral("/call-center-orders/incoming?updated_since=2024-05-01T09%3A30%3A12%2B03%3A00"));
    EXPECT_EQ(ApiEndpoints::callCenterIncomingSince(QString()), QStringLiteral("/call-center-orders/incoming"));

    ApiTestEnv env;
    env.backend.setFallback([](const HttpFixtureServer::Request &) {
        return HttpFixtureServer::Response::json(200, R"({"success":true,"data":{}})");
    });
    // Sends the same two values through the client, since a later URL step could still decode %2F
    // or escape its percent sign again as %25.
    test::await(env.provider->ordersApi().getRefundableItems(QStringLiteral("A/1 2")));
    test::await(env.provider->callCenterApi().getIncoming(QStringLiteral("2024-05-01T09:30:12+03:00")));
    ASSERT_EQ(env.backend.requests().size(), 2);
    EXPECT_EQ(env.backend.requests()[0].target, QByteArray("/api/v1/orders/A%2F1%202/refundable-items"));
    EXPECT_EQ(env.backend.requests()[1].target,
              QByteArray("/api/v1/call-center-orders/incoming?updated_since=2024-05-01T09%3A30%3A12%2B03%3A00"));
}

} // namespace
