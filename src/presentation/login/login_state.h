#pragma once

#include "core/network/request_status.h"
#include "domain/entities/login_entity.h"
#include "domain/entities/offline_profile_entity.h"

#include <QString>

#include <optional>

// Fields of a LoginState replacement; an absent field keeps its value, a clear flag empties it.
struct LoginStatePatch
{
    std::optional<QString> errorMessage{};
    std::optional<LoginEntity> loginResult{};
    std::optional<OfflineCredential> offlineCredential{};
    bool clearErrorMessage = false;
    bool clearLoginResult = false;
};

// The login screen's controller state. errorMessage may hold validationErrorMarker.
struct LoginState
{
    RequestStatus status = RequestStatus::init;
    std::optional<QString> errorMessage{};
    std::optional<LoginEntity> loginResult{};
    // With a successful result: what the sign-in step keeps for signing in offline later. Goes
    // with the result.
    std::optional<OfflineCredential> offlineCredential{};

    // The status is always given; a clear flag wins over a given value.
    LoginState copyWith(RequestStatus newStatus, const LoginStatePatch &patch = {}) const;
};
