#pragma once

#include "core/network/request_status.h"
#include "domain/entities/branch_entity.h"
#include "domain/entities/login_entity.h"

#include <QString>

#include <optional>

struct DeviceRegistrationStatePatch
{
    std::optional<QString> errorMessage{};
    bool clearErrorMessage = false;
};

// The registration screen's controller state. The login result and the branch come from the
// route and never change; errorMessage may hold validationErrorMarker (no device name).
struct DeviceRegistrationState
{
    LoginEntity loginResult;
    AuthBranchEntity branch;
    RequestStatus status = RequestStatus::init;
    std::optional<QString> errorMessage{};

    // The status is always given; clearErrorMessage wins over a given message.
    DeviceRegistrationState copyWith(RequestStatus newStatus, const DeviceRegistrationStatePatch &patch = {}) const;
};
