/*
 * Turns a discount into the money it takes off a subtotal and into its label. Without an id, a
 * value of zero or less means no discount; amountFor and isNone apply that same test and must stay
 * in step.
 */
#include "domain/pricing/applied_discount.h"

#include <algorithm>
#include <cmath>

namespace {
bool isWhole(double value)
{
    return std::isfinite(value) && value == std::trunc(value);
}

// Fixed notation; + 0.0 turns a negative zero into "0".
QString fixed(double value, int decimals)
{
    return QString::number(value + 0.0, 'f', decimals);
}
} // namespace

AppliedDiscount AppliedDiscount::percentage(double percent)
{
    return AppliedDiscount{DiscountType::percentage, std::clamp(percent, 0.0, 100.0), std::nullopt};
}

std::optional<DiscountType> AppliedDiscount::typeFromApi(const QString &text)
{
    const QString lower = text.toLower();
    if (lower == u"percentage")
        return DiscountType::percentage;
    if (lower == u"fixed")
        return DiscountType::fixed;
    // Unknown text gives no type instead of a default, leaving the choice to the caller.
    return std::nullopt;
}

double AppliedDiscount::amountFor(double subtotal) const
{
    if ((value <= 0.0 && !discountId) || subtotal <= 0.0)
        return 0.0;
    if (type == DiscountType::percentage) {
        // A negative backend percentage would raise the price while no line shows it; it counts as none.
        return std::max(0.0, subtotal * (value / 100.0));
    }
    // A fixed amount is capped at the subtotal: 50 off 30 takes off 30, so the order cannot go
    // below zero.
    return std::clamp(value, 0.0, subtotal);
}

bool AppliedDiscount::isNone() const
{
    return value <= 0.0 && !discountId;
}

QString AppliedDiscount::displayLabel() const
{
    if (type == DiscountType::percentage)
        return QString(fixed(value, isWhole(value) ? 0 : 1) + u'%');
    return QString(u'$' + fixed(value, isWhole(value) ? 0 : 2));
}
