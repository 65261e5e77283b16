#pragma once

#include "data/core/dto/active_branches_data.h"
#include "data/core/dto/desktop_login_data.h"
#include "data/models/auth_branch_model.h"
#include "data/models/login_model.h"

class AuthMapper
{
public:
    // Roles: the "roles" list when it has any, else the single "role" when it has text.
    static LoginModel fromDesktopLoginData(const DesktopLoginData &data);
    static AuthBranchModel fromAuthBranchData(const AuthBranchData &data) { return {data.id, data.name}; }
};
