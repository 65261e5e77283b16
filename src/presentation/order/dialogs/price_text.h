#pragma once

#include <QString>

#include <optional>

// The price texts of the order dialogs: what a typed price means and how amounts are written.
class PriceText
{
public:
    // A typed price: trimmed, "," read as "."; none when empty, ".", not a number, or not above 0.
    static std::optional<double> parse(const QString &text);

    // "$" and exactly two decimals, rounded to the cent with halves away from zero.
    static QString money(double amount);

    // An amount the backend sent as text: a number is written as money, anything else as it is,
    // and an empty text as "$0.00".
    static QString orderAmount(const QString &text);
    // True only for a text that reads as a number greater than 0.
    static bool isAboveZero(const QString &text);

    // A whole number without fraction (12), otherwise the shortest decimal form (12.5).
    static QString plainNumber(double value);
};
