// The reports controller against the scripted loopback backend (exact queries, overlapping and
// failing fetches) and against the demo backend (real filters over seeded orders).
#include "presentation/reports/order_history_cubit.h"
#include "reports_env.h"
#include "support/demo_backend.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QUuid>
#include <QSignalSpy>
#include <QTimeZone>
#include <QUrlQuery>
#include <gtest/gtest.h>

using test::HttpFixtureServer;
using Response = HttpFixtureServer::Response;

namespace {

// The stubs and the request counts share this constant, so both name the same route. Requests are
// looked up by path alone, whatever query they carry.
const QByteArray historyPath("/api/v1/orders/history");

// Cuts the request target after the first '?' and parses the rest: "/x?page=2" gives "page=2".
// Without a '?' indexOf returns -1 and the result is an empty query rather than the path parsed as
// one.
QUrlQuery queryOf(const HttpFixtureServer::Request &request)
{
    const int at = request.target.indexOf('?');
    return QUrlQuery(at < 0 ? QString() : QString::fromUtf8(request.target.mid(at + 1)));
}

// The queries of the history requests recorded since the last clearRequests(), in the order of the
// server's list. The tests take the last entry as the newest request.
QList<QUrlQuery> historyQueries(const test::ReportsEnv &env)
{
    QList<QUrlQuery> queries;
    for (const HttpFixtureServer::Request &request : env.api.backend.requestsTo(historyPath))
        queries.append(queryOf(request));
    return queries;
}

// The demo manager on a terminal the backend has not seen.
void signIn(test::ReportsEnv &env)
{
    // A random UUID hashed to 64 hex digits gives a different fingerprint on each sign-in. It is
    // put in the context before the login below.
    env.api.context.setFingerprint(QString::fromLatin1(
        QCryptographicHash::hash(QUuid::createUuid().toByteArray(), QCryptographicHash::Sha256).toHex()));
    test::await(env.auth.login(test::DemoBackend::companyCode, test::DemoBackend::password, test::DemoBackend::manager));
}

// A failure counts as settled too, so a test that needs data checks the status or the page itself.
// It is also true before a new fetch has begun: waiting on it alone works after calls that switch
// to loading at once, but not after setSearch(), which waits for a pause first.
bool settled(const OrderHistoryCubit &cubit)
{
    return cubit.state().status != RequestStatus::loading && cubit.state().status != RequestStatus::init;
}

} // namespace

