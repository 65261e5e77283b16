#pragma once

#include "data/models/menu_sqlite_statement.h"

#include <QString>

#include <optional>

// The miscellaneous (open-price) item as the catalog's settings rows hold it.
struct MenuMiscItem
{
    bool enabled = false;
    std::optional<int> productId{};

    friend bool operator==(const MenuMiscItem &, const MenuMiscItem &) = default;
};

// The catalog's rows in the "settings" table and how their texts read.
namespace MenuCatalogSettings {

inline const QString lastSyncAtKey = QStringLiteral("catalog_last_sync_at");
inline const QString activeBranchIdKey = QStringLiteral("catalog_active_branch_id");
inline const QString taxPricingModeKey = QStringLiteral("catalog_tax_pricing_mode");
inline const QString miscItemEnabledKey = QStringLiteral("catalog_misc_item_enabled");
inline const QString miscItemProductIdKey = QStringLiteral("catalog_misc_item_product_id");

inline constexpr const char *selectSql = "SELECT value FROM settings WHERE key = ? LIMIT 1";
inline constexpr const char *upsertSql = "INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)";

// Enabled only for the exact text "true"; the product id must be a decimal integer of at least 1.
MenuMiscItem miscItemFrom(const std::optional<QString> &enabled, const std::optional<QString> &productId);
QString enabledText(bool enabled);
// The id in decimal, or "" when there is none.
QString productIdText(std::optional<int> productId);

// With a statement prepared from selectSql: the value of the key, none when it has no row.
std::optional<QString> read(MenuSqliteStatement &select, const QString &key);
// With a statement prepared from upsertSql.
void write(MenuSqliteStatement &upsert, const QString &key, const QString &value);

} // namespace MenuCatalogSettings
