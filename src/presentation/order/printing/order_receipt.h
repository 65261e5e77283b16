#pragma once

#include "domain/cart/cart_line_entity.h"
#include "domain/pricing/applied_discount.h"
#include "domain/pricing/tax_pricing_mode.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

struct OrderReceiptLine
{
    QString name;
    double quantity = 0.0; // a reprinted line may hold part of a unit
    double unitPrice = 0.0;
    double lineTotal = 0.0; // quantity × unit price, not rounded
    std::optional<QString> toppings;

    friend bool operator==(const OrderReceiptLine &, const OrderReceiptLine &) = default;
};

// What the customer receipt shows. Built from the cart before it is cleared; the number, time and
// e-invoice are filled in when it is printed.
struct OrderReceipt
{
    QString branchName;
    QString cashier;
    QString orderNumber;
    QString payment;
    QDateTime printedAt;
    QList<OrderReceiptLine> lines;
    double subtotal = 0.0;
    double discount = 0.0;
    QString discountLabel; // only for a percentage discount in effect
    double tax = 0.0;
    QString taxPercent;
    bool taxIncluded = false;
    double total = 0.0;
    std::optional<QString> qrCode;
    bool simulated = false;

    static OrderReceipt fromCart(const QString &branchName, const QString &cashierName,
                                 const AppliedDiscount &discount, const QString &languageCode,
                                 const QList<CartLineEntity> &lines, TaxPricingMode mode,
                                 const QString &paymentLabel);

    // A missing QR code keeps the one already there.
    OrderReceipt copyWith(bool simulated, const QString &orderNumber, const QDateTime &printedAt,
                          const std::optional<QString> &qrCode) const;

    friend bool operator==(const OrderReceipt &, const OrderReceipt &) = default;
};

// "$" and exactly two decimals, rounded to the cent with halves away from zero.
QString formatReceiptMoney(double amount);
