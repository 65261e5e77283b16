/*
 * Turns a list of orders into the bytes of a CSV export. document() writes the header and one row
 * per order through line(), which passes each text through cell() before joining them, so callers
 * hand over raw texts. Amounts are rewritten only when a shop currency is known.
 */
#include "presentation/reports/report_csv.h"

#include "core/localization/money_text.h"
#include "core/localization/s.h"
#include "domain/pricing/money.h"
#include "presentation/reports/report_formats.h"

#include <QRegularExpression>

namespace ReportCsv {

namespace {

// Accepts "-5.000" and "+3", but not "1,234.5" or "-5%", which then count as formulas if their
// first character says so.
bool isPlainNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+(\\.[0-9]+)?$"));
    return number.match(text).hasMatch();
}

bool startsLikeFormula(const QString &text)
{
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    return first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r';
}

// Gives one text such as "Tea x2; Cake x1.50".
QString itemsText(const OrderHistoryOrderEntity &order)
{
    QStringList parts;
    for (const OrderHistoryItemEntity &item : order.items)
        parts.append(item.itemName + QStringLiteral(" x") + ReportFormat::quantity(item.itemQuantity));
    return parts.join(QStringLiteral("; "));
}

} // namespace

QString cell(const QString &text)
{
    QString value = text;
    // The apostrophe is added before the quoting so that it ends up inside the quotes: =A1,B1
    // becomes "'=A1,B1".
    if (startsLikeFormula(value) && !isPlainNumber(value))
        value.prepend(u'\'');
    if (value.contains(u',') || value.contains(u'"') || value.contains(u'\n') || value.contains(u'\r')) {
        // Inner quotes are doubled before the outer ones are added, or those would be doubled as
        // well.
        value.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        return u'"' + value + u'"';
    }
    return value;
}

QString line(const QStringList &cells)
{
    QStringList escaped;
    escaped.reserve(cells.size());
    for (const QString &c : cells)
        escaped.append(cell(c));
    return escaped.join(u',') + QStringLiteral("\r\n");
}

QByteArray document(const QList<OrderHistoryOrderEntity> &orders)
{
    // With a shop currency the amount columns name it and hold its decimals; otherwise they hold the
    // backend's figures as sent.
    const std::optional<QString> currency = MoneyText::currencyName();
    // A text that can't be read as a number passes unchanged, even with a currency.
    const auto amount = [&currency](const QString &text) {
        const std::optional<double> value = currency ? Money::read(text) : std::nullopt;
        return value ? MoneyText::figure(*value) : text;
    };
    const auto amountTitle = [&currency](const QString &title) {
        return currency ? QString(title + QStringLiteral(" (") + *currency + u')') : title;
    };
    QString text;
    // A rough size per line that only saves reallocations; longer lines still fit.
    text.reserve(160 * (orders.size() + 1));
    text += line({S::reportsColOrder(), S::reportsColStatus(), S::reportsPaymentMethod(), S::reportsColItems(),
                  S::reportsColQty(), amountTitle(S::reportsColTotal()), amountTitle(S::reportsDetailRefunded()),
                  amountTitle(S::reportsDetailRefundable()), S::reportsDetailRefundCount(), S::reportsCsvLines()});
    for (const OrderHistoryOrderEntity &order : orders) {
        // The cells must keep the order of the header above.
        text += line({order.orderNumber, ReportFormat::statusBadge(order.status, order.refundStatus).text,
                      order.paymentMethod.value_or(QString()), QString::number(order.totalItems), order.totalQuantity,
                      amount(order.totalPrice), amount(order.refundedAmount), amount(order.refundableAmount),
                      QString::number(order.refundCount), itemsText(order)});
    }
    // The mark is put in front as raw bytes because toUtf8() adds none.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

} // namespace ReportCsv
