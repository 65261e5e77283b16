#pragma once

#include "core/network/request_status.h"
#include "domain/entities/call_center_order_entity.h"

#include <QList>
#include <QString>

#include <optional>

// Fields of a CallCenterState replacement; an absent field keeps its value.
struct CallCenterStatePatch
{
    std::optional<RequestStatus> status{};
    std::optional<QList<CallCenterOrderEntity>> orders{};
    std::optional<QString> errorMessage{};
    std::optional<bool> liveConnected{};
    std::optional<bool> polling{};
    std::optional<QString> busyOrderId{};
    std::optional<CallCenterBusyAction> busyAction{};
    std::optional<CallCenterNotice> notice{};
    bool clearErrorMessage = false;
    // Drops both the busy order id and the busy action.
    bool clearBusyOrderId = false;
};

struct CallCenterState
{
    RequestStatus status = RequestStatus::init;
    // Pending or accepted orders of this branch, by due time.
    QList<CallCenterOrderEntity> orders{};
    std::optional<QString> errorMessage{};
    bool liveConnected = false;
    bool polling = false;
    std::optional<QString> busyOrderId{};
    std::optional<CallCenterBusyAction> busyAction{};
    std::optional<CallCenterNotice> notice{};

    // The clear flags win over given values.
    CallCenterState copyWith(const CallCenterStatePatch &patch) const;
    int pendingCount() const;
    // The listed order with that id, if any.
    const CallCenterOrderEntity *find(const QString &id) const;
};
