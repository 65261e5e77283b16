/*
 * Keeps this branch's open call-center orders in one published state, fed by list requests and
 * live events. start() loads the list, then tries the live channel; a timer polls while the
 * channel is not subscribed. Loads, polls, catch-ups and events pass through one task queue, but
 * cashier actions run beside it, so answers can overlap. The versions in m_known and the marks
 * from tick() decide whether an answer may still change the list. After a wait, the coroutines
 * check that the cubit is alive and not closed before touching it.
 */
#include "presentation/call_center/call_center_cubit.h"

#include "core/logging/failure_log.h"
#include "core/logging/log_categories.h"
#include "core/network/no_internet_exception.h"
#include "core/network/remote_api_exception.h"
#include "core/session/auth_session_holder.h"
#include "core/utils/launch_task.h"
#include "core/utils/uuid_v4.h"
#include "data/core/api/api_request_context.h"
#include "domain/entities/call_center_exception.h"
#include "domain/repositories/call_center_orders_repository.h"

#include <QSet>

#include <algorithm>
#include <exception>
#include <vector>

namespace {

// A task that is already finished, for queue work that turns out to have nothing to do.
QCoro::Task<> nothing()
{
    co_return;
}

// Only these two statuses keep an order on the list; an order with another status is taken off it.
bool isOpen(CallCenterOrderStatus status)
{
    return status == CallCenterOrderStatus::pending || status == CallCenterOrderStatus::accepted;
}

qint64 dueKey(const CallCenterOrderEntity &order)
{
    return order.dueTime().toMSecsSinceEpoch();
}

// Ascending by due time; equal times keep their order. Each order's key is computed once.
void sortByDueTime(QList<CallCenterOrderEntity> &orders)
{
    // Pairs each key with its old index, so only small pairs are moved while sorting. Due times
    // 300, 100, 300 become (300,0), (100,1), (300,2) and sort to indexes 1, 0, 2.
    std::vector<std::pair<qint64, qsizetype>> keys;
    keys.reserve(static_cast<std::size_t>(orders.size()));
    for (qsizetype i = 0; i < orders.size(); ++i)
        keys.emplace_back(dueKey(orders.at(i)), i);
    // Indexes rise from the start, so equal due times count as sorted here and an ordered list is
    // not copied.
    if (std::is_sorted(keys.begin(), keys.end()))
        return;
    std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<CallCenterOrderEntity> sorted;
    sorted.reserve(orders.size());
    for (const auto &[key, index] : keys)
        sorted.append(orders.at(index));
    orders = std::move(sorted);
}

// Answers -1 when the id is not listed; callers test for that before using the index.
qsizetype indexOf(const QList<CallCenterOrderEntity> &orders, const QString &id)
{
    for (qsizetype i = 0; i < orders.size(); ++i) {
        if (orders.at(i).id == id)
            return i;
    }
    return -1;
}

// One entry per id, the highest version where an answer repeats one; an order without an id cannot
// be shown or acted on.
QList<CallCenterOrderEntity> dedupedById(const QList<CallCenterOrderEntity> &orders)
{
    QList<CallCenterOrderEntity> unique;
    unique.reserve(orders.size());
    // Maps an id to its place in `unique`. Versions 3, 5 and 4 of one order leave version 5, in
    // the place where version 3 stood.
    QHash<QString, qsizetype> at;
    for (const CallCenterOrderEntity &order : orders) {
        if (order.id.isEmpty()) {
            qCWarning(lcApp) << "A call-center order without an id was left out";
            continue;
        }
        const auto seen = at.constFind(order.id);
        if (seen == at.cend()) {
            at.insert(order.id, unique.size());
            unique.append(order);
        } else if (order.version > unique.at(*seen).version) {
            unique[*seen] = order;
        }
    }
    return unique;
}

// Only failures with a message from the backend give a text. Others, such as no internet, give
// nothing, and the status has to tell the story.
std::optional<QString> messageOf(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const CallCenterNotFoundException &error) {
        return error.message();
    } catch (const CallCenterConflictException &error) {
        return error.message();
    } catch (const RemoteApiException &error) {
        return error.message();
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace

// Sets the poll interval but doesn't start the timer: nothing is requested until start() or
// reload() is called.
CallCenterCubit::CallCenterCubit(CallCenterOrdersRepository &repository, CallCenterLiveLink live,
                                 CallCenterCubitContext context, QObject *parent)
    : QObject(parent), m_repository(repository), m_live(std::move(live)), m_context(context)
{
    m_pollTimer.setInterval(m_context.pollInterval);
    m_sinceStart.start();
    // The timer only posts work, so a poll takes its turn with loads and events and doesn't
    // rewrite the list in the middle of one.
    connect(&m_pollTimer, &QTimer::timeout, this, [this] { m_queue.post(guarded(&CallCenterCubit::_poll)); });
}

CallCenterCubit::~CallCenterCubit()
{
    // Closing here also drops the live channel when the owner didn't call close() itself.
    close();
}

// The single gate for state changes: after close() nothing is stored or emitted, so late answers
// cannot reach listeners.
void CallCenterCubit::setState(const CallCenterState &state)
{
    if (m_closed)
        return;
    m_state = state;
    emit stateChanged(m_state);
}

// Wraps a member for the queue. The check runs when the work starts, not when it is posted,
// because the cubit may be closed or destroyed while the item waits.
CallCenterTaskQueue::Work CallCenterCubit::guarded(QCoro::Task<> (CallCenterCubit::*member)())
{
    return [guard = QPointer<CallCenterCubit>(this), member]() {
        if (!guard || guard->m_closed)
            return nothing();
        return (guard.data()->*member)();
    };
}

// Carries only the id: the event itself is looked up in m_waitingEvents when the item runs, so a
// newer one that replaced it is used.
CallCenterTaskQueue::Work CallCenterCubit::guardedEvent(QString id)
{
    return [guard = QPointer<CallCenterCubit>(this), id]() {
        if (!guard || guard->m_closed)
            return nothing();
        return guard->_handleEvent(id);
    };
}

// Events of one order are merged while they wait. If versions 4, 6 and 5 arrive before the queue
// gets to them, one item runs, with version 6. An equal version replaces the waiting one.
void CallCenterCubit::queueEvent(const CallCenterLiveEvent &event)
{
    const QString &id = event.order.id;
    const auto waiting = m_waitingEvents.find(id);
    if (waiting != m_waitingEvents.end()) {
        // One queue item per order however many events arrive: only the newest matters.
        if (event.order.version >= waiting->order.version)
            *waiting = event;
        return;
    }
    m_waitingEvents.insert(id, event);
    m_queue.post(guardedEvent(id));
}

// Works once; later calls return immediately. A failed first load is recorded in the state and
// doesn't keep the live channel from being tried.
QCoro::Task<> CallCenterCubit::start()
{
    if (m_started || m_closed)
        co_return;
    m_started = true;
    const QPointer<CallCenterCubit> guard(this);
    // Tasks are built before they are awaited: a temporary inside a co_await expression is not safe here.
    QCoro::Task<> load = m_queue.run(guarded(&CallCenterCubit::_loadInitial));
    co_await std::move(load);
    if (!guard || m_closed)
        co_return;
    co_await _connectLive();
}

// Uses the same queue item as the first load, so it cannot interleave with a poll or an event.
// Orders already on screen stay there during the wait.
QCoro::Task<> CallCenterCubit::reload()
{
    if (m_closed)
        co_return;
    QCoro::Task<> load = m_queue.run(guarded(&CallCenterCubit::_loadInitial));
    co_await std::move(load);
}

// Finishes when the queue has run an empty item posted now, which lets a caller wait for the work
// queued ahead of it.
QCoro::Task<> CallCenterCubit::settled()
{
    QCoro::Task<> marker = m_queue.run([] { return nothing(); });
    co_await std::move(marker);
}

void CallCenterCubit::close()
{
    if (m_closed)
        return;
    // Set before the disconnect, so callbacks fired while the channel goes down find the cubit
    // closed and don't start polling again.
    m_closed = true;
    m_pollTimer.stop();
    // Launched without waiting, since the destructor also comes through here and cannot await.
    if (m_live.disconnect)
        launchTask(m_live.disconnect());
}

std::optional<QString> CallCenterCubit::idempotencyKeyOf(const QString &id) const
{
    const auto found = m_idempotencyKeys.constFind(id);
    if (found == m_idempotencyKeys.cend())
        return std::nullopt;
    return found->first;
}

// Asks for the whole list with an empty cursor. The loading status is shown only when no orders
// are listed, so a reload doesn't blank a filled screen.
QCoro::Task<> CallCenterCubit::_loadInitial()
{
    const QPointer<CallCenterCubit> guard(this);
    if (m_state.orders.isEmpty())
        patch({.status = RequestStatus::loading, .clearErrorMessage = true});
    CallCenterOrdersRepository &repository = m_repository;
    std::optional<CallCenterIncomingPage> page;
    std::exception_ptr failure;
    // Taken before the request goes out: whatever is learnt about an order during the wait is
    // marked later than this, and the answer can be recognised as older.
    const quint64 asked = tick();
    try {
        page = co_await repository.getIncoming(QString());
    } catch (...) {
        failure = std::current_exception();
        logFailure(lcApp, "Loading the call-center orders", failure);
    }
    if (!guard || m_closed)
        co_return;
    if (page) {
        // Remembered as the starting point from which a later catch-up asks for changes.
        m_cursor = page->serverTime;
        // What waits at start is the list itself, not news; a reload after that announces.
        replaceList(page->orders, asked, !m_known.isEmpty());
        patch({.status = RequestStatus::success, .clearErrorMessage = true});
        co_return;
    }
    RequestStatus status = RequestStatus::failure;
    try {
        std::rethrow_exception(failure);
    } catch (const NoInternetException &) {
        status = RequestStatus::noInternet;
    } catch (...) {
    }
    // The old orders stay in the state; only status and message tell that the load failed.
    patch({.status = status, .errorMessage = messageOf(failure)});
}

// Live delivery needs settings that were read, are enabled and are complete, and a connect
// function. If one of these is missing, the cubit polls instead and doesn't try the channel again
// from here.
QCoro::Task<> CallCenterCubit::_connectLive()
{
    const QPointer<CallCenterCubit> guard(this);
    CallCenterOrdersRepository &repository = m_repository;
    std::optional<CallCenterRealtimeSettings> settings;
    try {
        settings = co_await repository.getRealtimeSettings();
    } catch (...) {
        logFailure(lcRealtime, "Reading the realtime settings", std::current_exception());
    }
    if (!guard || m_closed)
        co_return;
    if (!settings || !settings->isLiveEnabled() || !settings->isComplete() || !m_live.connect) {
        if (settings && settings->isLiveEnabled())
            qCWarning(lcRealtime) << "Call-center orders are polled: the realtime settings lack an address or key";
        startPolling();
        co_return;
    }

    // The callbacks hold a weak pointer because the channel may still call them after the cubit is
    // gone.
    CallCenterRealtimeCallbacks callbacks;
    callbacks.connected = [guard] {
        if (!guard || guard->m_closed)
            return;
        // Polling stops once the catch-up that follows has run.
        guard->stopPolling();
        guard->patch({.liveConnected = true, .polling = false});
        // Covers the gap between the last list answer and the subscription: events sent in that
        // time did not reach this terminal.
        guard->m_queue.post(guard->guarded(&CallCenterCubit::_catchUp));
    };
    callbacks.authorizationFailed = [guard] {
        if (guard)
            guard->toPolling("the channel was not authorized");
    };
    callbacks.lost = [guard] {
        if (guard)
            guard->toPolling("the channel is not subscribed");
    };
    callbacks.gaveUp = [guard](const QString &reason) {
        qCWarning(lcRealtime).noquote() << "Realtime channel gave up:" << reason;
        if (guard)
            guard->toPolling("the channel stopped reconnecting");
    };
    callbacks.event = [guard](const CallCenterLiveEvent &event) {
        if (guard && !guard->m_closed)
            guard->queueEvent(event);
    };
    // Until the channel says it is subscribed, nothing arrives live.
    startPolling();
    try {
        co_await m_live.connect(authHeaders(), std::move(callbacks), *settings);
    } catch (...) {
        logFailure(lcRealtime, "Connecting the realtime channel", std::current_exception());
        // Polling normally runs already at this point; the call makes sure of it and changes
        // nothing if so.
        if (guard && !m_closed)
            startPolling();
    }
}

// Common landing point for the ways a channel can fail; the reason goes to the log only.
void CallCenterCubit::toPolling(const char *why)
{
    if (m_closed)
        return;
    qCInfo(lcRealtime) << "Call-center orders are polled:" << why;
    startPolling();
}

// Headers for authorizing the channel: those of the request context if there is one, then Accept,
// then the bearer token. The token is left out when nobody is signed in or it is empty, so no bare
// "Bearer " is sent.
RealtimeHeaders CallCenterCubit::authHeaders() const
{
    RealtimeHeaders headers;
    if (m_context.requestContext)
        headers = m_context.requestContext->requiredHeaders();
    headers.append({QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")});
    if (m_context.session && m_context.session->login() && !m_context.session->login()->accessToken.isEmpty())
        headers.append({QByteArrayLiteral("Authorization"),
                        QByteArrayLiteral("Bearer ") + m_context.session->login()->accessToken.toUtf8()});
    return headers;
}

// May be called repeatedly. The state is published only if it changes, and a running timer is not
// restarted, so a channel that keeps dropping cannot push the next poll further and further away.
void CallCenterCubit::startPolling()
{
    if (m_closed)
        return;
    if (m_state.liveConnected || !m_state.polling)
        patch({.liveConnected = false, .polling = true});
    if (!m_pollTimer.isActive())
        m_pollTimer.start();
}

// Stops the timer only; the caller publishes the new `polling` value along with the connection
// state.
void CallCenterCubit::stopPolling()
{
    m_pollTimer.stop();
}

// Asks for the full list each time, so orders missing from the answer can be dropped. A failed
// poll is logged and leaves both list and status untouched; the next timer tick tries again.
QCoro::Task<> CallCenterCubit::_poll()
{
    const QPointer<CallCenterCubit> guard(this);
    CallCenterOrdersRepository &repository = m_repository;
    std::optional<CallCenterIncomingPage> page;
    const quint64 asked = tick();
    try {
        page = co_await repository.getIncoming(QString());
    } catch (...) {
        logFailure(lcApp, "Polling the call-center orders", std::current_exception());
    }
    if (!guard || m_closed || !page)
        co_return;
    // An answer without a time keeps the previous cursor, as an empty one would turn the next
    // catch-up into a full load.
    if (!page->serverTime.isEmpty())
        m_cursor = page->serverTime;
    replaceList(page->orders, asked, true);
    forgetStaleVersions();
    patch({.status = RequestStatus::success, .clearErrorMessage = true});
}

// Runs after the channel has subscribed. With a cursor it asks for what changed since then;
// without one it gets the full list and treats it like a poll.
QCoro::Task<> CallCenterCubit::_catchUp()
{
    const QPointer<CallCenterCubit> guard(this);
    CallCenterOrdersRepository &repository = m_repository;
    const QString cursor = m_cursor.value_or(QString());
    std::optional<CallCenterIncomingPage> page;
    const quint64 asked = tick();
    try {
        page = co_await repository.getIncoming(cursor);
    } catch (...) {
        logFailure(lcApp, "Catching up with the call-center orders", std::current_exception());
    }
    if (!guard || m_closed || !page)
        co_return;
    if (!page->serverTime.isEmpty())
        m_cursor = page->serverTime;
    if (cursor.isEmpty()) {
        replaceList(page->orders, asked, true);
    } else {
        // An answer to a cursor holds changes only, so orders are merged one by one. replaceList()
        // would take the unchanged ones for gone.
        for (const CallCenterOrderEntity &order : dedupedById(page->orders)) {
            const bool listed = m_state.find(order.id) != nullptr;
            // Read before upsert(), which records the order in m_known and would make it look
            // familiar.
            const bool seenBefore = m_known.contains(order.id);
            if (!upsert(order, listed && isOpen(order.status), asked))
                continue;
            // Announced only when never heard of before, still pending and really listed now;
            // upsert() also answers true for an order it took off the list.
            if (!listed && !seenBefore && m_state.find(order.id) && order.status == CallCenterOrderStatus::pending)
                notify(CallCenterNoticeKind::arrived, order.reference);
        }
    }
    patch({.status = RequestStatus::success, .clearErrorMessage = true});
    forgetStaleVersions();
}

QCoro::Task<> CallCenterCubit::_handleEvent(QString id)
{
    const auto waiting = m_waitingEvents.constFind(id);
    if (waiting == m_waitingEvents.cend())
        co_return;
    const CallCenterLiveEvent event = *waiting;
    // Removed before anything is awaited, so an event arriving during the fetch gets its own queue
    // item and isn't merged into one already being handled.
    m_waitingEvents.erase(waiting);
    const CallCenterOrderSummary &order = event.order;
    // The event must beat the known version: with version 5 known, an event for 5 or lower is
    // dropped and one for 6 goes on. This also skips events that echo what an action here has
    // already learnt.
    if (order.id.isEmpty() || !isNewerClaim(order.id, order.version))
        co_return;
    // An event holds a summary only. Orders that stay are fetched in full; orders that leave are
    // removed without a request.
    switch (event.action) {
    case CallCenterLiveAction::sent: co_await _fetchIntoList(order.id, true, false); break;
    case CallCenterLiveAction::updated: co_await _fetchIntoList(order.id, false, true); break;
    case CallCenterLiveAction::moved:
        if (!belongsHere(order.branchId)) {
            remove(order.id, order.version);
            notify(CallCenterNoticeKind::moved, order.reference);
        } else {
            // Moved to this branch: if it wasn't listed, the cashier hears of it as an arrival.
            co_await _fetchIntoList(order.id, m_state.find(order.id) == nullptr, false);
        }
        break;
    case CallCenterLiveAction::cancelled:
        remove(order.id, order.version);
        notify(CallCenterNoticeKind::cancelled, order.reference);
        break;
    case CallCenterLiveAction::rejected:
    // These two leave the list without a notice.
    case CallCenterLiveAction::placed: remove(order.id, order.version); break;
    case CallCenterLiveAction::accepted:
    case CallCenterLiveAction::unknown: co_await _fetchIntoList(order.id, false, false); break;
    }
}

// Fetches one order and merges it, with at most one notice. A missing order is removed; other
// failures are not caught here and pass on to whoever awaits this task.
QCoro::Task<> CallCenterCubit::_fetchIntoList(QString id, bool notifyIfNew, bool markAsUpdated)
{
    const QPointer<CallCenterCubit> guard(this);
    CallCenterOrdersRepository &repository = m_repository;
    std::optional<CallCenterOrderEntity> fetched;
    bool notFound = false;
    const quint64 asked = tick();
    try {
        fetched = co_await repository.getOrder(id);
    } catch (const CallCenterNotFoundException &) {
        notFound = true;
    }
    if (!guard || m_closed)
        co_return;
    if (notFound) {
        remove(id);
        co_return;
    }
    // Must be read before upsert(), after which the order is listed either way.
    const bool isNew = m_state.find(id) == nullptr;
    if (!upsert(*fetched, markAsUpdated && !isNew, asked))
        co_return;
    // Looked up again because a fetched order that is closed or belongs to another branch was
    // accepted by upsert() but is not on the list.
    if (notifyIfNew && isNew && fetched->status == CallCenterOrderStatus::pending && m_state.find(id))
        notify(CallCenterNoticeKind::arrived, fetched->reference);
    else if (markAsUpdated && !isNew && m_state.find(id))
        notify(CallCenterNoticeKind::updated, fetched->reference);
}

// The branch of the login goes before the branch of the session. If either side is unknown the
// order counts as belonging here, so missing data cannot hide an order.
bool CallCenterCubit::belongsHere(std::optional<int> branchId) const
{
    std::optional<int> own;
    if (m_context.session) {
        if (m_context.session->login() && m_context.session->login()->branchId)
            own = m_context.session->login()->branchId;
        else if (m_context.session->branch())
            own = m_context.session->branch()->id;
    }
    return !own || !branchId || *own == *branchId;
}

// Records what an event or a removal says about an order. A lower version doesn't overwrite a
// higher one: with 7 known, a claim for 5 leaves version and removed flag alone. The learnt mark
// and the time move forward in both cases.
void CallCenterCubit::noteClaim(const QString &id, int version, bool removed)
{
    KnownVersion &known = m_known[id];
    // A learnt mark of 0 means the line above has just created the entry, so any version is taken.
    if (known.learnt == 0 || version >= known.version) {
        known.version = version;
        known.removed = removed;
    }
    known.learnt = tick();
    known.seenAtMs = m_sinceStart.elapsed();
}

// Records a full answer from the backend. Unlike noteClaim() it overwrites without comparing, so
// callers ask answerStands() first.
void CallCenterCubit::noteAnswer(const QString &id, int version, bool removed)
{
    KnownVersion &known = m_known[id];
    known.version = version;
    known.removed = removed;
    known.learnt = tick();
    known.seenAtMs = m_sinceStart.elapsed();
    // A placement's key was drawn for the order as it was; another version is another body.
    const auto key = m_idempotencyKeys.constFind(id);
    // A key drawn for version 3 is dropped as soon as version 4 is known; the next placement then
    // draws its own.
    if (key != m_idempotencyKeys.cend() && key->second != version)
        m_idempotencyKeys.remove(id);
}

// An order never heard of counts as newer, whatever its version.
bool CallCenterCubit::isNewerClaim(const QString &id, int version) const
{
    const auto known = m_known.constFind(id);
    return known == m_known.cend() || version > known->version;
}

// Decides whether an answer may still be used. Say version 5 was learnt at mark 12. An answer
// asked at 10 is refused with version 4, taken with 6, and taken with 5 unless the order was
// removed. An answer asked at 15 is taken with any version, since nothing was learnt after the
// question.
bool CallCenterCubit::answerStands(const QString &id, int version, quint64 asked) const
{
    const auto known = m_known.constFind(id);
    if (known == m_known.cend() || version > known->version || known->learnt < asked)
        return true;
    return version == known->version && !known->removed;
}

// Drops orders not heard of for more than a day, 86,400,000 ms, so m_known doesn't grow for as
// long as the terminal runs. Listed orders keep their entry, as later answers are compared with
// it.
void CallCenterCubit::forgetStaleVersions()
{
    constexpr qint64 day = 24LL * 3600 * 1000;
    const qint64 now = m_sinceStart.elapsed();
    for (auto it = m_known.begin(); it != m_known.end();) {
        if (now - it->seenAtMs > day && !m_state.find(it.key()))
            it = m_known.erase(it);
        else
            ++it;
    }
}

// Makes the list match a full answer while keeping what was learnt after `asked`. It has two
// passes: the orders in the answer, then the listed ones it lacks. The result is published once,
// and notices follow.
void CallCenterCubit::replaceList(QList<CallCenterOrderEntity> orders, quint64 asked, bool announce)
{
    orders = dedupedById(orders);
    QSet<QString> answered;
    QList<CallCenterOrderEntity> next;
    next.reserve(orders.size());
    QStringList arrived;
    for (const CallCenterOrderEntity &order : std::as_const(orders)) {
        answered.insert(order.id);
        const CallCenterOrderEntity *listed = m_state.find(order.id);
        if (!answerStands(order.id, order.version, asked)) {
            // Something newer arrived while this answer was on its way: what is listed stays.
            if (listed)
                next.append(*listed);
            continue;
        }
        // Read before noteAnswer(), which creates the entry and would make every order look seen.
        const bool seenBefore = m_known.contains(order.id);
        const bool open = isOpen(order.status) && belongsHere(order.branchId);
        // Closed orders and those of other branches are recorded too, as removed, so an older
        // answer cannot bring them back.
        noteAnswer(order.id, order.version, !open);
        if (!open)
            continue;
        CallCenterOrderEntity kept = order;
        // Once set, the mark stays through later lists. With version 2 listed, an answer with
        // version 3 sets it; a repeated version 2 leaves it as it was.
        if (listed)
            kept.updatedByCallCenter = listed->updatedByCallCenter || order.version > listed->version;
        else if (announce && !seenBefore && order.status == CallCenterOrderStatus::pending)
            arrived.append(order.reference);
        next.append(std::move(kept));
    }
    // Orders the answer does not hold are gone, unless they changed after it was asked for.
    for (const CallCenterOrderEntity &listed : std::as_const(m_state.orders)) {
        if (answered.contains(listed.id))
            continue;
        const auto known = m_known.constFind(listed.id);
        // If the list was asked for at mark 20 and this order was learnt at 22, the answer could
        // not know of it and it stays. Learnt at 18, it is dropped.
        if (known != m_known.cend() && known->learnt > asked && !known->removed)
            next.append(listed);
    }
    sortByDueTime(next);
    patch({.orders = std::move(next)});
    // Sent after the list is published, so a listener reacting to the notice finds the order in
    // the state.
    for (const QString &reference : std::as_const(arrived))
        notify(CallCenterNoticeKind::arrived, reference);
}

// Merges a single order. False means the answer was outdated and nothing changed; true means it
// was taken in, even if that took the order off the list.
bool CallCenterCubit::upsert(const CallCenterOrderEntity &order, bool markUpdated, quint64 asked)
{
    if (!answerStands(order.id, order.version, asked))
        return false;
    const bool open = isOpen(order.status) && belongsHere(order.branchId);
    noteAnswer(order.id, order.version, !open);
    if (!open) {
        remove(order.id);
        return true;
    }
    CallCenterOrderEntity kept = order;
    kept.updatedByCallCenter = markUpdated;
    QList<CallCenterOrderEntity> orders = m_state.orders;
    const qsizetype listed = indexOf(orders, order.id);
    const qint64 key = dueKey(kept);
    // With the due time unchanged the order is replaced in place, so it doesn't jump behind others
    // due at the same moment.
    if (listed >= 0 && dueKey(orders.at(listed)) == key) {
        orders[listed] = std::move(kept);
    } else {
        if (listed >= 0)
            orders.removeAt(listed);
        // The list is sorted already: only the new place is looked for.
        const auto place = std::upper_bound(orders.cbegin(), orders.cend(), key,
                                            [](qint64 due, const CallCenterOrderEntity &other) { return due < dueKey(other); });
        // The order goes behind those with the same due time: key 200 among 100, 200, 200, 300
        // lands at index 3.
        orders.insert(place - orders.cbegin(), std::move(kept));
    }
    patch({.orders = std::move(orders)});
    return true;
}

void CallCenterCubit::remove(const QString &id, std::optional<int> version)
{
    // Without a version (the backend said the order is gone) what is known stays, marked removed.
    const auto known = m_known.constFind(id);
    // Recorded even when the order isn't listed, so that an answer asked for earlier cannot list
    // it afterwards. An order never heard of gets version 0.
    noteClaim(id, version.value_or(known == m_known.cend() ? 0 : known->version), true);
    const qsizetype listed = indexOf(m_state.orders, id);
    if (listed < 0)
        return;
    QList<CallCenterOrderEntity> orders = m_state.orders;
    orders.removeAt(listed);
    patch({.orders = std::move(orders)});
}

// Without a reference there is nothing to name to the cashier, so no notice is sent. The rising
// counter keeps two notices of the same kind and reference distinct.
void CallCenterCubit::notify(CallCenterNoticeKind kind, const QString &reference)
{
    if (reference.isEmpty() || m_closed)
        return;
    patch({.notice = CallCenterNotice{++m_noticeCounter, kind, reference}});
}

// An order holds at most one running action; passing no action clears it. The public actions
// refuse an order that is in this map.
void CallCenterCubit::setBusy(const QString &id, std::optional<CallCenterBusyAction> action)
{
    QHash<QString, CallCenterBusyAction> busy = m_state.busy;
    if (action)
        busy.insert(id, *action);
    else
        busy.remove(id);
    patch({.busy = std::move(busy)});
}

// Common frame for accept, reject and place: marks the order busy, runs the work and turns its
// failure into an outcome instead of throwing. The outcome is returned even if the cubit closed
// meanwhile, but its state is then left alone.
QCoro::Task<CallCenterActionOutcome> CallCenterCubit::_runAction(QString id, CallCenterBusyAction action,
                                                                 std::function<QCoro::Task<>()> work)
{
    const QPointer<CallCenterCubit> guard(this);
    setBusy(id, action);
    std::exception_ptr failure;
    try {
        co_await work();
    } catch (...) {
        failure = std::current_exception();
        logFailure(lcOrders, "A call-center order action", failure);
    }
    const bool alive = guard && !m_closed;
    if (!failure) {
        if (alive)
            setBusy(id, std::nullopt);
        co_return CallCenterActionOutcome{CallCenterActionResult::success, std::nullopt};
    }

    CallCenterActionOutcome outcome{CallCenterActionResult::failure, std::nullopt};
    bool refresh = false;
    try {
        std::rethrow_exception(failure);
    } catch (const CallCenterNotFoundException &error) {
        if (alive) {
            m_idempotencyKeys.remove(id);
            // The backend no longer has the order, so it leaves the list at once and needs no
            // refresh.
            remove(id);
        }
        outcome = {CallCenterActionResult::notFound, error.message()};
    } catch (const CallCenterConflictException &error) {
        if (alive)
            m_idempotencyKeys.remove(id);
        // Only noted here: C++ doesn't allow co_await inside a catch handler, so the refresh runs
        // after it.
        refresh = true;
        outcome = {CallCenterActionResult::conflict, error.message()};
    } catch (const NoInternetException &) {
        // The placement key is kept: the request may have arrived before the connection broke.
        outcome = {CallCenterActionResult::noInternet, std::nullopt};
    } catch (const RemoteApiException &error) {
        // A refusal is an answer: the next try is another request. A server error or a lost answer
        // may hide a placement that went through, so its key is kept.
        const int status = error.statusCode();
        // So 422 forgets the key, while 408, 429 and 503 keep it for the retry.
        if (alive && status >= 400 && status < 500 && status != 408 && status != 429)
            m_idempotencyKeys.remove(id);
        outcome = {CallCenterActionResult::failure, error.message()};
    } catch (...) {
        // Logged above; a cut answer's parser text is nothing to show the cashier.
        outcome = {CallCenterActionResult::failure, std::nullopt};
    }
    // After a conflict the listed version is out of date, and another try with it would meet the
    // same refusal; the current order is fetched first. If that fails, the conflict is still
    // reported and the list stays.
    if (refresh && alive) {
        CallCenterOrdersRepository &repository = m_repository;
        std::optional<CallCenterOrderEntity> fresh;
        bool gone = false;
        const quint64 asked = tick();
        try {
            fresh = co_await repository.getOrder(id);
        } catch (const CallCenterNotFoundException &) {
            gone = true;
        } catch (...) {
            logFailure(lcOrders, "Refreshing a changed call-center order", std::current_exception());
        }
        if (guard && !m_closed) {
            if (gone)
                remove(id);
            else if (fresh)
                upsert(*fresh, false, asked);
        }
    }
    // Cleared only after the refresh, so the cashier cannot start the next action on the old
    // version.
    if (guard && !m_closed)
        setBusy(id, std::nullopt);
    co_return outcome;
}

// Reports through the outcome: notFound when the order is not listed, failure when another action
// on it is still running.
QCoro::Task<CallCenterActionOutcome> CallCenterCubit::acceptOrder(QString id)
{
    const CallCenterOrderEntity *listed = m_state.find(id);
    if (!listed || m_closed)
        co_return CallCenterActionOutcome{CallCenterActionResult::notFound, std::nullopt};
    if (m_state.busy.contains(id))
        co_return CallCenterActionOutcome{CallCenterActionResult::failure, std::nullopt};
    // Copied now, because `listed` points into the state's list and publishing the busy mark may
    // replace that.
    const int version = listed->version;
    QCoro::Task<CallCenterActionOutcome> action =
        _runAction(id, CallCenterBusyAction::accept, [this, id, version]() { return _accept(id, version); });
    co_return co_await std::move(action);
}

// Unlike accepting, rejecting sends no version, only the reason.
QCoro::Task<CallCenterActionOutcome> CallCenterCubit::rejectOrder(QString id, QString reason)
{
    if (!m_state.find(id) || m_closed)
        co_return CallCenterActionOutcome{CallCenterActionResult::notFound, std::nullopt};
    if (m_state.busy.contains(id))
        co_return CallCenterActionOutcome{CallCenterActionResult::failure, std::nullopt};
    QCoro::Task<CallCenterActionOutcome> action =
        _runAction(id, CallCenterBusyAction::reject, [this, id, reason]() { return _reject(id, reason); });
    co_return co_await std::move(action);
}

// The checks come before a key is drawn, so an order that is unlisted, busy or without a channel
// leaves no key behind.
QCoro::Task<CallCenterActionOutcome> CallCenterCubit::placeOrder(QString id, int paymentMethodId)
{
    const CallCenterOrderEntity *listed = m_state.find(id);
    if (!listed || m_closed)
        co_return CallCenterActionOutcome{CallCenterActionResult::notFound, std::nullopt};
    if (m_state.busy.contains(id))
        co_return CallCenterActionOutcome{CallCenterActionResult::failure, std::nullopt};
    if (!listed->channelId)
        co_return CallCenterActionOutcome{CallCenterActionResult::missingChannel, std::nullopt};
    // A full copy, so that what is sent is the version the key was drawn for, even if an event
    // changes the list meanwhile.
    const CallCenterOrderEntity order = *listed;
    // One key per order version until the backend has answered for good: a retry after a lost answer
    // cannot place twice.
    const auto kept = m_idempotencyKeys.constFind(id);
    QString key;
    // If a placement of version 3 lost its answer, the retry sends the same key; had the order
    // moved to version 4, a new key is drawn.
    if (kept != m_idempotencyKeys.cend() && kept->second == order.version) {
        key = kept->first;
    } else {
        key = UuidV4::generate();
        m_idempotencyKeys.insert(id, {key, order.version});
    }
    QCoro::Task<CallCenterActionOutcome> action =
        _runAction(id, CallCenterBusyAction::place,
                   [this, id, key, order, paymentMethodId]() { return _place(id, key, order, paymentMethodId); });
    co_return co_await std::move(action);
}

// The backend's answer goes through the same version check as a poll, so a newer event received
// during the wait wins. Failures pass on to _runAction().
QCoro::Task<> CallCenterCubit::_accept(QString id, int version)
{
    const QPointer<CallCenterCubit> guard(this);
    CallCenterOrdersRepository &repository = m_repository;
    const quint64 asked = tick();
    const CallCenterOrderEntity accepted = co_await repository.acceptOrder(id, version);
    if (guard && !m_closed)
        upsert(accepted, false, asked);
}

QCoro::Task<> CallCenterCubit::_reject(QString id, QString reason)
{
    const QPointer<CallCenterCubit> guard(this);
    CallCenterOrdersRepository &repository = m_repository;
    const quint64 asked = tick();
    const CallCenterOrderEntity rejected = co_await repository.rejectOrder(id, reason);
    // The returned order leaves the list here if its status is no longer pending or accepted;
    // there is no separate removal.
    if (guard && !m_closed)
        upsert(rejected, false, asked);
}

QCoro::Task<> CallCenterCubit::_place(QString id, QString key, CallCenterOrderEntity order, int paymentMethodId)
{
    const QPointer<CallCenterCubit> guard(this);
    CallCenterOrdersRepository &repository = m_repository;
    // Read first, since the order is moved into the request below.
    const int version = order.version;
    co_await repository.placeOrder(key, std::move(order), paymentMethodId);
    if (!guard || m_closed)
        co_return;
    // The placement is confirmed, so its key has done its work.
    m_idempotencyKeys.remove(id);
    // Passing the version marks exactly this one as removed; an earlier list answer still on its
    // way cannot show the order again at that version.
    remove(id, version);
}
