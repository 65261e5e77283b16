/*
 * Holds the display rules of the reports: texts for amounts, quantities, order numbers and dates,
 * the status badge, the choice of payment methods and the limits of the date filters. The
 * functions keep no state, and today's date is passed in by the caller.
 */
#include "presentation/reports/report_formats.h"

#include "core/localization/money_text.h"
#include "core/localization/s.h"
#include "domain/pricing/money.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace ReportFormat {

QString money(const QString &amount)
{
    // Blanks alone count as empty too and show as zero.
    if (amount.trimmed().isEmpty())
        return MoneyText::format(0.0);
    return MoneyText::formatText(amount);
}

QString quantity(const QString &quantity)
{
    const std::optional<double> value = Money::read(quantity);
    if (!value)
        return quantity;
    // "3.000" becomes "3" and "2.5" becomes "2.50".
    if (*value == std::trunc(*value))
        return QString::number(*value, 'f', 0);
    return QString::number(Money::round(*value, 2), 'f', 2);
}

QString shortOrderNumber(const QString &orderNumber)
{
    if (orderNumber.size() <= 12)
        return orderNumber;
    // "ABCDEFGHIJKLMNOP" becomes "ABCDEFGH…MNOP", so a shortened number has 13 characters.
    return orderNumber.left(8) + QChar(0x2026) + orderNumber.right(4);
}

QString filterDate(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

StatusBadge statusBadge(const QString &status, const QString &refundStatus)
{
    // An empty status is treated like a completed one and goes on to the refund state.
    if (!status.isEmpty() && status != QLatin1String("completed")) {
        if (status == QLatin1String("draft"))
            return {S::reportsStatusDraft(), BadgeTone::slate};
        if (status == QLatin1String("cancelled"))
            return {S::reportsStatusCancelled(), BadgeTone::slate};
        // A status without a translation is shown as it came.
        return {status, BadgeTone::slate};
    }
    if (refundStatus == QLatin1String("partially_refunded"))
        return {S::reportsStatusPartiallyRefunded(), BadgeTone::amber};
    if (refundStatus == QLatin1String("fully_refunded"))
        return {S::reportsStatusRefunded(), BadgeTone::red};
    // Any other refund status, an empty one included, ends up here.
    return {S::reportsStatusCompleted(), BadgeTone::green};
}

QList<PaymentMethodEntity> filterPaymentMethods(const QList<PaymentMethodEntity> &methods)
{
    QList<PaymentMethodEntity> kept;
    for (const PaymentMethodEntity &method : methods) {
        if (method.isActive && !method.name.trimmed().isEmpty())
            kept.append(method);
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const PaymentMethodEntity &a, const PaymentMethodEntity &b) { return a.sortOrder < b.sortOrder; });
    return kept;
}

} // namespace ReportFormat

QDate ReportDateRange::earliest()
{
    return QDate(2020, 1, 1);
}

QDate ReportDateRange::latest(const QDate &today)
{
    return QDate(today.year() + 1, 12, 31);
}

// The chosen "To" date is the upper limit; without one the limit is the end of next year.
ReportDateRange ReportDateRange::forFrom(const std::optional<QDate> &to, const QDate &today)
{
    return {earliest(), to ? *to : latest(today)};
}

ReportDateRange ReportDateRange::forTo(const std::optional<QDate> &from, const QDate &today)
{
    return {from ? *from : earliest(), latest(today)};
}

// If the field is empty, today is 10 March and the maximum is 1 March, the calendar opens on 1
// March.
QDate ReportDateRange::startFor(const std::optional<QDate> &current, const QDate &today) const
{
    const QDate start = current ? *current : today;
    if (start < minimum)
        return minimum;
    if (start > maximum)
        return maximum;
    return start;
}
