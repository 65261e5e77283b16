/*
 * Stores the menu as JSON text, one row per category or product, and builds the sync answer that
 * clients keep their copy from. Each change to a row stamps it with a time from the clock, and
 * removal only sets a flag, so syncData can sort rows into created, updated and deleted by
 * comparing their times with the client's cursor. ensureSeeded swaps the whole menu in one
 * transaction, while the product methods change single rows. Lookups see only rows that are not
 * flagged as deleted.
 */
#include "catalog/catalog_service.h"

#include "catalog/product_images.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <map>
#include <set>

namespace vds {

namespace {

// Remembers which menu is loaded, so that ensureSeeded() can tell whether there is anything to do.
const QString kCatalogKindKey = QStringLiteral("catalog.kind");
const QString kTaxModeKey = QStringLiteral("catalog.taxPricingMode");
const QString kMiscProductKey = QStringLiteral("catalog.miscProductId");

// Writes the ids as a JSON array straight into the output: 3 and 5 give [3,5], and an empty list
// gives [].
void appendIds(QByteArray &out, const std::vector<int> &ids)
{
    out += '[';
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        out += QByteArray::number(ids[i]);
    }
    out += ']';
}

// Points the product's own "imageUrl" (the one at the top level of its object) at `url` when it is
// null. The stored text is patched rather than parsed: a full sync of the large menu stays a copy.
QByteArray withImageUrl(const QByteArray &product, const QByteArray &url)
{
    // Compared byte for byte, so it relies on the compact form that dump() writes; with a space
    // after the colon nothing would match.
    static const QByteArray nullImage = "\"imageUrl\":null";
    // Depth 1 is the product's own object. A variant lies at depth 3, inside the variants array
    // and its own object, so its null imageUrl is left alone.
    int depth = 0;
    bool inString = false;
    for (qsizetype i = 0; i < product.size(); ++i) {
        const char c = product[i];
        if (inString) {
            // Skips the character after a backslash, so an escaped quote does not end the string
            // and braces in a product name are not counted.
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == '"') {
            // Tested at the opening quote, before the scan enters the string. The url goes in
            // without escaping, so it must not hold quotes or backslashes.
            if (depth == 1 && product.mid(i, nullImage.size()) == nullImage) {
                return product.left(i) + "\"imageUrl\":\"" + url + '"' + product.mid(i + nullImage.size());
            }
            inString = true;
        }
    }
    // Reached when the product has its own image or no imageUrl at all; the text is returned
    // unchanged.
    return product;
}

}  // namespace

CatalogService::CatalogService(Database &database, ChangeClock &clock) : m_database(database), m_clock(clock) {}

// Does nothing when the menu of this kind is already loaded, so product edits survive a repeated
// call. Any other kind replaces the menu and everyone's favorites.
void CatalogService::ensureSeeded(const QString &kind)
{
    if (m_database.setting(kCatalogKindKey) == kind) {
        return;
    }
    // "large:500" builds a large menu with the argument 500, as mid(6) drops the prefix "large:".
    // A kind that matches neither large form gives the demo menu.
    const SeedCatalog catalog = kind == QLatin1String("large") ? largeMenu()
        : kind.startsWith(QLatin1String("large:"))           ? largeMenu(kind.mid(6).toInt())
                                                             : demoMenu();
    SQLite::Database &db = m_database.db();
    // If a step throws before commit(), the transaction rolls back and the old menu rows stay in
    // place.
    SQLite::Transaction transaction(db);
    const std::int64_t time = m_clock.next();
    // First flags all current rows as deleted; writeCatalog() then revives those whose ids the new
    // menu uses again. Ids found only in the old menu stay flagged with the new time, which is how
    // clients learn to drop them.
    SQLite::Statement buryCategories(db, "UPDATE catalog_categories SET deleted = 1, updated_at = ? WHERE deleted = 0");
    buryCategories.bind(1, static_cast<std::int64_t>(time));
    buryCategories.exec();
    SQLite::Statement buryProducts(db, "UPDATE catalog_products SET deleted = 1, updated_at = ? WHERE deleted = 0");
    buryProducts.bind(1, static_cast<std::int64_t>(time));
    buryProducts.exec();
    // The old favorites point at products of the old menu, so each branch starts again with the
    // new catalog's list.
    db.exec("DELETE FROM favorites");
    writeCatalog(catalog, time);
    SQLite::Statement branches(db, "SELECT id FROM branches");
    while (branches.executeStep()) {
        const int branchId = branches.getColumn(0).getInt();
        SQLite::Statement favorite(db, "INSERT INTO favorites(branch_id, position, product_id) VALUES(?, ?, ?)");
        for (std::size_t i = 0; i < catalog.favorites.size(); ++i) {
            favorite.bind(1, branchId);
            favorite.bind(2, static_cast<int>(i));
            favorite.bind(3, catalog.favorites[i]);
            favorite.exec();
            // A statement that has run must be reset before it can be bound and run again.
            favorite.reset();
        }
    }
    // A menu without a misc product stores an empty text, which syncData() reports as null.
    m_database.setSetting(kMiscProductKey,
                          catalog.miscProductId ? QString::number(*catalog.miscProductId) : QString());
    m_database.setSetting(kCatalogKindKey, kind);
    transaction.commit();
}

