/*
 * Turns amounts into text, following one process-wide currency when it is set and the caller's
 * Style when it is not. format() puts the symbol around what figure() rounds and writes, and
 * figure() takes its places from decimals().
 */
#include "core/localization/money_text.h"

#include "domain/pricing/money.h"

#include <QLocale>

namespace {

std::optional<ShopCurrency> &current()
{
    static std::optional<ShopCurrency> currency;
    return currency;
}

} // namespace

void MoneyText::setShopCurrency(std::optional<ShopCurrency> currency)
{
    current() = std::move(currency);
}

std::optional<ShopCurrency> MoneyText::shopCurrency()
{
    return current();
}

int MoneyText::decimals(Style style)
{
    if (current())
        return current()->decimals;
    return style == Style::dollars ? 2 : 3;
}

QString MoneyText::figure(double amount, Style style)
{
    const int places = decimals(style);
    // Held and saved orders have always shown cents with three decimals ("0.130").
    const int rounding = !current() && style == Style::plain3 ? 2 : places;
    // + 0.0: a rounded negative zero is written "0.00".
    const double rounded = Money::round(amount, rounding) + 0.0;
    // The locale is fixed, so the interface language never changes digits or separators: 1234.5
    // becomes "1,234.500". QString::number below writes no thousands separators.
    if (!current() && style == Style::grouped3)
        return QLocale(QLocale::English, QLocale::UnitedStates).toString(rounded, 'f', places);
    return QString::number(rounded, 'f', places);
}

QString MoneyText::format(double amount, Style style)
{
    const QString digits = figure(amount, style);
    if (const std::optional<ShopCurrency> &currency = current()) {
        // Without this return, an empty symbol placed last would leave a trailing space.
        if (currency->symbol.isEmpty())
            return digits;
        // "$12.35" but "JOD 12.350": a word of a symbol keeps a space from the figure.
        if (currency->symbolFirst && currency->symbol.size() > 1)
            return currency->symbol + u' ' + digits;
        if (currency->symbolFirst)
            return currency->symbol + digits;
        // A symbol placed last gets a space whatever its length: 5 with two decimals and "€" gives
        // "5.00 €".
        return digits + u' ' + currency->symbol;
    }
    if (style == Style::dollars)
        return u'$' + digits;
    return digits;
}

QString MoneyText::formatText(const QString &amount, Style style)
{
    if (const std::optional<double> value = Money::read(amount))
        return format(*value, style);
    return amount;
}

std::optional<QString> MoneyText::currencyName()
{
    // An empty symbol counts as none, so a caller never gets an empty heading.
    if (current() && !current()->symbol.isEmpty())
        return current()->symbol;
    return std::nullopt;
}
