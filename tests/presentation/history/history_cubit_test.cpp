// The history controller over the real orders repository and a scripted loopback backend.
#include "support/api_test_env.h"
#include "support/print_qstring.h"
#include "support/temp_dir.h"

#include "data/core/database/app_database.h"
#include "data/datasources/api_orders_remote_data_source.h"
#include "data/datasources/sqlite_order_invoices_local_data_source.h"
#include "data/datasources/sqlite_pending_orders_local_data_source.h"
#include "data/repositories/orders_repository_impl.h"
#include "presentation/history/history_cubit.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <ostream>

using test::ApiTestEnv;
using Response = test::HttpFixtureServer::Response;

namespace {

// The refund paths carry the order's id, while the cubit is addressed by order number: N1 on the
// page leads to /orders/1/. Mixing up the two would miss these scripted answers.
const QByteArray historyPath = "/api/v1/orders/history";
const QByteArray refundablePath = "/api/v1/orders/1/refundable-items";
const QByteArray refundsPath = "/api/v1/orders/1/refunds";

// Order N1 (id 1, paid with method 4) and order N2 (id 2, not refundable).
QByteArray page(const QByteArray &firstTotal = "9.000", const QByteArray &refundStatus = "not_refunded")
{
    // The envelope helper returns a closed JSON object. Chopping its last character removes that
    // closing brace, so the page counters can be added beside the data before the object is closed
    // again. The last page of 2 is the upper bound that the paging checks run into.
    return ApiTestEnv::envelope(R"({"summary":{"totalOrders":2},"orders":[
        {"orderNumber":"N1","orderId":"1","status":"completed","paymentMethodId":4,"totalPrice":")" + firstTotal
                                + R"(","refundStatus":")" + refundStatus + R"(","canRefund":true,"totalItems":3},
        {"orderNumber":"N2","orderId":"2","status":"cancelled","totalPrice":"1.000","canRefund":false,"totalItems":1}]})")
               .chopped(1)
           + R"(,"meta":{"currentPage":1,"lastPage":2}})";
}

// Lines 11, 12 and 13 with 2, 0 and 1.5 left.
const QByteArray refundableLines = ApiTestEnv::envelope(R"({"order":{"refundableAmount":"6.000"},"items":[
    {"orderItemId":11,"productName":"Tea","quantity":2,"remainingQuantity":2},
    {"orderItemId":12,"productName":"Cake","quantity":1,"remainingQuantity":0},
    {"orderItemId":13,"productName":"Soup","quantity":1.5,"remainingQuantity":1.5}]})");
// The answer carries no amounts, so whatever the tests see afterwards must come from the page and
// the lines being read again.
const QByteArray refundRecorded = ApiTestEnv::envelope(R"({"refund":{"id":1}})");

struct HistoryFixture
{
    // These are the normal answers for the three paths; a test replaces one of them by scripting
    // the same method and path again.
    HistoryFixture()
    {
        env.backend.on("GET", historyPath, Response::json(200, page()));
        env.backend.on("GET", refundablePath, Response::json(200, refundableLines));
        env.backend.on("POST", refundsPath, Response::json(200, refundRecorded));
    }

    // A loaded first page with N1 unfolded and its lines held.
    void loadAndUnfold()
    {
        // The ASSERT macros return from the function they stand in, so this helper has to return
        // void, and a failure here ends the helper and not the test that called it.
        test::await(cubit.load());
        ASSERT_EQ(cubit.state().status, RequestStatus::success);
        test::await(cubit.toggleOrder(QStringLiteral("N1")));
        ASSERT_NE(cubit.state().refundableOf(QStringLiteral("N1")), nullptr);
    }

    // The bodies come in the order the backend received them, so the index of a body is the number
    // of the attempt.
    QList<Json> refundBodies() const
    {
        QList<Json> bodies;
        for (const auto &request : env.backend.requestsTo(refundsPath))
            bodies.append(JsonRead::parse(request.body));
        return bodies;
    }

