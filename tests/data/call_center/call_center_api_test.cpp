// The call-center data source and repository against the demo backend, and against scripted answers
// for the shapes the demo backend never sends.
#include "support/call_center_env.h"
#include "support/demo_backend.h"

#include "core/network/no_internet_exception.h"
#include "data/core/dto/call_center_order_dto.h"
#include "domain/entities/call_center_exception.h"

#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

using test::ApiTestEnv;
using test::CallCenterEnv;
using test::DemoBackend;
using test::HttpFixtureServer;
using Response = HttpFixtureServer::Response;

namespace {

// Awaits the task and returns a copy of the exception if it is an Exception or derives from it.
// Any other std::exception, and a normal finish, are recorded as test failures and give nullopt,
// so callers must check the result before dereferencing it. The handler for Exception has to come
// first, since the std::exception one would otherwise catch it too.
template<typename Exception, typename T>
std::optional<Exception> failureOf(QCoro::Task<T> task)
{
    try {
        test::await(std::move(task));
    } catch (const Exception &error) {
        return error;
    } catch (const std::exception &error) {
        ADD_FAILURE() << "other failure: " << error.what();
        return std::nullopt;
    }
    // Reached only when the task finished normally, because both handlers return.
    ADD_FAILURE() << "no failure";
    return std::nullopt;
}

// One backend serves the whole suite while env is new for each test. Whatever state the backend
// keeps carries over from test to test, so tests that change an order send their own and work on
// its id.
class CallCenterDemoTest : public ::testing::Test
{
protected:
    // Runs before the first fixture object is built, which is required because the initializer of
    // env dereferences backend.
    static void SetUpTestSuite() { backend = new DemoBackend; }
    static void TearDownTestSuite()
    {
        delete backend;
        // Leaves no dangling pointer between a teardown and a later setup, as happens when gtest
        // repeats the suite.
        backend = nullptr;
    }

    void SetUp() override { env.signIn(DemoBackend::companyCode, DemoBackend::cashier, DemoBackend::password); }

    // A new order sent by the call center to `branchId`.
    static CallCenterOrderEntity sendOrder(int branchId = 1)
    {
        // The order is created through the admin route and not through env, so the repository
        // under test learns of it only by its own calls.
        const QByteArray answer =
            backend->admin("/admin/call-center/orders", QStringLiteral(R"({"branchId": %1})").arg(branchId).toUtf8());
        return CallCenterOrderDto::toEntity(JsonRead::parse(answer).at("data"));
    }

