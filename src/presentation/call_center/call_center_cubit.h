#pragma once

#include "presentation/call_center/call_center_live_link.h"
#include "presentation/call_center/call_center_state.h"
#include "presentation/call_center/call_center_task_queue.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

class ApiRequestContext;
class AuthSessionHolder;
class CallCenterOrdersRepository;

struct CallCenterCubitContext
{
    // Whose branch the list is for, and the token for the channel's authorization.
    const AuthSessionHolder *session = nullptr;
    // The request headers the channel's authorization repeats.
    const ApiRequestContext *requestContext = nullptr;
    std::chrono::milliseconds pollInterval = std::chrono::seconds(30);
};

// Keeps the call-center orders waiting at this branch up to date, live or by polling, and runs the
// cashier's three actions on them. Loads, polls, catch-ups and live events run one at a time through
// one queue; per-order versions keep older data from replacing newer.
class CallCenterCubit : public QObject
{
    Q_OBJECT
public:
    // `repository` and the context's objects must outlive every call still running (process-wide services).
    CallCenterCubit(CallCenterOrdersRepository &repository, CallCenterLiveLink live, CallCenterCubitContext context,
                    QObject *parent = nullptr);
    ~CallCenterCubit() override;

    const CallCenterState &state() const { return m_state; }
    bool isClosed() const { return m_closed; }

    // Once per controller: the first load, then the live connection (or polling). Completes when
    // both have been started; never throws.
    QCoro::Task<> start();
    // Queues a fresh load; completes when the queue has run it.
    QCoro::Task<> reload();

    QCoro::Task<CallCenterActionOutcome> acceptOrder(QString id);
    QCoro::Task<CallCenterActionOutcome> rejectOrder(QString id, QString reason);
    QCoro::Task<CallCenterActionOutcome> placeOrder(QString id, int paymentMethodId);

    // Completes when every update queued so far has run.
    QCoro::Task<> settled();

    // Stops polling and the live connection; nothing is emitted afterwards.
    void close();

    // What the next placement of that order sends as its idempotency key, if one is kept.
    std::optional<QString> idempotencyKeyOf(const QString &id) const;

signals:
    // Emitted on every replacement.
    void stateChanged(const CallCenterState &state);

private:
    using Work = CallCenterTaskQueue::Work;

    void setState(const CallCenterState &state);
    void patch(const CallCenterStatePatch &patch) { setState(m_state.copyWith(patch)); }
    // A queue item that runs `member` unless the controller is gone or closed by then.
    Work guarded(QCoro::Task<> (CallCenterCubit::*member)());
    Work guardedEvent(CallCenterLiveEvent event);

    QCoro::Task<> _loadInitial();
    QCoro::Task<> _connectLive();
    QCoro::Task<> _poll();
    QCoro::Task<> _catchUp();
    QCoro::Task<> _handleEvent(CallCenterLiveEvent event);
    QCoro::Task<> _fetchIntoList(QString id, bool notifyIfNew, bool markAsUpdated);
    QCoro::Task<CallCenterActionOutcome> _runAction(QString id, CallCenterBusyAction action,
                                                    std::function<QCoro::Task<>()> work);
    QCoro::Task<> _accept(QString id, int version);
    QCoro::Task<> _reject(QString id, QString reason);
    QCoro::Task<> _place(QString id, QString key, CallCenterOrderEntity order, int paymentMethodId);

    void startPolling();
    void stopPolling();
    RealtimeHeaders authHeaders() const;

    bool belongsHere(std::optional<int> branchId) const;
    void recordVersion(const QString &id, int version);
    bool isNewer(const QString &id, int version) const;
    void replaceList(const QList<CallCenterOrderEntity> &orders);
    void upsert(const CallCenterOrderEntity &order, bool markUpdated);
    void remove(const QString &id, std::optional<int> version = std::nullopt);
    void notify(CallCenterNoticeKind kind, const QString &reference);

    CallCenterOrdersRepository &m_repository;
    CallCenterLiveLink m_live;
    CallCenterCubitContext m_context;
    CallCenterState m_state;
    CallCenterTaskQueue m_queue;
    QTimer m_pollTimer;
    bool m_started = false;
    bool m_closed = false;
    int m_noticeCounter = 0;
    QHash<QString, int> m_knownVersions;
    QHash<QString, QString> m_idempotencyKeys;
    std::optional<QString> m_cursor;
};
