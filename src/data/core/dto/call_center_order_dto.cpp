/*
 * Reads call-center orders and writes one back as the bulk request that places it. On the way in,
 * CallCenterOrdersData::fromJson() runs toEntity() for each order, which runs itemFromJson() for
 * each item. On the way out, body() wraps one entity in a list and calls itemJson() for each item.
 * Amounts pass through as received and are not recalculated. Incoming keys are camelCase and
 * outgoing ones snake_case, so a new field needs its key written in both forms.
 */
#include "data/core/dto/call_center_order_dto.h"

#include "data/core/dto/call_center_live_event_dto.h"
#include "data/core/dto/json_values.h"

namespace {

using JsonRead::objectsOf;
using JsonRead::textOr;

// Absent, null and blank texts read as none.
std::optional<QString> optionalText(const Json &object, const char *key)
{
    const Json &value = JsonRead::at(object, key);
    if (value.is_null())
        return std::nullopt;
    // Takes the value's text form rather than demanding a string, so a phone sent as a bare number
    // does not fail the order.
    return JsonRead::blankToNone(JsonRead::textForm(value));
}

// The "name" of an optional object; none unless the value is an object.
std::optional<QString> nameOf(const Json &object, const char *key)
{
    const Json &value = JsonRead::at(object, key);
    if (!value.is_object())
        return std::nullopt;
    // An object without a name still gives a value, the default of textOr(); none means that the
    // object itself was missing.
    return textOr(value, "name");
}

CallCenterOrderTopping callCenterToppingFromJson(const Json &object)
{
    return {JsonRead::lenientInt(object, "toppingId"), textOr(object, "name"), JsonRead::lenientInt(object, "quantity")};
}

} // namespace

namespace CallCenterOrderDto {

CallCenterOrderItemEntity itemFromJson(const Json &object)
{
    CallCenterOrderItemEntity item;
    item.productId = JsonRead::lenientInt(object, "productId");
    // Stays optional, like the tax ids below, so that itemJson() can leave the key out instead of
    // sending a made-up 0.
    item.productVariantId = JsonRead::lenientOptionalInt(object, "productVariantId");
    item.productName = textOr(object, "productName");
    item.toppings = objectsOf(JsonRead::at(object, "toppings"), &callCenterToppingFromJson);
    item.note = optionalText(object, "note");
    // Item quantities may be fractions, so 0.5 stays 0.5; topping quantities are whole numbers.
    item.quantity = JsonRead::lenientReal(object, "quantity");
    item.unitPrice = JsonRead::lenientReal(object, "unitPrice");
    // The amounts are not compared with each other: 30 before, 5 off and 24 after would be kept
    // just so.
    item.totalBeforeDiscount = JsonRead::lenientReal(object, "totalBeforeDiscount");
    item.discount = JsonRead::lenientReal(object, "discount");
    item.totalAfterDiscount = JsonRead::lenientReal(object, "totalAfterDiscount");
    item.taxRatePercentage = JsonRead::lenientReal(object, "taxRatePercentage");
    item.taxAmount = JsonRead::lenientReal(object, "taxAmount");
    item.totalAfterTax = JsonRead::lenientReal(object, "totalAfterTax");
    item.taxClassId = JsonRead::lenientOptionalInt(object, "taxClassId");
    item.taxRateId = JsonRead::lenientOptionalInt(object, "taxRateId");
    return item;
}

CallCenterOrderEntity toEntity(const Json &object)
{
    CallCenterOrderEntity order;
    order.id = textOr(object, "id");
    order.number = JsonRead::lenientInt(object, "number");
    order.reference = textOr(object, "reference");
    order.status = callCenterOrderStatusFromText(textOr(object, "status"));
    order.version = JsonRead::lenientInt(object, "version");
    order.type = callCenterOrderTypeFromText(textOr(object, "type"));
    order.branchId = JsonRead::lenientInt(object, "branchId");
    // Optional, unlike the branch, because body() has to tell an order without a channel, sent as
    // null, from one with an id.
    order.channelId = JsonRead::lenientOptionalInt(object, "channelId");
    order.scheduledFor = JsonRead::lenientDateTime(JsonRead::at(object, "scheduledFor"));
    // Any object makes a customer, even one without a name; body() then sends the default text as
    // the name, and null only when there is no customer.
    if (const Json &customer = JsonRead::at(object, "customer"); customer.is_object())
        order.customer = CallCenterCustomer{textOr(customer, "name"), optionalText(customer, "phone"),
                                            optionalText(customer, "internalNotes")};
    order.deliveryAddress = optionalText(object, "deliveryAddress");
    order.notes = optionalText(object, "notes");
    // Only the name is kept. The payment method id in body() comes from its caller, not from this
    // order.
    order.paymentMethodName = nameOf(object, "paymentMethod");
    // Elements that are not objects are skipped, so the list can be shorter than the one sent,
    // while the totals below stay as received.
    order.items = objectsOf(JsonRead::at(object, "items"), &itemFromJson);
    order.subtotal = JsonRead::lenientReal(object, "subtotal");
    order.taxAmount = JsonRead::lenientReal(object, "taxAmount");
    order.total = JsonRead::lenientReal(object, "total");
    // body() sends this text back as "pricing_mode", so the default chosen here also reaches the
    // backend.
    order.taxPricingMode = textOr(object, "taxPricingMode", QStringLiteral("exclusive"));
    order.agentName = nameOf(object, "agent");
    order.sentAt = JsonRead::lenientDateTime(JsonRead::at(object, "sentAt"));
    order.updatedAt = JsonRead::lenientDateTime(JsonRead::at(object, "updatedAt"));
    order.cancelReason = optionalText(object, "cancelReason");
    return order;
}

} // namespace CallCenterOrderDto