// Opens no transaction of its own; ensureSeeded() provides it. On conflict created_at is
// overwritten too, so a reused id counts as new: with a cursor of 100 and a time of 200, the row
// is listed under created, not updated.
void CatalogService::writeCatalog(const SeedCatalog &catalog, std::int64_t time)
{
    SQLite::Database &db = m_database.db();
    SQLite::Statement category(db,
        "INSERT INTO catalog_categories(id, json, created_at, updated_at, deleted) VALUES(?, ?, ?, ?, 0) "
        "ON CONFLICT(id) DO UPDATE SET json = excluded.json, created_at = excluded.created_at, "
        "updated_at = excluded.updated_at, deleted = 0");
    for (const auto &row : catalog.categories) {
        category.bind(1, row.id);
        category.bind(2, row.json.dump());
        category.bind(3, static_cast<std::int64_t>(time));
        category.bind(4, static_cast<std::int64_t>(time));
        category.exec();
        category.reset();
    }
    SQLite::Statement product(db,
        "INSERT INTO catalog_products(id, category_id, json, created_at, updated_at, deleted) VALUES(?, ?, ?, ?, ?, 0) "
        "ON CONFLICT(id) DO UPDATE SET category_id = excluded.category_id, json = excluded.json, "
        "created_at = excluded.created_at, updated_at = excluded.updated_at, deleted = 0");
    for (const auto &row : catalog.products) {
        product.bind(1, row.id);
        product.bind(2, row.categoryId);
        product.bind(3, row.json.dump());
        product.bind(4, static_cast<std::int64_t>(time));
        product.bind(5, static_cast<std::int64_t>(time));
        product.exec();
        product.reset();
    }
}

// Touches no product rows. The mode is part of the head of each sync answer, so clients get it on
// their next sync, full or not.
void CatalogService::setTaxPricingMode(const QString &mode) { m_database.setSetting(kTaxModeKey, mode); }

// Without a cursor, or with one that cannot be parsed, the client gets the full menu; otherwise it
// gets only what changed after the cursor. The answer is put together as text, so the stored JSON
// does not have to be parsed.
QByteArray CatalogService::syncData(const std::optional<QString> &cursor, int branchId, const QByteArray &imageOrigin)
{
    std::optional<std::int64_t> since;
    if (cursor) {
        since = ChangeClock::parse(*cursor);
    }
    // Read before the queries. The client's next cursor then cannot lie past a change that these
    // queries did not see.
    const std::int64_t completedAt = m_clock.now();
    if (since && *since > completedAt) {
        since.reset();  // a cursor from the future was not made here: start again from scratch
    }
    SQLite::Database &db = m_database.db();

    const auto buckets = [&](const char *table, bool pictures) -> QByteArray {
        QByteArray created = "[";
        QByteArray updated = "[";
        std::vector<int> deleted;
        // A table name cannot be bound as a parameter, so it is joined into the text; it comes
        // from the two literals used further down. Only the incremental query includes deleted
        // rows, as a client starting afresh has nothing to remove.
        const std::string sql = std::string("SELECT id, json, created_at, deleted FROM ") + table
            + (since ? " WHERE updated_at > ? ORDER BY id" : " WHERE deleted = 0 ORDER BY id");
        SQLite::Statement query(db, sql);
        if (since) {
            query.bind(1, static_cast<std::int64_t>(*since));
        }
        while (query.executeStep()) {
            const int id = query.getColumn(0).getInt();
            // Checked before the creation time, so a row both created and deleted since the cursor
            // appears only under deleted. Clients must accept ids they have never seen there.
            if (query.getColumn(3).getInt() == 1) {
                deleted.push_back(id);
                continue;
            }
            // With a cursor of 500, a row created at 300 and changed at 700 is updated, while one
            // created at 600 is created. In a full sync all rows count as created.
            const bool isNew = !since || query.getColumn(2).getInt64() > *since;
            QByteArray &target = isNew ? created : updated;
            // A size above 1 means that something already follows the opening bracket.
            if (target.size() > 1) {
                target += ',';
            }
            if (pictures) {
                const QByteArray url = imageOrigin + ProductImages::path(id).toLatin1();
                target += withImageUrl(QByteArray(query.getColumn(1).getText()), url);
            } else {
                target += query.getColumn(1).getText();
            }
        }
        QByteArray out = "{\"created\":" + created + "],\"updated\":" + updated + "],\"deleted\":";
        appendIds(out, deleted);
        return out + '}';
    };

    const QString taxMode = m_database.setting(kTaxModeKey).value_or(QStringLiteral("exclusive"));
    const QString misc = m_database.setting(kMiscProductKey).value_or(QString());
    // If the misc product has been deleted, miscItemEnabled is false although miscItemProductId
    // still names it.
    Json head = {
        {"syncCompletedAt", toStd(ChangeClock::format(completedAt))},
        {"branchChanged", false},
        {"activeBranchId", branchId},
        {"taxPricingMode", toStd(taxMode)},
        {"miscItemEnabled", !misc.isEmpty() && productExists(misc.toInt())},
        {"miscItemProductId", misc.isEmpty() ? Json(nullptr) : Json(misc.toInt())},
        {"fullSync", !since.has_value()},
    };
    QByteArray out = toBytes(head);
    // Cuts off the closing brace of the head so that more members can follow. The last "}}" closes
    // favorites and then the whole object.
    out.chop(1);
    out += ",\"categories\":" + buckets("catalog_categories", false);
    // An empty imageOrigin turns the image links off, and null image urls stay null.
    out += ",\"products\":" + buckets("catalog_products", !imageOrigin.isEmpty());
    out += ",\"favorites\":{\"productIds\":";
    // Favorites are sent in full each time, as they carry no change time to compare with the
    // cursor.
    appendIds(out, favorites(branchId));
    out += "}}";
    return out;
}