    static DemoBackend *backend;
    CallCenterEnv env{backend->baseUrl()};
};
DemoBackend *CallCenterDemoTest::backend = nullptr;

TEST_F(CallCenterDemoTest, IncomingListThenChangesSinceItsCursor)
{
    const CallCenterIncomingPage first = test::await(env.repository.getIncoming());
    // With no orders the loop below would check nothing, and without serverTime there would be no
    // cursor for the second request.
    ASSERT_FALSE(first.orders.isEmpty());
    ASSERT_FALSE(first.serverTime.isEmpty());
    for (const CallCenterOrderEntity &order : first.orders) {
        EXPECT_EQ(order.branchId, 1);
        EXPECT_TRUE(order.status == CallCenterOrderStatus::pending || order.status == CallCenterOrderStatus::accepted);
        EXPECT_FALSE(order.items.isEmpty());
    }

    // Sent after the first page was read, so a request with that page's serverTime has to return
    // this order and none of the earlier ones.
    const CallCenterOrderEntity sent = sendOrder();
    const CallCenterIncomingPage changes = test::await(env.repository.getIncoming(first.serverTime));
    ASSERT_EQ(changes.orders.size(), 1);
    EXPECT_EQ(changes.orders.first().id, sent.id);
    EXPECT_EQ(changes.orders.first().reference, sent.reference);
    EXPECT_TRUE(changes.orders.first().customer.has_value());
    // If the cursor stayed the same, the next request would ask for the same span of changes
    // again.
    EXPECT_NE(changes.serverTime, first.serverTime);
}

TEST_F(CallCenterDemoTest, AcceptWithAStaleVersionIsAConflictWithTheCurrentVersion)
{
    const CallCenterOrderEntity sent = sendOrder();
    // Even an empty update raises the version by one, which leaves sent.version stale.
    backend->admin("/admin/call-center/orders/" + sent.id.toUtf8() + "/update", "{}");

    const auto conflict = failureOf<CallCenterConflictException>(env.repository.acceptOrder(sent.id, sent.version));
    ASSERT_TRUE(conflict.has_value());
    // Traced with a sent version of 1: the update makes it 2, accepting with 1 is refused and
    // reports 2, and accepting with the refetched 2 succeeds and gives 3.
    EXPECT_EQ(conflict->currentVersion(), sent.version + 1);
    EXPECT_EQ(conflict->currentStatus(), QStringLiteral("pending"));
    EXPECT_TRUE(conflict->message().has_value());

    // The refused accept must not have touched the order, so the version read here is still good
    // for a second try.
    const CallCenterOrderEntity fresh = test::await(env.repository.getOrder(sent.id));
    const CallCenterOrderEntity accepted = test::await(env.repository.acceptOrder(sent.id, fresh.version));
    EXPECT_EQ(accepted.status, CallCenterOrderStatus::accepted);
    EXPECT_EQ(accepted.version, fresh.version + 1);
}

TEST_F(CallCenterDemoTest, RejectReturnsTheOrderWithItsReason)
{
    const CallCenterOrderEntity sent = sendOrder();
    // Unlike acceptOrder, rejecting takes no version, so no refetch is needed first.
    const CallCenterOrderEntity rejected = test::await(env.repository.rejectOrder(sent.id, QStringLiteral("Oven broken")));
    EXPECT_EQ(rejected.status, CallCenterOrderStatus::rejected);
    EXPECT_EQ(rejected.cancelReason, QStringLiteral("Oven broken"));
    EXPECT_TRUE(failureOf<CallCenterNotFoundException>(env.repository.getOrder(QStringLiteral("cc-no-such"))));
}

TEST_F(CallCenterDemoTest, PlacingKeepsTheEInvoiceAndTheSameKeyAnswersTheSameOrder)
{
    const CallCenterOrderEntity sent = sendOrder();
    // The key is built from the order id because the backend is shared: a fixed key could match an
    // order placed earlier with it.
    const auto placed = test::await(env.repository.placeOrder(QStringLiteral("cc-key-") + sent.id, sent, 1));
    ASSERT_TRUE(placed.has_value());
    EXPECT_FALSE(placed->id.isEmpty());
    EXPECT_EQ(env.invoiceRows(), 1);
    // The invoice is stored under the id of the placed order, not under the call-center id in
    // sent.
    EXPECT_TRUE(test::await(env.invoices->find(placed->id)).has_value());

    // Repeating the request with the same key must give back the first order instead of a second
    // one or a conflict.
    const auto again = test::await(env.repository.placeOrder(QStringLiteral("cc-key-") + sent.id, sent, 1));
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->id, placed->id);

    // Placed orders leave the branch's list.
    EXPECT_EQ(test::await(env.repository.getOrder(sent.id)).status, CallCenterOrderStatus::placed);
    // The same call-center order under a new key is refused, so it is the key that makes a repeat
    // acceptable, not the order.
    const auto conflict =
        failureOf<CallCenterConflictException>(env.repository.placeOrder(QStringLiteral("other-key"), sent, 1));
    EXPECT_TRUE(conflict.has_value());
}

