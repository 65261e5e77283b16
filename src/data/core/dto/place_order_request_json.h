#pragma once

#include "data/core/dto/json_readers.h"
#include "domain/orders/place_order_request.h"

#include <QString>

#include <chrono>

// The JSON form of an order request. Readers of a stored request are lenient with numbers (they
// never fail) and strict with texts and booleans (another JSON type throws DecodingException).
namespace PlaceOrderJson {

Json toJson(const PlaceOrderToppingRequest &topping);
Json toJson(const PlaceOrderItemRequest &item);
Json toJson(const PlaceOrderPaymentRequest &payment);
// Without the idempotency key: the stored form.
Json toJson(const PlaceOrderRequest &request);
// The bulk body element: the key first, and "placed_at" always present (`now` when unset).
Json toBulkJson(const PlaceOrderRequest &request, const QString &idempotencyKey,
                std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

PlaceOrderToppingRequest toppingFromJson(const Json &object);
PlaceOrderItemRequest itemFromJson(const Json &object);
PlaceOrderPaymentRequest paymentFromJson(const Json &object);
PlaceOrderRequest fromJson(const Json &object);

} // namespace PlaceOrderJson
