#include "data/repositories/local_settings_repository_impl.h"

#include "data/datasources/settings_local_data_source.h"
#include "domain/orders/daily_order_number.h"

namespace {
const QString dailyOrderNumberDateKey = QStringLiteral("daily_order_number_date");
const QString dailyOrderNumberKey = QStringLiteral("daily_order_number");

std::optional<int> parseNumber(const std::optional<QString> &text)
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
    // Read then write without a transaction: callers take one number at a time.
    SettingsLocalDataSource &settings = m_settings;
    const Clock clock = m_clock;
    const std::optional<QString> storedDate = co_await settings.getSetting(dailyOrderNumberDateKey);
    const std::optional<QString> storedNumber = co_await settings.getSetting(dailyOrderNumberKey);
    const DailyOrderNumber next = DailyOrderNumber::next(clock(), storedDate, parseNumber(storedNumber));
    co_await settings.setSetting(dailyOrderNumberDateKey, next.date);
    co_await settings.setSetting(dailyOrderNumberKey, QString::number(next.number));
    co_return int(next.number);
}

QCoro::Task<int> LocalSettingsRepositoryImpl::peekNextDailyOrderNumber()
{
    SettingsLocalDataSource &settings = m_settings;
    const Clock clock = m_clock;
    const std::optional<QString> storedDate = co_await settings.getSetting(dailyOrderNumberDateKey);
    const std::optional<QString> storedNumber = co_await settings.getSetting(dailyOrderNumberKey);
    co_return int(DailyOrderNumber::next(clock(), storedDate, parseNumber(storedNumber)).number);
}
