#pragma once

#include "data/core/api/orders_api.h"
#include "data/datasources/orders_remote_data_source.h"

// Orders go out through the bulk endpoint; a live order is a bulk call of one. A refused envelope
// is RemoteApiException with status 0; ApiException is mapped, other failures pass unchanged.
class ApiOrdersRemoteDataSource : public OrdersRemoteDataSource
{
public:
    explicit ApiOrdersRemoteDataSource(OrdersApi api) : m_api(api) {}

    // Results in answer order; an empty list sends nothing.
    QCoro::Task<QList<BulkPlaceOrderResult>> placeOrdersBulk(QList<KeyedPlaceOrderRequest> orders) override;
    // The placed order, or RemoteApiException with the first result's status and message (status 0
    // and "Order was not processed." when there is no result at all).
    QCoro::Task<PlacedOrderEntity> placeLiveOrder(QString idempotencyKey, PlaceOrderRequest request) override;
    // Each requires a successful envelope with data (else RemoteApiException with status 0).
    QCoro::Task<OrderHistoryPageEntity> getOrderHistory(int page, std::optional<QString> search,
                                                        std::optional<QString> refundStatus,
                                                        std::optional<QDate> dateFrom, std::optional<QDate> dateTo,
                                                        std::optional<int> paymentMethodId) override;
    QCoro::Task<RefundableOrderEntity> getRefundableItems(QString orderReference) override;
    // Stamps the refund with the current time.
    QCoro::Task<RecordedRefundEntity> recordRefund(QString idempotencyKey, QList<RefundLineInput> lines,
                                                   QString orderReference, std::optional<int> paymentMethodId,
                                                   QString reason) override;

private:
    OrdersApi m_api;
};