// The join leaves out favorites whose product is deleted, so deleteProduct() does not need to
// touch this table.
std::vector<int> CatalogService::favorites(int branchId)
{
    std::vector<int> ids;
    SQLite::Statement query(m_database.db(),
        "SELECT f.product_id FROM favorites f JOIN catalog_products p ON p.id = f.product_id AND p.deleted = 0 "
        "WHERE f.branch_id = ? ORDER BY f.position");
    query.bind(1, branchId);
    while (query.executeStep()) {
        ids.push_back(query.getColumn(0).getInt());
    }
    return ids;
}

void CatalogService::setFavorites(int branchId, const std::vector<int> &productIds)
{
    SQLite::Database &db = m_database.db();
    // Clearing and refilling form one step, so a failure halfway keeps the old list instead of an
    // empty or partial one.
    SQLite::Transaction transaction(db);
    SQLite::Statement clear(db, "DELETE FROM favorites WHERE branch_id = ?");
    clear.bind(1, branchId);
    clear.exec();
    SQLite::Statement insert(db, "INSERT INTO favorites(branch_id, position, product_id) VALUES(?, ?, ?)");
    std::set<int> seen;
    int position = 0;
    for (int id : productIds) {
        // Repeated ids keep their first place, and the position only advances for ids that are
        // stored: 5, 3, 5, 8 becomes 5 at 0, 3 at 1 and 8 at 2.
        if (!seen.insert(id).second) {
            continue;
        }
        insert.bind(1, branchId);
        insert.bind(2, position++);
        insert.bind(3, id);
        insert.exec();
        insert.reset();
    }
    transaction.commit();
}

bool CatalogService::productExists(int productId)
{
    SQLite::Statement query(m_database.db(), "SELECT 1 FROM catalog_products WHERE id = ? AND deleted = 0");
    query.bind(1, productId);
    return query.executeStep();
}

std::optional<Json> CatalogService::product(int productId)
{
    SQLite::Statement query(m_database.db(), "SELECT json FROM catalog_products WHERE id = ? AND deleted = 0");
    query.bind(1, productId);
    if (!query.executeStep()) {
        return std::nullopt;
    }
    return Json::parse(query.getColumn(0).getString());
}

std::optional<Json> CatalogService::category(int categoryId)
{
    SQLite::Statement query(m_database.db(), "SELECT json FROM catalog_categories WHERE id = ? AND deleted = 0");
    query.bind(1, categoryId);
    if (!query.executeStep()) {
        return std::nullopt;
    }
    return Json::parse(query.getColumn(0).getString());
}

