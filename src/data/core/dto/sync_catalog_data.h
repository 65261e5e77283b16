#pragma once

#include "data/core/dto/json_readers.h"
#include "data/core/dto/sync_category_dto.h"
#include "data/core/dto/sync_favorites_data.h"
#include "data/core/dto/sync_product_dto.h"
#include "data/core/dto/sync_product_feed.h"
#include "domain/catalog/catalog_sync_progress.h"
#include "domain/pricing/tax_pricing_mode.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

// Categories created, updated and deleted since the cursor.
struct SyncCategoryBucket
{
    QList<SyncCategoryDto> created{};
    QList<SyncCategoryDto> updated{};
    QList<int> deleted{};

    // "created"/"updated": object elements only, a value that is no list gives none; "deleted":
    // integers, a value that is no list gives none, any other element throws DecodingException.
    static SyncCategoryBucket fromJson(const Json &object);

    friend bool operator==(const SyncCategoryBucket &, const SyncCategoryBucket &) = default;
};

// Products created, updated and deleted since the cursor; read like the category bucket.
struct SyncProductBucket
{
    QList<SyncProductDto> created{};
    QList<SyncProductDto> updated{};
    QList<int> deleted{};

    static SyncProductBucket fromJson(const Json &object);

    friend bool operator==(const SyncProductBucket &, const SyncProductBucket &) = default;
};

// The data of a catalog sync answer.
struct SyncCatalogData
{
    QString syncCompletedAt{}; // the new cursor, "" when missing
    bool branchChanged = false;
    int activeBranchId = 0;
    TaxPricingMode taxPricingMode = TaxPricingMode::exclusive;
    bool miscItemEnabled = false;
    std::optional<int> miscItemProductId{};
    SyncCategoryBucket categories{};
    SyncProductBucket products{};
    SyncFavoritesData favorites{};
    // When set, the created and updated products arrive through it, still being read, and the two
    // product lists above stay empty.
    std::shared_ptr<SyncProductFeed> productFeed{};
    // Told how many products are written, when someone is waiting to see it.
    std::shared_ptr<CatalogSyncProgress> progress{};

    // Created and updated products, in the lists or still to come through the feed.
    qsizetype productCount() const;

    // Throws DecodingException for a value of the wrong JSON type.
    static SyncCatalogData fromJson(const Json &object);

    friend bool operator==(const SyncCatalogData &, const SyncCatalogData &) = default;
};
