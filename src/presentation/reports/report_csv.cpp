#include "presentation/reports/report_csv.h"

#include "core/localization/s.h"
#include "presentation/reports/report_formats.h"

#include <QRegularExpression>

namespace ReportCsv {

namespace {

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
    if (startsLikeFormula(value) && !isPlainNumber(value))
        value.prepend(u'\'');
    if (value.contains(u',') || value.contains(u'"') || value.contains(u'\n') || value.contains(u'\r')) {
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
    QString text;
    text.reserve(160 * (orders.size() + 1));
    text += line({S::reportsColOrder(), S::reportsColStatus(), S::reportsPaymentMethod(), S::reportsColItems(),
                  S::reportsColQty(), S::reportsColTotal(), S::reportsDetailRefunded(), S::reportsDetailRefundable(),
                  S::reportsDetailRefundCount(), S::reportsCsvLines()});
    for (const OrderHistoryOrderEntity &order : orders) {
        text += line({order.orderNumber, ReportFormat::statusBadge(order.status, order.refundStatus).text,
                      order.paymentMethod.value_or(QString()), QString::number(order.totalItems), order.totalQuantity,
                      order.totalPrice, order.refundedAmount, order.refundableAmount, QString::number(order.refundCount),
                      itemsText(order)});
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

} // namespace ReportCsv
