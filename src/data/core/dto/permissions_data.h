#pragma once

#include "data/core/dto/json_readers.h"

#include <QStringList>

// Data of GET "/permissions": each element kept as its text.
struct PermissionsData
{
    QStringList permissions;

    static PermissionsData fromJson(const Json &object);
};
