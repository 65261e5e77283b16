// The call-center controller against the demo backend.
#include "call_center_test_support.h"
#include "support/demo_backend.h"

#include <gtest/gtest.h>

using test::DemoBackend;
using test::RecordingLiveLink;

namespace {

// Drives the call-center controller against one demo backend that the whole suite shares. The
// suite setup creates the backend before any fixture object exists, because each test's env reads
// its base URL while being built. Every test then signs in afresh, creates orders through the
// admin endpoint and acts on them through the cubit. It compares the cubit's list with what the
// repository or a later lookup returns. Faults are kept in the shared backend, so they are cleared
// after each test.
class CallCenterDemoCubitTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { backend = new DemoBackend; }
    static void TearDownTestSuite()
    {
        delete backend;
        backend = nullptr;
    }
    void SetUp() override { env.signIn(DemoBackend::companyCode, DemoBackend::cashier, DemoBackend::password); }
    void TearDown() override { backend->clearFaults(); }

    static QString sendOrder(int branchId = 1)
    {
        const QByteArray answer =
            backend->admin("/admin/call-center/orders", QStringLiteral(R"({"branchId": %1})").arg(branchId).toUtf8());
        return QString::fromStdString(JsonRead::parse(answer).at("data").at("id").get<std::string>());
    }

    static DemoBackend *backend;
    test::CallCenterEnv env{backend->baseUrl()};
};
DemoBackend *CallCenterDemoCubitTest::backend = nullptr;

TEST_F(CallCenterDemoCubitTest, PollingPathListsArrivalsAndRunsTheThreeActions)
{
    // With the realtime request answering 503, start() has to settle on polling and must not touch
    // the live link, hence zero connects below.
    backend->addFault(R"({"path":"/call-center/realtime","method":"GET","status":503,"times":-1})");
    RecordingLiveLink live;
    CallCenterCubit cubit(env.repository, live.link(), {&env.session, &env.api.context, std::chrono::milliseconds(100)});
    test::await(cubit.start());
    EXPECT_TRUE(cubit.state().polling);
    EXPECT_EQ(live.connects, 0);
    for (const CallCenterOrderEntity &order : cubit.state().orders)
        EXPECT_EQ(order.branchId, 1);

    // These orders are created after start(), so only a later poll, 100 ms apart here, can list
    // them.
    const QString toAccept = sendOrder();
    const QString toReturn = sendOrder();
    const QString toPlace = sendOrder();
    const QString elsewhere = sendOrder(2);
    // Waits for the last of the three branch 1 orders, since the checks below dereference what
    // find() returns, and it returns null for an id that is not listed.
    ASSERT_TRUE(test::waitUntil([&] { return cubit.state().find(toPlace) != nullptr; }));
    EXPECT_EQ(cubit.state().find(elsewhere), nullptr);

    EXPECT_EQ(test::await(cubit.acceptOrder(toAccept)).result, CallCenterActionResult::success);
    EXPECT_EQ(cubit.state().find(toAccept)->status, CallCenterOrderStatus::accepted);
    EXPECT_EQ(test::await(env.repository.getOrder(toAccept)).status, CallCenterOrderStatus::accepted);

    // A returned order leaves the list, but the backend keeps it under its id, with the reason
    // stored as cancelReason.
    EXPECT_EQ(test::await(cubit.rejectOrder(toReturn, QStringLiteral("No driver tonight"))).result,
              CallCenterActionResult::success);
    EXPECT_EQ(cubit.state().find(toReturn), nullptr);
    const CallCenterOrderEntity returned = test::await(env.repository.getOrder(toReturn));
    EXPECT_EQ(returned.status, CallCenterOrderStatus::rejected);
    EXPECT_EQ(returned.cancelReason, QStringLiteral("No driver tonight"));

    EXPECT_EQ(test::await(cubit.placeOrder(toPlace, 1)).result, CallCenterActionResult::success);
    EXPECT_EQ(cubit.state().find(toPlace), nullptr);
    EXPECT_EQ(test::await(env.repository.getOrder(toPlace)).status, CallCenterOrderStatus::placed);
    EXPECT_EQ(env.invoiceRows(), 1);
}

TEST_F(CallCenterDemoCubitTest, AConflictRefreshesTheOrderAndAMovedOneIsNotFound)
{
    backend->addFault(R"({"path":"/call-center/realtime","method":"GET","status":503,"times":-1})");
    RecordingLiveLink live;
    // The one-hour interval keeps polling out of the way, so the listed version goes stale when
    // the backend changes the order.
    CallCenterCubit cubit(env.repository, live.link(), {&env.session, &env.api.context, std::chrono::hours(1)});
    const QString changed = sendOrder();
    const QString moved = sendOrder();
    test::await(cubit.start());
    ASSERT_NE(cubit.state().find(changed), nullptr);
    const int listedVersion = cubit.state().find(changed)->version;

    // The update raises the version behind the cubit's back: listed at 1, for example, the order
    // is now at 2. The first accept is refused and refreshes the entry to 2, so the second accept
    // succeeds.
    backend->admin("/admin/call-center/orders/" + changed.toUtf8() + "/update", "{}");
    const CallCenterActionOutcome conflict = test::await(cubit.acceptOrder(changed));
    EXPECT_EQ(conflict.result, CallCenterActionResult::conflict);
    EXPECT_TRUE(conflict.message.has_value());
    ASSERT_NE(cubit.state().find(changed), nullptr);
    EXPECT_EQ(cubit.state().find(changed)->version, listedVersion + 1);
    EXPECT_EQ(test::await(cubit.acceptOrder(changed)).result, CallCenterActionResult::success);

    backend->admin("/admin/call-center/orders/" + moved.toUtf8() + "/move", R"({"branchId": 2})");
    const CallCenterActionOutcome gone = test::await(cubit.acceptOrder(moved));
    EXPECT_EQ(gone.result, CallCenterActionResult::notFound);
    EXPECT_EQ(gone.message, QStringLiteral("This call-center order is no longer at this branch."));
    EXPECT_EQ(cubit.state().find(moved), nullptr);
}

} // namespace
