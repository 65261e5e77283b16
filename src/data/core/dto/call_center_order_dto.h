#pragma once

#include "data/core/dto/json_readers.h"
#include "domain/entities/call_center_live_event.h"
#include "domain/entities/call_center_order_entity.h"

#include <QString>

// Readers of call-center orders. Every reader is lenient: a value of another type reads as its
// default, never as a failure, so one odd field cannot hide an order from the branch.
namespace CallCenterOrderDto {

CallCenterOrderEntity toEntity(const Json &object);
CallCenterOrderItemEntity itemFromJson(const Json &object);
// "id", "reference", "version" and "branchId" of an order, as live events carry them.
CallCenterOrderSummary summaryFromJson(const Json &object);

} // namespace CallCenterOrderDto

// Data of the incoming list.
struct CallCenterOrdersData
{
    QList<CallCenterOrderEntity> orders; // non-objects skipped; not a list reads as empty
    QString serverTime;                  // "" when absent

    static CallCenterOrdersData fromJson(const Json &object);
};

// The bulk body that places a call-center order as an order of this branch.
namespace CallCenterPlaceOrderJson {

// {"orders": [element]}, the element's keys in the order the backend documents.
Json body(const QString &idempotencyKey, const CallCenterOrderEntity &order, int paymentMethodId);
Json itemJson(const CallCenterOrderItemEntity &item);

} // namespace CallCenterPlaceOrderJson
