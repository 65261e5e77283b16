/*
 * Loads the whole menu catalog from SQLite into one model. Each table is read once and its rows
 * are attached to their owners by id, instead of running a query per product. The order matters:
 * categories supply labels for products, products must all exist before anything points at them,
 * and variants wait in a side list until their prices and toppings are attached. Only then do
 * variants move into their products and get sorted. Rows whose product or variant is unknown are
 * dropped.
 */
#include "data/models/menu_catalog_rows.h"

#include "data/models/menu_catalog_settings.h"
#include "data/models/menu_sqlite_statement.h"

#include <QHash>
#include <QVarLengthArray>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// Texts that repeat across many rows (slugs, topping and variant names, descriptions) are made
// once per read and shared, which saves most of the catalog's memory.
class TextPool
{
public:
    // A repeated text is found by its raw UTF-8 bytes, so no new QString is decoded for it.
    // Returned copies share one buffer through QString's implicit sharing. NULL gives nullopt and
    // is not pooled.
    std::optional<QString> optionalText(const MenuSqliteStatement &query, int column)
    {
        const std::optional<std::string_view> bytes = query.optionalBytes(column);
        if (!bytes)
            return std::nullopt;
        const auto it = m_texts.find(*bytes);
        if (it != m_texts.end())
            return it->second;
        QString text = QString::fromUtf8(bytes->data(), static_cast<qsizetype>(bytes->size()));
        // The key owns a copy of the bytes, since a string_view owns none and the pool outlives
        // the row.
        m_texts.emplace(std::string(*bytes), text);
        return text;
    }
    QString textOrEmpty(const MenuSqliteStatement &query, int column)
    {
        return optionalText(query, column).value_or(QString());
    }

private:
    // The is_transparent marker, together with equal_to<>, lets find take a string_view without
    // building a std::string for each lookup.
    struct Hash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> m_texts;
};

// Appends rows to their owner's list. Rows of one owner usually come one after the other: they are
// gathered and appended in one go, so that each list is allocated once.
template<typename T>
class RunAppender
{
public:
    // Rows for owners A, A, B, A make three runs: two items for A, one for B, one for A. Each list
    // still receives its rows in reading order. The owner pointer must stay valid until the run is
    // flushed.
    void add(QList<T> *owner, T item)
    {
        if (owner != m_owner)
            flush();
        m_owner = owner;
        m_run.push_back(std::move(item));
    }
    // Must be called after the last row, or the final run never reaches its list. A second call in
    // a row does nothing.
    void flush()
    {
        if (m_owner) {
            // Only an empty list is sized to the run; a later run for the same owner relies on the
            // list's normal growth.
            if (m_owner->isEmpty())
                m_owner->reserve(static_cast<qsizetype>(m_run.size()));
            for (T &item : m_run)
                m_owner->append(std::move(item));
        }
        m_run.clear();
        m_owner = nullptr;
    }

private:
    QList<T> *m_owner = nullptr;
    std::vector<T> m_run;
};

// The sort positions of one owner's rows, so that the rows can be put in sort order afterwards
// (ties keep the order in which they came).
struct Positions
{
    QVarLengthArray<int, 8> values;
    // Turns false once a position is lower than the one before it, so rows that came in order skip
    // the sort altogether.
    bool ordered = true;

    void add(int position)
    {
        if (!values.isEmpty() && position < values.last())
            ordered = false;
        values.append(position);
    }
    template<typename T>
    void sort(QList<T> &items) const
    {
        // Positions and items are paired by index. If their counts differ the pairing is unknown,
        // and the list keeps its order.
        if (ordered || items.size() != values.size())
            return;
        std::vector<qsizetype> order(static_cast<std::size_t>(items.size()));
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = static_cast<qsizetype>(i);
        // Indexes are sorted instead of items, so that the positions stay in place for comparison.
        // Positions 3, 1, 2 give the order 1, 2, 0, and the items are then moved once each.
        std::stable_sort(order.begin(), order.end(),
                         [this](qsizetype a, qsizetype b) { return values[a] < values[b]; });
        QList<T> sorted;
        sorted.reserve(items.size());
        for (const qsizetype i : order)
            sorted.append(std::move(items[i]));
        items = std::move(sorted);
    }
};

// Finds an owner by id; rows of one owner usually come together, so the last answer is kept.
template<typename Owner>
class OwnerIndex
{
public:
    void reserve(qsizetype size) { m_owners.reserve(size); }
    // A repeated id replaces the earlier owner, so the last one inserted receives the rows. Insert
    // everything before the first find, because the remembered answer is not refreshed here.
    void insert(int id, Owner *owner) { m_owners.insert(id, owner); }
    Owner *find(int id)
    {
        // A miss is remembered as well, so a run of rows for an unknown owner costs one hash
        // lookup. The m_hasLast test keeps a first search for id 0 from matching the initial
        // m_lastId.
        if (m_lastId != id || !m_hasLast) {
            m_last = m_owners.value(id, nullptr);
            m_lastId = id;
            m_hasLast = true;
        }
        return m_last;
    }

private:
    QHash<int, Owner *> m_owners;
    Owner *m_last = nullptr;
    int m_lastId = 0;
    bool m_hasLast = false;
};

} // namespace

