#pragma once

#include "domain/entities/branch_entity.h"
#include "domain/entities/login_entity.h"

// What the "/device-registration" route is opened with: the login to finish and the branch the
// terminal is to be bound to.
struct DeviceRegistrationArgs
{
    LoginEntity loginResult;
    AuthBranchEntity branch;

    friend bool operator==(const DeviceRegistrationArgs &, const DeviceRegistrationArgs &) = default;
};
