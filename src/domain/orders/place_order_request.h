#pragma once

#include <QList>
#include <QString>

#include <chrono>
#include <optional>
#include <variant>

struct PlaceOrderToppingRequest
{
    int toppingId = 0;
    int quantity = 0;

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

    friend bool operator==(const PlaceOrderItemRequest &, const PlaceOrderItemRequest &) = default;
};

struct PlaceOrderPaymentRequest
{
    QString method;
    std::optional<int> paymentMethodId;
    std::optional<double> amount;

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

    // Payment and time are kept when not given; the offline flag is always replaced.
    PlaceOrderRequest copyWith(std::optional<PlaceOrderPaymentRequest> newPayment, bool newPlacedOffline,
                               std::optional<QString> newPlacedAt = std::nullopt) const;

    // UTC, ISO-8601 with "Z": milliseconds always, microseconds too when they are not zero.
    static QString formatPlacedAt(std::chrono::system_clock::time_point time);

    friend bool operator==(const PlaceOrderRequest &, const PlaceOrderRequest &) = default;
};