    // The order of these members matters. The database needs the folder, the repository needs the
    // environment and the database, and the cubit needs the repository; they are built from top to
    // bottom and destroyed the other way round, so nothing outlives what it refers to.
    ApiTestEnv env;
    TestTempDir dir;
    AppDatabase database{dir.path()};
    OrdersRepositoryImpl repository{std::make_shared<ApiOrdersRemoteDataSource>(env.provider->ordersApi()),
                                    std::make_shared<SqlitePendingOrdersLocalDataSource>(database),
                                    std::make_shared<SqliteOrderInvoicesLocalDataSource>(database), [] { return true; }};
    HistoryCubit cubit{repository};
};

// Each scripted page has a different first total, and that figure tells which answer the state was
// built from.
TEST(HistoryCubitTest, OnlyTheNewestFetchAppliesAndFailuresKeepThePage)
{
    HistoryFixture f;
    // The first answer arrives after the second: it is dropped.
    f.env.backend.onSequence("GET", historyPath,
                             {[] {
                                  // This answer belongs to the first fetch and is held back for
                                  // 300 ms, long enough for the second one to overtake it.
                                  Response slow = Response::json(200, page("1.000"));
                                  slow.delay = std::chrono::milliseconds(300);
                                  return slow;
                              }(),
                              Response::json(200, page("2.000"))});
    // A QCoro task starts running when it is called, so both fetches are under way before either
    // is awaited.
    QCoro::Task<> first = f.cubit.load();
    QCoro::Task<> second = f.cubit.setStatus(QStringLiteral("partially_refunded"));
    // The newer fetch is awaited first and the slow one after it, which gives the late answer its
    // chance to overwrite the state before the checks.
    test::await(std::move(second));
    test::await(std::move(first));
    // Both requests really went out, so the missing "1.000" means an answer was dropped and not
    // that a fetch was skipped.
    ASSERT_EQ(f.env.backend.requestsTo(historyPath).size(), 2);
    EXPECT_EQ(f.cubit.state().status, RequestStatus::success);
    EXPECT_EQ(f.cubit.state().pageData->orders.at(0).totalPrice, QStringLiteral("2.000"));
    EXPECT_EQ(f.cubit.state().filterStatus, QStringLiteral("partially_refunded"));
    EXPECT_EQ(f.cubit.state().lastPage, 2);
    // The chosen status travels with the request, and changing the filter asks for page 1.
    EXPECT_EQ(f.env.backend.requestsTo(historyPath).last().target,
              QByteArray("/api/v1/orders/history?page=1&per_page=15&refund_status=partially_refunded"));

    // A lost connection has a status of its own and no message. A server error and a 200 answer
    // with success set to false both count as failures and pass on the backend's message.
    const struct
    {
        const char *name;
        Response answer;
        RequestStatus status;
        std::optional<QString> message;
    } failures[] = {
        {"connection dropped", [] { Response r; r.dropConnection = true; return r; }(), RequestStatus::noInternet, std::nullopt},
        {"server error", Response::json(500, R"({"success":false,"message":"Down for maintenance"})"),
         RequestStatus::failure, QStringLiteral("Down for maintenance")},
        {"refused envelope", Response::json(200, R"({"success":false,"message":"Nope"})"), RequestStatus::failure,
         QStringLiteral("Nope")},
    };
    for (const auto &c : failures) {
        f.env.backend.on("GET", historyPath, c.answer);
        // The page number moves to 2 even though the fetch fails, while the orders of the last
        // good page stay on show. Asking for page 2 again in the next round still fetches, which
        // the differing results depend on.
        test::await(f.cubit.goToPage(2));
        EXPECT_EQ(f.cubit.state().status, c.status) << c.name;
        EXPECT_EQ(f.cubit.state().errorMessage, c.message) << c.name;
        EXPECT_EQ(f.cubit.state().page, 2) << c.name;
        ASSERT_TRUE(f.cubit.state().pageData.has_value()) << c.name;
        EXPECT_EQ(f.cubit.state().pageData->orders.at(0).totalPrice, QStringLiteral("2.000")) << c.name;
    }
    // Outside 1 … last page nothing is fetched.
    const auto before = f.env.backend.requests().size();
    test::await(f.cubit.goToPage(3));
    test::await(f.cubit.goToPage(0));
    EXPECT_EQ(f.env.backend.requests().size(), before);
}