CallCenterOrdersData CallCenterOrdersData::fromJson(const Json &object)
{
    // The braces follow the member order, orders then server time; the time stays text and is not
    // parsed.
    return {objectsOf(JsonRead::at(object, "orders"), &CallCenterOrderDto::toEntity), textOr(object, "serverTime")};
}

namespace CallCenterPlaceOrderJson {

Json itemJson(const CallCenterOrderItemEntity &item)
{
    Json json = Json::object();
    json["product_id"] = item.productId;
    // Unset ids are left out of an item altogether, whereas body() writes null for a missing
    // channel, name, phone or note.
    if (item.productVariantId)
        json["product_variant_id"] = *item.productVariantId;
    json["product_name"] = JsonRead::fromString(item.productName);
    json["quantity"] = item.quantity;
    json["unit_price"] = item.unitPrice;
    json["total_before_discount"] = item.totalBeforeDiscount;
    // Outgoing names are not always the field name in another case: discount becomes
    // "discount_amount" and taxRatePercentage becomes "tax_percentage".
    json["discount_amount"] = item.discount;
    json["total_after_discount"] = item.totalAfterDiscount;
    json["tax_percentage"] = item.taxRatePercentage;
    json["tax_amount"] = item.taxAmount;
    json["total_after_tax"] = item.totalAfterTax;
    if (item.taxClassId)
        json["tax_class_id"] = *item.taxClassId;
    if (item.taxRateId)
        json["tax_rate_id"] = *item.taxRateId;
    // The key exists only when there is at least one topping. A topping goes out as id and
    // quantity, without its name, for example {"topping_id": 7, "quantity": 2}.
    if (!item.toppings.isEmpty()) {
        Json toppings = Json::array();
        for (const CallCenterOrderTopping &topping : item.toppings)
            toppings.push_back(Json{{"topping_id", topping.toppingId}, {"quantity", topping.quantity}});
        json["toppings"] = std::move(toppings);
    }
    return json;
}

Json body(const QString &idempotencyKey, const CallCenterOrderEntity &order, int paymentMethodId)
{
    Json element = Json::object();
    // Taken from the caller rather than made here, so that a retry can send the same key again.
    element["idempotency_key"] = JsonRead::fromString(idempotencyKey);
    element["call_center_order_id"] = JsonRead::fromString(order.id);
    // Both branches are spelled as Json because the conditional needs one common type.
    element["channel_id"] = order.channelId ? Json(*order.channelId) : Json(nullptr);
    element["pricing_mode"] = JsonRead::fromString(order.taxPricingMode);
    element["customer_name"] = order.customer ? JsonRead::fromString(order.customer->name) : Json(nullptr);
    element["customer_phone"] = JsonRead::optionalString(order.customer ? order.customer->phone : std::nullopt);
    element["notes"] = JsonRead::optionalString(order.notes);
    element["placed_offline"] = false;
    element["subtotal"] = order.subtotal;
    element["total"] = order.total;
    Json items = Json::array();
    for (const CallCenterOrderItemEntity &item : order.items)
        items.push_back(itemJson(item));
    element["items"] = std::move(items);
    Json payment = Json::object();
    payment["payment_method_id"] = paymentMethodId;
    // The payment covers the total exactly: for 57.5, amount and tendered are both 57.5 and the
    // change is 0.
    payment["amount"] = order.total;
    payment["tendered"] = order.total;
    payment["change_due"] = 0;
    element["payment"] = std::move(payment);

    Json orders = Json::array();
    // The move empties element, so every key has to be set before this line. The list holds this
    // one order, so its result is the first in the answer.
    orders.push_back(std::move(element));
    Json json = Json::object();
    json["orders"] = std::move(orders);
    return json;
}

} // namespace CallCenterPlaceOrderJson

CallCenterOrderSummary CallCenterOrderDto::summaryFromJson(const Json &object)
{
    // One reading of a summary, shared with the live events.
    return CallCenterLiveEventDto::summaryFromJson(object);
}
