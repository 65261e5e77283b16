#pragma once

#include "data/core/dto/e_invoice_dto.h"
#include "data/core/dto/json_readers.h"
#include "domain/entities/placed_order_entity.h"

#include <QString>

#include <optional>

// An order as the backend returns it. Amounts keep the exact text they arrived in (10 stays "10",
// "10.000" stays "10.000"); absent values read as "".
struct PlacedOrderDto
{
    QString id;
    QString status;
    QString subtotal;
    QString discountAmount;
    QString taxAmount;
    QString total;
    std::optional<EInvoiceDto> eInvoice; // "eInvoice", else "e_invoice"; only when an object

    // A "status" that is not text throws DecodingException.
    static PlacedOrderDto fromJson(const Json &object);
    PlacedOrderEntity toEntity() const;
};
