#pragma once

#include "data/core/dto/place_order_request.h"
#include "domain/entities/e_invoice_entity.h"
#include "domain/entities/placed_order_entity.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class OrdersRepository
{
public:
    virtual ~OrdersRepository() = default;
    // Sends the order now under a fresh idempotency key; failures reach the caller unchanged.
    virtual QCoro::Task<PlacedOrderEntity> placeLiveOrder(PlaceOrderRequest request) = 0;
    virtual QCoro::Task<std::optional<EInvoiceEntity>> findOrderInvoice(QString orderId) = 0;
};
