// The call-center panel with 500 waiting orders in an offscreen window, then a burst of 200 live
// events (new orders, updates, moves, cancellations). Each event is timed on the interface thread
// from its arrival until the controller's list and the panel's list model have taken it; a timer
// on the same thread measures the longest stall meanwhile.
// Goals: an event's list update under 2 ms; no stall above 50 ms.
//
//   call_center_bench
#include "core/localization/app_language.h"
#include "core/session/auth_session_holder.h"
#include "core/theme/app_theme.h"
#include "domain/repositories/call_center_orders_repository.h"
#include "presentation/call_center/call_center_cubit.h"
#include "presentation/call_center/call_center_orders_model.h"
#include "presentation/call_center/call_center_panel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QRandomGenerator>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// The orders come from memory: this run measures the controller and the screen, not the network.
class MemoryCallCenterRepository : public CallCenterOrdersRepository
{
public:
    // Keyed by order id. The event loop in main edits this hash directly before raising a sent or
    // updated event, so a getOrder() made in response finds the matching version.
    QHash<QString, CallCenterOrderEntity> orders;

    // Ignores its argument and returns the whole set. QHash iteration order is unspecified, so the
    // page is not sorted by number.
    QCoro::Task<CallCenterIncomingPage> getIncoming(QString) override
    {
        CallCenterIncomingPage page;
        page.serverTime = QStringLiteral("2024-05-07T09:00:00Z");
        for (const CallCenterOrderEntity &order : std::as_const(orders))
            page.orders.append(order);
        co_return page;
    }
    // An unknown id yields a default-constructed order rather than a failure. Accepting and
    // rejecting below likewise return the stored order with its status and version unchanged.
    QCoro::Task<CallCenterOrderEntity> getOrder(QString id) override { co_return CallCenterOrderEntity(orders.value(id)); }
    QCoro::Task<CallCenterOrderEntity> acceptOrder(QString id, int) override { co_return CallCenterOrderEntity(orders.value(id)); }
    QCoro::Task<CallCenterOrderEntity> rejectOrder(QString id, QString) override { co_return CallCenterOrderEntity(orders.value(id)); }
    QCoro::Task<std::optional<PlacedOrderEntity>> placeOrder(QString, CallCenterOrderEntity, int) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<CallCenterRealtimeSettings> getRealtimeSettings() override
    {
        CallCenterRealtimeSettings settings;
        // The live link built in main ignores the settings passed to it, so these values just fill
        // the structure.
        settings.connection = CallCenterRealtimeConnection{QStringLiteral("k"), QStringLiteral("127.0.0.1"), 1, {}};
        settings.channel = QStringLiteral("private-b1");
        co_return settings;
    }
};

// Derives the fields from the number, so a given number gives the same order on every run. Number
// 60 divides by 4, 3 and 5: it is accepted, a pickup, and scheduled 3600 + 60 * 37 = 5820 seconds
// after 08:00, at 09:37 UTC.
CallCenterOrderEntity makeOrder(int number, int version)
{
    CallCenterOrderEntity order;
    order.id = QStringLiteral("cc-%1").arg(number);
    order.reference = QStringLiteral("CC-%1").arg(number);
    order.number = number;
    order.status = number % 4 == 0 ? CallCenterOrderStatus::accepted : CallCenterOrderStatus::pending;
    order.version = version;
    order.type = number % 3 == 0 ? CallCenterOrderType::pickup : CallCenterOrderType::delivery;
    order.branchId = 1;
    order.channelId = 1;
    const QDateTime base(QDate(2024, 5, 7), QTime(8, 0), Qt::UTC);
    // One of the two times is set and the other keeps its default. Number 7 is sent 7 * 13 = 91
    // seconds after the base, at 08:01:31.
    if (number % 5 == 0)
        order.scheduledFor = base.addSecs(3600 + number * 37);
    else
        order.sentAt = base.addSecs(number * 13);
    order.customer = CallCenterCustomer{QStringLiteral("Customer %1").arg(number),
                                        QStringLiteral("+962 79 %1").arg(1000000 + number), std::nullopt};
    order.total = 5.5 + number;
    for (int i = 0; i < 3; ++i) {
        CallCenterOrderItemEntity item;
        item.productId = i + 1;
        item.productName = QStringLiteral("Product %1").arg(i + 1);
        item.quantity = 1 + i;
        item.totalAfterTax = 2.5 * (i + 1);
        order.items.append(item);
    }
    return order;
}

