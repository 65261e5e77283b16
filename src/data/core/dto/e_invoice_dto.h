#pragma once

#include "data/core/dto/json_readers.h"
#include "domain/entities/e_invoice_entity.h"

#include <QString>

#include <optional>

// The e-invoice object the backend attaches to an order. Lenient: values of another type are dropped.
struct EInvoiceDto
{
    std::optional<QString> qrCode; // "qrCode", else "qr_code"; only when text
    QString status;                // "" when absent or not text
    bool simulated = false;        // only JSON true

    static EInvoiceDto fromJson(const Json &object);
    EInvoiceEntity toEntity() const { return {qrCode, status, simulated}; }
};
