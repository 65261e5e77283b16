/*
 * Decodes the login answer strictly, so one field of the wrong type fails the whole login.
 * DesktopLoginData::fromJson() fills the tokens and branch, gives "user" to AuthUserData, and runs
 * "update" through its own reader just for the exceptions that may raise.
 */
#include "data/core/dto/desktop_login_data.h"

#include "data/core/dto/system_configuration_data.h"

AuthUserData AuthUserData::fromJson(const Json &object)
{
    AuthUserData user;
    // Checked for their type only; the client keeps none of them.
    JsonRead::integer(object, "id");
    JsonRead::string(object, "email");
    JsonRead::boolean(object, "isActive");

    user.name = JsonRead::string(object, "name").value_or(QString());
    user.username = JsonRead::string(object, "username").value_or(QString());
    user.role = JsonRead::string(object, "role");
    if (const Json *roles = JsonRead::array(object, "roles")) {
        // Unlike the single "role", the elements need not be strings: each is kept in its text
        // form.
        for (const Json &role : *roles)
            user.roles.append(JsonRead::textForm(role));
    }
    return user;
}

DesktopLoginData DesktopLoginData::fromJson(const Json &object)
{
    DesktopLoginData data;
    data.requiresDeviceRegistration = JsonRead::boolean(object, "requiresDeviceRegistration").value_or(false);
    data.accessToken = JsonRead::string(object, "accessToken").value_or(QString());
    data.refreshToken = JsonRead::string(object, "refreshToken").value_or(QString());
    data.tokenType = JsonRead::string(object, "tokenType").value_or(QStringLiteral("Bearer"));
    // Kept as the text received; no date is parsed here.
    data.expiresAt = JsonRead::string(object, "expiresAt").value_or(QString());
    const Json *user = JsonRead::object(object, "user");
    // A missing user is read as an empty object, giving empty names and no roles instead of a
    // failure.
    data.user = AuthUserData::fromJson(user ? *user : Json::object());
    // Left optional, so an answer without a branch is not mistaken for branch 0.
    data.branchId = JsonRead::integer(object, "branchId");
    data.branchName = JsonRead::string(object, "branchName");
    // The announcement takes effect through the envelope; here it is only checked.
    const Json *update = JsonRead::object(object, "update");
    UpdateConfigurationData::fromJson(update ? *update : Json::object());
    return data;
}