TEST_F(CallCenterDemoTest, AnOrderMovedAwayIsNotFound)
{
    const CallCenterOrderEntity sent = sendOrder();
    // The signed-in session belongs to branch 1, so after the move every call on this order must
    // answer as if it did not exist.
    backend->admin("/admin/call-center/orders/" + sent.id.toUtf8() + "/move", R"({"branchId": 2})");
    EXPECT_TRUE(failureOf<CallCenterNotFoundException>(env.repository.getOrder(sent.id)));
    // The version is one higher to allow for the move as a change; the expected answer is not
    // found, not a version conflict.
    EXPECT_TRUE(failureOf<CallCenterNotFoundException>(env.repository.acceptOrder(sent.id, sent.version + 1)));
    EXPECT_TRUE(failureOf<CallCenterNotFoundException>(env.repository.placeOrder(QStringLiteral("moved"), sent, 1)));
    // A refused placement must leave no invoice behind.
    EXPECT_EQ(env.invoiceRows(), 0);
}

TEST_F(CallCenterDemoTest, RealtimeSettingsNameTheBranchChannel)
{
    const CallCenterRealtimeSettings settings = test::await(env.repository.getRealtimeSettings());
    EXPECT_TRUE(settings.isLiveEnabled());
    // The channel ends in the id of the signed-in branch.
    EXPECT_EQ(settings.channel, QStringLiteral("private-call-center.branch.1"));
    EXPECT_EQ(settings.event, QStringLiteral("call-center-order.changed"));
}

// Answers the demo backend never gives.
struct ScriptedCase
{
    const char *name;
    int status;
    QByteArray body;
    // With none, placeOrder finishes normally but returns no order; the other three each stand for
    // one exception type.
    enum Outcome { none, notFound, conflict, remote } outcome;
    // Compared only for remote. It stays 0 where the failure comes from the content of an HTTP 200
    // answer and no result gives a status.
    int remoteStatus = 0;
    std::optional<QString> message{};
};

TEST(CallCenterScriptedTest, PlaceAnswersByTheirFirstResult)
{
    // Inside an HTTP 200 answer the first result decides: its status 404, 409 or 422 picks the
    // exception, and a later success is ignored. A refused envelope outranks a successful result
    // within it. The message comes from the result, then from the envelope, and for a body that is
    // not JSON it is the raw text, as with "busy".
    const QList<ScriptedCase> cases{
        {"first result 404", 200, ApiTestEnv::envelope(R"({"results":[{"success":false,"status":404,"message":"Gone"},
            {"success":true,"status":201,"order":{"id":"9"}}]})"), ScriptedCase::notFound, 0, QStringLiteral("Gone")},
        {"first result 409", 200, ApiTestEnv::envelope(R"({"results":[{"success":false,"status":409,"message":"Taken"}]})"),
         ScriptedCase::conflict, 0, QStringLiteral("Taken")},
        {"success without order", 200, ApiTestEnv::envelope(R"({"results":[{"success":true,"status":201}]})"),
         ScriptedCase::none, 0, std::nullopt},
        {"422 result without message takes the envelope's", 200,
         R"({"success":true,"message":"Processed","data":{"results":[{"success":false,"status":422}]}})",
         ScriptedCase::remote, 422, QStringLiteral("Processed")},
        {"empty results", 200, R"({"success":true,"message":"Nothing","data":{"results":[]}})", ScriptedCase::remote, 0,
         QStringLiteral("Nothing")},
        {"refused envelope", 200, R"({"success":false,"message":"No","data":{"results":[{"success":true}]}})",
         ScriptedCase::remote, 0, QStringLiteral("No")},
        {"HTTP 409 without JSON", 409, "busy", ScriptedCase::conflict, 0, QStringLiteral("busy")},
        {"HTTP 500", 500, R"({"message":"Down"})", ScriptedCase::remote, 500, QStringLiteral("Down")},
    };
    for (const ScriptedCase &c : cases) {
        SCOPED_TRACE(c.name);
        CallCenterEnv env;
        env.api.backend.on("POST", "/api/v1/orders/bulk", Response::json(c.status, c.body));
        CallCenterOrderEntity order;
        order.id = QStringLiteral("cc-1");
        // Awaited once, in the branch for the expected outcome. Each branch moves the task away,
        // so it must not be used after the switch.
        auto task = env.repository.placeOrder(QStringLiteral("k"), order, 1);
        switch (c.outcome) {
        case ScriptedCase::none: EXPECT_FALSE(test::await(std::move(task)).has_value()); break;
        case ScriptedCase::notFound: {
            const auto error = failureOf<CallCenterNotFoundException>(std::move(task));
            EXPECT_TRUE(error && error->message() == c.message);
            break;
        }
        case ScriptedCase::conflict: {
            const auto error = failureOf<CallCenterConflictException>(std::move(task));
            // A failed ASSERT leaves the whole test function, so the remaining cases are not run.
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(error->message(), c.message);
            // Neither conflict answer in the table carries a version, and that must read as
            // absent, not as 0.
            EXPECT_FALSE(error->currentVersion().has_value());
            break;
        }
        case ScriptedCase::remote: {
            const auto error = failureOf<RemoteApiException>(std::move(task));
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(error->statusCode(), c.remoteStatus);
            EXPECT_EQ(error->message(), c.message);
            break;
        }
        }
        // Holds for the success without an order as well: with no placed id there is nothing to
        // file an invoice under.
        EXPECT_EQ(env.invoiceRows(), 0);
    }
}

