#pragma once

#include "data/core/dto/json_readers.h"

#include <QList>
#include <QString>

#include <chrono>
#include <optional>
#include <variant>

// Readers of a stored request are lenient with numbers (they never fail) and strict with texts and
// booleans (another JSON type throws DecodingException).

struct PlaceOrderToppingRequest
{
    int toppingId = 0;
    int quantity = 0;

    Json toJson() const;
    static PlaceOrderToppingRequest fromJson(const Json &object);

    friend bool operator==(const PlaceOrderToppingRequest &, const PlaceOrderToppingRequest &) = default;
};

struct PlaceOrderItemRequest
{
    // Written as it is held: the order screen sends whole numbers, a stored real stays a real.
    using Quantity = std::variant<int, double>;

    int productId = 0;
    std::optional<int> productVariantId;
    QString productName;
    Quantity quantity = 0;
    double unitPrice = 0.0;
    double totalBeforeDiscount = 0.0;
    double discountAmount = 0.0;
    double totalAfterDiscount = 0.0;
    double taxPercentage = 0.0;
    double taxAmount = 0.0;
    double totalAfterTax = 0.0;
    std::optional<int> warehouseId;
    std::optional<QString> reason;
    std::optional<int> taxClassId;
    std::optional<int> taxRateId;
    QList<PlaceOrderToppingRequest> toppings;

    Json toJson() const;
    static PlaceOrderItemRequest fromJson(const Json &object);

    friend bool operator==(const PlaceOrderItemRequest &, const PlaceOrderItemRequest &) = default;
};

struct PlaceOrderPaymentRequest
{
    QString method;
    std::optional<int> paymentMethodId;
    std::optional<double> amount;

    Json toJson() const;
    static PlaceOrderPaymentRequest fromJson(const Json &object);

    friend bool operator==(const PlaceOrderPaymentRequest &, const PlaceOrderPaymentRequest &) = default;
};

// One order as sent to the bulk endpoint and as kept in the offline queue.
struct PlaceOrderRequest
{
    int channelId = 0;
    std::optional<QString> discountNote;
    std::optional<QString> customerName;
    std::optional<QString> customerPhone;
    std::optional<QString> notes;
    bool placedOffline = false;
    double subtotal = 0.0;
    double total = 0.0;
    QString pricingMode = QStringLiteral("exclusive");
    QList<PlaceOrderItemRequest> items;
    std::optional<PlaceOrderPaymentRequest> payment;
    std::optional<QString> placedAt;

    // Without the idempotency key: the stored form.
    Json toJson() const;
    // The bulk body element: the key first, and "placed_at" always present (`now` when unset).
    Json toBulkJson(const QString &idempotencyKey,
                    std::chrono::system_clock::time_point now = std::chrono::system_clock::now()) const;
    static PlaceOrderRequest fromJson(const Json &object);

    // Payment and time are kept when not given; the offline flag is always replaced.
    PlaceOrderRequest copyWith(std::optional<PlaceOrderPaymentRequest> newPayment, bool newPlacedOffline,
                               std::optional<QString> newPlacedAt = std::nullopt) const;

    // UTC, ISO-8601 with "Z": milliseconds always, microseconds too when they are not zero.
    static QString formatPlacedAt(std::chrono::system_clock::time_point time);

    friend bool operator==(const PlaceOrderRequest &, const PlaceOrderRequest &) = default;
};
