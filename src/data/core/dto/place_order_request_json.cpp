/*
 * Turns an order request into JSON and back, for the stored form and for the bulk call. Writing
 * runs top down: the request writer calls the item and payment writers, and the item writer calls
 * the topping writer; the readers nest the same way. The bulk form is built from the stored form,
 * so a field added to the stored writer reaches both. Nothing is kept between calls. A key name
 * has to match in writer and reader, or the value is lost when a stored order is read back.
 */
#include "data/core/dto/place_order_request_json.h"

#include "data/core/dto/json_values.h"

namespace {

using JsonRead::objectsOf;

// A stored optional id: null stays absent, anything else reads like a lenient integer (so
// unreadable text becomes 0 rather than vanishing).
std::optional<int> optionalId(const Json &object, const char *key)
{
    // With "12" stored the result is 12, with "abc" it is 0, and with null or no key it is unset.
    if (!JsonRead::has(object, key))
        return std::nullopt;
    return JsonRead::lenientInt(object, key);
}

// The JSON type picks the alternative: 3 gives the int 3, while 3.0 and the text "3" give the
// double 3.0. The difference matters because the defaulted comparison of items treats an int and a
// double as unequal even when the numbers agree.
PlaceOrderItemRequest::Quantity readQuantity(const Json &value)
{
    // An integer too large for int falls through to the real reading.
    if (value.is_number_integer()) {
        if (const std::optional<int> whole = JsonRead::lenientOptionalInt(value))
            return *whole;
    }
    return JsonRead::lenientReal(value);
}

} // namespace

