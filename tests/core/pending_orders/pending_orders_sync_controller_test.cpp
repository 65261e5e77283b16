/*
 * Tests the controller behind the prompt for orders waiting to be uploaded, in three settings.
 * First it drives the controller by hand and checks state and signal after each step. Then it
 * joins it to a real SQLite queue and a local HTTP server, so that counts come from stored orders
 * and uploads get prepared answers. Last, a scripted repository throws chosen exceptions to show
 * which become a message and which hide the prompt.
 */
#include "support/api_test_env.h"

#include "core/localization/s.h"
#include "core/network/no_internet_exception.h"
#include "core/pending_orders/pending_orders_sync_controller.h"
#include "data/core/database/app_database.h"
#include "data/datasources/api_orders_remote_data_source.h"
#include "data/datasources/sqlite_order_invoices_local_data_source.h"
#include "data/datasources/sqlite_pending_orders_local_data_source.h"
#include "data/repositories/orders_repository_impl.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <functional>
#include <stdexcept>

using test::ApiTestEnv;
using test::HttpFixtureServer;
using Response = HttpFixtureServer::Response;
using State = PendingOrdersSyncState;

// GoogleTest finds this through the argument's namespace, so it has to stay outside the unnamed
// namespace below. Flags are printed only when set, which keeps a failed comparison short.
inline void PrintTo(const PendingOrdersSyncState &s, std::ostream *out)
{
    *out << "{count " << s.pendingCount << (s.visible ? ", visible" : "") << (s.dismissed ? ", dismissed" : "")
         << (s.syncing ? ", syncing" : "") << (s.errorMessage ? ", error " + s.errorMessage->toStdString() : "")
         << "}";
}

namespace {

const QByteArray bulkPath = "/api/v1/orders/bulk";

// The plain prompt: visible, not dismissed, not syncing and without an error, as the fields not
// named keep their defaults.
State shown(int count)
{
    return State{.pendingCount = count, .visible = true};
}

// The steps share one controller and build on each other, so each expected state depends on the
// rows above it; a row inserted or moved can break those that follow.
TEST(PendingOrdersSyncControllerTest, EveryOperationChangesOnlyWhatItShouldAndNotifiesOnlyThen)
{
    PendingOrdersSyncController controller;
    QSignalSpy changed(&controller, &PendingOrdersSyncController::changed);
    using C = PendingOrdersSyncController;
    // State values are written by position: count, visible, dismissed, syncing, error. The table
    // shows that a dismissal outlives an unforced show and going offline, and ends with a forced
    // show or an empty queue. While it holds, an unforced show leaves even the count alone:
    // showPending(5) keeps 4.
    const struct
    {
        const char *step;
        std::function<void(C &)> operation;
        State expected;
        // False where the operation leaves the state as it was; a signal there would make
        // listeners refresh for nothing.
        bool notifies;
    } steps[] = {
        {"hide while hidden", [](C &c) { c.hide(); }, State{}, false},
        {"dismiss while hidden", [](C &c) { c.dismiss(); }, State{}, false},
        {"offline while hidden", [](C &c) { c.hideForOffline(); }, State{}, false},
        {"show 3", [](C &c) { c.showPending(3); }, shown(3), true},
        {"syncing", [](C &c) { c.setSyncing(); }, State{3, true, false, true, {}}, true},
        {"syncing again", [](C &c) { c.setSyncing(); }, State{3, true, false, true, {}}, false},
        {"an order queued while syncing", [](C &c) { c.showPending(4, true); }, State{4, true, false, true, {}}, true},
        {"error", [](C &c) { c.setError(QStringLiteral("Boom")); }, State{4, true, false, false, QStringLiteral("Boom")}, true},
        {"syncing clears the error", [](C &c) { c.setSyncing(); }, State{4, true, false, true, {}}, true},
        {"offline keeps the count", [](C &c) { c.hideForOffline(); }, State{4, false, false, false, {}}, true},
        {"offline again", [](C &c) { c.hideForOffline(); }, State{4, false, false, false, {}}, false},
        {"show 4", [](C &c) { c.showPending(4); }, shown(4), true},
        {"dismiss", [](C &c) { c.dismiss(); }, State{4, false, true, false, {}}, true},
        {"show while dismissed", [](C &c) { c.showPending(5); }, State{4, false, true, false, {}}, false},
        {"offline keeps the dismissal", [](C &c) { c.hideForOffline(); }, State{4, false, true, false, {}}, false},
        {"forced show", [](C &c) { c.showPending(5, true); }, shown(5), true},
        {"error while shown", [](C &c) { c.setError(QStringLiteral("x")); }, State{5, true, false, false, QStringLiteral("x")}, true},
        {"dismiss clears the error", [](C &c) { c.dismiss(); }, State{5, false, true, false, {}}, true},
        {"nothing left hides and forgets the dismissal", [](C &c) { c.showPending(0, true); }, State{}, true},
        {"show after hide", [](C &c) { c.showPending(2); }, shown(2), true},
        {"error keeps visibility", [](C &c) { c.hideForOffline(); c.setError(QStringLiteral("late")); },
         State{2, false, false, false, QStringLiteral("late")}, true},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.step);
        // Forgets the signals of earlier steps, so the check below sees this step alone. It asks
        // whether there was a signal, not how many, since the last step runs two operations.
        changed.clear();
        s.operation(controller);
        EXPECT_EQ(controller.state(), s.expected);
        EXPECT_EQ(!changed.isEmpty(), s.notifies);
    }
}

