/*
 * Stores the menu catalog and its settings in SQLite. Catalog reads, counts and writes go to the
 * database through the MenuCatalogRows, MenuSyncRows and MenuSqliteStatement helpers, while single
 * settings such as the last sync time go through the settings source. Applying a sync and
 * replacing the favorites each run in a transaction, so they take effect whole or not at all.
 * Calls that must parse a stored value or handle two settings await each step; the others return
 * the task they were given.
 */
#include "data/datasources/sqlite_menu_local_data_source.h"

#include "data/core/database/app_database.h"
#include "data/datasources/settings_local_data_source.h"
#include "data/models/menu_catalog_rows.h"
#include "data/models/menu_catalog_settings.h"
#include "data/models/menu_sqlite_statement.h"
#include "data/models/menu_sync_rows.h"

#include <utility>

using namespace MenuCatalogSettings;

SqliteMenuLocalDataSource::SqliteMenuLocalDataSource(AppDatabase &database, SettingsLocalDataSource &settings,
                                                     QString avatarUrl)
    : m_database(database), m_settings(settings), m_avatarUrl(std::move(avatarUrl))
{
}

QCoro::Task<MenuCatalogModel> SqliteMenuLocalDataSource::getCatalog()
{
    // The avatar address is copied into the lambda, so the read does not reach back into this
    // object from the database thread.
    return m_database.run(
        [avatarUrl = m_avatarUrl](SQLite::Database &db) { return MenuCatalogRows::read(db.getHandle(), avatarUrl); });
}

QCoro::Task<> SqliteMenuLocalDataSource::applySync(SyncCatalogData data)
{
    // The answer is taken apart on the database thread, so its memory is also given back there. Should the
    // write never run, its products' reader stops once nothing holds the answer.
    return m_database.transaction([data = std::move(data)](SQLite::Database &db) mutable {
        // The lambda is mutable so that this can be a real move; from a const capture it would
        // quietly become a copy. The local is destroyed when the lambda returns, after apply has
        // finished with it.
        const SyncCatalogData sync = std::move(data);
        MenuSyncRows::apply(db.getHandle(), sync);
    });
}

QCoro::Task<> SqliteMenuLocalDataSource::replaceFavorites(QList<int> productIds)
{
    return m_database.transaction(
        [productIds](SQLite::Database &db) { MenuSyncRows::replaceFavorites(db.getHandle(), productIds); });
}

QCoro::Task<bool> SqliteMenuLocalDataSource::hasCachedCatalog()
{
    return m_database.run([](SQLite::Database &db) {
        // Both tables need at least one row: 3 categories and 0 products give false. Without
        // categories the products are not counted at all.
        return MenuSqliteStatement::count(db.getHandle(), "SELECT COUNT(*) AS count FROM categories") >= 1
            && MenuSqliteStatement::count(db.getHandle(), "SELECT COUNT(*) AS count FROM products") >= 1;
    });
}

QCoro::Task<bool> SqliteMenuLocalDataSource::hasProductVariants()
{
    return m_database.run([](SQLite::Database &db) {
        return MenuSqliteStatement::count(db.getHandle(), "SELECT COUNT(*) AS count FROM product_variants") > 0;
    });
}

QCoro::Task<bool> SqliteMenuLocalDataSource::hasProductChannelPrices()
{
    return m_database.run([](SQLite::Database &db) {
        return MenuSqliteStatement::count(db.getHandle(), "SELECT COUNT(*) AS count FROM product_channel_prices") > 0;
    });
}

QCoro::Task<> SqliteMenuLocalDataSource::wipeCatalog()
{
    return m_database.run([](SQLite::Database &db) { MenuSyncRows::wipe(db.getHandle()); });
}

QCoro::Task<std::optional<QString>> SqliteMenuLocalDataSource::getLastSyncAt()
{
    return m_settings.getSetting(lastSyncAtKey);
}

QCoro::Task<> SqliteMenuLocalDataSource::setLastSyncAt(QString value)
{
    return m_settings.setSetting(lastSyncAtKey, std::move(value));
}

QCoro::Task<> SqliteMenuLocalDataSource::setActiveBranchId(int branchId)
{
    // Settings hold text, so the id is written in decimal: 7 is stored as "7".
    return m_settings.setSetting(activeBranchIdKey, QString::number(branchId));
}

// Values and tasks are made before they are awaited: GCC 12 destroys temporaries inside a co_await
// expression twice.

QCoro::Task<TaxPricingMode> SqliteMenuLocalDataSource::getTaxPricingMode()
{
    QCoro::Task<std::optional<QString>> reading = m_settings.getSetting(taxPricingModeKey);
    const std::optional<QString> stored = co_await std::move(reading);
    // A key without a row arrives as an empty optional and is passed on as such, which leaves the
    // choice of mode to parseTaxPricingMode.
    co_return parseTaxPricingMode(stored);
}

QCoro::Task<> SqliteMenuLocalDataSource::setTaxPricingMode(TaxPricingMode mode)
{
    // The name written here must be one that parseTaxPricingMode understands, or the mode would
    // not survive being stored and read back.
    return m_settings.setSetting(taxPricingModeKey, taxPricingModeName(mode));
}

QCoro::Task<MenuLocalDataSource::MiscItem> SqliteMenuLocalDataSource::getMiscItem()
{
    // The two settings are read one after the other and joined by miscItemFrom, which also decides
    // what a missing one means.
    QCoro::Task<std::optional<QString>> readingEnabled = m_settings.getSetting(miscItemEnabledKey);
    const std::optional<QString> enabled = co_await std::move(readingEnabled);
    QCoro::Task<std::optional<QString>> readingProductId = m_settings.getSetting(miscItemProductIdKey);
    const std::optional<QString> productId = co_await std::move(readingProductId);
    co_return miscItemFrom(enabled, productId);
}

QCoro::Task<> SqliteMenuLocalDataSource::setMiscItem(bool enabled, std::optional<int> productId)
{
    const QString enabledValue = enabledText(enabled);
    const QString productIdValue = productIdText(productId);
    // The flag is stored first and the product id only after that has finished. If the first write
    // throws, the product id is left untouched.
    QCoro::Task<> writingEnabled = m_settings.setSetting(miscItemEnabledKey, enabledValue);
    co_await std::move(writingEnabled);
    QCoro::Task<> writingProductId = m_settings.setSetting(miscItemProductIdKey, productIdValue);
    co_await std::move(writingProductId);
}
