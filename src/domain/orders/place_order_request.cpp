/*
 * Makes altered copies of an order request, leaving the source untouched, and writes the UTC time
 * text for an order.
 */
#include "domain/orders/place_order_request.h"

#include <QDateTime>

PlaceOrderRequest PlaceOrderRequest::copyWith(std::optional<PlaceOrderPaymentRequest> newPayment,
                                              bool newPlacedOffline, std::optional<QString> newPlacedAt) const
{
    PlaceOrderRequest copy = *this;
    // An empty argument means "keep", so a copy cannot be used to clear a payment.
    if (newPayment)
        copy.payment = std::move(newPayment);
    copy.placedOffline = newPlacedOffline;
    if (newPlacedAt)
        copy.placedAt = std::move(newPlacedAt);
    return copy;
}

QString PlaceOrderRequest::formatPlacedAt(std::chrono::system_clock::time_point time)
{
    using namespace std::chrono;
    const auto micros = floor<microseconds>(time).time_since_epoch().count();
    // Rounds down, not toward zero, so the remainder stays within 0 to 999 before 1970 too: -1 µs
    // gives millis -1 and extraMicros 999.
    const qint64 millis = micros >= 0 ? micros / 1000 : -((-micros + 999) / 1000);
    const int extraMicros = static_cast<int>(micros - millis * 1000);
    QString text = QDateTime::fromMSecsSinceEpoch(millis, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (extraMicros != 0)
        text += QStringLiteral("%1").arg(extraMicros, 3, 10, QLatin1Char('0'));
    text += QLatin1Char('Z');
    return text;
}
