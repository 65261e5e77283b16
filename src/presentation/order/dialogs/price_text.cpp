/*
 * Converts between price text and numbers: typed prices are read strictly, while backend amounts
 * keep their own text when they hold no number.
 */
#include "presentation/order/dialogs/price_text.h"

#include "core/localization/money_text.h"
#include "domain/pricing/money.h"

#include <QLocale>

#include <cmath>

namespace {

std::optional<double> readNumber(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

// The comma becomes a dot before reading, so "12,50" gives 12.5, while "1,234.50" turns into
// "1.234.50" and is refused. "inf" and "nan" are dropped by the finite check in readNumber().
std::optional<double> PriceText::parse(const QString &text)
{
    QString normalized = text.trimmed();
    normalized.replace(u',', u'.');
    if (normalized.isEmpty() || normalized == u".")
        return std::nullopt;
    const std::optional<double> value = readNumber(normalized);
    if (!value || *value <= 0.0)
        return std::nullopt;
    return value;
}

QString PriceText::money(double amount)
{
    return MoneyText::format(amount);
}

QString PriceText::orderAmount(const QString &text)
{
    if (text.trimmed().isEmpty())
        return money(0.0);
    const std::optional<double> value = Money::read(text);
    return value ? money(*value) : text;
}

bool PriceText::isAboveZero(const QString &text)
{
    const std::optional<double> value = Money::read(text);
    return value && *value > 0.0;
}

QString PriceText::plainNumber(double value)
{
    // Adding 0.0 turns negative zero into plain zero, which is then written "0" instead of "-0".
    if (std::isfinite(value) && value == std::trunc(value))
        return QString::number(value + 0.0, 'f', 0);
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}
