#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

class OrdersRepository;

struct PendingOrdersSyncState
{
    int pendingCount = 0;
    bool visible = false;
    bool dismissed = false; // the cashier closed the prompt; only a forced prompt brings it back
    bool syncing = false;
    std::optional<QString> errorMessage{};

    friend bool operator==(const PendingOrdersSyncState &, const PendingOrdersSyncState &) = default;
};

// The process-wide "orders waiting to upload" prompt. The view shows it while it is visible and
// the terminal is online; `changed` fires on every change of the state.
class PendingOrdersSyncController : public QObject
{
    Q_OBJECT
public:
    explicit PendingOrdersSyncController(QObject *parent = nullptr) : QObject(parent) {}

    const PendingOrdersSyncState &state() const { return m_state; }

    // A count below 1 hides the prompt. A dismissed prompt stays away unless forced.
    void showPending(int count, bool force = false);
    // Also forgets a dismissal.
    void hide();
    // Keeps the count and the dismissal, so coming back online can offer the same orders again.
    void hideForOffline();
    void setSyncing();
    void setError(QString message);
    void dismiss();

    // Reads how many orders wait and offers them. Coming back online and queueing an order force
    // the prompt; a catalog reload does not. A failed read changes nothing. `orders` must outlive the call.
    QCoro::Task<> promptPending(OrdersRepository &orders, bool force);
    // The "Sync" action: uploads the queue, then shows what is left (no longer syncing), hides the
    // prompt when nothing is, hides it as offline when the connection is gone, or shows the failure.
    // Never throws.
    QCoro::Task<> sync(OrdersRepository &orders);

    // An order was just added to the queue (online or not): listeners recount it.
    void noteQueued() { emit queued(); }

signals:
    void changed();
    void queued();

private:
    void setState(const PendingOrdersSyncState &state);

    PendingOrdersSyncState m_state;
};
