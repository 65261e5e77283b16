#pragma once

#include "domain/entities/branch_entity.h"
#include "domain/entities/login_entity.h"

// The arguments of "/device-registration": the login result and the branch chosen for the terminal.
struct DeviceRegistrationArgs
{
    LoginEntity login;
    AuthBranchEntity branch;
};