// Counts CPU time of the calling thread, so time spent blocked or preempted is left out, and so is
// work done on other threads. Two readings can be subtracted only if the same thread took both.
qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<qint64>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Takes the values by copy because it sorts them; the caller's vector must keep its order, since
// main pairs cpuMs with kinds by index. The position is truncated, not interpolated: for 200
// values, 0.95 * 199 = 189.05 picks index 189, and p = 1.0 picks the maximum.
double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(static_cast<size_t>(p * static_cast<double>(values.size() - 1)));
}

// Blocks the caller but runs a nested event loop while the task is unfinished, so timers such as
// the stall probe can fire inside this call.
template<typename T>
T run(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

} // namespace

int main(int argc, char **argv)
{
    // Has to come before QApplication is constructed, which is when Qt picks its platform plugin.
    // A value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppLanguage::setSystemLanguageSource([] { return QStringLiteral("en"); });
    AppTheme::apply(app);

    MemoryCallCenterRepository repository;
    for (int number = 1; number <= 500; ++number)
        repository.orders.insert(QStringLiteral("cc-%1").arg(number), makeOrder(number, 1));

    // Filled when the link's first function is called, then used by main to play the server's
    // part. The lambda holds a reference to it, so it must outlive the link, and calling
    // connected() after start() relies on it having been filled.
    CallCenterRealtimeCallbacks callbacks;
    CallCenterLiveLink link{[&callbacks](RealtimeHeaders, CallCenterRealtimeCallbacks given, CallCenterRealtimeSettings) {
                                callbacks = std::move(given);
                                return []() -> QCoro::Task<> { co_return; }();
                            },
                            []() -> QCoro::Task<> { co_return; }};
    AuthSessionHolder session;
    session.setSession(LoginEntity{false, QStringLiteral("t"), {QStringLiteral("Cashier")}, 1, {}},
                       BranchSelectionEntity{1, QStringLiteral("Downtown")});
    CallCenterCubit cubit(repository, link, CallCenterCubitContext{&session, nullptr, std::chrono::hours(1)});
    // Declared after the controller so that it is destroyed first, taking the panel it owns
    // through the layout along while the controller still exists.
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *panel = new CallCenterPanel(cubit, {session, nullptr});
    panel->setOrderLayout(OrderLayout::fromSize(1440, 900));
    layout->addWidget(panel);
    window.resize(1440, 900);
    window.show();
    // Handles the events of the first show here, so that they do not count towards the load time
    // below.
    QApplication::processEvents();

    QElapsedTimer loadTimer;
    loadTimer.start();
    run(cubit.start());
    callbacks.connected();
    run(cubit.settled());
    QApplication::processEvents();
    std::printf("initial load of %lld orders: %.1f ms\n", static_cast<long long>(cubit.state().orders.size()),
                static_cast<double>(loadTimer.nsecsElapsed()) / 1e6);

    // The stall probe: a 5 ms timer on the interface thread; the longest gap between its ticks.
    // On a shared machine the wall-clock gap mostly measures other processes; the interface thread's
    // own CPU time between two ticks is the work that held it.
    QElapsedTimer sinceTick;
    // Both figures include the probe's normal interval, so an idle loop shows about 5 ms of wall
    // time, not zero.
    double longestStallMs = 0;
    double longestStallCpuMs = 0;
    qint64 cpuAtTick = threadCpuNs();
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        longestStallMs = std::max(longestStallMs, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
        const qint64 cpuNow = threadCpuNs();
        longestStallCpuMs = std::max(longestStallCpuMs, static_cast<double>(cpuNow - cpuAtTick) / 1e6);
        cpuAtTick = cpuNow;
        sinceTick.restart();
    });
    // Must be started before the first tick, since the probe reads the elapsed time before it
    // restarts the timer.
    sinceTick.start();
    probe.start();

    // The fixed seed repeats the same sequence of events on each run, which keeps runs comparable.
    QRandomGenerator random(7);
    std::vector<double> wallMs;
    std::vector<QString> kinds;
    std::vector<double> cpuMs;
    // Continues after the 500 loaded orders, so new ids do not collide with them.
    int next = 501;
    // Last version announced for an id. A missing entry means 1, the version loaded at the start,
    // so an order's first event carries 2 and its next one 3, whatever their kinds.
    QHash<QString, int> versions;
    for (int i = 0; i < 200; ++i) {
        CallCenterLiveEvent event;
        const int roll = static_cast<int>(random.bounded(100));
        const QString id = QStringLiteral("cc-%1").arg(1 + random.bounded(500));
        const int version = versions.value(id, 1) + 1;
        // The roll is 0 to 99, giving about 40% sent, 35% updated, 15% moved and 10% cancelled.
        // The id was drawn beforehand even though this branch does not use it.
        if (roll < 40) {
            const CallCenterOrderEntity order = makeOrder(next++, 1);
            repository.orders.insert(order.id, order);
            event = {CallCenterLiveAction::sent, {order.id, order.reference, 1, 1}};
        } else if (roll < 75) {
            CallCenterOrderEntity order = repository.orders.value(id);
            order.version = version;
            order.notes = QStringLiteral("Updated %1").arg(i);
            repository.orders.insert(id, order);
            versions.insert(id, version);
            event = {CallCenterLiveAction::updated, {id, order.reference, version, 1}};
        } else if (roll < 90) {
            versions.insert(id, version);
            // The stored order stays as it was; the change is carried by the event alone.
            // Upper-casing the id gives the reference makeOrder() built, as "cc-7" becomes "CC-7".
            event = {CallCenterLiveAction::moved, {id, id.toUpper(), version, 2}};
        } else {
            versions.insert(id, version);
            event = {CallCenterLiveAction::cancelled, {id, id.toUpper(), version, 1}};
        }
        // Started once the event and the repository are ready, so preparing them is not part of
        // the measurement.
        QElapsedTimer wall;
        wall.start();
        const qint64 cpuStart = threadCpuNs();
        callbacks.event(event);
        run(cubit.settled());
        cpuMs.push_back(static_cast<double>(threadCpuNs() - cpuStart) / 1e6);
        // Must stay in step with cpuMs, because the slowest event is looked up here by its index
        // there.
        kinds.push_back(QStringLiteral("#%1 %2 %3").arg(i).arg(static_cast<int>(event.action)).arg(event.order.id));
        wallMs.push_back(static_cast<double>(wall.nsecsElapsed()) / 1e6);
        // Let the view paint and the probe tick between events, as a burst from the network would.
        QApplication::processEvents();
    }
    probe.stop();

    std::printf("events: %zu, list rows: %d\n", cpuMs.size(), panel->model()->rowCount());
    std::printf("list update per event, interface-thread CPU: median %.3f ms, p95 %.3f ms, max %.3f ms (goal < 2 ms)\n",
                percentile(cpuMs, 0.5), percentile(cpuMs, 0.95), percentile(cpuMs, 1.0));
    const auto slowest = std::max_element(cpuMs.begin(), cpuMs.end()) - cpuMs.begin();
    std::printf("slowest event: %s (action %s)\n", qPrintable(kinds.at(static_cast<size_t>(slowest))),
                "0 sent, 1 updated, 2 moved, 3 cancelled");
    std::printf("list update per event, wall: median %.3f ms, p95 %.3f ms, max %.3f ms\n", percentile(wallMs, 0.5),
                percentile(wallMs, 0.95), percentile(wallMs, 1.0));
    std::printf("longest interface-thread stall: %.1f ms of its own CPU time (goal < 50 ms), %.1f ms wall\n",
                longestStallCpuMs, longestStallMs);
    // Judged on CPU time and on the single slowest event, so one event at 2 ms or more misses the
    // goal even with a low median. The exit code is 0 either way; a script has to read the printed
    // line.
    const bool met = percentile(cpuMs, 1.0) < 2.0 && longestStallCpuMs < 50.0;
    std::printf("%s\n", met ? "goals met" : "goals NOT met");
    return 0;
}
