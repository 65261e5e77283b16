/*
 * Builds the next registration state from a full copy of the current one, so the login result and
 * branch carry over untouched.
 */
#include "presentation/device_registration/device_registration_state.h"

DeviceRegistrationState DeviceRegistrationState::copyWith(RequestStatus newStatus,
                                                          const DeviceRegistrationStatePatch &patch) const
{
    DeviceRegistrationState next = *this;
    next.status = newStatus;
    // With neither a message nor the flag given, the old message stays.
    if (patch.clearErrorMessage)
        next.errorMessage.reset();
    else if (patch.errorMessage)
        next.errorMessage = patch.errorMessage;
    return next;
}
