#include "data/core/dto/placed_order_dto.h"

namespace {

QString textOrEmpty(const Json &object, const char *key)
{
    return JsonRead::has(object, key) ? JsonRead::textForm(JsonRead::at(object, key)) : QString();
}

} // namespace

PlacedOrderDto PlacedOrderDto::fromJson(const Json &object)
{
    PlacedOrderDto dto;
    dto.id = textOrEmpty(object, "id");
    dto.status = JsonRead::string(object, "status").value_or(QString());
    dto.subtotal = textOrEmpty(object, "subtotal");
    dto.discountAmount = textOrEmpty(object, "discountAmount");
    dto.taxAmount = textOrEmpty(object, "taxAmount");
    dto.total = textOrEmpty(object, "total");
    const Json &camel = JsonRead::at(object, "eInvoice");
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
