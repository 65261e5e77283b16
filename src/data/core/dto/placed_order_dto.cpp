/*
 * Reads an order answered by the backend and reduces it to the entity. Ids and amounts go through
 * as text and are not converted to numbers, so their written precision survives. The status and
 * the tax amount are read but not passed on to the entity.
 */
#include "data/core/dto/placed_order_dto.h"

namespace {

QString placedTextOrEmpty(const Json &object, const char *key)
{
    return JsonRead::has(object, key) ? JsonRead::textForm(JsonRead::at(object, key)) : QString();
}

} // namespace

PlacedOrderDto PlacedOrderDto::fromJson(const Json &object)
{
    PlacedOrderDto dto;
    dto.id = placedTextOrEmpty(object, "id");
    dto.status = JsonRead::string(object, "status").value_or(QString());
    dto.subtotal = placedTextOrEmpty(object, "subtotal");
    dto.discountAmount = placedTextOrEmpty(object, "discountAmount");
    dto.taxAmount = placedTextOrEmpty(object, "taxAmount");
    dto.total = placedTextOrEmpty(object, "total");
    const Json &camel = JsonRead::at(object, "eInvoice");
    // The second spelling is tried only when the first is missing or null. A first value of
    // another type, such as false, still wins and then gives no invoice.
    const Json &eInvoice = camel.is_null() ? JsonRead::at(object, "e_invoice") : camel;
    if (eInvoice.is_object())
        dto.eInvoice = EInvoiceDto::fromJson(eInvoice);
    return dto;
}

PlacedOrderEntity PlacedOrderDto::toEntity() const
{
    PlacedOrderEntity entity{id, subtotal, discountAmount, total, std::nullopt};
    if (eInvoice)
        entity.eInvoice = eInvoice->toEntity();
    return entity;
}
