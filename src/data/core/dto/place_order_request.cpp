/*
 * Converts an order with its items, toppings and payment to JSON and back. Each toJson builds its
 * level and calls the one below, and each fromJson mirrors it, so a key renamed on one side must
 * be renamed on the other. Reading is lenient for numbers but strict for text and for the offline
 * flag, which throw on another type. toBulkJson wraps the same output with an idempotency key and
 * makes sure a placement time is present. Keys come out in the order they are assigned, because
 * Json is an ordered type.
 */
#include "data/core/dto/place_order_request.h"

#include <QDateTime>

namespace {

// Writes an explicit null, so the key stays in the output. The optional ids are left out instead;
// both forms read back as none.
Json optionalText(const std::optional<QString> &text)
{
    return text ? JsonRead::fromString(*text) : Json(nullptr);
}

// A stored optional id: null stays absent, anything else reads like a lenient integer (so
// unreadable text becomes 0 rather than vanishing).
std::optional<int> optionalId(const Json &object, const char *key)
{
    // Null has to be caught first, since lenientInt would turn it into 0. "12" gives 12 and "abc"
    // gives 0.
    if (!JsonRead::has(object, key))
        return std::nullopt;
    return JsonRead::lenientInt(object, key);
}

template<typename T>
QList<T> objectsOf(const Json &value)
{
    QList<T> list;
    if (!value.is_array())
        return list;
    for (const Json &element : value) {
        if (element.is_object())
            list.append(T::fromJson(element));
    }
    return list;
}

// Keeps whole and real quantities apart: 2 is read as an int, 2.0 and 2.5 as doubles. Text takes
// the real path, so "3" gives 3.0; a missing or unreadable quantity gives 0.0.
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

Json PlaceOrderToppingRequest::toJson() const
{
    Json json = Json::object();
    json["topping_id"] = toppingId;
    json["quantity"] = quantity;
    return json;
}

PlaceOrderToppingRequest PlaceOrderToppingRequest::fromJson(const Json &object)
{
    return {JsonRead::lenientInt(object, "topping_id"), JsonRead::lenientInt(object, "quantity")};
}

Json PlaceOrderItemRequest::toJson() const
{
    Json json = Json::object();
    json["product_id"] = productId;
    if (productVariantId)
        json["product_variant_id"] = *productVariantId;
    json["product_name"] = JsonRead::fromString(productName);
    // Writes whichever type the quantity holds, so a whole 2 is written as 2 and a real one as
    // 2.0.
    json["quantity"] = std::visit([](auto value) { return Json(value); }, quantity);
    json["unit_price"] = unitPrice;
    json["total_before_discount"] = totalBeforeDiscount;
    json["discount_amount"] = discountAmount;
    json["total_after_discount"] = totalAfterDiscount;
    json["tax_percentage"] = taxPercentage;
    json["tax_amount"] = taxAmount;
    json["total_after_tax"] = totalAfterTax;
    if (warehouseId)
        json["warehouse_id"] = *warehouseId;
    if (reason)
        json["reason"] = JsonRead::fromString(*reason);
    if (taxClassId)
        json["tax_class_id"] = *taxClassId;
    if (taxRateId)
        json["tax_rate_id"] = *taxRateId;
    // An empty list is left out, and fromJson reads the absent key as an empty list again.
    if (!toppings.isEmpty()) {
        Json list = Json::array();
        for (const PlaceOrderToppingRequest &topping : toppings)
            list.push_back(topping.toJson());
        json["toppings"] = std::move(list);
    }
    return json;
}

PlaceOrderItemRequest PlaceOrderItemRequest::fromJson(const Json &object)
{
    PlaceOrderItemRequest item;
    item.productId = JsonRead::lenientInt(object, "product_id");
    item.productVariantId = optionalId(object, "product_variant_id");
    // One of the item's two strict fields, with reason: a number here throws and ends the reading
    // of the whole order.
    item.productName = JsonRead::string(object, "product_name").value_or(QString());
    item.quantity = readQuantity(JsonRead::at(object, "quantity"));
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
    item.toppings = objectsOf<PlaceOrderToppingRequest>(JsonRead::at(object, "toppings"));
    return item;
}

Json PlaceOrderPaymentRequest::toJson() const
{
    Json json = Json::object();
    json["method"] = JsonRead::fromString(method);
    if (paymentMethodId)
        json["payment_method_id"] = *paymentMethodId;
    if (amount)
        json["amount"] = *amount;
    return json;
}

PlaceOrderPaymentRequest PlaceOrderPaymentRequest::fromJson(const Json &object)
{
    PlaceOrderPaymentRequest payment;
    // Only an absent or null method becomes "cash"; an empty text stays empty.
    payment.method = JsonRead::string(object, "method").value_or(QStringLiteral("cash"));
    payment.paymentMethodId = optionalId(object, "payment_method_id");
    // Tests for the key and not for a value: an absent amount stays none, while a null one reads
    // as 0.0 and is written back as a number.
    if (object.is_object() && object.contains("amount"))
        payment.amount = JsonRead::lenientReal(object, "amount");
    return payment;
}

Json PlaceOrderRequest::toJson() const
{
    Json json = Json::object();
    json["channel_id"] = channelId;
    json["discount_note"] = optionalText(discountNote);
    json["customer_name"] = optionalText(customerName);
    json["customer_phone"] = optionalText(customerPhone);
    json["notes"] = optionalText(notes);
    json["placed_offline"] = placedOffline;
    json["subtotal"] = subtotal;
    json["total"] = total;
    json["pricing_mode"] = JsonRead::fromString(pricingMode);
    Json list = Json::array();
    for (const PlaceOrderItemRequest &item : items)
        list.push_back(item.toJson());
    json["items"] = std::move(list);
    if (payment)
        json["payment"] = payment->toJson();
    if (placedAt)
        json["placed_at"] = JsonRead::fromString(*placedAt);
    return json;
}

// The time passed in is used only when the order has no placedAt. Such an order gets a different
// "placed_at" whenever it is called with another time, since the order itself is not changed.
Json PlaceOrderRequest::toBulkJson(const QString &idempotencyKey, std::chrono::system_clock::time_point now) const
{
    Json json = Json::object();
    json["idempotency_key"] = JsonRead::fromString(idempotencyKey);
    // Held in a local because the loop's iterators point into it. toJson writes no
    // "idempotency_key", so the copy cannot overwrite the one set above, and a stored "placed_at"
    // comes along with the rest.
    const Json stored = toJson();
    for (auto it = stored.begin(); it != stored.end(); ++it)
        json[it.key()] = it.value();
    if (!placedAt)
        json["placed_at"] = JsonRead::fromString(formatPlacedAt(now));
    return json;
}

PlaceOrderRequest PlaceOrderRequest::fromJson(const Json &object)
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
    request.items = objectsOf<PlaceOrderItemRequest>(JsonRead::at(object, "items"));
    // A payment that is not an object is dropped without an exception, but a non-text method
    // inside one still throws.
    if (const Json &payment = JsonRead::at(object, "payment"); payment.is_object())
        request.payment = PlaceOrderPaymentRequest::fromJson(payment);
    // The text is taken as it is, with no check that it is a date.
    request.placedAt = JsonRead::string(object, "placed_at");
    return request;
}

