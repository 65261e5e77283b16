#pragma once

#include "data/core/dto/json_readers.h"

#include <QList>
#include <QString>

struct AuthBranchData
{
    int id = 0;
    QString name;

    static AuthBranchData fromJson(const Json &object);
};

// Data of GET "/branches/active". An element that is not an object throws DecodingException.
struct ActiveBranchesData
{
    QList<AuthBranchData> branches;

    static ActiveBranchesData fromJson(const Json &object);
};