// A real queue behind a loopback backend.
struct SyncFixture
{
    SyncFixture()
    {
        // Messages are read from the loaded locale, which is process-wide, so the fixture does not
        // rely on what ran before.
        S::load(QLocale(QLocale::English));
        // Stops SQLite from waiting for the disk on each write. Data lost in a crash does not
        // matter for a database in a temporary folder.
        test::await(database.run([](SQLite::Database &db) { db.exec("PRAGMA synchronous = OFF"); }));
    }

    // Stores orders one after another through the repository, waiting for each. Totals run 2.0,
    // 3.0, 4.0, so the orders of one call differ.
    void queue(int count)
    {
        for (int i = 0; i < count; ++i) {
            PlaceOrderRequest request;
            request.channelId = 1;
            request.total = 2.0 + i;
            test::await(repository.enqueueOfflineOrder(true, request));
        }
    }

    // Order matters here: the database needs the folder, and the repository needs the server's API
    // and the database. Destruction runs backwards, so the controller and repository go before
    // what they use.
    ApiTestEnv env;
    TestTempDir dir;
    AppDatabase database{dir.path()};
    OrdersRepositoryImpl repository{std::make_shared<ApiOrdersRemoteDataSource>(env.provider->ordersApi()),
                                    std::make_shared<SqlitePendingOrdersLocalDataSource>(database),
                                    std::make_shared<SqliteOrderInvoicesLocalDataSource>(database), [] { return true; }};
    PendingOrdersSyncController controller;
};

// The last argument of promptPending decides whether a dismissal is overridden. The test dismisses
// the prompt twice and tries the reasons to ask again.
TEST(PendingOrdersPromptTest, ADismissedPromptStaysAwayOnCatalogReloadsButReturnsWhenForced)
{
    SyncFixture f;
    f.queue(2);

    test::await(f.controller.promptPending(f.repository, true)); // back online
    EXPECT_EQ(f.controller.state(), shown(2));
    f.controller.dismiss();

    test::await(f.controller.promptPending(f.repository, false)); // catalog loaded
    // The two orders are still queued, so only the dismissal keeps the prompt away.
    EXPECT_FALSE(f.controller.state().visible);

    f.controller.hideForOffline();
    test::await(f.controller.promptPending(f.repository, true)); // offline, then online again
    EXPECT_EQ(f.controller.state(), shown(2));

    f.controller.dismiss();
    f.queue(1);
    test::await(f.controller.promptPending(f.repository, true)); // an order queued while online
    // Two orders from the start and one more, with nothing uploaded in between.
    EXPECT_EQ(f.controller.state(), shown(3));
}