TEST(HistoryCubitTest, TypingFetchesPageOneOnceAfterThePause)
{
    HistoryFixture f;
    test::await(f.cubit.load());
    // Forgets the request made by loading, so the counts below start from zero.
    f.env.backend.clearRequests();
    for (const QString &text : {QStringLiteral(" t"), QStringLiteral(" te"), QStringLiteral(" tea"),
                                QStringLiteral(" tea "), QStringLiteral(" tea c")})
        f.cubit.setSearch(text);
    // The state keeps the text as typed, with its leading space, while the request below carries
    // the trimmed text "tea+c", where the plus stands for the inner space.
    EXPECT_EQ(f.cubit.state().search, QStringLiteral(" tea c"));
    // The text is in the state at once, but the fetch waits for the pause, and the event loop has
    // not run since the typing.
    EXPECT_TRUE(f.env.backend.requests().isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return f.env.backend.requests().size() == 1; }));
    EXPECT_EQ(f.env.backend.requests()[0].target, QByteArray("/api/v1/orders/history?page=1&per_page=15&search=tea+c"));
    // Twice the pause is enough for a leftover timer from one of the earlier texts to fire and
    // show up as a second request.
    test::spin(HistoryCubit::searchDelay * 2);
    EXPECT_EQ(f.env.backend.requests().size(), 1);

    // Closing drops a pending search.
    f.cubit.setSearch(QStringLiteral("x"));
    // The "x" is still waiting for its pause here. The count stays at 1 afterwards, so a closed
    // cubit sends nothing later.
    f.cubit.close();
    test::spin(HistoryCubit::searchDelay * 2);
    EXPECT_EQ(f.env.backend.requests().size(), 1);
}