namespace PlaceOrderJson {

Json toJson(const PlaceOrderToppingRequest &topping)
{
    Json json = Json::object();
    json["topping_id"] = topping.toppingId;
    json["quantity"] = topping.quantity;
    return json;
}

PlaceOrderToppingRequest toppingFromJson(const Json &object)
{
    // Filled by position, so the two reads must follow the field order; both are int, and a swap
    // would still compile.
    return {JsonRead::lenientInt(object, "topping_id"), JsonRead::lenientInt(object, "quantity")};
}

Json toJson(const PlaceOrderItemRequest &item)
{
    Json json = Json::object();
    json["product_id"] = item.productId;
    // An unset id leaves its key out, and optionalId turns the missing key back into an unset
    // value, so a round trip does not invent an id 0.
    if (item.productVariantId)
        json["product_variant_id"] = *item.productVariantId;
    json["product_name"] = JsonRead::fromString(item.productName);
    // Visiting passes on the held type: the int 2 is written as an integer and the double 2.5 as a
    // real, which readQuantity relies on to restore the same alternative.
    json["quantity"] = std::visit([](auto value) { return Json(value); }, item.quantity);
    json["unit_price"] = item.unitPrice;
    json["total_before_discount"] = item.totalBeforeDiscount;
    json["discount_amount"] = item.discountAmount;
    json["total_after_discount"] = item.totalAfterDiscount;
    json["tax_percentage"] = item.taxPercentage;
    json["tax_amount"] = item.taxAmount;
    json["total_after_tax"] = item.totalAfterTax;
    if (item.warehouseId)
        json["warehouse_id"] = *item.warehouseId;
    if (item.reason)
        json["reason"] = JsonRead::fromString(*item.reason);
    if (item.taxClassId)
        json["tax_class_id"] = *item.taxClassId;
    if (item.taxRateId)
        json["tax_rate_id"] = *item.taxRateId;
    // An item without toppings gets no "toppings" key, whereas the request writer emits "items"
    // even for an empty list.
    if (!item.toppings.isEmpty()) {
        Json list = Json::array();
        for (const PlaceOrderToppingRequest &topping : item.toppings)
            list.push_back(toJson(topping));
        json["toppings"] = std::move(list);
    }
    return json;
}

PlaceOrderItemRequest itemFromJson(const Json &object)
{
    PlaceOrderItemRequest item;
    item.productId = JsonRead::lenientInt(object, "product_id");
    item.productVariantId = optionalId(object, "product_variant_id");
    // A missing name becomes an empty text, while a missing reason further down stays unset, so
    // the writer leaves that key out again.
    item.productName = JsonRead::string(object, "product_name").value_or(QString());
    item.quantity = readQuantity(JsonRead::at(object, "quantity"));
    // The stored amounts are taken over as they are; nothing here recalculates a total from price,
    // quantity, discount or tax.
    item.unitPrice = JsonRead::lenientReal(object, "unit_price");
    item.totalBeforeDiscount = JsonRead::lenientReal(object, "total_before_discount");
    item.discountAmount = JsonRead::lenientReal(object, "discount_amount");
    item.totalAfterDiscount = JsonRead::lenientReal(object, "total_after_discount");
    item.taxPercentage = JsonRead::lenientReal(object, "tax_percentage");
    item.taxAmount = JsonRead::lenientReal(object, "tax_amount");
    item.totalAfterTax = JsonRead::lenientReal(object, "total_after_tax");
    item.warehouseId = optionalId(object, "warehouse_id");
    item.reason = JsonRead::string(object, "reason");
    item.taxClassId = optionalId(object, "tax_class_id");
    item.taxRateId = optionalId(object, "tax_rate_id");
    item.toppings = objectsOf(JsonRead::at(object, "toppings"), &toppingFromJson);
    return item;
}

Json toJson(const PlaceOrderPaymentRequest &payment)
{
    Json json = Json::object();
    json["method"] = JsonRead::fromString(payment.method);
    if (payment.paymentMethodId)
        json["payment_method_id"] = *payment.paymentMethodId;
    if (payment.amount)
        json["amount"] = *payment.amount;
    return json;
}

PlaceOrderPaymentRequest paymentFromJson(const Json &object)
{
    PlaceOrderPaymentRequest payment;
    payment.method = JsonRead::string(object, "method").value_or(QStringLiteral("cash"));
    payment.paymentMethodId = optionalId(object, "payment_method_id");
    // Tests for the key itself, where optionalId also treats null as absent: a null amount reads
    // as 0.0, and only a missing key leaves it unset.
    if (object.is_object() && object.contains("amount"))
        payment.amount = JsonRead::lenientReal(object, "amount");
    return payment;
}

Json toJson(const PlaceOrderRequest &request)
{
    Json json = Json::object();
    json["channel_id"] = request.channelId;
    // These four keys are written even when the value is unset, unlike the optional fields of
    // items and payments, which are left out.
    json["discount_note"] = JsonRead::optionalString(request.discountNote);
    json["customer_name"] = JsonRead::optionalString(request.customerName);
    json["customer_phone"] = JsonRead::optionalString(request.customerPhone);
    json["notes"] = JsonRead::optionalString(request.notes);
    json["placed_offline"] = request.placedOffline;
    json["subtotal"] = request.subtotal;
    json["total"] = request.total;
    json["pricing_mode"] = JsonRead::fromString(request.pricingMode);
    Json list = Json::array();
    for (const PlaceOrderItemRequest &item : request.items)
        list.push_back(toJson(item));
    json["items"] = std::move(list);
    if (request.payment)
        json["payment"] = toJson(*request.payment);
    if (request.placedAt)
        json["placed_at"] = JsonRead::fromString(*request.placedAt);
    return json;
}

Json toBulkJson(const PlaceOrderRequest &request, const QString &idempotencyKey, std::chrono::system_clock::time_point now)
{
    Json json = Json::object();
    json["idempotency_key"] = JsonRead::fromString(idempotencyKey);
    const Json stored = toJson(request);
    // The stored form has no "idempotency_key", so this copy cannot overwrite the one set above,
    // and copying afterwards keeps that key in front.
    for (auto it = stored.begin(); it != stored.end(); ++it)
        json[it.key()] = it.value();
    // The time goes into this JSON only and the request stays unset, so a later call for the same
    // request uses its own `now`. The stored writer puts "placed_at" last, so the key has the same
    // place in both cases.
    if (!request.placedAt)
        json["placed_at"] = JsonRead::fromString(PlaceOrderRequest::formatPlacedAt(now));
    return json;
}

PlaceOrderRequest fromJson(const Json &object)
{
    PlaceOrderRequest request;
    request.channelId = JsonRead::lenientInt(object, "channel_id");
    request.discountNote = JsonRead::string(object, "discount_note");
    request.customerName = JsonRead::string(object, "customer_name");
    request.customerPhone = JsonRead::string(object, "customer_phone");
    request.notes = JsonRead::string(object, "notes");
    request.placedOffline = JsonRead::boolean(object, "placed_offline").value_or(false);
    request.subtotal = JsonRead::lenientReal(object, "subtotal");
    request.total = JsonRead::lenientReal(object, "total");
    request.pricingMode = JsonRead::string(object, "pricing_mode").value_or(QStringLiteral("exclusive"));
    request.items = objectsOf(JsonRead::at(object, "items"), &itemFromJson);
    // A missing, null or other non-object payment leaves the field unset; handing it to
    // paymentFromJson would turn it into a "cash" payment.
    if (const Json &payment = JsonRead::at(object, "payment"); payment.is_object())
        request.payment = paymentFromJson(payment);
    request.placedAt = JsonRead::string(object, "placed_at");
    return request;
}

} // namespace PlaceOrderJson