// Uploads twice: the first answer refuses one order of three, the second accepts the one that is
// left.
TEST(PendingOrdersPromptTest, SyncShowsWhatIsLeftAndHidesWhenNothingIs)
{
    SyncFixture f;
    f.queue(3);
    f.controller.showPending(3, true);
    Response partly = Response::json(200, ApiTestEnv::envelope(R"({"results":[{"success":true},
        {"success":false,"message":"Try again later"},{"success":true}]})"));
    // Holds the answer back so that the upload is still under way when the syncing flag is
    // checked.
    partly.delay = std::chrono::milliseconds(200);
    // Answers are handed out in order, one per request. The second has a single result because
    // only the refused order is sent again.
    f.env.backend.onSequence("POST", bulkPath,
                             {partly, Response::json(200, ApiTestEnv::envelope(R"({"results":[{"success":true}]})"))});

    // The task starts running at once and stops at its first wait, so the flag can be read before
    // anything is awaited.
    QCoro::Task<> sync = f.controller.sync(f.repository);
    EXPECT_TRUE(f.controller.state().syncing);
    test::await(std::move(sync));
    // 3 orders less 2 accepted leave 1. The refusal of a single order is not shown as an error of
    // the whole sync.
    EXPECT_EQ(f.controller.state(), shown(1));

    f.controller.dismiss();
    test::await(f.controller.sync(f.repository));
    // Equal to a fresh state, so the earlier dismissal is forgotten too once the queue is empty.
    EXPECT_EQ(f.controller.state(), State{});
}

// Here the local database fails, not the network, and the prompt has to stay visible and say so.
TEST(PendingOrdersPromptTest, AQueueThatCannotBeReadShowsWhy)
{
    SyncFixture f;
    f.queue(1);
    f.controller.showPending(1, true);
    // Dropped only after the queue was filled and the prompt shown, so the first failure comes
    // from the sync itself.
    test::await(f.database.run([](SQLite::Database &db) { db.exec("DROP TABLE pending_orders"); }));

    test::await(f.controller.sync(f.repository));

    const State state = f.controller.state();
    EXPECT_TRUE(state.visible);
    EXPECT_FALSE(state.syncing);
    ASSERT_TRUE(state.errorMessage.has_value());
    // SQLite names the missing table in its error, which shows that the original message got
    // through and not a general text.
    EXPECT_TRUE(state.errorMessage->contains(QStringLiteral("pending_orders"))) << state.errorMessage->toStdString();
}

// Scripted outcomes for failures the real upload never lets escape.
class ScriptedOrders : public OrdersRepository
{
public:
    // Keeps the failure as an exception_ptr, so one class can throw any type, even one not derived
    // from std::exception.
    explicit ScriptedOrders(std::exception_ptr failure) : m_failure(std::move(failure)) {}

