#pragma once

#include "data/core/dto/json_readers.h"

#include <QString>
#include <QStringList>

#include <optional>

// The "user" object of the login answer.
struct AuthUserData
{
    QString name;
    QString username;
    std::optional<QString> role;
    QStringList roles;

    static AuthUserData fromJson(const Json &object);
};

// Data of the login answer. Strict: a value of another JSON type throws DecodingException.
struct DesktopLoginData
{
    bool requiresDeviceRegistration = false;
    QString accessToken;
    QString refreshToken;
    QString tokenType = QStringLiteral("Bearer");
    QString expiresAt;
    AuthUserData user;
    std::optional<int> branchId;
    std::optional<QString> branchName;

    static DesktopLoginData fromJson(const Json &object);
};
