#include "data/repositories/local_settings_repository_impl.h"

#include "data/datasources/settings_local_data_source.h"
#include "domain/orders/daily_order_number.h"

#include <memory>

namespace {
const QString dailyOrderNumberDateKey = QStringLiteral("daily_order_number_date");
const QString dailyOrderNumberKey = QStringLiteral("daily_order_number");

std::optional<int> parseSettingNumber(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const int number = text->toInt(&ok, 10);
    return ok ? std::optional<int>(number) : std::nullopt;
}
} // namespace

LocalSettingsRepositoryImpl::LocalSettingsRepositoryImpl(SettingsLocalDataSource &settings, Clock clock)
    : m_settings(settings)
    , m_clock(std::move(clock))
{
}

QCoro::Task<int> LocalSettingsRepositoryImpl::takeNextDailyOrderNumber()
{
    // Date and number are read and written in one transaction: a power cut between two separate
    // writes on a day's first order would leave the new date beside yesterday's number.
    const auto now = m_clock();
    auto taken = std::make_shared<int>(0);
    const QStringList keys{dailyOrderNumberDateKey, dailyOrderNumberKey};
    SettingsLocalDataSource::SettingsChange change = [now, taken](const QList<std::optional<QString>> &values) {
        const DailyOrderNumber next = DailyOrderNumber::next(now, values.at(0), parseSettingNumber(values.at(1)));
        *taken = int(next.number);
        QList<std::pair<QString, QString>> writes;
        writes.append({dailyOrderNumberDateKey, next.date});
        writes.append({dailyOrderNumberKey, QString::number(next.number)});
        return writes;
    };
    // Built before the wait: GCC 12 mishandles a braced list inside a co_await expression.
    QCoro::Task<> update = m_settings.updateSettings(keys, std::move(change));
    co_await std::move(update);
    co_return *taken;
}

QCoro::Task<int> LocalSettingsRepositoryImpl::peekNextDailyOrderNumber()
{
    // One read of both values, and nothing of this object touched after it: the answer may arrive
    // after the screen that asked, and this repository, are gone.
    const auto now = m_clock();
    auto next = std::make_shared<int>(0);
    const QStringList keys{dailyOrderNumberDateKey, dailyOrderNumberKey};
    SettingsLocalDataSource::SettingsChange read = [now, next](const QList<std::optional<QString>> &values) {
        *next = int(DailyOrderNumber::next(now, values.at(0), parseSettingNumber(values.at(1))).number);
        return QList<std::pair<QString, QString>>{};
    };
    QCoro::Task<> reading = m_settings.updateSettings(keys, std::move(read));
    co_await std::move(reading);
    co_return *next;
}