// None for the payment or the time means "keep the current one", so neither can be cleared this
// way. The offline flag is replaced on each call, so a caller who wants to keep it must pass its
// present value.
PlaceOrderRequest PlaceOrderRequest::copyWith(std::optional<PlaceOrderPaymentRequest> newPayment,
                                              bool newPlacedOffline, std::optional<QString> newPlacedAt) const
{
    PlaceOrderRequest copy = *this;
    if (newPayment)
        copy.payment = std::move(newPayment);
    copy.placedOffline = newPlacedOffline;
    if (newPlacedAt)
        copy.placedAt = std::move(newPlacedAt);
    return copy;
}

// Gives UTC text with three fraction digits, or six when there are microseconds left over. 1234567
// microseconds after the epoch split into 1234 ms and 567, giving "1970-01-01T00:00:01.234567Z";
// 1234000 gives "1970-01-01T00:00:01.234Z".
QString PlaceOrderRequest::formatPlacedAt(std::chrono::system_clock::time_point time)
{
    using namespace std::chrono;
    const auto micros = floor<microseconds>(time).time_since_epoch().count();
    // Rounds down for times before 1970 too, where plain division would round toward zero and
    // leave a negative remainder. For -1 this gives -1 ms and 999 extra microseconds, which prints
    // as 23:59:59.999999 on the day before.
    const qint64 millis = micros >= 0 ? micros / 1000 : -((-micros + 999) / 1000);
    const int extraMicros = static_cast<int>(micros - millis * 1000);
    QString text = QDateTime::fromMSecsSinceEpoch(millis, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // Padded to three digits, because 5 extra microseconds must add "005"; a bare "5" would read
    // as 500.
    if (extraMicros != 0)
        text += QStringLiteral("%1").arg(extraMicros, 3, 10, QLatin1Char('0'));
    // The format pattern prints no zone, so the UTC mark is added by hand, after the extra digits.
    text += QLatin1Char('Z');
    return text;
}
