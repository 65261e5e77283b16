// Placing an order without a window: the real controller, stores and loopback backend, with a
// recording screen and a recording print step.
#include "presentation/order/menu_cubit_fixture.h"
#include "support/print_qstring.h"

#include "core/localization/s.h"
#include "data/core/dto/json_readers.h"
#include "data/datasources/api_payment_methods_remote_data_source.h"
#include "data/repositories/payment_methods_repository_impl.h"
#include "presentation/order/place_order_flow.h"
#include "presentation/order/place_order_flow_ui.h"
#include "presentation/order/printing/placed_order_printer.h"
#include "presentation/order/printing/print_job_record.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>

using test::ApiTestEnv;
using test::MenuCubitFixture;
using Response = test::HttpFixtureServer::Response;

namespace {

// (placed, printed) of each finished placement.
using Outcomes = QList<std::pair<bool, bool>>;

// Orders leave the till through this path, so counting the requests to it tells how many
// placements really went out.
const QByteArray bulkPath = "/api/v1/orders/bulk";
const QByteArray paymentMethodsPath = "/api/v1/payment-methods";

// One bulk result with its own status of 201; the HTTP status around it is set by the caller. The
// amounts are fixed and differ from the test cart's (subtotal 3.00 here, 3.50 in the cart), which
// lets a test see which of the two a receipt uses.
QByteArray acceptedOrder(int id)
{
    return ApiTestEnv::envelope(R"({"results":[{"success":true,"status":201,"order":{"id":)" + QByteArray::number(id)
                                + R"(,"subtotal":"3.00","discountAmount":"0.00","total":"3.48"}}]})");
}

// Every call the flow makes on the screen, in order, with scripted answers.
class RecordingUi : public PlaceOrderFlowUi
{
public:
    // Most tests compare this list as a whole, so an extra, missing or reordered call on the
    // screen fails them. New calls recorded here therefore need the expected lists to follow.
    QStringList events;
    // The id chosen in the payment dialog; nothing cancels it.
    std::optional<int> paymentAnswer;
    // Run while the payment dialog or the result is open.
    std::function<void()> whileChoosing;
    std::function<void()> whileResultOpen;
    // Run while the offline prompt is open; then, for as many prompts as `retriesWhileOpen` says,
    // "Try again" is pressed before it closes. The last retry is kept either way.
    std::function<void()> whileOffline;
    int retriesWhileOpen = 0;
    std::function<void()> lastRetry;

    void showPopup(QString text) override { events << QStringLiteral("popup: ") + text; }
    void setBusy(bool busy) override { events << (busy ? QStringLiteral("busy on") : QStringLiteral("busy off")); }

    QCoro::Task<std::optional<PaymentMethodEntity>> choosePaymentMethod(QList<PaymentMethodEntity> methods) override
    {
        QStringList names;
        for (const PaymentMethodEntity &method : methods)
            names << method.name;
        // Recorded before the hook runs, so whatever the hook sets off comes later in the list.
        events << QStringLiteral("choose: ") + names.join(QStringLiteral(", "));
        if (whileChoosing)
            whileChoosing();
        // The answer is looked up among the methods offered. An unset answer, or an id that was
        // not offered, matches nothing and acts like a cancelled dialog.
        for (const PaymentMethodEntity &method : methods) {
            if (paymentAnswer == method.id)
                co_return method;
        }
        co_return std::nullopt;
    }

    QCoro::Task<> showResult(bool success, bool queued, std::optional<QString> message,
                             std::optional<PlacedOrderEntity> order) override
    {
        // The parts build up to texts such as "result: placed #7" or "result: refused Product
        // unavailable". An order without an id adds nothing, so a queued one reads "result:
        // queued".
        QString text = success ? (queued ? QStringLiteral("result: queued") : QStringLiteral("result: placed"))
                               : QStringLiteral("result: refused");
        if (message)
            text += QStringLiteral(" ") + *message;
        if (order && !order->id.isEmpty())
            text += QStringLiteral(" #") + order->id;
        events << text;
        if (whileResultOpen)
            whileResultOpen();
        co_return;
    }

