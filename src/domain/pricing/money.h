#pragma once

#include <QString>

#include <optional>

// The one rounding rule and the one reader of amounts the backend writes as text.
namespace Money {

// Halves away from zero, on the amount's decimal value (the shortest text that reads back as the same
// double): 1.005 → 1.01, 0.145 → 0.15, -1.005 → -1.01, although 1.005 is stored a little below it.
// A negative zero comes back as zero.
double round(double amount, int decimals = 2);

// An amount as a backend writes it: "12.5", " -3 ", "1,234.500" (commas between groups of three
// digits). None for anything else, and for values that are not finite.
std::optional<double> read(const QString &text);

} // namespace Money
