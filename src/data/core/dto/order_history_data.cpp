/*
 * Reads a page of order history and converts it for the domain layer in two stages.
 * OrderHistoryData::fromJson first fills the DTOs, from the summary and orders down to items and
 * e-invoice; toPage then maps them to entities and adds the page numbers, which come from separate
 * metadata. Amounts and quantities stay text throughout, so nothing here does arithmetic on them.
 */
#include "data/core/dto/order_history_data.h"

QString HistoryJson::textForm(const Json &object, const char *key)
{
    // The check is needed because JsonRead::textForm turns null into the text "null", which would
    // then show up as an amount.
    return JsonRead::has(object, key) ? JsonRead::textForm(JsonRead::at(object, key)) : QString();
}

OrderHistorySummaryDto OrderHistorySummaryDto::fromJson(const Json &object)
{
    // Values are matched to fields by position. Three of them are QStrings, so reordering the
    // struct would swap amounts without a compile error.
    return {JsonRead::lenientInt(object, "totalOrders"), HistoryJson::textForm(object, "totalRevenue"),
            HistoryJson::textForm(object, "totalRefund"), HistoryJson::textForm(object, "netRevenue")};
}

OrderHistoryItemDto OrderHistoryItemDto::fromJson(const Json &object)
{
    OrderHistoryItemDto dto;
    dto.itemNumber = JsonRead::lenientInt(object, "itemNumber");
    dto.orderItemId = JsonRead::lenientOptionalInt(object, "orderItemId");
    dto.itemName = JsonRead::string(object, "itemName").value_or(QString());
    dto.itemPrice = HistoryJson::textForm(object, "itemPrice");
    dto.itemQuantity = HistoryJson::textForm(object, "itemQuantity");
    dto.itemSubtotal = HistoryJson::textForm(object, "itemSubtotal");
    return dto;
}

OrderHistoryOrderDto OrderHistoryOrderDto::fromJson(const Json &object)
{
    OrderHistoryOrderDto dto;
    dto.orderNumber = HistoryJson::textForm(object, "orderNumber");
    dto.orderId = HistoryJson::textForm(object, "orderId");
    dto.branchId = JsonRead::lenientOptionalInt(object, "branchId");
    dto.status = JsonRead::string(object, "status").value_or(QString());
    dto.paymentMethodId = JsonRead::lenientOptionalInt(object, "paymentMethodId");
    const QString paymentMethod = HistoryJson::textForm(object, "paymentMethod");
    if (!paymentMethod.isEmpty())
        dto.paymentMethod = paymentMethod;
    dto.totalPrice = HistoryJson::textForm(object, "totalPrice");
    // Only an absent or null status gets the default; an empty text is kept as it is.
    dto.refundStatus = JsonRead::string(object, "refundStatus").value_or(OrderHistoryOrderEntity::notRefunded);
    dto.refundedAmount = HistoryJson::textForm(object, "refundedAmount");
    // Uses contains, so a null differs from an absent key: with a total of "50", no key gives "50"
    // but null gives "". totalPrice must already be read at this point.
    dto.refundableAmount = object.contains("refundableAmount") ? HistoryJson::textForm(object, "refundableAmount")
                                                               : dto.totalPrice;
    dto.refundCount = JsonRead::lenientInt(object, "refundCount");
    // Unlike JsonRead::boolean, 1 or "true" reads as false here and does not throw.
    const Json &canRefund = JsonRead::at(object, "canRefund");
    dto.canRefund = canRefund.is_boolean() && canRefund.get<bool>();
    dto.totalItems = JsonRead::lenientInt(object, "totalItems");
    dto.totalQuantity = HistoryJson::textForm(object, "totalQuantity");
    dto.items = HistoryJson::objects<OrderHistoryItemDto>(object, "items", &OrderHistoryItemDto::fromJson);
    if (const Json &eInvoice = JsonRead::at(object, "eInvoice"); eInvoice.is_object())
        dto.eInvoice = EInvoiceDto::fromJson(eInvoice);
    return dto;
}

// Copies field by field, so a new DTO field reaches the entity only if it is added here as well.
OrderHistoryOrderEntity OrderHistoryOrderDto::toEntity() const
{
    OrderHistoryOrderEntity entity;
    entity.orderNumber = orderNumber;
    entity.orderId = orderId;
    entity.status = status;
    entity.paymentMethodId = paymentMethodId;
    entity.paymentMethod = paymentMethod;
    entity.totalPrice = totalPrice;
    entity.refundStatus = refundStatus;
    entity.refundedAmount = refundedAmount;
    entity.refundableAmount = refundableAmount;
    entity.refundCount = refundCount;
    entity.canRefund = canRefund;
    entity.totalItems = totalItems;
    entity.totalQuantity = totalQuantity;
    for (const OrderHistoryItemDto &item : items)
        entity.items.append(item.toEntity());
    if (eInvoice)
        entity.eInvoice = eInvoice->toEntity();
    return entity;
}

OrderHistoryData OrderHistoryData::fromJson(const Json &object)
{
    OrderHistoryData data;
    const Json &summary = JsonRead::at(object, "summary");
    // A missing summary is read from an empty object and gives 0 orders and empty amounts. The
    // temporary lives until fromJson returns, which is long enough because the DTO holds its own
    // copies.
    data.summary = OrderHistorySummaryDto::fromJson(summary.is_object() ? summary : Json::object());
    // Elements that are not objects are skipped, but an exception from one order or item ends the
    // reading of the whole page.
    data.orders = HistoryJson::objects<OrderHistoryOrderDto>(object, "orders", &OrderHistoryOrderDto::fromJson);
    return data;
}

OrderHistoryPageEntity OrderHistoryData::toPage(const std::optional<Json> &meta, int requestedPage) const
{
    OrderHistoryPageEntity page;
    page.summary = summary.toEntity();
    for (const OrderHistoryOrderDto &order : orders)
        page.orders.append(order.toEntity());
    const Json object = meta && meta->is_object() ? *meta : Json::object();
    // Page numbers may come as text, so "3" gives 3. An unreadable value falls back just like an
    // absent one, and no range is enforced.
    page.currentPage = JsonRead::lenientOptionalInt(object, "currentPage").value_or(requestedPage);
    page.lastPage = JsonRead::lenientOptionalInt(object, "lastPage").value_or(1);
    return page;
}