TEST(OrderHistoryCubitTest, FiltersBecomeTheQueryAndClearingRemovesThem)
{
    // Declared before the controller and so destroyed after it, since the controller works on the
    // repositories of this environment.
    test::ReportsEnv env;
    // The arguments are the first order number, the number of orders, the current page and the
    // last page: here orders 1 to 3 on page 1 of 1.
    env.api.backend.on("GET", historyPath, Response::json(200, test::historyAnswer(1, 3, 1, 1)));
    // Two of the four methods must disappear: the inactive Voucher and the one whose name is
    // blank. Both have sort order 0, so they would come first if they were kept. Cash (1) must
    // then come before Card (2), although the answer lists Card first.
    env.api.backend.on("GET", "/api/v1/payment-methods", Response::json(200, test::ApiTestEnv::envelope(R"({"paymentMethods": [
        {"id": 3, "name": "Card", "sortOrder": 2, "isActive": true},
        {"id": 4, "name": "Voucher", "sortOrder": 0, "isActive": false},
        {"id": 5, "name": "  ", "sortOrder": 0, "isActive": true},
        {"id": 1, "name": "Cash", "sortOrder": 1, "isActive": true}]})")));
    OrderHistoryCubit cubit(env.paymentMethods, env.orders);
    cubit.load();
    // The page and the payment methods come from separate requests that may finish in either
    // order, so the wait covers both.
    ASSERT_TRUE(test::waitUntil([&] { return settled(cubit) && cubit.state().paymentMethods.size() == 2; }));
    EXPECT_EQ(cubit.state().status, RequestStatus::success);
    EXPECT_EQ(cubit.state().paymentMethods[0].name, QStringLiteral("Cash"));
    EXPECT_EQ(cubit.state().paymentMethods[1].name, QStringLiteral("Card"));

    // One filter change with the full set of filters the backend must see afterwards; the name
    // marks the failing step in the output.
    struct Step
    {
        const char *name;
        std::function<void()> act;
        std::map<QString, QString> sent; // every parameter besides page and per_page
    };
    // The steps build on each other because the controller is not reset between them. "from"
    // therefore still expects payment method 3, "status" expects four parameters, and the clearing
    // steps take them away again until none is left. Moving a step changes what the later ones
    // must expect.
    const std::vector<Step> steps{
        {"payment method", [&] { cubit.setPaymentMethod(3); }, {{QStringLiteral("payment_method_id"), QStringLiteral("3")}}},
        {"from", [&] { cubit.setDateFrom(QDate(2025, 3, 7)); },
         {{QStringLiteral("payment_method_id"), QStringLiteral("3")}, {QStringLiteral("date_from"), QStringLiteral("2025-03-07")}}},
        {"to", [&] { cubit.setDateTo(QDate(2025, 3, 9)); },
         {{QStringLiteral("payment_method_id"), QStringLiteral("3")},
          {QStringLiteral("date_from"), QStringLiteral("2025-03-07")},
          {QStringLiteral("date_to"), QStringLiteral("2025-03-09")}}},
        {"status", [&] { cubit.setStatus(QStringLiteral("partially_refunded")); },
         {{QStringLiteral("payment_method_id"), QStringLiteral("3")},
          {QStringLiteral("date_from"), QStringLiteral("2025-03-07")},
          {QStringLiteral("date_to"), QStringLiteral("2025-03-09")},
          {QStringLiteral("refund_status"), QStringLiteral("partially_refunded")}}},
        {"clear from", [&] { cubit.setDateFrom(std::nullopt); },
         {{QStringLiteral("payment_method_id"), QStringLiteral("3")},
          {QStringLiteral("date_to"), QStringLiteral("2025-03-09")},
          {QStringLiteral("refund_status"), QStringLiteral("partially_refunded")}}},
        {"clear to", [&] { cubit.setDateTo(std::nullopt); },
         {{QStringLiteral("payment_method_id"), QStringLiteral("3")},
          {QStringLiteral("refund_status"), QStringLiteral("partially_refunded")}}},
        {"clear status", [&] { cubit.setStatus(std::nullopt); }, {{QStringLiteral("payment_method_id"), QStringLiteral("3")}}},
        {"clear payment method", [&] { cubit.setPaymentMethod(std::nullopt); }, {}}};
    for (const Step &step : steps) {
        // Without this the request of the step before would satisfy the wait below.
        env.api.backend.clearRequests();
        step.act();
        // Both halves are needed: the request shows that this step fetched, and the settled state
        // shows that its answer has been applied before the next step starts.
        ASSERT_TRUE(test::waitUntil([&] { return settled(cubit) && !env.api.backend.requestsTo(historyPath).isEmpty(); }))
            << step.name;
        const QUrlQuery query = historyQueries(env).constLast();
        // Changing or clearing a filter asks for the first page.
        EXPECT_EQ(query.queryItemValue(QStringLiteral("page")), QStringLiteral("1")) << step.name;
        // A map sorts its keys, so the order of parameters in the URL does not matter. Comparing
        // whole maps also catches a cleared filter that is still sent with an empty value.
        std::map<QString, QString> sent;
        for (const auto &[key, value] : query.queryItems()) {
            if (key != QLatin1String("page") && key != QLatin1String("per_page"))
                sent[key] = value;
        }
        EXPECT_EQ(sent, step.sent) << step.name;
    }
    // Dates are kept without a time of day.
    EXPECT_FALSE(cubit.state().dateFrom.has_value());
    EXPECT_FALSE(cubit.state().paymentMethodId.has_value());
}

