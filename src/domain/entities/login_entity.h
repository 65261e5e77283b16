#pragma once

#include <QString>

#include <optional>

struct AuthUserEntity
{
    QString name;

    friend bool operator==(const AuthUserEntity &, const AuthUserEntity &) = default;
};

// What the client keeps of a login. Refresh token and expiry are dropped: nothing refreshes a token.
struct LoginEntity
{
    bool requiresDeviceRegistration = false;
    QString accessToken;
    AuthUserEntity user;
    std::optional<int> branchId;
    std::optional<QString> branchName;
    // The company code the user signed in under (as typed, trimmed); not part of the backend's answer.
    QString companyCode{};

    friend bool operator==(const LoginEntity &, const LoginEntity &) = default;
};
