#pragma once

#include "domain/repositories/local_settings_repository.h"

#include <QDateTime>

#include <functional>

class SettingsLocalDataSource;

class LocalSettingsRepositoryImpl : public LocalSettingsRepository
{
public:
    using Clock = std::function<QDateTime()>;

    // `settings` must outlive this object; `clock` tells the current time (tests set it).
    explicit LocalSettingsRepositoryImpl(SettingsLocalDataSource &settings,
                                         Clock clock = &QDateTime::currentDateTime);

    QCoro::Task<int> takeNextDailyOrderNumber() override;
    QCoro::Task<int> peekNextDailyOrderNumber() override;

private:
    SettingsLocalDataSource &m_settings;
    Clock m_clock;
};
