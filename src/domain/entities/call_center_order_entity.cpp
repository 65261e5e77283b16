/*
 * Converts order statuses and types between text and enum, and works out when an order is due.
 * Parsing never fails: unmatched text becomes unknown.
 */
#include "domain/entities/call_center_order_entity.h"



CallCenterOrderStatus callCenterOrderStatusFromText(const QString &text)
{
    // The match is exact, so "Pending" or text with stray spaces ends up as unknown.
    if (text == QLatin1String("pending"))
        return CallCenterOrderStatus::pending;
    if (text == QLatin1String("accepted"))
        return CallCenterOrderStatus::accepted;
    if (text == QLatin1String("placed"))
        return CallCenterOrderStatus::placed;
    if (text == QLatin1String("rejected"))
        return CallCenterOrderStatus::rejected;
    if (text == QLatin1String("cancelled"))
        return CallCenterOrderStatus::cancelled;
    return CallCenterOrderStatus::unknown;
}

QString callCenterOrderStatusText(CallCenterOrderStatus status)
{
    switch (status) {
    case CallCenterOrderStatus::pending: return QStringLiteral("pending");
    case CallCenterOrderStatus::accepted: return QStringLiteral("accepted");
    case CallCenterOrderStatus::placed: return QStringLiteral("placed");
    case CallCenterOrderStatus::rejected: return QStringLiteral("rejected");
    case CallCenterOrderStatus::cancelled: return QStringLiteral("cancelled");
    // Leaves the switch for the shared return below, which also catches a value outside the enum.
    // With no default label, compilers can warn when a new status lacks a case.
    case CallCenterOrderStatus::unknown: break;
    }
    return QStringLiteral("unknown");
}

CallCenterOrderType callCenterOrderTypeFromText(const QString &text)
{
    if (text == QLatin1String("delivery"))
        return CallCenterOrderType::delivery;
    if (text == QLatin1String("pickup"))
        return CallCenterOrderType::pickup;
    return CallCenterOrderType::unknown;
}

QDateTime CallCenterOrderEntity::dueTime() const
{
    if (scheduledFor)
        return *scheduledFor;
    if (sentAt)
        return *sentAt;
    // A fixed, valid date lets an order with neither time still be compared, and it comes before
    // orders with present-day times.
    return QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime);
}
