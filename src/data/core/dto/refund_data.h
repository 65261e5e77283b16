#pragma once

#include "data/core/dto/json_readers.h"
#include "domain/history/refund_entities.h"

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

// Readers of GET "/orders/{ref}/refundable-items" and POST "/orders/{ref}/refunds", and the refund body.

struct RefundOrderSummaryDto
{
    QString id;
    QString total;
    QString refundStatus; // "not_refunded" when absent
    QString refundedAmount;
    QString refundableAmount;
    int refundCount = 0;

    static RefundOrderSummaryDto fromJson(const Json &object);
};

struct RefundableItemDto
{
    int orderItemId = 0;
    std::optional<int> productId; // read, not carried further
    QString productName;
    QString unitPrice;
    double quantity = 0.0;
    double refundedQuantity = 0.0; // read, not carried further
    double remainingQuantity = 0.0;
    QString totalAfterTax;

    static RefundableItemDto fromJson(const Json &object);
    RefundableItemEntity toEntity() const
    {
        return {orderItemId, productName, unitPrice, quantity, remainingQuantity, totalAfterTax};
    }
};

// "order" (absent reads as empty) and "items" (non-objects skipped).
struct RefundableOrderData
{
    RefundOrderSummaryDto order;
    QList<RefundableItemDto> items;

    static RefundableOrderData fromJson(const Json &object);
    RefundableOrderEntity toEntity() const;
};

struct RecordedRefundDto
{
    int id = 0;
    QString refundNumber;
    QString total;
    QString orderRefundStatus; // from "order"; "not_refunded" when absent
    QString orderRefundedAmount;
    QString orderRefundableAmount;

    static RecordedRefundDto fromJson(const Json &object);
};

// "refund", absent reads as empty. Nothing of it is carried on: the page is read again instead.
struct RecordedRefundData
{
    RecordedRefundDto refund;

    static RecordedRefundData fromJson(const Json &object);
    RecordedRefundEntity toEntity() const { return {}; }
};

namespace RefundRequestJson {
// Keys in this order: "items", "payment_method_id" (only when given), "refunded_at" (UTC with
// fractional seconds), "refunded_offline" false, "reason" (only when not blank), "idempotency_key".
// A whole quantity is written as a JSON integer.
Json toJson(const QList<RefundLineInput> &lines, std::optional<int> paymentMethodId, const QString &reason,
            const QString &idempotencyKey, std::chrono::system_clock::time_point refundedAt);
} // namespace RefundRequestJson
