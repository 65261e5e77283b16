/*
 * Abstract calls for placing orders, reading their history and refunding them, with the types a
 * bulk call uses. Requests go in as pairs of key and request, and one BulkPlaceOrderResult comes
 * out per result in the answer. Arguments are taken by value, so a suspended coroutine owns its
 * copies.
 */
#pragma once

#include "domain/orders/place_order_request.h"
#include "domain/entities/placed_order_entity.h"
#include "domain/history/order_history_entities.h"
#include "domain/history/refund_entities.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// What the backend said about one order of a bulk call.
struct BulkPlaceOrderResult
{
    bool success = false;
    // The status of this one order, apart from that of the whole call; 0 when nothing set it.
    int status = 0;
    // Can be empty even when success is true, so test it before use.
    std::optional<PlacedOrderEntity> order;
    std::optional<QString> message;
};

// (idempotency key, request)
using KeyedPlaceOrderRequest = std::pair<QString, PlaceOrderRequest>;

class OrdersRemoteDataSource
{
public:
    virtual ~OrdersRemoteDataSource() = default;
    // A refused order is reported in its result, not thrown, so every result has to be looked at.
    virtual QCoro::Task<QList<BulkPlaceOrderResult>> placeOrdersBulk(QList<KeyedPlaceOrderRequest> orders) = 0;
    // Unlike the bulk call, this throws when its order is refused.
    virtual QCoro::Task<PlacedOrderEntity> placeLiveOrder(QString idempotencyKey, PlaceOrderRequest request) = 0;
    virtual QCoro::Task<OrderHistoryPageEntity> getOrderHistory(int page, std::optional<QString> search,
                                                                std::optional<QString> refundStatus,
                                                                std::optional<QDate> dateFrom,
                                                                std::optional<QDate> dateTo,
                                                                std::optional<int> paymentMethodId) = 0;
    virtual QCoro::Task<RefundableOrderEntity> getRefundableItems(QString orderReference) = 0;
    virtual QCoro::Task<RecordedRefundEntity> recordRefund(QString idempotencyKey, QList<RefundLineInput> lines,
                                                           QString orderReference,
                                                           std::optional<int> paymentMethodId, QString reason) = 0;
};