    QCoro::Task<> handleNoInternet(std::function<void()> retry) override
    {
        events << QStringLiteral("offline prompt");
        lastRetry = retry;
        if (whileOffline)
            whileOffline();
        if (retriesWhileOpen > 0) {
            // Counted down before the retry is called, because the retry may lead to another
            // prompt: starting from 1, a second prompt would just close instead of retrying
            // forever.
            --retriesWhileOpen;
            retry();
        }
        co_return;
    }

    // "Later" leaves what is owed in place, so a test that sets no answer neither prints nor drops
    // anything.
    MissedPrintsChoice missedAnswer = MissedPrintsChoice::later;
    QCoro::Task<MissedPrintsChoice> askAboutMissedPrints(int orders, int waitingUpload) override
    {
        events << QStringLiteral("missed %1, %2 waiting").arg(orders).arg(waitingUpload);
        co_return missedAnswer;
    }

    // Right to left is not the enum's zero value, so the print test can tell that the direction in
    // the job really came from the screen.
    Qt::LayoutDirection layoutDirection() const override { return Qt::RightToLeft; }
};

struct FlowFixture
{
    // Given a directory, two fixtures built one after the other work on the same database, which
    // is how a restart of the till is played.
    explicit FlowFixture(const QString &databaseDir = {}) : f(QString(), databaseDir)
    {
        f.loadCatalog();
        // The selected branch gets a blank name on purpose, while the login carries a real one;
        // the print test relies on that difference.
        f.session.setSession(LoginEntity{false, QStringLiteral("token"), {QStringLiteral("Lina")}, 4,
                                         QStringLiteral("Login branch")},
                             {4, QStringLiteral("   ")});
        // With methods already in the session the flow offers "Cash, Card" without a request; the
        // test of the fetch empties this list first.
        f.session.setPaymentMethods({PaymentMethodEntity{4, QStringLiteral("Cash"), 1, true},
                                     PaymentMethodEntity{5, QStringLiteral("Card"), 2, true}});
        // The flow reports only placements that got an answer, refused ones included. A cancelled
        // payment or an early popup leaves the list empty, and the tests use that to tell the two
        // apart.
        QObject::connect(&flow, &PlaceOrderFlow::finished,
                         [this](bool placed, bool printed) { finished.append({placed, printed}); });
    }

    // Tea and two Colas on `channel`.
    void fillCart(int channel)
    {
        // The second Cola raises the quantity of the first one's line, so the cart ends with two
        // lines, not three. That is the cart size the tests below expect when an order did not go
        // out.
        f.cubit.selectChannel(channel);
        f.cubit.addProduct(f.product(100));
        f.cubit.addProduct(f.product(102));
        f.cubit.addProduct(f.product(102));
    }

    void run() { test::await(flow.run()); }
    qsizetype ordersSent() const { return f.env.backend.requestsTo(bulkPath).size(); }
    // Valid only after at least one order was sent, since it takes the last recorded request.
    Json lastOrder() const { return JsonRead::parse(f.env.backend.requestsTo(bulkPath).last().body).at("orders").at(0); }

    // The job is kept before the hook and before the throw, so `jobs` counts attempts to print,
    // not successes. As this is a coroutine, the exception reaches the flow when it awaits the
    // task.
    QCoro::Task<bool> print(PlacedOrderPrintJob job)
    {
        jobs.append(job);
        if (whilePrinting)
            whilePrinting();
        if (printThrows)
            throw std::runtime_error("printer unplugged");
        co_return printAnswer;
    }

    MenuCubitFixture f;
    PaymentMethodsRepositoryImpl paymentMethods{
        std::make_shared<ApiPaymentMethodsRemoteDataSource>(f.env.provider->paymentMethodsApi())};
    RecordingUi ui;
    QList<PlacedOrderPrintJob> jobs;
    bool printAnswer = true;
    bool printThrows = false;
    std::function<void()> whilePrinting;
    // Built from the cubit, the session, the payment methods and the screen above, so it has to
    // stay declared after them: members are built in this order and destroyed in reverse.
    PlaceOrderFlow flow{{f.cubit, f.session, paymentMethods, [this](PlacedOrderPrintJob job) { return print(job); }},
                        ui};
    Outcomes finished;
    // A placement a test starts on the controller directly.
    std::unique_ptr<QCoro::Task<PlaceOrderOutcome>> pending;
};

QString popup(const QString &text)
{
    return QStringLiteral("popup: ") + text;
}

} // namespace

