#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// The key–value "settings" table. Database errors reach the caller unchanged.
class SettingsLocalDataSource
{
public:
    virtual ~SettingsLocalDataSource() = default;

    // The stored value, or nothing when the key has no row.
    virtual QCoro::Task<std::optional<QString>> getSetting(QString key) = 0;
    // Stores the value, replacing any earlier value of the key.
    virtual QCoro::Task<> setSetting(QString key, QString value) = 0;
};
