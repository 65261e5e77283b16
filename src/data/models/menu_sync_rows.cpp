/*
 * Writes a catalog sync answer into the SQLite tables, and can also replace the favorites or empty
 * the catalog on their own. A sync first decides whether to wipe the old rows or to load which
 * product owns which variants, then writes categories, listed products, fed products, deletions,
 * favorites and settings, in that order. Rewriting a product removes its former variants through
 * the ownership map before the new ones go in, so the map has to follow each variant write. Errors
 * leave as exceptions, and the transaction stays the caller's to end.
 */
#include "data/models/menu_sync_rows.h"

#include "data/models/menu_catalog_settings.h"
#include "data/models/menu_sqlite_statement.h"

#include <QStringView>

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// A price sent as text; none when it is not a finite decimal number. Short ASCII texts (all real
// prices) are read without converting them to another string first.
std::optional<double> parsePrice(QStringView price)
{
    // For example, " +12.50 " is trimmed and loses its plus sign, which std::from_chars does not
    // accept, and "12.50" gives 12.5.
    const QStringView trimmed = price.trimmed();
    const QStringView text = trimmed.startsWith(u'+') ? trimmed.mid(1) : trimmed;
    char ascii[64];
    bool plain = !text.isEmpty() && text.size() < qsizetype(sizeof ascii);
    for (qsizetype i = 0; plain && i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        plain = unit < 0x80 && unit != u'+';
        ascii[i] = static_cast<char>(unit);
    }
    double value = 0.0;
    bool ok = false;
    if (plain) {
        const char *end = ascii + text.size();
        const auto [stop, error] = std::from_chars(ascii, end, value);
        // The whole text must be consumed: "12.5x" stops before the x and counts as no price.
        ok = error == std::errc() && stop == end;
    } else {
        value = trimmed.toDouble(&ok);
    }
    // Both parsers can accept texts such as "inf" or "nan", so the result is checked as well.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The tables a wipe empties. The settings table is not among them, so its rows outlive a wipe
// until they are written again.
const char *const catalogTables[] = {"categories",         "products",         "favorite_products",
                                     "product_channel_prices", "product_variants", "variant_channel_prices",
                                     "variant_toppings"};

void wipeTables(sqlite3 *db)
{
    for (const char *table : catalogTables) {
        MenuSqliteStatement remove(db, (std::string("DELETE FROM ") + table).c_str());
        remove.run();
    }
}

// Which product owns which variant rows, so a product's variants are found without scanning the
// variant table (it has no index on product_id).
class VariantOwners
{
public:
    void load(sqlite3 *db)
    {
        MenuSqliteStatement query(db, "SELECT id, product_id FROM product_variants");
        while (query.next())
            add(query.integer(0), query.integer(1));
    }
    // Keeps both maps in step: a variant has one owner and stands once in that owner's list. If
    // variant 5 moves from product 1 to product 2, it leaves the list of 1 before joining that of
    // 2, so deleting product 1 later does not take it along.
    void add(int variantId, int productId)
    {
        const auto [it, inserted] = m_owner.try_emplace(variantId, productId);
        if (!inserted) {
            if (it->second == productId)
                return;
            // A replaced row moves the variant to its new product.
            std::vector<int> &previous = m_variants[it->second];
            std::erase(previous, variantId);
            it->second = productId;
        }
        m_variants[productId].push_back(variantId);
    }
    // Hands over the variant ids and forgets them in both maps, so the caller must delete their
    // rows. A product without known variants gives an empty list.
    std::vector<int> takeVariantsOf(int productId)
    {
        const auto it = m_variants.find(productId);
        if (it == m_variants.end())
            return {};
        std::vector<int> ids = std::move(it->second);
        m_variants.erase(it);
        for (const int id : ids)
            m_owner.erase(id);
        return ids;
    }

private:
    std::unordered_map<int, int> m_owner;
    std::unordered_map<int, std::vector<int>> m_variants;
};

// Writes one sync answer. Runs inside the caller's transaction.
class SyncWriter
{
public:
    // Preparing the statements up front means that a missing table or column throws here, before
    // any row has been changed.
    explicit SyncWriter(sqlite3 *db)
        : m_db(db)
        , m_upsertCategory(db, "INSERT OR REPLACE INTO categories (id, parent_id, name_ar, name_en, sort_order) "
                               "VALUES (?, ?, ?, ?, ?)")
        , m_deleteCategory(db, "DELETE FROM categories WHERE id = ?")
        , m_upsertProduct(db, "INSERT OR REPLACE INTO products (id, category_id, name_ar, name_en, desc_ar, desc_en, "
                              "sku, barcode, price, default_price, image_url, tax_rate_percentage, has_variants) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, ?, ?, ?)")
        , m_deleteProduct(db, "DELETE FROM products WHERE id = ?")
        , m_deleteFavorite(db, "DELETE FROM favorite_products WHERE product_id = ?")
        , m_deleteProductPrices(db, "DELETE FROM product_channel_prices WHERE product_id = ?")
        , m_upsertProductPrice(db, "INSERT OR REPLACE INTO product_channel_prices "
                                   "(product_id, channel_id, slug, price, available) VALUES (?, ?, ?, ?, ?)")
        , m_upsertVariant(db, "INSERT OR REPLACE INTO product_variants (id, product_id, name_ar, name_en, is_default, "
                              "sku, barcode, image_url, price, sort_order) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        , m_deleteVariant(db, "DELETE FROM product_variants WHERE id = ?")
        , m_upsertVariantPrice(db, "INSERT OR REPLACE INTO variant_channel_prices "
                                   "(variant_id, channel_id, slug, price, available) VALUES (?, ?, ?, ?, ?)")
        , m_deleteVariantPrices(db, "DELETE FROM variant_channel_prices WHERE variant_id = ?")
        , m_upsertTopping(db, "INSERT OR REPLACE INTO variant_toppings (variant_id, topping_id, name_ar, name_en, "
                              "price, max_quantity, image_url, sort_order) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
        , m_deleteToppings(db, "DELETE FROM variant_toppings WHERE variant_id = ?")
        , m_upsertSetting(db, MenuCatalogSettings::upsertSql)
    {
    }

    void apply(const SyncCatalogData &data)
    {
        // Counted before any wipe, as the choice below depends on what the store held when the
        // sync began.
        const bool storeHasVariants =
            MenuSqliteStatement::count(m_db, "SELECT COUNT(*) AS count FROM product_variants") > 0;
        const bool createsProducts =
            data.productFeed ? data.productFeed->createdCount() > 0 : !data.products.created.isEmpty();
        // A store without a single variant is rebuilt from empty as soon as the answer creates
        // products; a changed branch wipes it in any case. When neither holds and there are no
        // variants, the ownership map is rightly left empty.
        if (data.branchChanged || (!storeHasVariants && createsProducts)) {
            wipeTables(m_db);
            m_startedEmpty = true;
        } else if (storeHasVariants) {
            m_owners.load(m_db);
        }

        for (const QList<SyncCategoryDto> *list : {&data.categories.created, &data.categories.updated}) {
            for (const SyncCategoryDto &category : *list)
                writeCategory(category);
        }
        // Deletions follow the upserts, so an id that appears in both ends up deleted.
        for (const int id : data.categories.deleted) {
            m_deleteCategory.bind(1, id);
            m_deleteCategory.run();
        }
        // Borrowed from data, which has to outlive this call; it may be null.
        m_progress = data.progress.get();
        m_productCount = data.productCount();
        reportSaved(0);
        for (const QList<SyncProductDto> *list : {&data.products.created, &data.products.updated}) {
            for (const SyncProductDto &product : *list) {
                writeProduct(product);
                // With 450 listed products this reports at 200 and 400, and the call after the
                // loops reports 450.
                if (++m_productsSaved % progressStep == 0)
                    reportSaved(0);
            }
        }
        reportSaved(0);
        if (data.productFeed)
            writeFed(*data.productFeed);
        // Runs after both the listed and the fed products, so a deletion wins over a write of the
        // same id and also finds variants written in this answer.
        for (const int id : data.products.deleted)
            deleteProduct(id);
        // The favorites are replaced as a whole, not merged, whatever the deletions above removed
        // from them.
        replaceFavorites(m_db, data.favorites.productIds);

        // The settings rows go in the same transaction, so the cursor always matches the rows.
        using namespace MenuCatalogSettings;
        write(m_upsertSetting, lastSyncAtKey, data.syncCompletedAt);
        write(m_upsertSetting, activeBranchIdKey, QString::number(data.activeBranchId));
        write(m_upsertSetting, taxPricingModeKey, taxPricingModeName(data.taxPricingMode));
        write(m_upsertSetting, miscItemEnabledKey, enabledText(data.miscItemEnabled));
        write(m_upsertSetting, miscItemProductIdKey, productIdText(data.miscItemProductId));
    }

    // Static, so that replacing only the favorites does not prepare the writer's other statements.
    // An empty list just clears the table.
    static void replaceFavorites(sqlite3 *db, const QList<int> &productIds)
    {
        MenuSqliteStatement clear(db, "DELETE FROM favorite_products");
        clear.run();
        MenuSqliteStatement insert(db,
                                   "INSERT OR REPLACE INTO favorite_products (product_id, sort_order) VALUES (?, ?)");
        for (qsizetype i = 0; i < productIds.size(); ++i) {
            insert.bind(1, productIds.at(i));
            // The position in the list, counted from 0, becomes the sort order.
            insert.bind(2, static_cast<int>(i));
            insert.run();
        }
    }

private:
    static constexpr qsizetype progressStep = 200;

    // Adds products not yet counted, then reports the total. Callers that have already counted
    // theirs pass 0.
    void reportSaved(qsizetype more)
    {
        m_productsSaved += more;
        if (m_progress)
            m_progress->saving(m_productsSaved, m_productCount);
    }

    // Products as the reader hands them over.
    void writeFed(SyncProductFeed &feed)
    {
        // Runs until the feed gives no further batch. The count continues from the listed
        // products, and progress is reported once per batch.
        while (std::optional<SyncProductFeed::Batch> batch = feed.next()) {
            for (const SyncProductDto &product : std::as_const(batch->products))
                writeProduct(product);
            reportSaved(batch->products.size());
            // Freed here, on this thread, as the next batch is being read.
            batch.reset();
        }
    }

    void writeCategory(const SyncCategoryDto &category)
    {
        m_upsertCategory.bind(1, category.id);
        // A reset keeps the earlier bindings, so a category without a parent must bind null
        // explicitly, or it would inherit the parent of the category written before it.
        if (category.parentId)
            m_upsertCategory.bind(2, *category.parentId);
        else
            m_upsertCategory.bindNull(2);
        m_upsertCategory.bind(3, textOrEmpty(category.name.ar));
        m_upsertCategory.bind(4, textOrEmpty(category.name.en));
        m_upsertCategory.bind(5, category.sortOrder);
        m_upsertCategory.run();
    }

    void writeProduct(const SyncProductDto &product)
    {
        const SyncVariantDto *defaultVariant = product.defaultVariant();
        MenuSqliteStatement &insert = m_upsertProduct;
        insert.bind(1, product.id);
        insert.bind(2, product.categoryId);
        insert.bind(3, textOrEmpty(product.name.ar));
        insert.bind(4, textOrEmpty(product.name.en));
        insert.bind(5, textOrEmpty(product.description.ar));
        insert.bind(6, textOrEmpty(product.description.en));
        // The product row repeats the default variant's codes and price. Without a default variant
        // the codes are null and the price is 0; a price that cannot be parsed is stored as 0 too.
        insert.bind(7, defaultVariant ? defaultVariant->sku : std::nullopt);
        insert.bind(8, defaultVariant ? defaultVariant->barcode : std::nullopt);
        insert.bind(9, defaultVariant ? parsePrice(defaultVariant->price).value_or(0.0) : 0.0);
        // The statement writes default_price as a literal NULL, so parameter 10 is already
        // image_url, and each write of a product clears its default price.
        insert.bind(10, textOrEmpty(product.imageUrl));
        insert.bind(11, product.taxRatePercentage);
        insert.bind(12, product.hasVariants);
        insert.run();

        // After a wipe only a product written earlier in this answer can have rows to replace.
        if (!m_startedEmpty || !m_written.insert(product.id).second) {
            m_deleteProductPrices.bind(1, product.id);
            m_deleteProductPrices.run();
            // Must come before the new variants are written, since it deletes whatever the map
            // lists for this product. It also removes variants the answer no longer contains.
            deleteVariantsOf(product.id);
        }

        for (qsizetype i = 0; i < product.variants.size(); ++i)
            writeVariant(product.id, product.variants.at(i), static_cast<int>(i));
    }

    void writeVariant(int productId, const SyncVariantDto &variant, int position)
    {
        MenuSqliteStatement &insert = m_upsertVariant;
        insert.bind(1, variant.id);
        insert.bind(2, productId);
        // Bound without textOrEmpty, so an optional name that is absent is stored as null rather
        // than as an empty text.
        insert.bind(3, variant.name.ar);
        insert.bind(4, variant.name.en);
        insert.bind(5, variant.isDefault);
        insert.bind(6, variant.sku);
        insert.bind(7, variant.barcode);
        insert.bind(8, variant.imageUrl);
        insert.bind(9, parsePrice(variant.price).value_or(0.0));
        insert.bind(10, position);
        insert.run();
        // Recorded at once, so that a later rewrite or deletion of the product in this same answer
        // finds the variant.
        m_owners.add(variant.id, productId);

        for (const SyncProductChannelPriceDto &price : variant.prices) {
            // A missing or unreadable channel price stays null, unlike the variant's own price,
            // which becomes 0.
            const std::optional<double> amount = price.price ? parsePrice(*price.price) : std::nullopt;
            writeChannelPrice(m_upsertVariantPrice, variant.id, price, amount);
            // The default variant's channel prices are stored a second time under the product's
            // id, matching the price and codes in the product row.
            if (variant.isDefault)
                writeChannelPrice(m_upsertProductPrice, productId, price, amount);
        }
        for (qsizetype k = 0; k < variant.toppings.size(); ++k) {
            const SyncToppingDto &topping = variant.toppings.at(k);
            MenuSqliteStatement &add = m_upsertTopping;
            add.bind(1, variant.id);
            add.bind(2, topping.id);
            add.bind(3, textOrEmpty(topping.name.ar));
            add.bind(4, textOrEmpty(topping.name.en));
            add.bind(5, parsePrice(topping.price).value_or(0.0));
            add.bind(6, topping.maxQuantity);
            add.bind(7, topping.imageUrl);
            add.bind(8, static_cast<int>(k));
            add.run();
        }
    }

    // Serves both channel price tables, whose statements take their parameters in the same order
    // and differ only in whose id comes first.
    static void writeChannelPrice(MenuSqliteStatement &insert, int ownerId, const SyncProductChannelPriceDto &price,
                                  std::optional<double> amount)
    {
        insert.bind(1, ownerId);
        insert.bind(2, price.channelId);
        insert.bind(3, price.slug);
        insert.bind(4, amount);
        insert.bind(5, price.available);
        insert.run();
    }

    void deleteProduct(int id)
    {
        // Each of these statements takes the product id as its only parameter. An id that is not
        // stored matches no rows and is no error.
        for (MenuSqliteStatement *remove : {&m_deleteProduct, &m_deleteFavorite, &m_deleteProductPrices}) {
            remove->bind(1, id);
            remove->run();
        }
        deleteVariantsOf(id);
    }

    // Relies on the ownership map, not on a query: a variant missing from the map would keep its
    // rows. Prices and toppings are keyed by variant id, so they are deleted for each variant
    // separately.
    void deleteVariantsOf(int productId)
    {
        for (const int variantId : m_owners.takeVariantsOf(productId)) {
            for (MenuSqliteStatement *remove : {&m_deleteVariantPrices, &m_deleteToppings, &m_deleteVariant}) {
                remove->bind(1, variantId);
                remove->run();
            }
        }
    }

    // An empty view is bound as an empty text, not as null, because the statement's buffer holds
    // at least one byte. The view points into the given optional, which must live until bind has
    // copied it.
    static QStringView textOrEmpty(const std::optional<QString> &text)
    {
        return text ? QStringView(*text) : QStringView();
    }

    sqlite3 *m_db;
    MenuSqliteStatement m_upsertCategory;
    MenuSqliteStatement m_deleteCategory;
    MenuSqliteStatement m_upsertProduct;
    MenuSqliteStatement m_deleteProduct;
    MenuSqliteStatement m_deleteFavorite;
    MenuSqliteStatement m_deleteProductPrices;
    MenuSqliteStatement m_upsertProductPrice;
    MenuSqliteStatement m_upsertVariant;
    MenuSqliteStatement m_deleteVariant;
    MenuSqliteStatement m_upsertVariantPrice;
    MenuSqliteStatement m_deleteVariantPrices;
    MenuSqliteStatement m_upsertTopping;
    MenuSqliteStatement m_deleteToppings;
    MenuSqliteStatement m_upsertSetting;
    // Mirrors the product_variants table during the sync: loaded from it, or empty when the table
    // starts empty.
    VariantOwners m_owners;
    bool m_startedEmpty = false;
    CatalogSyncProgress *m_progress = nullptr;
    // The total given with each progress report, taken once before the first product is written.
    qsizetype m_productCount = 0;
    qsizetype m_productsSaved = 0;
    std::unordered_set<int> m_written; // products written so far, followed only after a wipe
};

} // namespace

void MenuSyncRows::apply(sqlite3 *db, const SyncCatalogData &data)
{
    // Covers preparing the statements as well as writing, so the feed is abandoned if either
    // throws. Nothing is rolled back here; the exception goes on to the caller, who owns the
    // transaction.
    try {
        SyncWriter(db).apply(data);
    } catch (...) {
        // Nothing more will be written: the reader of the products may stop.
        if (data.productFeed)
            data.productFeed->abandon();
        throw;
    }
}

void MenuSyncRows::replaceFavorites(sqlite3 *db, const QList<int> &productIds)
{
    SyncWriter::replaceFavorites(db, productIds);
}

void MenuSyncRows::wipe(sqlite3 *db)
{
    wipeTables(db);
}
