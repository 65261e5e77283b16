#pragma once

#include "data/datasources/menu_local_data_source.h"

#include <QString>

class AppDatabase;
class SettingsLocalDataSource;

// The catalog tables and the catalog's settings rows. Every statement runs on the database thread
// with bound parameters. Reading the catalog takes a fixed number of queries whatever its size and
// joins the rows in memory; a sync is applied in one transaction together with its settings rows, so
// an interrupted sync leaves the previous catalog and cursor as they were.
class SqliteMenuLocalDataSource : public MenuLocalDataSource
{
public:
    // `database` and `settings` must outlive this object; `avatarUrl` is put into every catalog read.
    SqliteMenuLocalDataSource(AppDatabase &database, SettingsLocalDataSource &settings, QString avatarUrl);

    QCoro::Task<MenuCatalogModel> getCatalog() override;
    QCoro::Task<> applySync(SyncCatalogData data) override;
    QCoro::Task<> replaceFavorites(QList<int> productIds) override;

    QCoro::Task<bool> hasCachedCatalog() override;
    QCoro::Task<bool> hasProductVariants() override;
    QCoro::Task<bool> hasProductChannelPrices() override;
    QCoro::Task<> wipeCatalog() override;

    QCoro::Task<std::optional<QString>> getLastSyncAt() override;
    QCoro::Task<> setLastSyncAt(QString value) override;
    QCoro::Task<> setActiveBranchId(int branchId) override;
    QCoro::Task<TaxPricingMode> getTaxPricingMode() override;
    QCoro::Task<> setTaxPricingMode(TaxPricingMode mode) override;
    QCoro::Task<MiscItem> getMiscItem() override;
    QCoro::Task<> setMiscItem(bool enabled, std::optional<int> productId) override;

private:
    AppDatabase &m_database;
    SettingsLocalDataSource &m_settings;
    QString m_avatarUrl;
};