    // Throws like the other methods the sync has no need of, so an unexpected call cannot pass as
    // a quiet success.
    PlaceOrderRequest prepareLiveOrder(PlaceOrderRequest) const override { throw std::logic_error("unused"); }
    QCoro::Task<PlacedOrderEntity> placeLiveOrder(PlaceOrderRequest, std::optional<QString>) override
    {
        throw std::logic_error("unused");
    }
    QCoro::Task<std::optional<EInvoiceEntity>> findOrderInvoice(QString) override { throw std::logic_error("unused"); }
    QCoro::Task<> enqueueOfflineOrder(bool, PlaceOrderRequest, std::optional<QString>) override
    {
        throw std::logic_error("unused");
    }
    QCoro::Task<> enqueueSentOrder(PlaceOrderRequest, QString) override { throw std::logic_error("unused"); }
    QCoro::Task<> journalLiveOrder(PlaceOrderRequest, QString, QString) override { throw std::logic_error("unused"); }
    QCoro::Task<> settleLiveOrder(QString, LiveOrderSettlement, std::optional<QString>) override
    {
        throw std::logic_error("unused");
    }
    QCoro::Task<> markOrderPrinted(QString) override { throw std::logic_error("unused"); }
    QCoro::Task<QList<UnprintedOrderEntity>> unprintedOrders() override { throw std::logic_error("unused"); }
    QCoro::Task<> dismissUnprintedOrder(QString) override { throw std::logic_error("unused"); }
    // Matches the count the test shows beforehand, so the number stays 4 whether or not the
    // controller counts again.
    QCoro::Task<int> pendingOrdersCount() override { co_return 4; }
    QCoro::Task<QList<WaitingOrderEntity>> waitingOrders() override { co_return {}; }
    QCoro::Task<> requeueRefusedOrder(QString) override { co_return; }
    QCoro::Task<> setRefusedOrderAside(QString) override { co_return; }
    QCoro::Task<> syncPendingOrders() override
    {
        std::rethrow_exception(m_failure);
        // Never reached, but it makes this a coroutine: the exception is then kept in the task and
        // comes out when the task is awaited, as with a real upload.
        co_return;
    }
    QCoro::Task<OrderHistoryPageEntity> getOrderHistory(int, std::optional<QString>, std::optional<QString>,
                                                        std::optional<QDate>, std::optional<QDate>,
                                                        std::optional<int>) override
    {
        throw std::logic_error("unused");
    }
    QCoro::Task<RefundableOrderEntity> getRefundableItems(QString) override { throw std::logic_error("unused"); }
    QCoro::Task<RecordedRefundEntity> recordRefund(QString, QList<RefundLineInput>, QString, std::optional<int>,
                                                   QString) override
    {
        throw std::logic_error("unused");
    }

private:
    std::exception_ptr m_failure;
};

// Maps each kind of failure to the state it leaves behind.
TEST(PendingOrdersPromptTest, SyncFailuresHideAsOfflineOrShowAMessage)
{
    // The expected fallback below is the English text, so that locale must be loaded.
    S::load(QLocale(QLocale::English));
    const QString fallback = QStringLiteral("Unable to sync orders. Please try again.");
    // Being offline hides the prompt without an error and keeps the count. A backend message is
    // shown trimmed: " Server busy " becomes "Server busy". A blank or absent one gives the
    // fallback, as does a thrown int, which has no text to show.
    const struct
    {
        const char *name;
        std::exception_ptr failure;
        State expected;
    } cases[] = {
        {"offline", std::make_exception_ptr(NoInternetException()), State{4, false, false, false, {}}},
        {"backend message", std::make_exception_ptr(RemoteApiException(503, QStringLiteral(" Server busy "))),
         State{4, true, false, false, QStringLiteral("Server busy")}},
        {"blank backend message", std::make_exception_ptr(RemoteApiException(401, QStringLiteral("  "))),
         State{4, true, false, false, fallback}},
        {"no backend message", std::make_exception_ptr(RemoteApiException(0, std::nullopt)),
         State{4, true, false, false, fallback}},
        {"local failure", std::make_exception_ptr(std::runtime_error("disk I/O error")),
         State{4, true, false, false, QStringLiteral("disk I/O error")}},
        {"unknown failure", std::make_exception_ptr(42), State{4, true, false, false, fallback}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedOrders orders(c.failure);
        // A new controller for each case, so an error from one row cannot show up in the next.
        PendingOrdersSyncController controller;
        controller.showPending(4);
        test::await(controller.sync(orders));
        EXPECT_EQ(controller.state(), c.expected);
    }
}

} // namespace
