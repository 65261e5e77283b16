#pragma once

#include <QCoroTask>

// Values the client keeps for itself in the local settings store.
class LocalSettingsRepository
{
public:
    virtual ~LocalSettingsRepository() = default;

    // The number the next printed order carries: 1 for the first order of each local day, then 2, 3…
    // Store errors reach the caller unchanged.
    virtual QCoro::Task<int> takeNextDailyOrderNumber() = 0;
    // The number takeNextDailyOrderNumber would give now, without taking it.
    virtual QCoro::Task<int> peekNextDailyOrderNumber() = 0;
};
