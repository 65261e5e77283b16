#pragma once

#include "catalog/seed_catalog.h"
#include "common/change_clock.h"
#include "common/json.h"
#include "store/database.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace vds {

// The menu: stored per row as its wire JSON with created/updated times and tombstones, so a sync
// answer lists what changed after a cursor without rebuilding anything.
class CatalogService {
public:
    CatalogService(Database &database, ChangeClock &clock);

    // Writes the named menu unless it is already the stored one. Switching menus deletes the old
    // rows (as tombstones) so that incremental syncs see the switch.
    void ensureSeeded(const QString &kind);
    void setTaxPricingMode(const QString &mode);

    // The data object of a sync answer, as JSON text. An absent or unreadable cursor gives everything.
    // A product without a picture of its own gets the generated one under `imageOrigin`
    // (http://host:port); none when it is empty.
    QByteArray syncData(const std::optional<QString> &cursor, int branchId, const QByteArray &imageOrigin = {});

    std::vector<int> favorites(int branchId);
    void setFavorites(int branchId, const std::vector<int> &productIds);
    bool productExists(int productId);
    std::optional<Json> product(int productId);
    std::optional<Json> category(int categoryId);
    std::vector<int> categoryIdsUnder(const std::vector<int> &rootIds);

    // Admin changes, each stamped with a new change time. They answer false for an unknown product.
    bool updateProduct(int productId, const Json &product);
    bool deleteProduct(int productId);
    int createProduct(int categoryId, const Json &name, double price);

private:
    void writeCatalog(const SeedCatalog &catalog, std::int64_t time);

    Database &m_database;
    ChangeClock &m_clock;
};

}  // namespace vds
