/*
 * Keeps each listed permission as text: 7 becomes "7", and a null element becomes "null".
 */
#include "data/core/dto/permissions_data.h"

PermissionsData PermissionsData::fromJson(const Json &object)
{
    PermissionsData data;
    if (const Json *list = JsonRead::array(object, "permissions")) {
        for (const Json &permission : *list)
            data.permissions.append(JsonRead::textForm(permission));
    }
    return data;
}
