#pragma once

#include <QDate>
#include <QString>

#include <optional>

// Filters of the order history query.
struct OrderHistoryQuery
{
    int page = 1;
    QString search;                      // sent trimmed, when not empty
    std::optional<QString> refundStatus; // "not_refunded", "partially_refunded", "fully_refunded"
    std::optional<int> paymentMethodId;
    std::optional<QDate> dateFrom;
    std::optional<QDate> dateTo;
};

// Paths of the backend, relative to the base URL.
class ApiEndpoints
{
public:
    static inline const QString desktopLogin = QStringLiteral("/auth/login/desktop");
    static inline const QString logout = QStringLiteral("/auth/logout");
    static inline const QString permissions = QStringLiteral("/permissions");
    static inline const QString activeBranches = QStringLiteral("/branches/active");
    static inline const QString registerDevice = QStringLiteral("/auth/devices/register");
    static inline const QString systemConfiguration = QStringLiteral("/system/configuration");
    static inline const QString syncCatalog = QStringLiteral("/sync/catalog");
    static inline const QString syncFavorites = QStringLiteral("/sync/favorites");
    static inline const QString channels = QStringLiteral("/channels");
    static inline const QString discounts = QStringLiteral("/discounts");
    static inline const QString paymentMethods = QStringLiteral("/payment-methods");
    static inline const QString ordersBulk = QStringLiteral("/orders/bulk");
    static inline const QString printers = QStringLiteral("/printers");
    static inline const QString callCenterRealtime = QStringLiteral("/call-center/realtime");
    static inline const QString callCenterIncoming = QStringLiteral("/call-center-orders/incoming");

    // "/orders/history?page=…&per_page=15" followed by the filters that are set, in a fixed order.
    static QString orderHistory(const OrderHistoryQuery &query);
    // The order reference is percent-encoded as one path segment.
    static QString refundableItems(const QString &orderReference);
    static QString refunds(const QString &orderReference);
    // The call-center id is one path segment: encoded like a segment, and "." or ".." with their dots
    // encoded too, so an id can never climb out of the orders' path.
    static QString callCenterOrder(const QString &id);
    static QString callCenterAccept(const QString &id);
    static QString callCenterReject(const QString &id);
    // The plain incoming path, or with "?updated_since=" and the encoded cursor when one is given.
    static QString callCenterIncomingSince(const QString &updatedSince);

    // A path segment: everything but letters, digits and "-._~" is percent-encoded.
    static QString encodeComponent(const QString &text);
    // A query value: like a path segment, but a space becomes "+".
    static QString encodeQueryComponent(const QString &text);
};
