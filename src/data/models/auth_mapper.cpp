/*
 * Copies desktop login data into a LoginModel, folding the two forms of role into one list.
 */
#include "data/models/auth_mapper.h"

LoginModel AuthMapper::fromDesktopLoginData(const DesktopLoginData &data)
{
    LoginModel model;
    model.requiresDeviceRegistration = data.requiresDeviceRegistration;
    model.accessToken = data.accessToken;
    model.refreshToken = data.refreshToken;
    model.tokenType = data.tokenType;
    model.expiresAt = data.expiresAt;
    model.user.name = data.user.name;
    model.user.username = data.user.username;
    // The list wins: roles [a, b] with role c gives [a, b]. With neither filled, the model's roles
    // stay empty.
    if (!data.user.roles.isEmpty())
        model.user.roles = data.user.roles;
    else if (data.user.role && !data.user.role->isEmpty())
        model.user.roles = QStringList{*data.user.role};
    model.branchId = data.branchId;
    model.branchName = data.branchName;
    return model;
}
