#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

// The key–value "settings" table. Database errors reach the caller unchanged.
class SettingsLocalDataSource
{
public:
    virtual ~SettingsLocalDataSource() = default;

    // The stored value, or nothing when the key has no row.
    virtual QCoro::Task<std::optional<QString>> getSetting(QString key) = 0;
    // Stores the value, replacing any earlier value of the key.
    virtual QCoro::Task<> setSetting(QString key, QString value) = 0;

    using SettingsChange = std::function<QList<std::pair<QString, QString>>(const QList<std::optional<QString>> &values)>;
    // Reads `keys`, gives their values (in that order) to `change`, and stores the pairs it answers, in
    // one transaction: a crash leaves every write or none. `change` runs on the database thread.
    virtual QCoro::Task<> updateSettings(QStringList keys, SettingsChange change) = 0;
};