// Walks the category tree level by level and returns the roots themselves along with everything
// below them. If 1 has the children 2 and 3, and 2 has the child 4, the root 1 gives 1, 2, 3, 4.
// Roots are not looked up, so an unknown or deleted root id is returned as well.
std::vector<int> CatalogService::categoryIdsUnder(const std::vector<int> &rootIds)
{
    std::map<int, std::vector<int>> children;
    SQLite::Statement query(m_database.db(), "SELECT id, json FROM catalog_categories WHERE deleted = 0");
    while (query.executeStep()) {
        const Json json = Json::parse(query.getColumn(1).getString());
        // A parentId that is not an integer, such as null, marks a top-level category, which can
        // only be reached as a root.
        if (json["parentId"].is_number_integer()) {
            children[json["parentId"].get<int>()].push_back(query.getColumn(0).getInt());
        }
    }
    std::vector<int> out;
    std::set<int> seen;
    std::vector<int> queue = rootIds;
    // Goes by index because the loop appends to the queue, which could invalidate iterators. The
    // seen set drops repeats and also ends the walk if categories form a loop.
    for (std::size_t i = 0; i < queue.size(); ++i) {
        if (!seen.insert(queue[i]).second) {
            continue;
        }
        out.push_back(queue[i]);
        for (int child : children[queue[i]]) {
            queue.push_back(child);
        }
    }
    return out;
}

// Takes the category column from the JSON so that the two agree; without a categoryId it becomes
// 0. created_at is left alone, so clients that already have the product receive it as updated.
// Returns false for an unknown or deleted product.
bool CatalogService::updateProduct(int productId, const Json &product)
{
    SQLite::Statement update(m_database.db(),
        "UPDATE catalog_products SET json = ?, category_id = ?, updated_at = ? WHERE id = ? AND deleted = 0");
    update.bind(1, product.dump());
    update.bind(2, product.value("categoryId", 0));
    update.bind(3, static_cast<std::int64_t>(m_clock.next()));
    update.bind(4, productId);
    return update.exec() == 1;
}

// Keeps the row, because later syncs need it to report the deletion. A second call matches
// nothing, returns false and leaves the time of the first deletion in place.
bool CatalogService::deleteProduct(int productId)
{
    SQLite::Statement update(m_database.db(),
        "UPDATE catalog_products SET deleted = 1, updated_at = ? WHERE id = ? AND deleted = 0");
    update.bind(1, static_cast<std::int64_t>(m_clock.next()));
    update.bind(2, productId);
    return update.exec() == 1;
}

int CatalogService::createProduct(int categoryId, const Json &name, double price)
{
    SQLite::Database &db = m_database.db();
    // Deleted rows count towards the maximum, so the id of a deleted product is not given to a new
    // one. An empty table gives 1.
    const int id = db.execAndGet("SELECT COALESCE(MAX(id), 0) + 1 FROM catalog_products").getInt();
    // Prices are stored as text, the form in which the call center's priceOf() expects them.
    const std::string priceString = toStd(priceText(price));
    // The variant id, sku and barcode all derive from the product id: product 120 gets variant
    // 1201, sku NEW-120 and the barcode base 629300000120. That base does not fit in 32 bits,
    // hence the LL.
    const Json product = {
        {"id", id},
        {"categoryId", categoryId},
        {"name", name},
        {"description", localized("", "")},
        {"imageUrl", nullptr},
        {"hasVariants", false},
        {"taxRatePercentage", 16.0},
        {"variants", Json::array({{{"id", id * 10 + 1},
                                   {"name", localized("Regular", "عادي")},
                                   {"isDefault", true},
                                   {"sku", toStd(QStringLiteral("NEW-%1").arg(id))},
                                   {"barcode", toStd(ean13(629300000000LL + id))},
                                   {"imageUrl", nullptr},
                                   {"price", priceString},
                                   {"prices", Json::array({{{"channelId", kNormalChannelId}, {"slug", "normal"},
                                                            {"price", priceString}, {"available", true}}})},
                                   {"toppings", Json::array()}}})},
    };
    // One time serves as both creation and change time, so the next incremental sync lists the
    // product under created.
    const std::int64_t time = m_clock.next();
    SQLite::Statement insert(db,
        "INSERT INTO catalog_products(id, category_id, json, created_at, updated_at, deleted) VALUES(?, ?, ?, ?, ?, 0)");
    insert.bind(1, id);
    insert.bind(2, categoryId);
    insert.bind(3, product.dump());
    insert.bind(4, static_cast<std::int64_t>(time));
    insert.bind(5, static_cast<std::int64_t>(time));
    insert.exec();
    return id;
}

}  // namespace vds
