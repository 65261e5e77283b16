#pragma once

#include <QString>

#include <optional>

enum class CallCenterLiveAction { sent, updated, moved, cancelled, accepted, rejected, placed, unknown };

// What a live event says about an order; the full order is fetched over HTTP.
struct CallCenterOrderSummary
{
    QString id;
    QString reference;
    int version = 0;
    std::optional<int> branchId;

    friend bool operator==(const CallCenterOrderSummary &, const CallCenterOrderSummary &) = default;
};

struct CallCenterLiveEvent
{
    CallCenterLiveAction action = CallCenterLiveAction::unknown;
    CallCenterOrderSummary order;

    friend bool operator==(const CallCenterLiveEvent &, const CallCenterLiveEvent &) = default;
};
