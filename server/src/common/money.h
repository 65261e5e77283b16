#pragma once

#include <QString>

#include <cmath>

namespace vds {

// Cents, halves away from zero.
inline double roundCents(double value)
{
    // The nudge keeps 2.675 (stored as 2.67499…) rounding up as a person would.
    return std::round(value * 100.0 + (value >= 0 ? 1e-7 : -1e-7)) / 100.0;
}

// Amounts in answers are texts with three decimals, as the history screens read them.
inline QString moneyText(double value)
{
    return QString::number(roundCents(value), 'f', 3);
}

// Quantities: shortest form ("2", "1.5").
inline QString quantityText(double value)
{
    return QString::number(value, 'g', 15);
}

}  // namespace vds
