/*
 * Keeps the state of the prompt for queued orders and drives their upload. The state methods
 * mostly copy m_state, change the fields they are about and store the copy through setState(),
 * which emits changed(). promptPending() and sync() await the repository, log its failures instead
 * of passing them on, and then choose the next state from the result.
 */
#include "core/pending_orders/pending_orders_sync_controller.h"

#include "core/localization/s.h"
#include "core/logging/failure_log.h"
#include "core/logging/log_categories.h"
#include "core/network/api_failure_message.h"
#include "core/network/no_internet_exception.h"
#include "core/network/remote_api_exception.h"
#include "domain/repositories/orders_repository.h"

#include <QPointer>

#include <exception>

void PendingOrdersSyncController::showPending(int count, bool force)
{
    if (count < 1) {
        hide();
        return;
    }
    if (m_state.dismissed && !force)
        return;
    // syncing is carried over, so a prompt offered during an upload stays marked as syncing.
    PendingOrdersSyncState next = m_state;
    next.pendingCount = count;
    next.visible = true;
    next.dismissed = false;
    next.errorMessage.reset();
    setState(next);
}

void PendingOrdersSyncController::hide()
{
    // A dismissed prompt still has its count, so it gets past this check and the reset clears the
    // dismissal as well.
    if (!m_state.visible && m_state.pendingCount == 0 && !m_state.errorMessage && !m_state.syncing)
        return;
    setState(PendingOrdersSyncState{});
}

void PendingOrdersSyncController::hideForOffline()
{
    if (!m_state.visible && !m_state.syncing && !m_state.errorMessage)
        return;
    PendingOrdersSyncState next = m_state;
    next.visible = false;
    next.syncing = false;
    next.errorMessage.reset();
    setState(next);
}

void PendingOrdersSyncController::setSyncing()
{
    if (m_state.syncing)
        return;
    PendingOrdersSyncState next = m_state;
    next.syncing = true;
    next.errorMessage.reset();
    setState(next);
}

void PendingOrdersSyncController::setError(QString message)
{
    // visible is not touched: a prompt dismissed during the upload stays hidden when the upload
    // fails.
    PendingOrdersSyncState next = m_state;
    next.syncing = false;
    next.errorMessage = std::move(message);
    setState(next);
}

void PendingOrdersSyncController::dismiss()
{
    if (!m_state.visible && !m_state.syncing)
        return;
    PendingOrdersSyncState next = m_state;
    next.visible = false;
    next.syncing = false;
    next.errorMessage.reset();
    next.dismissed = true;
    setState(next);
}

void PendingOrdersSyncController::setState(const PendingOrdersSyncState &state)
{
    // Stored before the signal, so a slot that reads state() sees the new one.
    m_state = state;
    emit changed();
}

QCoro::Task<> PendingOrdersSyncController::promptPending(OrdersRepository &orders, bool force)
{
    QPointer<PendingOrdersSyncController> self(this);
    int count = 0;
    try {
        count = co_await orders.pendingOrdersCount();
    } catch (...) {
        logFailure(lcSync, "Counting the queued orders", std::current_exception());
        co_return;
    }
    if (self)
        showPending(count, force);
}

QCoro::Task<> PendingOrdersSyncController::sync(OrdersRepository &orders)
{
    QPointer<PendingOrdersSyncController> self(this);
    setSyncing();

    enum class Failure { none, offline, failed };
    Failure failure = Failure::none;
    std::optional<QString> reason;
    int left = 0;
    std::exception_ptr caught;
    try {
        co_await orders.syncPendingOrders();
        // Counted again because orders may be left: with 5 queued and 3 sent, the prompt shows 2.
        // A failed count is handled like a failed upload.
        left = co_await orders.pendingOrdersCount();
    } catch (...) {
        caught = std::current_exception();
        logFailure(lcSync, "Uploading the queued orders", caught);
    }
    if (caught) {
        try {
            // Rethrown to sort it by type. The two specific handlers come before std::exception,
            // their base; the other way round, being offline would show as an error.
            std::rethrow_exception(caught);
        } catch (const NoInternetException &) {
            failure = Failure::offline;
        } catch (const RemoteApiException &error) {
            failure = Failure::failed;
            reason = error.message();
        } catch (const std::exception &error) {
            failure = Failure::failed;
            reason = QString::fromUtf8(error.what());
        } catch (...) {
            failure = Failure::failed;
        }
    }
    // The controller may be gone after the awaits, so up to here only locals are used.
    if (!self)
        co_return;

    switch (failure) {
    case Failure::none:
        if (left < 1) {
            hide();
        } else {
            // Shown again with the run over: showPending alone would leave the buttons disabled.
            setState(PendingOrdersSyncState{.pendingCount = left, .visible = true});
        }
        break;
    case Failure::offline:
        hideForOffline();
        break;
    case Failure::failed:
        // reason is empty for a refusal without a message and for exceptions not derived from
        // std::exception; the localized text is shown then.
        setError(ApiFailureMessage::resolve(reason, S::pendingOrdersSyncFailure()));
        break;
    }
}
