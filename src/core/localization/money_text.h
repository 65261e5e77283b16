#pragma once

#include <QString>

#include <optional>

// The shop's currency as the settings give it.
struct ShopCurrency
{
    QString symbol;
    int decimals = 2;
    bool symbolFirst = true;

    friend bool operator==(const ShopCurrency &, const ShopCurrency &) = default;
};

// Every amount the client shows, prints or exports is written here. With a shop currency set, all
// of them use it; without one each place keeps the text it always had: `dollars` ("$12.35") or
// `plain3` (cents written with three decimals, "1234.500", held orders) or `grouped3` ("1,234.500",
// history, beside its currency name).
namespace MoneyText {

enum class Style { dollars, plain3, grouped3 };

// Process-wide, set once at start-up (tests set and clear it).
void setShopCurrency(std::optional<ShopCurrency> currency);
std::optional<ShopCurrency> shopCurrency();

// The amount rounded by the one rule and written in the shop's currency, or in `style`.
QString format(double amount, Style style = Style::dollars);
// The same for the figure alone, without a symbol (fields the cashier edits, exports).
QString figure(double amount, Style style = Style::dollars);
// An amount the backend sent as text; a text that is no amount is kept as it is.
QString formatText(const QString &amount, Style style = Style::dollars);
// The number of decimals amounts are written with.
int decimals(Style style = Style::dollars);
// What a column of figures is headed with: the shop's symbol, or none.
std::optional<QString> currencyName();

} // namespace MoneyText
