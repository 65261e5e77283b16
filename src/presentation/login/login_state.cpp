/*
 * Builds each following login state from a copy, leaving the current one untouched.
 */
#include "presentation/login/login_state.h"

LoginState LoginState::copyWith(RequestStatus newStatus, const LoginStatePatch &patch) const
{
    LoginState next = *this;
    next.status = newStatus;
    if (patch.clearErrorMessage)
        next.errorMessage.reset();
    else if (patch.errorMessage)
        next.errorMessage = patch.errorMessage;
    if (patch.clearLoginResult) {
        next.loginResult.reset();
        next.offlineCredential.reset();
    } else if (patch.loginResult) {
        next.loginResult = patch.loginResult;
        // Copied even when empty, so a new result never keeps the previous user's credential.
        next.offlineCredential = patch.offlineCredential;
    }
    return next;
}
