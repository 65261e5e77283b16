#pragma once

#include "callcenter/call_center_service.h"
#include "catalog/catalog_service.h"
#include "common/change_clock.h"
#include "common/json.h"
#include "store/database.h"

#include <QString>
#include <QUrlQuery>

#include <optional>

namespace vds {

struct OrderScope {
    int companyId = 0;
    int branchId = 0;
    QString companyName;
};

// Placed orders, their history and refunds. Bulk placement and refunds are idempotent per key.
class OrderService {
public:
    static constexpr int maxOrdersPerRequest = 100;

    OrderService(Database &database, ChangeClock &clock, CatalogService &catalog, CallCenterService &callCenter);

    // {"results": [...]} for the "orders" list of a bulk request.
    Json placeBulk(const OrderScope &scope, const Json &orders);
    // {"summary", "orders"} plus the paging meta.
    std::pair<Json, Json> history(const OrderScope &scope, const QUrlQuery &query);
    Json refundableItems(const OrderScope &scope, const QString &orderReference);
    // The recorded refund and whether it was recorded now (false: an earlier one with the same key).
    std::pair<Json, bool> recordRefund(const OrderScope &scope, const QString &orderReference, const Json &body);
    // Inserts `count` completed orders of one or two lines, newest now, spread over the last `days`
    // days, paid with the given method or with the active ones in turn. For load tests and demos.
    int seed(const OrderScope &scope, int count, int days, std::optional<int> paymentMethodId);

private:
    Json placeOne(const OrderScope &scope, const Json &element, int index);
    Json placedOrderJson(std::int64_t orderId);
    std::int64_t findOrder(const OrderScope &scope, const QString &reference);
    Json refundJson(std::int64_t refundId);

    Database &m_database;
    ChangeClock &m_clock;
    CatalogService &m_catalog;
    CallCenterService &m_callCenter;
};

}  // namespace vds
