#pragma once

#include "domain/entities/e_invoice_entity.h"

#include <QList>
#include <QString>

#include <optional>

// Past orders as the backend lists them. Amounts and quantities stay texts exactly as sent; screens
// format them.

struct OrderHistorySummaryEntity
{
    int totalOrders = 0;
    QString totalRevenue;
    QString totalRefund;
    QString netRevenue;

    friend bool operator==(const OrderHistorySummaryEntity &, const OrderHistorySummaryEntity &) = default;
};

struct OrderHistoryItemEntity
{
    std::optional<int> orderItemId;
    QString itemName;
    QString itemPrice;
    QString itemQuantity;
    QString itemSubtotal;

    friend bool operator==(const OrderHistoryItemEntity &, const OrderHistoryItemEntity &) = default;
};

struct OrderHistoryOrderEntity
{
    static inline const QString notRefunded = QStringLiteral("not_refunded");
    static inline const QString partiallyRefunded = QStringLiteral("partially_refunded");
    static inline const QString fullyRefunded = QStringLiteral("fully_refunded");

    QString orderNumber;
    QString orderId;
    QString status; // "completed", "cancelled", "draft" or another text
    std::optional<int> paymentMethodId;
    std::optional<QString> paymentMethod; // display name
    QString totalPrice;
    QString refundStatus = notRefunded;
    QString refundedAmount;
    QString refundableAmount;
    int refundCount = 0;
    bool canRefund = false;
    int totalItems = 0;
    QString totalQuantity;
    QList<OrderHistoryItemEntity> items;
    std::optional<EInvoiceEntity> eInvoice;

    bool isPartiallyRefunded() const { return refundStatus == partiallyRefunded; }
    bool isFullyRefunded() const { return refundStatus == fullyRefunded; }
    // What the refund endpoints and the invoice store know the order by.
    QString reference() const { return orderId.isEmpty() ? orderNumber : orderId; }

    friend bool operator==(const OrderHistoryOrderEntity &, const OrderHistoryOrderEntity &) = default;
};

struct OrderHistoryPageEntity
{
    OrderHistorySummaryEntity summary;
    QList<OrderHistoryOrderEntity> orders;
    int currentPage = 1;
    int lastPage = 1;

    // The order of that number on this page, or nullptr.
    const OrderHistoryOrderEntity *findOrder(const QString &orderNumber) const
    {
        for (const OrderHistoryOrderEntity &order : orders)
            if (order.orderNumber == orderNumber)
                return &order;
        return nullptr;
    }

    friend bool operator==(const OrderHistoryPageEntity &, const OrderHistoryPageEntity &) = default;
};