TEST(OrderHistoryCubitTest, OnlyTheNewestFetchApplies)
{
    test::ReportsEnv env;
    // The Cash filter answers late; the Card one at once.
    env.api.backend.setFallback([](const HttpFixtureServer::Request &request) {
        // Both fetches go to the same path, so the answer is chosen by the query and not by the
        // order of arrival.
        const QUrlQuery query = queryOf(request);
        // The fallback sees requests to other routes as well, so the payment methods get a valid
        // empty list.
        if (request.path() == "/api/v1/payment-methods")
            return Response::json(200, test::ApiTestEnv::envelope(R"({"paymentMethods": []})"));
        if (query.queryItemValue(QStringLiteral("payment_method_id")) == QLatin1String("1")) {
            Response slow = Response::json(200, test::historyAnswer(100, 2, 1, 1));
            // Long enough for the answer to the second filter to arrive first.
            slow.delay = std::chrono::milliseconds(300);
            return slow;
        }
        if (query.queryItemValue(QStringLiteral("search")) == QLatin1String("marker")) {
            Response marker = Response::json(200, test::historyAnswer(900, 1, 1, 1));
            // Sent after the slow request and held 600 ms longer than it (900 against 300), so its
            // return marks the point where the slow answer is already in.
            marker.delay = std::chrono::milliseconds(900);
            return marker;
        }
        // Four orders from number 200, against two from number 100 in the slow answer: the size
        // and the first order number both tell which one was applied.
        return Response::json(200, test::historyAnswer(200, 4, 1, 1));
    });
    OrderHistoryCubit cubit(env.paymentMethods, env.orders);
    cubit.setPaymentMethod(1);
    // Called without waiting, so the first fetch is still open when this one replaces it.
    cubit.setPaymentMethod(2);
    ASSERT_TRUE(test::waitUntil([&] { return settled(cubit); }));
    ASSERT_EQ(cubit.state().pageData->orders.size(), 4);
    // A request sent after the slow one and answered well after it: once it is back, the slow answer
    // has arrived too, and it must have been dropped.
    test::await(env.orders.getOrderHistory(1, QStringLiteral("marker"), std::nullopt, std::nullopt, std::nullopt, std::nullopt));
    // Two filter fetches and the marker. The first request did reach the backend, so the
    // controller dropped its answer rather than skipping the request.
    EXPECT_EQ(env.api.backend.requestsTo(historyPath).size(), 3);
    EXPECT_EQ(cubit.state().status, RequestStatus::success);
    EXPECT_EQ(cubit.state().pageData->orders.size(), 4);
    // The marker went straight to the repository, so its order 900 must not show up in the
    // controller either.
    EXPECT_EQ(cubit.state().pageData->orders.front().orderNumber, QStringLiteral("ORD-2026-000200"));
    EXPECT_EQ(cubit.state().paymentMethodId, 2);
}

