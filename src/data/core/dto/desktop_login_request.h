/*
 * Carries the three login values and writes them as the request body. toJson() neither trims nor
 * checks them: an empty value is sent with its key.
 */
#pragma once

#include "data/core/dto/json_readers.h"

#include <QString>

// Body of the desktop login call.
struct DesktopLoginRequest
{
    QString companyCode;
    QString username;
    QString password;

    Json toJson() const
    {
        Json json = Json::object();
        json["companyCode"] = JsonRead::fromString(companyCode);
        json["username"] = JsonRead::fromString(username);
        json["password"] = JsonRead::fromString(password);
        return json;
    }
};
