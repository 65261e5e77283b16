#pragma once

#include <QString>

#include <optional>

enum class DiscountType { percentage, fixed };

// The discount on the current order. The default value is "no discount": 0 % without an id.
struct AppliedDiscount
{
    DiscountType type = DiscountType::percentage;
    double value = 0.0;              // percent or amount, by type
    std::optional<int> discountId{}; // absent for a discount typed in by hand

    // A hand-typed percentage, clamped to 0 … 100.
    static AppliedDiscount percentage(double percent);
    static std::optional<DiscountType> typeFromApi(const QString &text);

    double amountFor(double subtotal) const;
    // A backend discount with value 0 still counts as a discount.
    bool isNone() const;
    // 10% / 12.5% or $5 / $2.50.
    QString displayLabel() const;

    friend bool operator==(const AppliedDiscount &, const AppliedDiscount &) = default;
};
