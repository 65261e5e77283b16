#pragma once

#include "domain/orders/place_order_request.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Where a row of the order journal stands. "inFlight": its live send is running now (never uploaded
// meanwhile; at start-up a row left so by a process that is gone becomes queued). "queued": waits for
// the upload. "refused": the backend refused it for good; kept with its reason, never sent again by itself.
// "setAside": a refused order someone chose to stop showing; the row stays on disk as the record of it.
enum class PendingOrderState { queued, inFlight, refused, setAside };

// Whose a journalled order is: the company, branch and terminal of the session that took it. Only a
// session of the same company and branch uploads it (another one would post it to the wrong branch,
// or be refused for good). Rows journalled before owners were kept have none, and any session may
// send them, as before.
struct PendingOrderOwner
{
    QString companyCode{}; // compared without regard to case, like the sign-in does
    std::optional<int> branchId{};
    QString deviceId{};    // the terminal's fingerprint

    bool isKnown() const { return !companyCode.isEmpty() || branchId.has_value(); }
    // Whether the session of `current` may upload a row of this owner.
    bool uploadableBy(const PendingOrderOwner &current) const
    {
        if (!isKnown())
            return true;
        return companyCode.compare(current.companyCode, Qt::CaseInsensitive) == 0 && branchId == current.branchId;
    }

    friend bool operator==(const PendingOrderOwner &, const PendingOrderOwner &) = default;
};

// An order taken while it could not be placed, waiting in the local queue for upload. It is always
// sent under the key it was queued with, so uploading it twice cannot create two orders.
struct PendingOrderEntity
{
    QString id{};             // a UUID drawn when queued
    QString idempotencyKey{}; // the same UUID as the id
    PlaceOrderRequest request{};
    QDateTime createdAt{};    // UTC
    int attempts = 0;         // failed uploads so far
    std::optional<QString> lastError{};
    std::optional<QString> placedBy{}; // the cashier who took it; kept on the terminal, never sent
    PendingOrderState state = PendingOrderState::queued;
    PendingOrderOwner owner{};

    friend bool operator==(const PendingOrderEntity &, const PendingOrderEntity &) = default;
};

// A journalled order as the waiting-orders list shows it.
struct WaitingOrderEntity
{
    PendingOrderEntity order{};
    // False: another company's or branch's, which this session does not upload.
    bool ownSession = true;
};

// A placement whose receipt and kitchen tickets were never printed: the till stopped between taking
// the order and the end of its printing. What to print was written down with the journal row.
struct UnprintedOrderEntity
{
    QString idempotencyKey{};
    QString printJob{};            // as the placement wrote it; opaque here
    std::optional<QString> orderId{}; // the backend's id, once it took the order
    QDateTime createdAt{};         // UTC
    PendingOrderOwner owner{};
    bool waitingUpload = false;    // still in the queue (not yet on the backend, or not known to be)

    friend bool operator==(const UnprintedOrderEntity &, const UnprintedOrderEntity &) = default;
};

// How a live send ended, for its journal row.
enum class LiveOrderSettlement {
    placed,  // the backend took it: the queue row goes, what it prints stays until printed
    queued,  // no definite answer: the row, byte for byte what was sent, waits for the upload
    refused, // refused for good: the row and what it would print go
};
