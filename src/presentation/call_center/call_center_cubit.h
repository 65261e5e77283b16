#pragma once

#include "presentation/call_center/call_center_live_link.h"
#include "presentation/call_center/call_center_state.h"
#include "presentation/call_center/call_center_task_queue.h"

#include <QCoroTask>
#include <QElapsedTimer>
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
    Work guardedEvent(QString id);
    void queueEvent(const CallCenterLiveEvent &event);

    QCoro::Task<> _loadInitial();
    QCoro::Task<> _connectLive();
    QCoro::Task<> _poll();
    QCoro::Task<> _catchUp();
    // Runs the newest event waiting for `id`.
    QCoro::Task<> _handleEvent(QString id);
    QCoro::Task<> _fetchIntoList(QString id, bool notifyIfNew, bool markAsUpdated);
    QCoro::Task<CallCenterActionOutcome> _runAction(QString id, CallCenterBusyAction action,
                                                    std::function<QCoro::Task<>()> work);
    QCoro::Task<> _accept(QString id, int version);
    QCoro::Task<> _reject(QString id, QString reason);
    QCoro::Task<> _place(QString id, QString key, CallCenterOrderEntity order, int paymentMethodId);

    void startPolling();
    void stopPolling();
    RealtimeHeaders authHeaders() const;

    void toPolling(const char *why);
    bool belongsHere(std::optional<int> branchId) const;

    // The versions seen per order. An event's version is a claim; an answer of the backend is the
    // truth as of the moment it was asked. An answer replaces what is known when it is not older, or
    // when what is known was learnt before the answer was asked for (so a wild claim cannot hide an
    // order the backend still lists); never when something newer arrived while it was on its way.
    struct KnownVersion
    {
        int version = 0;
        quint64 learnt = 0; // on the controller's own clock
        bool removed = false;
        qint64 seenAtMs = 0; // monotonic, to forget ids not seen for a day
    };
    // A tick of the controller's clock: taken when a request is sent, and for everything learnt.
    quint64 tick() { return ++m_clock; }
    void noteClaim(const QString &id, int version, bool removed);
    void noteAnswer(const QString &id, int version, bool removed);
    bool isNewerClaim(const QString &id, int version) const;
    bool answerStands(const QString &id, int version, quint64 asked) const;
    void forgetStaleVersions();

    // `announce`: pending orders never seen before get the arrival notice.
    void replaceList(QList<CallCenterOrderEntity> orders, quint64 asked, bool announce);
    // False when the answer is older than what is known.
    bool upsert(const CallCenterOrderEntity &order, bool markUpdated, quint64 asked);
    void remove(const QString &id, std::optional<int> version = std::nullopt);
    void notify(CallCenterNoticeKind kind, const QString &reference);
    void setBusy(const QString &id, std::optional<CallCenterBusyAction> action);

    CallCenterOrdersRepository &m_repository;
    CallCenterLiveLink m_live;
    CallCenterCubitContext m_context;
    CallCenterState m_state;
    CallCenterTaskQueue m_queue;
    QTimer m_pollTimer;
    bool m_started = false;
    bool m_closed = false;
    int m_noticeCounter = 0;
    QHash<QString, KnownVersion> m_known;
    QElapsedTimer m_sinceStart;
    quint64 m_clock = 0;
    // The newest event of each order still waiting in the queue; only it is run.
    QHash<QString, CallCenterLiveEvent> m_waitingEvents;
    // A placement's key and the order version it was drawn for: kept across retries until the order
    // is placed, refused, or changes.
    QHash<QString, std::pair<QString, int>> m_idempotencyKeys;
    std::optional<QString> m_cursor;
};
