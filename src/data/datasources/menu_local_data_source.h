#pragma once

#include "data/core/dto/sync_catalog_data.h"
#include "data/models/menu_catalog_model.h"
#include "data/models/menu_catalog_settings.h"
#include "domain/pricing/tax_pricing_mode.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

// The catalog kept in the local database. Database errors reach the caller unchanged.
class MenuLocalDataSource
{
public:
    using MiscItem = MenuMiscItem;

    virtual ~MenuLocalDataSource() = default;

    // The whole catalog; no categories and no products when nothing is stored.
    virtual QCoro::Task<MenuCatalogModel> getCatalog() = 0;
    // Applies one sync answer: every row change and the catalog settings, all or nothing.
    virtual QCoro::Task<> applySync(SyncCatalogData data) = 0;
    // The favourites become exactly these ids, in this order (a repeated id keeps its last place).
    virtual QCoro::Task<> replaceFavorites(QList<int> productIds) = 0;

    // At least one category and at least one product.
    virtual QCoro::Task<bool> hasCachedCatalog() = 0;
    virtual QCoro::Task<bool> hasProductVariants() = 0;
    virtual QCoro::Task<bool> hasProductChannelPrices() = 0;
    // Empties the seven catalog tables.
    virtual QCoro::Task<> wipeCatalog() = 0;

    virtual QCoro::Task<std::optional<QString>> getLastSyncAt() = 0;
    virtual QCoro::Task<> setLastSyncAt(QString value) = 0;
    virtual QCoro::Task<> setActiveBranchId(int branchId) = 0;
    virtual QCoro::Task<TaxPricingMode> getTaxPricingMode() = 0;
    virtual QCoro::Task<> setTaxPricingMode(TaxPricingMode mode) = 0;
    virtual QCoro::Task<MiscItem> getMiscItem() = 0;
    virtual QCoro::Task<> setMiscItem(bool enabled, std::optional<int> productId) = 0;
};
