#pragma once

#include "domain/entities/e_invoice_entity.h"

#include <QString>

#include <optional>

// An order the backend accepted (or one only queued locally, which has an empty id). Amounts stay
// texts exactly as the backend sent them.
struct PlacedOrderEntity
{
    QString id;
    QString subtotal;
    QString discountAmount;
    QString total;
    std::optional<EInvoiceEntity> eInvoice;

    friend bool operator==(const PlacedOrderEntity &, const PlacedOrderEntity &) = default;
};
