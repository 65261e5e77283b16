/*
 * Holds a login result, with the branch id and name optional.
 */
#pragma once

#include "domain/entities/login_entity.h"

#include <QString>
#include <QStringList>

#include <optional>

struct AuthUserModel
{
    QString name;
    QString username;
    QStringList roles;
};

struct LoginModel
{
    bool requiresDeviceRegistration = false;
    QString accessToken;
    QString refreshToken;
    QString tokenType;
    QString expiresAt;
    AuthUserModel user;
    std::optional<int> branchId;
    std::optional<QString> branchName;

    // Refresh token, token type and expiry stay behind: nothing refreshes a token.
    LoginEntity toEntity() const
    {
        // Only the user's name crosses over; username and roles stay in the model. The values are
        // positional and the last one is left empty.
        return {requiresDeviceRegistration, accessToken, AuthUserEntity{user.name}, branchId, branchName, QString()};
    }
};
