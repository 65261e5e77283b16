#pragma once

#include "domain/entities/payment_method_entity.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// Texts of the reports table and its filters. Amounts and quantities arrive as the backend's texts.
namespace ReportFormat {

// "$" and two decimals, no thousands separator (1234.5 → "$1234.50"); an empty text is "$0.00" and
// one that is not a number stays as it is.
QString money(const QString &amount);
// A whole number without decimals, anything else with two; a text that is not a number unchanged.
QString quantity(const QString &quantity);
// At most 12 characters unchanged; a longer number as its first 8, "…" and its last 4.
QString shortOrderNumber(const QString &orderNumber);
// yyyy-MM-dd, the form the history query sends.
QString filterDate(const QDate &date);

enum class BadgeTone { slate, amber, red, green };

struct StatusBadge
{
    QString text;
    BadgeTone tone;

    friend bool operator==(const StatusBadge &, const StatusBadge &) = default;
};

// An order that is not completed shows its own status in slate; a completed one its refund state.
StatusBadge statusBadge(const QString &status, const QString &refundStatus);

// Active methods with a name, by sort order (ties keep the backend's order).
QList<PaymentMethodEntity> filterPaymentMethods(const QList<PaymentMethodEntity> &methods);

} // namespace ReportFormat

// What the two date fields may pick: "From" never after "To", "To" never before "From", all within
// 1 January 2020 and 31 December of next year.
struct ReportDateRange
{
    QDate minimum;
    QDate maximum;

    static QDate earliest();
    static QDate latest(const QDate &today);
    static ReportDateRange forFrom(const std::optional<QDate> &to, const QDate &today);
    static ReportDateRange forTo(const std::optional<QDate> &from, const QDate &today);
    // The field's date, or today, moved into the range.
    QDate startFor(const std::optional<QDate> &current, const QDate &today) const;
    bool contains(const QDate &date) const { return date >= minimum && date <= maximum; }

    friend bool operator==(const ReportDateRange &, const ReportDateRange &) = default;
};
