#pragma once

#include <QList>
#include <QString>

// What is still refundable in one order, and a refund to record. The backend prices every refund;
// the client only names lines and quantities.

struct RefundableItemEntity
{
    int orderItemId = 0;
    QString productName;
    QString unitPrice;
    double quantity = 0.0;
    double remainingQuantity = 0.0;
    QString totalAfterTax;

    bool isRefunded() const { return remainingQuantity <= 0.0; }

    friend bool operator==(const RefundableItemEntity &, const RefundableItemEntity &) = default;
};

struct RefundableOrderEntity
{
    QString refundableAmount;
    QList<RefundableItemEntity> items;

    qsizetype remainingCount() const
    {
        qsizetype count = 0;
        for (const RefundableItemEntity &item : items)
            if (!item.isRefunded())
                ++count;
        return count;
    }

    friend bool operator==(const RefundableOrderEntity &, const RefundableOrderEntity &) = default;
};

struct RefundLineInput
{
    int invoiceItemId = 0;
    double quantity = 0.0;
    bool restock = true;

    friend bool operator==(const RefundLineInput &, const RefundLineInput &) = default;
};

// The backend's answer to a recorded refund. It carries nothing on purpose: the order's new refund
// state is read with the next history page.
struct RecordedRefundEntity
{
    friend bool operator==(const RecordedRefundEntity &, const RecordedRefundEntity &) = default;
};
