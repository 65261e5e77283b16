/*
 * Reads an order's e-invoice, checking that each value is text before converting it, so a wrong
 * type never throws here.
 */
#include "data/core/dto/e_invoice_dto.h"

EInvoiceDto EInvoiceDto::fromJson(const Json &object)
{
    EInvoiceDto dto;
    const Json &camel = JsonRead::at(object, "qrCode");
    // A non-null "qrCode" of another type still wins: "qr_code" is then not tried and no code is
    // stored.
    const Json &qrCode = camel.is_null() ? JsonRead::at(object, "qr_code") : camel;
    if (qrCode.is_string())
        dto.qrCode = JsonRead::stringValue(qrCode, "qrCode");
    if (const Json &status = JsonRead::at(object, "status"); status.is_string())
        dto.status = JsonRead::stringValue(status, "status");
    const Json &simulated = JsonRead::at(object, "simulated");
    dto.simulated = simulated.is_boolean() && simulated.get<bool>();
    return dto;
}
