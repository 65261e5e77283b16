/*
 * Reads a catalog sync answer into buckets of created, updated and deleted records. The answer
 * reader passes the category and product sections to their bucket readers, which share the two
 * list helpers below. A missing section keeps its empty default. The product feed and the progress
 * are not part of the JSON and stay unset here.
 */
#include "data/core/dto/sync_catalog_data.h"

#include "data/core/dto/sync_readers.h"

namespace {

template<typename Dto>
QList<Dto> objectElements(const Json &bucket, const char *key)
{
    QList<Dto> items;
    const Json &list = JsonRead::at(bucket, key);
    if (!list.is_array())
        return items;
    // An upper bound, since elements that are not objects are skipped below.
    items.reserve(static_cast<qsizetype>(list.size()));
    for (const Json &element : list) {
        if (element.is_object())
            items.append(Dto::fromJson(element));
    }
    return items;
}

QList<int> deletedIds(const Json &bucket)
{
    QList<int> ids;
    const Json &list = JsonRead::at(bucket, "deleted");
    if (!list.is_array())
        return ids;
    ids.reserve(static_cast<qsizetype>(list.size()));
    for (const Json &element : list) {
        // Read through the strict reader so a wrong element fails the way any wrong value does.
        const Json wrapped = {{"deleted", element}};
        const std::optional<int> id = JsonRead::integer(wrapped, "deleted");
        // The strict reader reports null as "no value" instead of failing, so null needs its own
        // check: [4, 7] gives both ids, [4, null] throws.
        if (!id)
            throw DecodingException(QStringLiteral("Expected an integer in \"deleted\" but found null"));
        ids.append(*id);
    }
    return ids;
}

} // namespace

SyncCategoryBucket SyncCategoryBucket::fromJson(const Json &object)
{
    return {objectElements<SyncCategoryDto>(object, "created"), objectElements<SyncCategoryDto>(object, "updated"),
            deletedIds(object)};
}

SyncProductBucket SyncProductBucket::fromJson(const Json &object)
{
    return {objectElements<SyncProductDto>(object, "created"), objectElements<SyncProductDto>(object, "updated"),
            deletedIds(object)};
}

SyncCatalogData SyncCatalogData::fromJson(const Json &object)
{
    SyncCatalogData data;
    data.syncCompletedAt = JsonRead::string(object, "syncCompletedAt").value_or(QString());
    data.branchChanged = JsonRead::boolean(object, "branchChanged").value_or(false);
    data.activeBranchId = JsonRead::integer(object, "activeBranchId").value_or(0);
    data.taxPricingMode = parseTaxPricingMode(JsonRead::string(object, "taxPricingMode"));
    data.miscItemEnabled = JsonRead::boolean(object, "miscItemEnabled").value_or(false);
    // Passes the raw value on, so the shared id reader decides what counts as an id, not the
    // strict integer reader used for the branch.
    data.miscItemProductId = SyncRead::positiveId(JsonRead::at(object, "miscItemProductId"));
    if (const Json *categories = JsonRead::object(object, "categories"))
        data.categories = SyncCategoryBucket::fromJson(*categories);
    if (const Json *products = JsonRead::object(object, "products"))
        data.products = SyncProductBucket::fromJson(*products);
    if (const Json *favorites = JsonRead::object(object, "favorites"))
        data.favorites = SyncFavoritesData::fromJson(*favorites);
    return data;
}

qsizetype SyncCatalogData::productCount() const
{
    // Deleted products are not counted. The lists stay empty when a feed is set, so nothing counts
    // twice: 3 created and 2 updated give 5 either way. The feed is given its counts when it is
    // made, so the sum does not wait for the products to be read.
    qsizetype count = products.created.size() + products.updated.size();
    if (productFeed)
        count += productFeed->createdCount() + productFeed->updatedCount();
    return count;
}
