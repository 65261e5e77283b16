/*
 * Carries a branch's id and name towards its domain entity.
 */
#pragma once

#include "domain/entities/branch_entity.h"

#include <QString>

struct AuthBranchModel
{
    int id = 0;
    QString name;

    AuthBranchEntity toEntity() const { return {id, name}; }
};
