#pragma once

#include "domain/entities/branch_entity.h"
#include "domain/entities/login_entity.h"
#include "domain/entities/offline_profile_entity.h"

#include <optional>

// What the "/device-registration" route is opened with: the login to finish and the branch the
// terminal is to be bound to.
struct DeviceRegistrationArgs
{
    LoginEntity loginResult;
    AuthBranchEntity branch;
    // Kept as the offline profile once the sign-in completes.
    std::optional<OfflineCredential> offlineCredential{};

    friend bool operator==(const DeviceRegistrationArgs &, const DeviceRegistrationArgs &) = default;
};
