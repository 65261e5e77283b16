#pragma once

#include "core/network/request_status.h"
#include "domain/entities/call_center_order_entity.h"

#include <QHash>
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
    // The actions running now, by order id.
    std::optional<QHash<QString, CallCenterBusyAction>> busy{};
    std::optional<CallCenterNotice> notice{};
    bool clearErrorMessage = false;
};

struct CallCenterState
{
    RequestStatus status = RequestStatus::init;
    // Pending or accepted orders of this branch, by due time.
    QList<CallCenterOrderEntity> orders{};
    std::optional<QString> errorMessage{};
    bool liveConnected = false;
    bool polling = false;
    // The action running on each order that has one; an order's buttons wait for it.
    QHash<QString, CallCenterBusyAction> busy{};
    std::optional<CallCenterNotice> notice{};

    std::optional<CallCenterBusyAction> busyActionOf(const QString &id) const
    {
        const auto found = busy.constFind(id);
        return found == busy.cend() ? std::nullopt : std::optional<CallCenterBusyAction>(*found);
    }
    // The clear flags win over given values.
    CallCenterState copyWith(const CallCenterStatePatch &patch) const;
    int pendingCount() const;
    // The listed order with that id, if any.
    const CallCenterOrderEntity *find(const QString &id) const;
};