// Runs its queries one after another on the given connection and opens no transaction of its own.
MenuCatalogModel MenuCatalogRows::read(sqlite3 *db, const QString &avatarUrl)
{
    MenuCatalogModel catalog;
    catalog.avatarUrl = avatarUrl;
    TextPool pool;

    // 1. Categories, with the label maps their products copy.
    QHash<int, QString> labelsAr;
    QHash<int, QString> labelsEn;
    {
        MenuSqliteStatement query(
            db, "SELECT id, parent_id, name_ar, name_en, sort_order FROM categories ORDER BY sort_order ASC");
        while (query.next()) {
            MenuCategoryModel category{query.integer(0), query.optionalInteger(1), query.textOrEmpty(2),
                                       query.textOrEmpty(3), query.integerOr(4, 0)};
            // Each language falls back to the other: with an empty Arabic name and the English
            // name "Drinks", both labels are "Drinks". The category itself keeps its empty name.
            labelsAr.insert(category.id, category.nameAr.isEmpty() ? category.nameEn : category.nameAr);
            labelsEn.insert(category.id, category.nameEn.isEmpty() ? category.nameAr : category.nameEn);
            catalog.categories.append(std::move(category));
        }
    }

    // 2. Products, in the table's own order.
    {
        MenuSqliteStatement query(db, "SELECT id, name_ar, name_en, desc_ar, desc_en, category_id, price, image_url, "
                                      "sku, barcode, default_price, tax_rate_percentage, has_variants FROM products");
        while (query.next()) {
            // This reference is valid only within the current pass, as the next emplace_back may
            // move the elements.
            MenuProductModel &product = catalog.products.emplace_back();
            product.id = query.integer(0);
            product.nameAr = query.textOrEmpty(1);
            product.nameEn = query.textOrEmpty(2);
            product.descriptionAr = pool.textOrEmpty(query, 3);
            product.descriptionEn = pool.textOrEmpty(query, 4);
            product.categoryId = query.integer(5);
            // A category id that is not in the map gives an empty label, and the product is kept.
            product.categoryLabelAr = labelsAr.value(product.categoryId);
            product.categoryLabelEn = labelsEn.value(product.categoryId);
            product.price = query.realOr(6, 0.0);
            product.imageUrl = query.textOrEmpty(7);
            product.sku = query.optionalText(8);
            product.barcode = query.optionalText(9);
            product.defaultPrice = query.optionalReal(10);
            product.taxRatePercentage = query.realOr(11, 0.0);
            product.hasVariants = query.flag(12);
        }
    }

    // One prepared statement serves all three settings lookups.
    MenuSqliteStatement settings(db, MenuCatalogSettings::selectSql);
    // Shared by the early return and the full path, so a catalog without rows still carries its
    // tax mode and misc item settings.
    const auto readSettings = [&] {
        catalog.taxPricingMode =
            parseTaxPricingMode(MenuCatalogSettings::read(settings, MenuCatalogSettings::taxPricingModeKey));
        const std::optional<QString> enabled =
            MenuCatalogSettings::read(settings, MenuCatalogSettings::miscItemEnabledKey);
        const std::optional<QString> productId =
            MenuCatalogSettings::read(settings, MenuCatalogSettings::miscItemProductIdKey);
        const MenuMiscItem misc = MenuCatalogSettings::miscItemFrom(enabled, productId);
        catalog.miscItemEnabled = misc.enabled;
        catalog.miscItemProductId = misc.productId;
    };
    if (catalog.categories.isEmpty() && catalog.products.isEmpty()) {
        readSettings();
        return catalog;
    }

    // The product list keeps its size from here on, so its elements keep their addresses.
    MenuProductModel *const products = catalog.products.data();
    OwnerIndex<MenuProductModel> productById;
    productById.reserve(catalog.products.size());
    for (qsizetype i = 0; i < catalog.products.size(); ++i)
        productById.insert(products[i].id, &products[i]);

    RunAppender<ProductChannelPriceModel> prices;
    // Works for products and variants alike: ownerById maps the id in the first column to any
    // object with a channelPrices list, or to null to skip the row.
    const auto readChannelPrices = [&](const char *sql, auto ownerById) {
        MenuSqliteStatement query(db, sql);
        while (query.next()) {
            if (auto *owner = ownerById(query.integer(0))) {
                prices.add(&owner->channelPrices, ProductChannelPriceModel{query.integer(1), pool.textOrEmpty(query, 2),
                                                                           query.optionalReal(3), query.flag(4)});
            }
        }
        // The appender is used for both price tables, so it is emptied here before the next table
        // starts. A NULL price stays absent and does not become 0.
        prices.flush();
    };

    // 3. Product channel prices; 4. favourites.
    readChannelPrices("SELECT product_id, channel_id, slug, price, available FROM product_channel_prices",
                      [&](int id) { return productById.find(id); });
    {
        MenuSqliteStatement query(db, "SELECT product_id FROM favorite_products ORDER BY sort_order ASC");
        while (query.next()) {
            // A favourite whose product is not in the catalog is ignored.
            if (MenuProductModel *product = productById.find(query.integer(0)))
                product->isFavorite = true;
        }
    }

    // 5. Variants, kept aside (with their place among their product's variants) until their prices
    // and toppings are read.
    struct VariantRow
    {
        int productId = 0;
        int position = 0;
        ProductVariantModel variant;
        Positions toppingPositions;
    };
    // A deque keeps its elements in place when it grows at the end, so the pointers stored in
    // variantById remain valid. A vector could move them.
    std::deque<VariantRow> variants;
    OwnerIndex<VariantRow> variantById;
    variantById.reserve(catalog.products.size()); // at least one variant per product, usually
    {
        MenuSqliteStatement query(db, "SELECT id, product_id, name_ar, name_en, is_default, sku, barcode, image_url, "
                                      "price, sort_order FROM product_variants");
        while (query.next()) {
            VariantRow &row = variants.emplace_back();
            ProductVariantModel &variant = row.variant;
            variant.id = query.integer(0);
            row.productId = query.integer(1);
            variant.nameAr = pool.optionalText(query, 2);
            variant.nameEn = pool.optionalText(query, 3);
            variant.isDefault = query.flag(4);
            variant.sku = query.optionalText(5);
            variant.barcode = query.optionalText(6);
            variant.imageUrl = pool.optionalText(query, 7);
            variant.price = query.realOr(8, 0.0);
            // Kept beside the variant because the model does not receive it; it is needed later to
            // sort the product's list.
            row.position = query.integer(9);
            variantById.insert(variant.id, &row);
        }
    }

    // 6. Variant channel prices; 7. toppings.
    readChannelPrices("SELECT variant_id, channel_id, slug, price, available FROM variant_channel_prices",
                      [&](int id) -> ProductVariantModel * {
                          VariantRow *row = variantById.find(id);
                          // An unknown variant must be turned into null here, since
                          // readChannelPrices tests the returned pointer.
                          return row ? &row->variant : nullptr;
                      });
    {
        RunAppender<ProductToppingModel> toppings;
        MenuSqliteStatement query(db, "SELECT variant_id, topping_id, name_ar, name_en, price, max_quantity, "
                                      "image_url, sort_order FROM variant_toppings");
        while (query.next()) {
            VariantRow *row = variantById.find(query.integer(0));
            if (!row)
                continue;
            toppings.add(&row->variant.toppings,
                         ProductToppingModel{query.integer(1), pool.textOrEmpty(query, 2), pool.textOrEmpty(query, 3),
                                             query.realOr(4, 0.0), query.integerOr(5, 1), pool.optionalText(query, 6)});
            // Added only for rows that were kept, so positions and toppings stay the same length,
            // as Positions::sort needs.
            row->toppingPositions.add(query.integer(7));
        }
        // The last run must be in its list before the toppings are sorted below.
        toppings.flush();
    }

    // 8. The catalog's settings.
    readSettings();

    // Variants go to their products, each list then in sort order.
    std::vector<Positions> variantPositions(static_cast<std::size_t>(catalog.products.size()));
    RunAppender<ProductVariantModel> productVariants;
    MenuProductModel *lastProduct = nullptr;
    QList<ProductToppingModel> lastToppings;
    for (VariantRow &row : variants) {
        MenuProductModel *product = productById.find(row.productId);
        if (!product)
            continue;
        // Sorting comes before the comparison, so equal offers match even if their rows were
        // stored in a different order.
        row.toppingPositions.sort(row.variant.toppings);
        // Sizes of one product mostly offer the same toppings: they share one list.
        if (product == lastProduct && row.variant.toppings == lastToppings)
            row.variant.toppings = lastToppings;
        else
            lastToppings = row.variant.toppings;
        // Only neighbouring variants of the same product are compared. Three sizes in a row with
        // the same five toppings end up holding one shared list instead of three.
        lastProduct = product;
        // The pointer difference is the product's index in the catalog list. The position is
        // recorded in the same pass as the variant below, which keeps the two paired.
        variantPositions[static_cast<std::size_t>(product - products)].add(row.position);
        // The variant is moved out, so its row must not be used for it afterwards.
        productVariants.add(&product->variants, std::move(row.variant));
    }
    productVariants.flush();
    // Frees the side list; the pointers in variantById are dead from here on.
    variants.clear();
    for (qsizetype i = 0; i < catalog.products.size(); ++i)
        variantPositions[static_cast<std::size_t>(i)].sort(products[i].variants);
    return catalog;
}
