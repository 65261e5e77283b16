/*
 * Builds the next state as a full copy of the current one with the patch's present fields laid
 * over it; the original stays unchanged.
 */
#include "presentation/splash/config_state.h"

ConfigState ConfigState::copyWith(RequestStatus newStatus, const ConfigStatePatch &patch) const
{
    ConfigState next = *this;
    next.status = newStatus;
    if (patch.config)
        next.config = patch.config;
    if (patch.isOfflineMode)
        next.isOfflineMode = *patch.isOfflineMode;
    if (patch.clearErrorMessage)
        next.errorMessage.reset();
    else if (patch.errorMessage)
        next.errorMessage = patch.errorMessage;
    return next;
}
