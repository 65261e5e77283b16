#pragma once

#include "domain/orders/place_order_request.h"
#include "domain/entities/e_invoice_entity.h"
#include "domain/entities/pending_order_entity.h"
#include "domain/entities/placed_order_entity.h"
#include "domain/history/order_history_entities.h"
#include "domain/history/refund_entities.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

class OrdersRepository
{
public:
    virtual ~OrdersRepository() = default;
    // Fixes, once per placement, what the backend receives: the payment amount (the total when
    // unset), "placed_offline" as of now and "placed_at". The live attempt and its queued copy then
    // carry this very body under one key, so a backend that checks a repeated key's body takes the
    // upload instead of refusing it.
    virtual PlaceOrderRequest prepareLiveOrder(PlaceOrderRequest request) const = 0;
    // Sends the order now under the given idempotency key, or a fresh one; a request not prepared
    // yet is prepared first. Failures reach the caller unchanged.
    virtual QCoro::Task<PlacedOrderEntity> placeLiveOrder(PlaceOrderRequest request,
                                                          std::optional<QString> idempotencyKey = std::nullopt) = 0;
    virtual QCoro::Task<std::optional<EInvoiceEntity>> findOrderInvoice(QString orderId) = 0;

    // Keeps the order in the local queue under a key of its own, stamped with the time it was taken.
    // A failed live attempt passes its own key: when the backend took the order but the answer was
    // lost, the upload then finds it instead of placing it twice.
    virtual QCoro::Task<> enqueueOfflineOrder(bool placedOffline, PlaceOrderRequest request,
                                              std::optional<QString> idempotencyKey = std::nullopt) = 0;
    // Keeps a prepared order that was sent live exactly as it was sent, under the key it was sent with.
    virtual QCoro::Task<> enqueueSentOrder(PlaceOrderRequest sent, QString idempotencyKey) = 0;
    // Writes a prepared order to the local journal before it is sent live: the body as it will go
    // out, under its key, marked in flight (no upload takes it while the send runs), together with
    // what its placement prints (`printJob`, none when empty). On disk when this returns; a till that
    // dies during the send finds it queued at its next start, and its printing still owed.
    virtual QCoro::Task<> journalLiveOrder(PlaceOrderRequest prepared, QString idempotencyKey, QString printJob) = 0;
    // Settles the journal row of a live send; `orderId` is the backend's id of a placed order.
    virtual QCoro::Task<> settleLiveOrder(QString idempotencyKey, LiveOrderSettlement settlement,
                                          std::optional<QString> orderId = std::nullopt) = 0;
    // The placement's receipt and kitchen tickets were printed (or tried, in front of the cashier).
    virtual QCoro::Task<> markOrderPrinted(QString idempotencyKey) = 0;
    // Placements of this session's company and branch that a till which stopped never printed, oldest first.
    virtual QCoro::Task<QList<UnprintedOrderEntity>> unprintedOrders() = 0;
    // The cashier chose not to print it (the kitchen has it another way); a log line keeps the record.
    virtual QCoro::Task<> dismissUnprintedOrder(QString idempotencyKey) = 0;
    virtual QCoro::Task<int> pendingOrdersCount() = 0;
    // Every journalled order not on the backend and not set aside (queued, being sent, refused), oldest
    // first, each saying whether this session uploads it.
    virtual QCoro::Task<QList<WaitingOrderEntity>> waitingOrders() = 0;
    // A refused order goes back into the queue under its own key (a log line says who did it).
    virtual QCoro::Task<> requeueRefusedOrder(QString id) = 0;
    // A refused order is no longer shown or counted; its row stays on disk as the record (and a log line).
    virtual QCoro::Task<> setRefusedOrderAside(QString id) = 0;
    // Uploads the queue, oldest first. A call made while an upload runs joins that upload. Refused
    // orders stay queued with one more attempt; an outage stops the upload without failing it.
    // Fails only when the local queue cannot be read or updated.
    virtual QCoro::Task<> syncPendingOrders() = 0;

    // One page of 15 orders; keeps the e-invoice of every order of the page for later reprints.
    // A search that is empty after trimming is not sent.
    virtual QCoro::Task<OrderHistoryPageEntity> getOrderHistory(int page, std::optional<QString> search,
                                                                std::optional<QString> refundStatus,
                                                                std::optional<QDate> dateFrom,
                                                                std::optional<QDate> dateTo,
                                                                std::optional<int> paymentMethodId) = 0;
    // The order reference is the order's id, or its number when the id is empty.
    virtual QCoro::Task<RefundableOrderEntity> getRefundableItems(QString orderReference) = 0;
    // The backend prices the refund; the same key always records one refund.
    virtual QCoro::Task<RecordedRefundEntity> recordRefund(QString idempotencyKey, QList<RefundLineInput> lines,
                                                           QString orderReference,
                                                           std::optional<int> paymentMethodId, QString reason) = 0;
};
