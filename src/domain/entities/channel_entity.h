#pragma once

#include <QString>

// A sales channel of the branch (dine-in, delivery apps…); each has its own prices.
struct ChannelEntity
{
    int id = 0;
    QString name;
    QString slug;
    bool isActive = false;

    friend bool operator==(const ChannelEntity &, const ChannelEntity &) = default;
};
