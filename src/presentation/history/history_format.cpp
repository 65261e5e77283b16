/*
 * Turns raw amounts and quantities into display text, leaving the currency and grouping of amounts
 * to MoneyText.
 */
#include "presentation/history/history_format.h"

#include "core/localization/money_text.h"

#include <cmath>

QString formatHistoryAmount(const QString &text)
{
    if (text.trimmed().isEmpty())
        return MoneyText::format(0.0, MoneyText::Style::grouped3);
    return MoneyText::formatText(text, MoneyText::Style::grouped3);
}

QString formatHistoryQty(double value)
{
    // The 1e15 limit keeps the cast well inside qint64; larger whole values take the two-decimal
    // path.
    if (std::isfinite(value) && std::floor(value) == value && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'f', 2);
}

QString formatHistoryQty(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? formatHistoryQty(value) : text;
}
