/*
 * Builds the paths that carry values, encoding them so that a slash or an ampersand inside a value
 * cannot change the shape of the address. Path segments and query values use separate encoders,
 * since a space is written differently in each. The accept and reject paths extend the call-center
 * order path and so share its treatment of the id.
 */
#include "data/core/api/api_endpoints.h"

#include <QStringList>
#include <QUrl>

QString ApiEndpoints::encodeComponent(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString ApiEndpoints::encodeQueryComponent(const QString &text)
{
    // Spaces are left out of the encoding and replaced afterwards. A real plus has become "%2B" by
    // then, so the two stay distinct: "a b+c" gives "a+b%2Bc".
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral(" ")).replace(' ', '+'));
}

QString ApiEndpoints::orderHistory(const OrderHistoryQuery &query)
{
    QStringList parameters;
    // Only the value is encoded; the name must already be fit for a URL.
    const auto add = [&parameters](const char *name, const QString &value) {
        parameters.append(QLatin1String(name) + u'=' + encodeQueryComponent(value));
    };
    add("page", QString::number(query.page));
    add("per_page", QStringLiteral("15"));
    // A search made of spaces alone trims to nothing and adds no parameter.
    const QString search = query.search.trimmed();
    if (!search.isEmpty())
        add("search", search);
    if (query.refundStatus && !query.refundStatus->isEmpty())
        add("refund_status", *query.refundStatus);
    if (query.paymentMethodId)
        add("payment_method_id", QString::number(*query.paymentMethodId));
    if (query.dateFrom)
        add("date_from", query.dateFrom->toString(QStringLiteral("yyyy-MM-dd")));
    if (query.dateTo)
        add("date_to", query.dateTo->toString(QStringLiteral("yyyy-MM-dd")));
    // Page 2 with the search " tea cup " gives
    // "/orders/history?page=2&per_page=15&search=tea+cup".
    return QStringLiteral("/orders/history?") + parameters.join(u'&');
}

QString ApiEndpoints::refundableItems(const QString &orderReference)
{
    return QStringLiteral("/orders/") + encodeComponent(orderReference) + QStringLiteral("/refundable-items");
}

QString ApiEndpoints::refunds(const QString &orderReference)
{
    return QStringLiteral("/orders/") + encodeComponent(orderReference) + QStringLiteral("/refunds");
}

namespace {

QString callCenterIdSegment(const QString &id)
{
    // Percent-encoding leaves dots alone, so these two ids need their own case: ".." becomes
    // "%2E%2E", while "a.b" keeps its dot. The result skips encodeComponent, which would turn each
    // "%" into "%25".
    if (id == QLatin1String(".") || id == QLatin1String(".."))
        return QString(id).replace(u'.', QStringLiteral("%2E"));
    return ApiEndpoints::encodeComponent(id);
}

} // namespace

QString ApiEndpoints::callCenterOrder(const QString &id)
{
    return QStringLiteral("/call-center-orders/") + callCenterIdSegment(id);
}

QString ApiEndpoints::callCenterAccept(const QString &id)
{
    return callCenterOrder(id) + QStringLiteral("/accept");
}

QString ApiEndpoints::callCenterReject(const QString &id)
{
    return callCenterOrder(id) + QStringLiteral("/reject");
}

QString ApiEndpoints::callCenterIncomingSince(const QString &updatedSince)
{
    if (updatedSince.isEmpty())
        return callCenterIncoming;
    return callCenterIncoming + QStringLiteral("?updated_since=") + encodeQueryComponent(updatedSince);
}