TEST(PlaceOrderFlowTest, NormalChannelRule)
{
    // Either text can make a channel normal, whatever its case, but only as a whole word of its
    // own: channel 1 matches by its second text, channel 2 by its name, and "Normal delivery" with
    // "normal-2" by neither.
    const QList<ChannelEntity> channels{{1, QStringLiteral("Counter"), QStringLiteral("NoRmAl"), true},
                                        {2, QStringLiteral("NORMAL"), QStringLiteral("walk-in"), true},
                                        {3, QStringLiteral("Delivery"), QStringLiteral("delivery"), true},
                                        {4, QStringLiteral("Normal delivery"), QStringLiteral("normal-2"), true}};
    // Id 99 is not in the list and still counts as normal. In the tests below this rule is why
    // channel 1 asks for a payment method and channel 2 does not.
    const std::pair<int, bool> cases[] = {{1, true}, {2, true}, {3, false}, {4, false}, {99, true}};
    for (const auto &[id, normal] : cases)
        EXPECT_EQ(PlaceOrderFlow::isNormalChannel(channels, id), normal) << id;
}

TEST(PlaceOrderFlowTest, EmptyCartAndMissingChannelOnlyTellTheCashier)
{
    struct Case
    {
        const char *name;
        std::function<void(FlowFixture &)> setUp;
        QString popup;
    };
    const Case cases[] = {
        {"empty cart", [](FlowFixture &x) { x.f.cubit.selectChannel(1); }, S::orderPlaceOrderEmptyCart()},
        {"no channel",
         [](FlowFixture &x) {
             // The cart is filled on a real channel before the channel is taken away, so it is the
             // missing channel that stops the flow and not an empty cart.
             x.fillCart(1);
             x.f.cubit.selectChannel(std::nullopt);
         },
         S::orderCartSelectChannelToAdd()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FlowFixture x;
        c.setUp(x);
        x.run();
        // The full list is compared: one popup, with no busy sign, dialog or result around it.
        EXPECT_EQ(x.ui.events, QStringList{popup(c.popup)});
        EXPECT_EQ(x.ordersSent(), 0);
        EXPECT_TRUE(x.finished.isEmpty());
        EXPECT_FALSE(x.flow.isRunning());
    }
}

// What the cashier does in the payment dialog, and what the cart or controller do meanwhile.
TEST(PlaceOrderFlowTest, PaymentChoiceDecidesWhetherAndHowTheOrderGoesOut)
{
    struct Case
    {
        const char *name;
        int channel;
        // No answer has two meanings here: on channel 1 the cashier cancels the dialog, on channel
        // 2 the dialog never opens.
        std::optional<int> answer;
        std::function<void(FlowFixture &)> whileChoosing;
        QStringList events;
        bool placed;
    };
    const QString choose = QStringLiteral("choose: Cash, Card");
    // The two "meanwhile" cases give a valid answer, Cash, and still expect no result: the flow
    // has to look again after the dialog, because the channel or the controller's state may have
    // changed while it was open.
    const Case cases[] = {
        {"other channel: no question", 2, std::nullopt, {}, {QStringLiteral("result: placed #7")}, true},
        {"cancelled", 1, std::nullopt, {}, {choose}, false},
        {"card chosen", 1, 5, {}, {choose, QStringLiteral("result: placed #7")}, true},
        {"channel switched meanwhile", 1, 4, [](FlowFixture &x) { x.f.cubit.selectChannel(2); }, {choose}, false},
        {"controller placing meanwhile", 1, 4,
         [](FlowFixture &x) {
             // Started from elsewhere and not awaited here: the flow must not place a second time.
             x.pending = std::make_unique<QCoro::Task<PlaceOrderOutcome>>(x.f.cubit.placeLiveOrder());
             // Proves that the controller is already placing when the dialog answers; otherwise
             // the case would pass without testing the clash.
             ASSERT_TRUE(x.f.cubit.state().isPlacingOrder);
         },
         {choose}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FlowFixture x;
        // The backend accepts in each case, also where nothing should be sent, so an order that
        // slips out is seen in the count and on the screen.
        x.f.env.backend.on("POST", bulkPath, Response::json(200, acceptedOrder(7)));
        x.fillCart(c.channel);
        x.ui.paymentAnswer = c.answer;
        if (c.whileChoosing)
            x.ui.whileChoosing = [&] { c.whileChoosing(x); };
        // The placement started from the hook is not awaited by the flow. It has to be finished
        // before the checks, so that its request is counted and it does not outlive the fixture's
        // use of it.
        x.run();
        if (x.pending)
            test::await(std::move(*x.pending));
        EXPECT_EQ(x.ui.events, c.events);
        EXPECT_EQ(x.finished, (c.placed ? Outcomes{{true, true}} : Outcomes{}));
        if (c.placed) {
            EXPECT_EQ(x.ordersSent(), 1);
            const Json order = x.lastOrder();
            EXPECT_EQ(order.at("channel_id"), c.channel);
            // A channel without the payment question sends no "payment" key at all, rather than
            // one with an empty value.
            if (c.answer)
                EXPECT_EQ(order.at("payment").at("payment_method_id"), *c.answer);
            else
                EXPECT_FALSE(order.contains("payment"));
        } else if (!x.pending) {
            // A payment step that was broken off leaves both cart lines in place, so the cashier
            // can simply start again.
            EXPECT_EQ(x.ordersSent(), 0);
            EXPECT_EQ(x.f.cubit.state().cart.size(), 2);
        } else {
            EXPECT_EQ(x.ordersSent(), 1); // the other placement's only
        }
    }
}

TEST(PlaceOrderFlowTest, MissingPaymentMethodsAreFetchedWhileBusy)
{
    struct Case
    {
        const char *name;
        Response answer;
        QString afterFetch;
    };
    const Case cases[] = {
        {"active ones offered",
         Response::json(200, ApiTestEnv::envelope(R"({"paymentMethods":[{"id":8,"name":"Voucher","sortOrder":2,"isActive":false},
                                                                         {"id":9,"name":"Wallet","sortOrder":1,"isActive":true}]})")),
         QStringLiteral("choose: Wallet")},
        {"none active", Response::json(200, ApiTestEnv::envelope(R"({"paymentMethods":[{"id":8,"name":"Voucher","sortOrder":2,"isActive":false}]})")),
         popup(S::orderPaymentMethodsEmpty())},
        {"fetch failed", Response::json(500, R"({"success":false,"message":"Broken"})"), popup(S::orderPaymentMethodsEmpty())},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FlowFixture x;
        // An empty list in the session is what makes the flow ask the backend.
        x.f.session.setPaymentMethods({});
        x.f.env.backend.on("GET", paymentMethodsPath, c.answer);
        x.fillCart(1);
        x.run();
        // The busy sign is gone before the dialog or popup appears. Voucher is inactive and never
        // offered, and a failed fetch reads the same to the cashier as a list without active
        // methods.
        EXPECT_EQ(x.ui.events, (QStringList{QStringLiteral("busy on"), QStringLiteral("busy off"), c.afterFetch}));
        // One request also in the failing case: the fetch is not repeated after the 500. No
        // payment answer is set, so even the case with a dialog ends without an order.
        EXPECT_EQ(x.f.env.backend.requestsTo(paymentMethodsPath).size(), 1);
        EXPECT_EQ(x.ordersSent(), 0);
        EXPECT_EQ(x.f.cubit.state().cart.size(), 2);
    }
}

TEST(PlaceOrderFlowTest, PlacedOrderPrintsTheCartAsItWasThenShowsTheResult)
{
    FlowFixture x;
    x.f.env.backend.on("POST", bulkPath, Response::json(200, acceptedOrder(7)));
    x.fillCart(1);
    x.ui.paymentAnswer = 4;
    x.run();

    // The cart is empty by now while the job still holds its two lines, so the job must carry the
    // cart as it was before the placement cleared it.
    EXPECT_TRUE(x.f.cubit.state().cart.isEmpty());
    ASSERT_EQ(x.jobs.size(), 1);
    const PlacedOrderPrintJob &job = x.jobs.first();
    // A blank selected branch name falls back to the login's branch.
    EXPECT_EQ(job.receipt.branchName, QStringLiteral("Login branch"));
    EXPECT_EQ(job.receipt.cashier, QStringLiteral("Lina"));
    EXPECT_EQ(job.receipt.payment, QStringLiteral("Cash"));
    ASSERT_EQ(job.receipt.lines.size(), 2);
    EXPECT_EQ(job.receipt.lines.at(0).name, QStringLiteral("Tea - Regular"));
    EXPECT_EQ(job.receipt.lines.at(1).name, QStringLiteral("Cola"));
    EXPECT_EQ(job.receipt.lines.at(1).quantity, 2);
    // This is the cart's own subtotal; the server's answer said 3.00.
    EXPECT_DOUBLE_EQ(job.receipt.subtotal, 3.5);
    EXPECT_EQ(job.cartLines.size(), 2);
    EXPECT_FALSE(job.categories.isEmpty());
    EXPECT_EQ(job.placedOrder.id, QStringLiteral("7"));
    EXPECT_EQ(job.channelName, QStringLiteral("Normal"));
    EXPECT_EQ(job.direction, Qt::RightToLeft);
    EXPECT_EQ(job.screen.data(), &x.ui);
    EXPECT_EQ(x.ui.events, (QStringList{QStringLiteral("choose: Cash, Card"), QStringLiteral("result: placed #7")}));
    EXPECT_EQ(x.finished, (Outcomes{{true, true}}));
    EXPECT_FALSE(x.flow.isRunning());
}

TEST(PlaceOrderFlowTest, PrintFailureIsToldAfterTheResult)
{
    struct Case
    {
        const char *name;
        Response answer;
        bool printThrows;
        QString result;
    };
    const Case cases[] = {
        {"print answers false", Response::json(200, acceptedOrder(7)), false, QStringLiteral("result: placed #7")},
        {"print throws", Response::json(200, acceptedOrder(7)), true, QStringLiteral("result: placed #7")},
        {"queued order", Response::json(503, R"({"success":false,"message":"Maintenance"})"), false,
         QStringLiteral("result: queued")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FlowFixture x;
        x.f.env.backend.on("POST", bulkPath, c.answer);
        // Set for each case, but it only matters where nothing is thrown, since print() throws
        // before it gets to its answer.
        x.printAnswer = false;
        x.printThrows = c.printThrows;
        x.fillCart(2);
        x.run();
        EXPECT_EQ(x.jobs.size(), 1);
        // An exception from the printer ends in the same popup as a plain "false", and the popup
        // comes after the result. The 503 case shows that a queued order is printed as well.
        EXPECT_EQ(x.ui.events, (QStringList{c.result, popup(S::orderReceiptPrintFailed())}));
        // A failed print does not undo the sale: it is reported as placed but not printed, and the
        // cart is emptied.
        EXPECT_EQ(x.finished, (Outcomes{{true, false}}));
        EXPECT_TRUE(x.f.cubit.state().cart.isEmpty());
    }
}

TEST(PlaceOrderFlowTest, RefusalShowsTheServersMessageAndKeepsTheCart)
{
    struct Case
    {
        const char *name;
        Response answer;
        QString shown;
    };
    // Two ways to be refused: the whole request with 422, or a 200 whose single result failed with
    // 409. The first message arrives with spaces around it and is shown trimmed; the second case
    // has none and falls back to the app's own text.
    const Case cases[] = {
        {"with a message", Response::json(422, R"({"success":false,"message":"  Product unavailable "})"),
         QStringLiteral("Product unavailable")},
        {"without one", Response::json(200, ApiTestEnv::envelope(R"({"results":[{"success":false,"status":409}]})")),
         S::orderPlaceOrderFailureMessage()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FlowFixture x;
        x.f.env.backend.on("POST", bulkPath, c.answer);
        x.fillCart(2);
        x.run();
        EXPECT_EQ(x.ui.events, QStringList{QStringLiteral("result: refused ") + c.shown});
        EXPECT_TRUE(x.jobs.isEmpty());
        // A refusal is reported as finished with (false, false), unlike a cancelled payment, which
        // reports nothing.
        EXPECT_EQ(x.finished, (Outcomes{{false, false}}));
        EXPECT_EQ(x.f.cubit.state().cart.size(), 2);
        // A refusal is final and must not enter the local queue; a 503 in the print failure test
        // above is queued instead.
        EXPECT_EQ(x.f.pendingRows(), 0);
    }
}

// Offline, and a queue that refuses the copy: the offline prompt's "Try again" places the cart
// again, whether pressed while the prompt is still open or after it closed.
TEST(PlaceOrderFlowTest, NoInternetHandsARetryToTheScreen)
{
    const QByteArray probePaths[] = {"/probe-a", "/probe-b", "/probe-c"};
    for (const bool whileOpen : {true, false}) {
        SCOPED_TRACE(whileOpen ? "retry while open" : "retry after closing");
        FlowFixture x;
        // The trigger aborts each insert into the queue. Without it an offline order would be
        // stored and shown as queued, and the prompt this test is about would not appear.
        test::await(x.f.database.run([](SQLite::Database &db) {
            db.exec("CREATE TRIGGER refuse_queue BEFORE INSERT ON pending_orders BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        }));
        // Dropping the connection on all three probes makes the till believe it is offline,
        // although the order backend stays reachable.
        Response dropped;
        dropped.dropConnection = true;
        for (const QByteArray &path : probePaths)
            x.f.env.probes.on("HEAD", path, dropped);
        // Runs while the prompt is open in both rounds, so each retry finds the connection
        // restored whether it is pressed early or late.
        const auto backOnline = [&] {
            for (const QByteArray &path : probePaths)
                x.f.env.probes.on("HEAD", path, Response::text(204, {}));
        };
        x.f.env.backend.on("POST", bulkPath, Response::json(200, acceptedOrder(12)));
        x.fillCart(2);
        x.ui.whileOffline = backOnline;
        x.ui.retriesWhileOpen = whileOpen ? 1 : 0;
        x.run();
        if (!whileOpen) {
            ASSERT_EQ(x.ui.events, QStringList{QStringLiteral("offline prompt")});
            EXPECT_EQ(x.ordersSent(), 0);
            EXPECT_EQ(x.f.cubit.state().cart.size(), 2);
            EXPECT_FALSE(x.flow.isRunning());
            ASSERT_TRUE(x.ui.lastRetry);
            // The retry returns nothing that could be awaited, so the test turns the event loop
            // until the flow reports a finished placement.
            x.ui.lastRetry();
            EXPECT_TRUE(test::waitUntil([&] { return !x.finished.isEmpty(); }));
        }
        // Both rounds must end alike: one prompt, one placed order, no second prompt. The queue
        // still refuses inserts, so the order can only have gone straight to the backend.
        EXPECT_EQ(x.ui.events, (QStringList{QStringLiteral("offline prompt"), QStringLiteral("result: placed #12")}));
        EXPECT_EQ(x.ordersSent(), 1);
        EXPECT_EQ(x.finished, (Outcomes{{true, true}}));
        EXPECT_TRUE(x.f.cubit.state().cart.isEmpty());
        EXPECT_EQ(x.f.pendingRows(), 0);
    }
}

// A start does nothing until the running placement's result is on screen; from then on the next
// cart may be placed (closing the result resumes the flow only on a later turn of the event loop).
TEST(PlaceOrderFlowTest, ASecondStartWhileOneRunsDoesNothing)
{
    enum class When { choosing, printing, resultShown };
    struct Case
    {
        const char *name;
        int channel;
        When when;
        // Also says what isRunning() must answer at that moment: false once the result is on
        // screen, true in the two earlier stages.
        bool secondRuns;
    };
    const Case cases[] = {
        {"while choosing the payment", 1, When::choosing, false},
        {"while printing", 2, When::printing, false},
        {"once the result is on screen", 2, When::resultShown, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FlowFixture x;
        x.f.env.backend.on("POST", bulkPath, Response::json(200, acceptedOrder(7)));
        x.fillCart(c.channel);
        x.ui.paymentAnswer = 4;
        bool secondDone = false;
        // Called from inside a hook, so the second start happens while the first run is still in
        // the middle of that step. Awaiting it there returns because a start during a running
        // placement ends without doing anything.
        const auto startAgain = [&] {
            if (secondDone)
                return; // once, so that a flow that does start again cannot recurse without end
            secondDone = true;
            EXPECT_EQ(x.flow.isRunning(), !c.secondRuns);
            test::await(x.flow.run());
        };
        switch (c.when) {
        case When::choosing: x.ui.whileChoosing = startAgain; break;
        case When::printing: x.whilePrinting = startAgain; break;
        case When::resultShown: x.ui.whileResultOpen = startAgain; break;
        }
        x.run();
        EXPECT_TRUE(secondDone);
        // At most once rather than exactly once, because the two cases on channel 2 never open the
        // dialog.
        EXPECT_LE(x.ui.events.count(QStringLiteral("choose: Cash, Card")), 1);
        // The cart was placed: a second run that does start finds it empty.
        EXPECT_EQ(x.ui.events.count(popup(S::orderPlaceOrderEmptyCart())), c.secondRuns ? 1 : 0);
        EXPECT_EQ(x.ui.events.count(QStringLiteral("result: placed #7")), 1);
        EXPECT_EQ(x.ordersSent(), 1);
        EXPECT_EQ(x.jobs.size(), 1);
        // Still one, even when the second run starts: it stops at the empty cart, which is told by
        // a popup and not reported as finished.
        EXPECT_EQ(x.finished.size(), 1);
        EXPECT_FALSE(x.flow.isRunning());
    }
}

// A till that stops after taking an order and before its printing ended owes the kitchen its
// tickets: the next start says so and prints them, or keeps them for later, or lets them go.
TEST(PlaceOrderFlowTest, OrdersATillThatStoppedNeverPrintedAreOfferedAtTheNextStart)
{
    struct Case
    {
        const char *name;
        MissedPrintsChoice answer;
        bool printed;
        // Whether the same question comes up again on the next call. "Later" is the one answer
        // that keeps the debt; printing and dismissing both settle it.
        bool stillOwed;
    };
    const Case cases[] = {
        {"print now", MissedPrintsChoice::print, true, false},
        {"later", MissedPrintsChoice::later, false, true},
        {"don't print", MissedPrintsChoice::dismiss, false, false},
    };
    // Two orders are unprinted, and one of those two is also still waiting for upload. The first
    // order of the test was printed and is not counted.
    const QString asked = QStringLiteral("missed 2, 1 waiting");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestTempDir dir;
        {
            // Lives in its own block so that it is gone before the next fixture opens the same
            // directory; its end stands for the till stopping.
            FlowFixture first(dir.path());
            // A placement that printed owes nothing.
            first.f.env.backend.on("POST", bulkPath, Response::json(200, acceptedOrder(7)));
            first.fillCart(2);
            first.run();
            ASSERT_EQ(first.jobs.size(), 1);
            // Two more taken, then the till stops before printing them: one the backend took, one
            // whose answer never came (queued).
            const auto placeWithoutPrinting = [&first](int product, Response answer) {
                // Each call sets its own answer and adds one product to a cart that the placement
                // before has emptied, which is why the restored jobs have exactly one line each.
                first.f.env.backend.on("POST", bulkPath, answer);
                first.f.cubit.addProduct(first.f.product(product));
                PlacedOrderPrintJob job;
                job.cartLines = first.f.cubit.state().cart;
                job.categories = first.f.cubit.state().catalog->categories;
                // The total and the channel name below do not follow from the cart, so finding
                // them again after the restart proves that the job was read from the stored record
                // and not worked out anew.
                job.receipt.total = 42.5;
                job.languageCode = QStringLiteral("en");
                job.channelName = QStringLiteral("Delivery");
                // Goes to the controller directly and past the flow, so the encoded job is handed
                // over with the order but no print step ever runs. That leaves the same state as a
                // till that stopped between the two.
                return test::await(first.f.cubit.placeLiveOrder(std::nullopt, std::nullopt, PrintJobRecord::encode(job))).result;
            };
            ASSERT_EQ(placeWithoutPrinting(100, Response::json(200, acceptedOrder(8))), PlaceOrderResult::success);
            ASSERT_EQ(placeWithoutPrinting(102, Response::json(503, "{}")), PlaceOrderResult::queuedOffline);
            // Nothing is offered while the till that owes the printing still runs.
            test::await(first.flow.printMissedOrders());
            EXPECT_FALSE(first.ui.events.contains(asked));
        }

        FlowFixture next(dir.path());
        next.ui.missedAnswer = c.answer;
        test::await(next.flow.printMissedOrders());
        // Looks for the question among the events instead of comparing the list, because printing
        // adds a popup after it.
        EXPECT_TRUE(next.ui.events.contains(asked)) << next.ui.events.join(u'|').toStdString();
        if (c.printed) {
            ASSERT_EQ(next.jobs.size(), 2);
            for (const PlacedOrderPrintJob &job : next.jobs) {
                EXPECT_EQ(job.channelName, QStringLiteral("Delivery"));
                EXPECT_DOUBLE_EQ(job.receipt.total, 42.5);
                ASSERT_EQ(job.cartLines.size(), 1);
                EXPECT_FALSE(job.categories.isEmpty());
                // The screen cannot come from the record of a till that is gone; the restored job
                // has to point to the screen of the running one.
                EXPECT_EQ(job.screen.data(), &next.ui);
            }
            // The tickets come out in the order the sales were taken: product 100 with the
            // server's id 8 first, then product 102, which has no id because the 503 never gave it
            // one.
            EXPECT_EQ(next.jobs.at(0).cartLines.at(0).product.id, 100);
            EXPECT_EQ(next.jobs.at(0).placedOrder.id, QStringLiteral("8"));
            EXPECT_EQ(next.jobs.at(1).cartLines.at(0).product.id, 102);
            EXPECT_TRUE(next.jobs.at(1).placedOrder.id.isEmpty());
            EXPECT_TRUE(next.ui.events.contains(popup(S::missedPrintsDone())));
        } else {
            EXPECT_TRUE(next.jobs.isEmpty());
        }
        // The same till asked again (a sign-in later), and after another restart.
        next.ui.events.clear();
        test::await(next.flow.printMissedOrders());
        // The events were cleared, so this sees only the second call, which gets the same answer
        // as the first. After "later" the question returns with the same two counts.
        EXPECT_EQ(next.ui.events.contains(asked), c.stillOwed);
        EXPECT_FALSE(next.flow.isRunning());
    }
}

// Looking for what a stopped till left unprinted holds nothing: a placement started meanwhile goes out.
TEST(PlaceOrderFlowTest, APlacementStartedWhileTheStartUpCheckReadsGoesOut)
{
    FlowFixture x;
    x.f.env.backend.on("POST", bulkPath, Response::json(200, acceptedOrder(7)));
    x.fillCart(2);
    // The task starts at once and runs until it first has to wait. It is kept in a variable so
    // that the placement can begin while the check is still open.
    QCoro::Task<void> checking = x.flow.printMissedOrders();
    x.run();
    // The check is awaited before the fixture goes away, since it still uses the fixture's till
    // and screen.
    test::await(std::move(checking));
    EXPECT_EQ(x.ordersSent(), 1);
    EXPECT_EQ(x.finished, (Outcomes{{true, true}}));
    EXPECT_FALSE(x.flow.isRunning());
}