TEST(OrderHistoryCubitTest, TypingFetchesOnceAfterThePauseWithTheTrimmedText)
{
    test::ReportsEnv env;
    env.api.backend.on("GET", historyPath, Response::json(200, test::historyAnswer(1, 2, 1, 1)));
    OrderHistoryCubit cubit(env.paymentMethods, env.orders);
    // The loop sets five texts without returning to the event loop, so no timer can fire between
    // them and the pause starts after the last one.
    for (const QString &text : {QStringLiteral(" l"), QStringLiteral(" la"), QStringLiteral(" lat"), QStringLiteral(" latt"),
                                QStringLiteral(" latte ")})
        cubit.setSearch(text);
    // The state keeps the text as typed, so the spaces do not vanish under the user's cursor;
    // trimming happens for the query.
    EXPECT_EQ(cubit.state().search, QStringLiteral(" latte "));
    EXPECT_EQ(cubit.state().status, RequestStatus::init) << "nothing is fetched while typing";
    // The status is still init here, so this wait ends when the fetch after the pause has been
    // answered.
    ASSERT_TRUE(test::waitUntil([&] { return settled(cubit); }));
    // One more round of the loop's pending work, then count.
    test::await(env.orders.getOrderHistory(1, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
    const QList<QUrlQuery> queries = historyQueries(env);
    ASSERT_EQ(queries.size(), 2); // the debounced one and the one above
    // The fetch after the pause went out before the direct one, so it is the first entry.
    EXPECT_EQ(queries[0].queryItemValue(QStringLiteral("search")), QStringLiteral("latte"));

    // A blank search sends no parameter.
    env.api.backend.clearRequests();
    cubit.setSearch(QStringLiteral("   "));
    // The status is still success from the fetch before until the pause is over, so settled()
    // alone would pass at once. The recorded request shows that the new fetch has started.
    ASSERT_TRUE(test::waitUntil([&] { return !env.api.backend.requestsTo(historyPath).isEmpty() && settled(cubit); }));
    EXPECT_FALSE(historyQueries(env).constFirst().hasQueryItem(QStringLiteral("search")));
}

TEST(OrderHistoryCubitTest, PagesStayInRangeAndFailuresKeepThePage)
{
    test::ReportsEnv env;
    // The answers are handed out in order, one per history request: 15 orders on page 1, the other
    // 5 of 20 on page 2, then an error. An extra fetch would shift the sequence and break the
    // checks below.
    env.api.backend.onSequence("GET", historyPath,
                               {Response::json(200, test::historyAnswer(1, 15, 1, 2, 20)),
                                Response::json(200, test::historyAnswer(16, 5, 2, 2, 20)),
                                Response::json(503, R"({"success": false, "message": "Reports are resting."})")});
    OrderHistoryCubit cubit(env.paymentMethods, env.orders);
    cubit.load();
    ASSERT_TRUE(test::waitUntil([&] { return settled(cubit); }));
    EXPECT_EQ(cubit.state().lastPage, 2);

    // Created after the first page has settled, so it counts what the two calls below cause and
    // nothing from the load.
    QSignalSpy states(&cubit, &OrderHistoryCubit::stateChanged);
    cubit.goToPage(0);
    cubit.goToPage(3);
    EXPECT_EQ(states.count(), 0) << "pages outside 1…last fetch nothing";
    cubit.goToPage(2);
    // The status and the page number change at once, while the orders of page 1 stay in pageData
    // until the answer arrives.
    EXPECT_EQ(cubit.state().status, RequestStatus::loading);
    EXPECT_EQ(cubit.state().page, 2);
    ASSERT_TRUE(test::waitUntil([&] { return settled(cubit); }));
    // The count falls from 15 to 5, which shows that page 2 was applied.
    EXPECT_EQ(cubit.state().pageData->orders.size(), 5);

    // A valid page number, so the fetch does go out and takes the third answer, the 503.
    cubit.goToPage(1);
    ASSERT_TRUE(test::waitUntil([&] { return settled(cubit); }));
    EXPECT_EQ(cubit.state().status, RequestStatus::failure);
    EXPECT_EQ(cubit.state().errorMessage, QStringLiteral("Reports are resting."));
    // An assertion and not an expectation, because the next line reads the value.
    ASSERT_TRUE(cubit.state().pageData.has_value());
    // Page 1 was asked for and failed, so the data must still be that of page 2.
    EXPECT_EQ(cubit.state().pageData->currentPage, 2) << "the page on screen stays";
}

TEST(OrderHistoryCubitTest, ClosedControllerDropsWhatArrivesAndIgnoresFilters)
{
    test::ReportsEnv env;
    Response slow = Response::json(200, test::historyAnswer(1, 2, 1, 1));
    // Late enough for close() to run while the request is still open.
    slow.delay = std::chrono::milliseconds(200);
    // A later request answered well after the first: once it is back, the first answer was dropped.
    Response later = Response::json(200, test::historyAnswer(1, 1, 1, 1));
    // Half a second longer than the first answer (700 ms against 200).
    later.delay = std::chrono::milliseconds(700);
    // The load must be the first request to get the slow answer; the direct repository call at the
    // end takes the second.
    env.api.backend.onSequence("GET", historyPath, {slow, later});
    OrderHistoryCubit cubit(env.paymentMethods, env.orders);
    cubit.load();
    // Leaves a search waiting for its pause when the controller closes, so close() has to cancel
    // that as well as the open fetch.
    cubit.setSearch(QStringLiteral("abc"));
    cubit.close();
    // Created after close(), so the state changes of load() and setSearch() are not counted.
    QSignalSpy states(&cubit, &OrderHistoryCubit::stateChanged);
    cubit.setStatus(QStringLiteral("fully_refunded"));
    cubit.goToPage(1);
    test::await(env.orders.getOrderHistory(1, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
    EXPECT_EQ(states.count(), 0);
    // The status stays as it was at the moment of closing; success here would mean the late answer
    // had been applied.
    EXPECT_EQ(cubit.state().status, RequestStatus::loading);
    // The two are the load and the direct call above.
    EXPECT_EQ(env.api.backend.requestsTo(historyPath).size(), 2) << "neither the search nor the filter fetched";
}

// Real filters over orders the demo backend seeded: 40 orders over today and yesterday (UTC), paid
// with Cash, Card and Mobile Wallet in turn.
class OrderHistoryDemoTest : public ::testing::Test
{
protected:
    // Starting and seeding the backend happens once for the suite. The totals below depend on
    // exactly these 40 orders, so a test added here must not create or refund any.
    static void SetUpTestSuite()
    {
        backend = new test::DemoBackend;
        backend->admin("/admin/orders/seed", R"({"count": 40, "days": 2})");
    }
    static void TearDownTestSuite()
    {
        delete backend;
        // Cleared so that no dangling pointer is left after the suite.
        backend = nullptr;
    }
    static test::DemoBackend *backend;
};
test::DemoBackend *OrderHistoryDemoTest::backend = nullptr;

TEST_F(OrderHistoryDemoTest, PaymentAndDateFiltersNarrowTheSeededOrders)
{
    test::ReportsEnv env(backend->baseUrl());
    // Must come before load(), whose requests need the signed-in session.
    signIn(env);
    OrderHistoryCubit cubit(env.paymentMethods, env.orders);
    cubit.load();
    // The demo backend is a real server, so the wait allows ten seconds.
    ASSERT_TRUE(test::waitUntil([&] { return settled(cubit) && !cubit.state().paymentMethods.isEmpty(); }, std::chrono::seconds(10)));
    ASSERT_EQ(cubit.state().status, RequestStatus::success) << cubit.state().errorMessage.value_or(QString()).toStdString();
    QStringList names;
    for (const PaymentMethodEntity &method : cubit.state().paymentMethods)
        names << method.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("Cash"), QStringLiteral("Card"), QStringLiteral("Mobile Wallet")}));
    EXPECT_EQ(cubit.state().pageData->summary.totalOrders, 40);
    // 40 orders at 15 per page make two full pages and one of 10.
    EXPECT_EQ(cubit.state().lastPage, 3);
    EXPECT_EQ(cubit.state().pageData->orders.size(), 15);

    // Runs the setters, waits for the answer and returns the new total. It relies on the setters
    // switching to loading at once; otherwise the wait would pass on the old page and return the
    // old total.
    const auto apply = [&](const std::function<void()> &act) {
        act();
        EXPECT_TRUE(test::waitUntil([&] { return settled(cubit); }, std::chrono::seconds(10)));
        return cubit.state().pageData->summary.totalOrders;
    };
    // The seeded days are UTC days. The local date could be a day off near midnight and change the
    // counts.
    const QDate today = QDateTime::currentDateTimeUtc().date();
    // Three methods in turn over 40 orders give Cash 14 and Card and Mobile Wallet 13 each, as 40
    // = 13 × 3 + 1.
    EXPECT_EQ(apply([&] { cubit.setPaymentMethod(2); }), 13);
    EXPECT_EQ(apply([&] { cubit.setDateFrom(today); }), 6) << "Card orders of today";
    EXPECT_EQ(apply([&] { cubit.setDateTo(today); }), 6);
    // The other 7 of the 13 Card orders. The first setter starts a fetch for yesterday to today,
    // and the second replaces it with yesterday alone; the total must come from the second.
    EXPECT_EQ(apply([&] { cubit.setDateFrom(today.addDays(-1)); cubit.setDateTo(today.addDays(-1)); }), 7);
    // Seven orders fit on one page of 15.
    EXPECT_EQ(cubit.state().lastPage, 1);
    // No match is a successful empty page, not a failure, so pageData is still there to read.
    EXPECT_EQ(apply([&] { cubit.setStatus(QStringLiteral("fully_refunded")); }), 0);
    EXPECT_TRUE(cubit.state().pageData->orders.isEmpty());
    // Four changes in a row start overlapping fetches. The total of 40 shows that the last one,
    // without filters, is the one that stays.
    EXPECT_EQ(apply([&] {
                  cubit.setStatus(std::nullopt);
                  cubit.setPaymentMethod(std::nullopt);
                  cubit.setDateFrom(std::nullopt);
                  cubit.setDateTo(std::nullopt);
              }),
              40);
}
