#pragma once

#include <QString>

// One of the company's active branches, as offered when registering a terminal.
struct AuthBranchEntity
{
    int id = 0;
    QString name;

    friend bool operator==(const AuthBranchEntity &, const AuthBranchEntity &) = default;
};

// The branch of the signed-in session.
struct BranchSelectionEntity
{
    int id = 0;
    QString name;

    friend bool operator==(const BranchSelectionEntity &, const BranchSelectionEntity &) = default;
};