TEST(CallCenterScriptedTest, OrderCallsNeedAnOrderWithAnIdAndReadConflictData)
{
    // Each id gets one odd answer: "a" an order in a refused envelope, "b" data without an order,
    // "c" a conflict with its version as text, "d" one with a fractional version and a numeric
    // status.
    CallCenterEnv env;
    env.api.backend.on("GET", "/api/v1/call-center-orders/a",
                       Response::json(200, R"({"success":false,"message":"odd","data":{"id":"a","version":2}})"));
    env.api.backend.on("GET", "/api/v1/call-center-orders/b", Response::json(200, R"({"success":true,"message":"m","data":{}})"));
    env.api.backend.on("POST", "/api/v1/call-center-orders/c/accept",
                       Response::json(409, R"({"message":"Changed","data":{"status":"accepted","version":"7"}})"));
    env.api.backend.on("POST", "/api/v1/call-center-orders/d/accept",
                       Response::json(409, R"({"message":"Changed","data":{"status":5,"version":7.9}})"));
    env.api.backend.on("GET", "/api/v1/call-center/realtime", Response::json(200, R"({"success":false,"message":"off"})"));

    // The envelope's "success" is not looked at for an order.
    EXPECT_EQ(test::await(env.repository.getOrder(QStringLiteral("a"))).version, 2);
    // Data without an id is a failure even though HTTP and envelope both report success. The
    // status is then 0 and the message is the envelope's.
    const auto empty = failureOf<RemoteApiException>(env.repository.getOrder(QStringLiteral("b")));
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->statusCode(), 0);
    EXPECT_EQ(empty->message(), QStringLiteral("m"));

    const auto textVersion = failureOf<CallCenterConflictException>(env.repository.acceptOrder(QStringLiteral("c"), 6));
    ASSERT_TRUE(textVersion.has_value());
    EXPECT_EQ(textVersion->currentVersion(), 7);
    EXPECT_EQ(textVersion->currentStatus(), QStringLiteral("accepted"));
    EXPECT_EQ(textVersion->message(), QStringLiteral("Changed"));
    // The version 7.9 is cut to 7, not rounded to 8, and the numeric status 5 is kept as text.
    const auto realVersion = failureOf<CallCenterConflictException>(env.repository.acceptOrder(QStringLiteral("d"), 6));
    ASSERT_TRUE(realVersion.has_value());
    EXPECT_EQ(realVersion->currentVersion(), 7);
    EXPECT_EQ(realVersion->currentStatus(), QStringLiteral("5"));

    // Here, in contrast to an order, a false "success" does fail the call, with status 0 although
    // HTTP said 200.
    const auto settings = failureOf<RemoteApiException>(env.repository.getRealtimeSettings());
    EXPECT_TRUE(settings && settings->statusCode() == 0 && settings->message() == QStringLiteral("off"));
}

} // namespace
