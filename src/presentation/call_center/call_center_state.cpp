/*
 * Holds the operations of an immutable-style state: changes come as a patched copy, while the
 * queries scan the order list as it stands.
 */
#include "presentation/call_center/call_center_state.h"

#include <algorithm>

CallCenterState CallCenterState::copyWith(const CallCenterStatePatch &patch) const
{
    CallCenterState next = *this;
    if (patch.status)
        next.status = *patch.status;
    if (patch.orders)
        next.orders = *patch.orders;
    if (patch.errorMessage)
        next.errorMessage = patch.errorMessage;
    // Comes after the assignment above, so a patch with both a message and the clear flag ends
    // with no message.
    if (patch.clearErrorMessage)
        next.errorMessage.reset();
    if (patch.liveConnected)
        next.liveConnected = *patch.liveConnected;
    if (patch.polling)
        next.polling = *patch.polling;
    if (patch.busy)
        next.busy = *patch.busy;
    // A notice has no clear flag: it is carried into later copies until a patch brings another
    // one.
    if (patch.notice)
        next.notice = patch.notice;
    return next;
}

int CallCenterState::pendingCount() const
{
    return static_cast<int>(std::count_if(orders.cbegin(), orders.cend(), [](const CallCenterOrderEntity &order) {
        return order.status == CallCenterOrderStatus::pending;
    }));
}

// The pointer leads into this state's own list, so it must not be kept once the state is replaced
// or destroyed.
const CallCenterOrderEntity *CallCenterState::find(const QString &id) const
{
    for (const CallCenterOrderEntity &order : orders) {
        if (order.id == id)
            return &order;
    }
    return nullptr;
}
