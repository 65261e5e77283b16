/*
 * Builds the repositories the report tests read from and writes the order history answers their
 * scripted server sends. The environment stacks the repositories on the API client of ApiTestEnv,
 * and historyAnswer produces the JSON that this client then parses, so the tests exercise the real
 * path from response body to entity.
 */
#include "reports_env.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace test {

// Only `api` is initialised here; the other members use the initialisers in the header. These read
// api.provider, so `api` has to stay declared before them. The timeout and the reachable probes
// are spelled out only because the base address is the last parameter.
ReportsEnv::ReportsEnv(const QString &baseUrl) : api(ApiClientProvider::defaultTransferTimeout, true, baseUrl)
{
    prepareRequestGlobals();
}

// The caller is responsible for consistent numbers: neither the count nor the page is checked
// against the last page or the total, which lets a test describe a list that shifts while it is
// read.
QByteArray historyAnswer(int first, int count, int page, int lastPage, int totalOrders, const QString &revenue)
{
    QJsonArray orders;
    for (int i = 0; i < count; ++i) {
        // Padded to six digits: with `first` 45, the first order is ORD-2026-000045.
        const QString number = QStringLiteral("ORD-2026-%1").arg(first + i, 6, 10, QLatin1Char('0'));
        // Orders differ only in number and id. Their amounts agree with each other: 2 x 6.250
        // makes 12.500.
        orders.append(QJsonObject{{QStringLiteral("orderNumber"), number},
                                  {QStringLiteral("orderId"), QString::number(first + i)},
                                  {QStringLiteral("status"), QStringLiteral("completed")},
                                  {QStringLiteral("paymentMethodId"), 1},
                                  {QStringLiteral("paymentMethod"), QStringLiteral("Cash")},
                                  {QStringLiteral("totalPrice"), QStringLiteral("12.500")},
                                  {QStringLiteral("refundStatus"), QStringLiteral("not_refunded")},
                                  {QStringLiteral("refundedAmount"), QStringLiteral("0.000")},
                                  {QStringLiteral("refundCount"), 0},
                                  {QStringLiteral("canRefund"), true},
                                  {QStringLiteral("totalItems"), 1},
                                  {QStringLiteral("totalQuantity"), QStringLiteral("2")},
                                  {QStringLiteral("items"),
                                   QJsonArray{QJsonObject{{QStringLiteral("orderItemId"), 7},
                                                          {QStringLiteral("itemName"), QStringLiteral("Latte")},
                                                          {QStringLiteral("itemPrice"), QStringLiteral("6.250")},
                                                          {QStringLiteral("itemQuantity"), QStringLiteral("2")},
                                                          {QStringLiteral("itemSubtotal"), QStringLiteral("12.500")}}}}});
    }
    // A total of 0 means "as many as in this answer", which suits a single page. The revenue is
    // taken from the argument and not summed from the orders; with a refund of zero it serves as
    // net revenue too.
    const QJsonObject envelope{
        {QStringLiteral("success"), true},
        {QStringLiteral("message"), QStringLiteral("Order history loaded.")},
        {QStringLiteral("data"),
         QJsonObject{{QStringLiteral("summary"),
                      QJsonObject{{QStringLiteral("totalOrders"), totalOrders ? totalOrders : count},
                                  {QStringLiteral("totalRevenue"), revenue},
                                  {QStringLiteral("totalRefund"), QStringLiteral("0.000")},
                                  {QStringLiteral("netRevenue"), revenue}}},
                     {QStringLiteral("orders"), orders}}},
        {QStringLiteral("meta"), QJsonObject{{QStringLiteral("currentPage"), page},
                                             {QStringLiteral("lastPage"), lastPage},
                                             {QStringLiteral("perPage"), 15},
                                             {QStringLiteral("total"), totalOrders ? totalOrders : count}}}};
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

} // namespace test