// The targets are first checked as plain lists and then as the body that was sent, because what is
// left on a line, not what was sold, decides the quantity.
TEST(HistoryCubitTest, RefundTargetsSendWholeRemainingQuantities)
{
    HistoryFixture f;
    f.loadAndUnfold();
    const auto ids = [](const QList<RefundableItemEntity> &items) {
        QList<int> list;
        for (const RefundableItemEntity &item : items)
            list.append(item.orderItemId);
        return list;
    };
    EXPECT_EQ(ids(f.cubit.refundTargets(true, QStringLiteral("N1"))), (QList<int>{11, 13}));
    // With false the selection decides, and nothing is selected yet.
    EXPECT_TRUE(f.cubit.refundTargets(false, QStringLiteral("N1")).isEmpty());
    // N2 cannot be refunded and its lines were never loaded, so it yields no targets even when all
    // are asked for.
    EXPECT_TRUE(f.cubit.refundTargets(true, QStringLiteral("N2")).isEmpty());

    // A selected line that is already refunded is left out; with nothing left nothing is sent.
    f.cubit.toggleItem(QStringLiteral("N1"), 12);
    EXPECT_TRUE(f.cubit.refundTargets(false, QStringLiteral("N1")).isEmpty());
    test::await(f.cubit.refundOrder(false, QStringLiteral("N1"), QString()));
    EXPECT_TRUE(f.refundBodies().isEmpty());
    // Neither a refund of an order that cannot be refunded nor of one off the page.
    test::await(f.cubit.refundOrder(true, QStringLiteral("N2"), QString()));
    test::await(f.cubit.refundOrder(true, QStringLiteral("N9"), QString()));
    // The path uses id 2, the id that belongs to N2.
    EXPECT_TRUE(f.env.backend.requestsTo("/api/v1/orders/2/refunds").isEmpty());
    EXPECT_TRUE(f.env.backend.requestsTo("/api/v1/orders/N9/refunds").isEmpty());

    // The spy is attached just before the refund, so the first change it records is the one that
    // starts the refund. Each record holds a copy of the state at that moment.
    QSignalSpy changes(&f.cubit, &HistoryCubit::stateChanged);
    test::await(f.cubit.refundOrder(true, QStringLiteral("N1"), QStringLiteral("Cold")));
    const QList<Json> bodies = f.refundBodies();
    ASSERT_EQ(bodies.size(), 1);
    const Json &items = bodies[0]["items"];
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]["invoice_item_id"], 11);
    // A whole quantity is sent as the integer 2 and a broken one as 1.5, so the number type in the
    // body is part of what is checked.
    EXPECT_TRUE(items[0]["quantity"].is_number_integer());
    EXPECT_EQ(items[0]["quantity"], 2);
    EXPECT_EQ(items[1]["invoice_item_id"], 13);
    EXPECT_EQ(items[1]["quantity"], 1.5);
    // The method was not passed in: it is the paymentMethodId of N1 on the loaded page.
    EXPECT_EQ(bodies[0]["payment_method_id"], 4);
    EXPECT_EQ(bodies[0]["reason"], "Cold");
    // The refund ran with its order marked, then the notice, then the page and the lines were read again.
    ASSERT_GE(changes.size(), 2);
    // The order was marked in the first change and is unmarked in the final state, so the mark
    // covers just the time the refund ran.
    EXPECT_EQ(changes.first().at(0).value<HistoryState>().refundingOrderNumber, QStringLiteral("N1"));
    const HistoryState &state = f.cubit.state();
    EXPECT_FALSE(state.refundingOrderNumber.has_value());
    ASSERT_TRUE(state.notice.has_value());
    EXPECT_EQ(state.notice->code, HistoryNoticeCode::refundSuccess);
    EXPECT_EQ(state.status, RequestStatus::success);
    EXPECT_NE(state.refundableOf(QStringLiteral("N1")), nullptr);
    EXPECT_FALSE(state.selectedItemIds.contains(QStringLiteral("N1")));
    // Once for the unfolding and once after the refund.
    EXPECT_EQ(f.env.backend.requestsTo(refundablePath).size(), 2);
}

// The key protects against recording a refund twice, so it has to survive any failure whose
// outcome is unclear and must not be carried over to a different refund.
TEST(HistoryCubitTest, SameTargetsReuseTheKeyUntilTheyChangeOrSucceed)
{
    HistoryFixture f;
    f.loadAndUnfold();
    f.env.backend.onSequence("POST", refundsPath,
                             {Response::json(422, R"({"success":false,"message":"Refunds are closed"})"),
                              Response::json(503, R"({"success":false,"message":"Busy"})"),
                              Response::json(500, R"({"success":false})"), Response::json(200, refundRecorded),
                              Response::json(200, refundRecorded)});
    const QString n1 = QStringLiteral("N1");
    f.cubit.toggleItem(n1, 11);

    // These rows cover the first two answers of the sequence; the remaining three are checked one
    // by one after the loop.
    const struct
    {
        const char *name;
        std::optional<HistoryNoticeCode> notice;
        std::optional<QString> message;
    } attempts[] = {
        {"refused with a message", HistoryNoticeCode::refundFailed, QStringLiteral("Refunds are closed")},
        {"busy", HistoryNoticeCode::refundFailed, QStringLiteral("Busy")},
    };
    // Each notice must have a higher number than the one before, so that two failures in a row can
    // be told apart even if they read the same.
    int sequence = 0;
    for (const auto &attempt : attempts) {
        test::await(f.cubit.refundOrder(false, n1, QString()));
        const HistoryState &state = f.cubit.state();
        ASSERT_TRUE(state.notice.has_value()) << attempt.name;
        EXPECT_GT(state.notice->sequence, sequence) << attempt.name;
        sequence = state.notice->sequence;
        EXPECT_EQ(state.notice->code, attempt.notice) << attempt.name;
        EXPECT_EQ(state.notice->message, attempt.message) << attempt.name;
        // The selection and the lines stay, so the cashier can repeat the refund.
        EXPECT_TRUE(state.isSelected(n1, 11)) << attempt.name;
        EXPECT_NE(state.refundableOf(n1), nullptr) << attempt.name;
        EXPECT_FALSE(state.refundingOrderNumber.has_value()) << attempt.name;
    }
    // Other targets: a new key, which fails too and is then repeated.
    f.cubit.toggleItem(n1, 13);
    test::await(f.cubit.refundOrder(false, n1, QString()));
    EXPECT_EQ(f.cubit.state().notice->code, HistoryNoticeCode::refundFailed);
    // Nothing was changed since the failure, so the targets and therefore the key are the same;
    // this time the answer is a success.
    test::await(f.cubit.refundOrder(false, n1, QString()));
    EXPECT_EQ(f.cubit.state().notice->code, HistoryNoticeCode::refundSuccess);
    // After a success the same targets get a new key.
    test::await(f.cubit.refundOrder(true, n1, QString()));

    // The keys are read from the bodies the backend received, so the comparison covers what was
    // sent and not what the cubit meant to send.
    QStringList keys;
    for (const Json &body : f.refundBodies())
        keys << QString::fromStdString(body["idempotency_key"].get<std::string>());
    ASSERT_EQ(keys.size(), 5);
    EXPECT_EQ(keys[0], keys[1]);
    EXPECT_NE(keys[2], keys[1]);
    EXPECT_EQ(keys[3], keys[2]);
    EXPECT_NE(keys[4], keys[3]);
    EXPECT_EQ(keys[4].size(), 36);
}

// A failure to fetch the lines is kept under the order's number, apart from the status of the
// page, which stays loaded.
TEST(HistoryCubitTest, RefundableFailuresStayWithTheirOrder)
{
    HistoryFixture f;
    // The order is not unfolded here; the lines are requested directly in the loop, so the first
    // toggle below is the one that opens it.
    test::await(f.cubit.load());
    const struct
    {
        const char *name;
        Response answer;
        QString error;
    } cases[] = {
        {"offline", [] { Response r; r.dropConnection = true; return r; }(), QString()},
        {"with a message", Response::json(404, R"({"success":false,"message":"Order 1 was not found"})"),
         QStringLiteral("Order 1 was not found")},
    };
    for (const auto &c : cases) {
        f.env.backend.on("GET", refundablePath, c.answer);
        test::await(f.cubit.loadRefundable(QStringLiteral("N1")));
        const HistoryState &state = f.cubit.state();
        EXPECT_EQ(state.refundableErrors.value(QStringLiteral("N1"), QStringLiteral("<none>")), c.error) << c.name;
        // The loading mark has to go on failure as well, or the order would look busy for good.
        EXPECT_FALSE(state.refundableLoading.contains(QStringLiteral("N1"))) << c.name;
        EXPECT_EQ(state.refundableOf(QStringLiteral("N1")), nullptr) << c.name;
    }
    // Unfolding loads again and clears the error; folding keeps the lines.
    f.env.backend.on("GET", refundablePath, Response::json(200, refundableLines));
    test::await(f.cubit.toggleOrder(QStringLiteral("N1")));
    EXPECT_TRUE(f.cubit.state().isExpanded(QStringLiteral("N1")));
    EXPECT_FALSE(f.cubit.state().refundableErrors.contains(QStringLiteral("N1")));
    test::await(f.cubit.toggleOrder(QStringLiteral("N1")));
    EXPECT_FALSE(f.cubit.state().isExpanded(QStringLiteral("N1")));
    EXPECT_NE(f.cubit.state().refundableOf(QStringLiteral("N1")), nullptr);
    // The lines are already held at this point, so the third toggle opens the order again without
    // a further request.
    const auto loads = f.env.backend.requestsTo(refundablePath).size();
    test::await(f.cubit.toggleOrder(QStringLiteral("N1")));
    EXPECT_EQ(f.env.backend.requestsTo(refundablePath).size(), loads);
}

} // namespace
