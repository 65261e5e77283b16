/*
 * Works out what the order screen shows and finds from the plain fields of MenuState. copyWith
 * makes the next state and decides whether the product list still has its search slot. The grid,
 * the suggestions and the cart search all go through ProductLookup, which speaks in positions
 * within `products` and answers from the index or by scanning. An index put into a slot later is
 * seen at once by every state copy sharing that slot. Without a selected channel these searches
 * return nothing, because availability is judged per channel.
 */
#include "presentation/order/menu_state.h"

#include "core/localization/app_language.h"
#include "domain/catalog/product_search_index.h"

#include <algorithm>
#include <tuple>

namespace {
// Search answers for one product list: from its index when that is built, else from the products
// themselves, which give the same answers more slowly.
class ProductLookup
{
public:
    // Borrows both arguments, so a lookup must not outlive the state it was made from; each search
    // makes its own on the stack. The index has to belong to the same list, since a position from
    // one is used in the other. MenuState::searchIndex() sees to that.
    ProductLookup(const QList<MenuProductEntity> &products, const ProductSearchIndex *index)
        : m_products(products), m_index(index)
    {
    }

    const QList<MenuProductEntity> &products() const { return m_products; }
    qsizetype size() const { return m_products.size(); }
    int productId(qsizetype i) const { return m_index ? m_index->productId(i) : m_products.at(i).id; }
    int categoryId(qsizetype i) const { return m_index ? m_index->categoryId(i) : m_products.at(i).categoryId; }
    bool isFavorite(qsizetype i) const { return m_index ? m_index->isFavorite(i) : m_products.at(i).isFavorite; }
    bool isAvailableFor(qsizetype i, std::optional<int> channelId) const
    {
        return m_index ? m_index->isAvailableFor(i, channelId) : m_products.at(i).isAvailableFor(channelId);
    }
    // Without variants, the product's own barcode must be "0" and its price exactly 0: " 0 " at
    // 0.0 counts, "0" at 1.5 does not. With variants, one variant with barcode "0" is enough,
    // whatever the price. MenuState::isMiscCatalogProduct applies the same rule to a single
    // product, so the two must change together.
    bool hasMiscBarcode(qsizetype i) const
    {
        if (m_index)
            return m_index->hasMiscBarcode(i);
        const MenuProductEntity &product = m_products.at(i);
        if (product.variants.isEmpty())
            return product.barcode && product.barcode->trimmed().toLower() == u"0" && product.price == 0.0;
        return product.variantByExactBarcode(QStringLiteral("0")).has_value();
    }

    // The needle must arrive trimmed and lower-cased, as the callers in MenuState prepare it;
    // nothing here normalises it again.
    QList<qsizetype> matching(const QString &needle, const QString &language) const
    {
        if (m_index)
            return m_index->matching(needle, language);
        return where([&](const MenuProductEntity &p) { return p.containsSearchText(needle, language); });
    }
    QList<qsizetype> withExactBarcode(const QString &code) const
    {
        if (m_index)
            return m_index->withExactBarcode(code);
        return where([&](const MenuProductEntity &p) { return p.variantByExactBarcode(code).has_value(); });
    }
    QList<qsizetype> withExactSku(const QString &code) const
    {
        if (m_index)
            return m_index->withExactSku(code);
        return where([&](const MenuProductEntity &p) { return p.variantByExactSku(code).has_value(); });
    }
    // Compares the whole name in either language, whatever language is current. The argument must
    // already be lower-case.
    QList<qsizetype> withLowerName(const QString &name) const
    {
        if (m_index)
            return m_index->withLowerName(name);
        return where([&](const MenuProductEntity &p) { return p.nameAr.toLower() == name || p.nameEn.toLower() == name; });
    }
    // Points into the index's own text, which outlives every use of the answer here.
    QString lowerLocalizedName(qsizetype i, const QString &language) const
    {
        if (m_index) {
            const QStringView name = m_index->lowerLocalizedName(i, language);
            return QString::fromRawData(name.data(), name.size());
        }
        return m_products.at(i).localizedName(language).toLower();
    }

private:
    // Positions come out ascending, that is in catalog order. resolveCartSearchProduct takes the
    // first barcode hit on that basis, and cartSearchSuggestions runs a binary search over such a
    // list.
    template<typename Test>
    QList<qsizetype> where(Test test) const
    {
        QList<qsizetype> positions;
        for (qsizetype i = 0; i < m_products.size(); ++i) {
            if (test(m_products.at(i)))
                positions.append(i);
        }
        return positions;
    }

    const QList<MenuProductEntity> &m_products;
    const ProductSearchIndex *m_index;
};

// A product id named by the catalog decides alone; the barcode rule counts only when there is
// none. With miscItemProductId 50, product 51 is an ordinary product even if its barcode is "0".
bool isMiscAt(const MenuState &state, const ProductLookup &lookup, qsizetype position)
{
    if (state.catalog && state.catalog->miscItemProductId)
        return lookup.productId(position) == *state.catalog->miscItemProductId;
    return lookup.hasMiscBarcode(position);
}

// The misc item is kept out of the grid and the cart search here. It is reached through
// miscItemProduct() instead, because its name and price are entered by hand.
bool isAvailableAt(const MenuState &state, const ProductLookup &lookup, qsizetype position)
{
    return !isMiscAt(state, lookup, position) && lookup.isAvailableFor(position, state.selectedChannelId);
}
} // namespace

MenuState MenuState::copyWith(const MenuStatePatch &patch) const
{
    MenuState next = *this;
    if (patch.status)
        next.status = *patch.status;
    // The catalog has no clear flag, so once set it can be replaced through a patch but not
    // emptied.
    if (patch.catalog)
        next.catalog = patch.catalog;
    if (patch.products)
        next.products = *patch.products;
    if (patch.cart)
        next.cart = *patch.cart;
    if (patch.heldOrders)
        next.heldOrders = *patch.heldOrders;
    if (patch.onHoldOrders)
        next.onHoldOrders = *patch.onHoldOrders;
    if (patch.clearCategoryNavigation)
        next.categoryPath.clear();
    else if (patch.categoryPath)
        next.categoryPath = *patch.categoryPath;
    if (patch.clearSelectedCategoryId)
        next.selectedCategoryId.reset();
    else if (patch.selectedCategoryId)
        next.selectedCategoryId = patch.selectedCategoryId;
    if (patch.clearSelectedChannelId)
        next.selectedChannelId.reset();
    else if (patch.selectedChannelId)
        next.selectedChannelId = patch.selectedChannelId;
    if (patch.menuQuery)
        next.menuQuery = *patch.menuQuery;
    if (patch.favoritesOnly)
        next.favoritesOnly = *patch.favoritesOnly;
    if (patch.appliedDiscount)
        next.appliedDiscount = *patch.appliedDiscount;
    if (patch.isPlacingOrder)
        next.isPlacingOrder = *patch.isPlacingOrder;
    if (patch.isParkingOrder)
        next.isParkingOrder = *patch.isParkingOrder;
    if (patch.clearErrorMessage)
        next.errorMessage.reset();
    else if (patch.errorMessage)
        next.errorMessage = patch.errorMessage;
    // Copies of a QList share their storage, so equal data pointers and sizes mean the same list
    // without comparing products. The slot holds its own copy of the list, which keeps that
    // storage alive and stops a different list from turning up at the same address. A patch that
    // leaves the products alone therefore keeps the slot and any index built in it, while a
    // replaced list starts with an empty slot.
    if (!next.m_searchSlot || next.m_searchSlot->products.constData() != next.products.constData()
        || next.m_searchSlot->products.size() != next.products.size()) {
        next.m_searchSlot = std::make_shared<MenuSearchIndexSlot>(MenuSearchIndexSlot{next.products});
    }
    return next;
}

TaxPricingMode MenuState::taxPricingMode() const
{
    return catalog ? catalog->taxPricingMode : TaxPricingMode::exclusive;
}

// The tree is built anew on each call, and is empty without a catalog. Code that needs several
// answers does better to keep the result.
CategoryTree MenuState::categoryTree() const
{
    return CategoryTree::fromCategories(catalog ? catalog->categories : QList<MenuCategoryEntity>());
}

// The innermost category entered: path 3, 12 gives 12. An empty path gives nullopt, which
// visibleCategories passes on to ask for the top level.
std::optional<int> MenuState::currentParentId() const
{
    if (categoryPath.isEmpty())
        return std::nullopt;
    return categoryPath.last();
}

QList<MenuCategoryEntity> MenuState::visibleCategories() const
{
    return categoryTree().childrenOf(currentParentId());
}

QList<MenuCategoryEntity> MenuState::breadcrumbCategories() const
{
    QList<MenuCategoryEntity> result;
    if (!catalog)
        return result;
    for (int id : categoryPath) {
        // An id the catalog no longer has is skipped, so the trail can be shorter than
        // categoryPath.
        if (const auto category = CategoryTree::findById(id, catalog->categories))
            result.append(*category);
    }
    return result;
}

// The selected category wins over the path. With path 3, 12 and category 15 selected, the scope
// comes from 15; once that is cleared, it comes from 12. Nullopt means no restriction at all,
// unlike an empty set, which would let no product through.
std::optional<QSet<int>> MenuState::productScopeCategoryIds() const
{
    if (selectedCategoryId)
        return categoryTree().descendantCategoryIds(*selectedCategoryId);
    if (const auto parent = currentParentId())
        return categoryTree().descendantCategoryIds(*parent);
    return std::nullopt;
}

const ProductSearchIndex *MenuState::searchIndex() const
{
    // The fields are public, so `products` may have been assigned without copyWith. The isFor
    // check then turns the old index away and searches fall back to scanning, instead of using
    // positions that belong to another list.
    if (m_searchSlot && m_searchSlot->index && m_searchSlot->index->isFor(products))
        return m_searchSlot->index.get();
    return nullptr;
}

bool MenuState::hasSearchIndex() const
{
    return searchIndex() != nullptr;
}

// Null also while a build is running, so a caller that sets `building` on the slot keeps a second
// build from starting. An empty list never gets an index.
std::shared_ptr<MenuSearchIndexSlot> MenuState::searchIndexToBuild() const
{
    if (!m_searchSlot || m_searchSlot->index || m_searchSlot->building
        || m_searchSlot->products.constData() != products.constData() || m_searchSlot->products.isEmpty()) {
        return nullptr;
    }
    return m_searchSlot;
}

// Const although it fills the index, because it writes to the shared slot and not to this state.
// It does nothing when searchIndexToBuild() has no slot to offer.
void MenuState::buildSearchIndex() const
{
    if (const std::shared_ptr<MenuSearchIndexSlot> slot = searchIndexToBuild())
        slot->index = std::make_shared<const ProductSearchIndex>(slot->products);
}

QList<MenuProductEntity> MenuState::filteredProducts() const
{
    const QList<qsizetype> positions = filteredPositions();
    QList<MenuProductEntity> result;
    result.reserve(positions.size());
    for (const qsizetype i : positions)
        result.append(products.at(i));
    return result;
}

QList<qsizetype> MenuState::filteredPositions() const
{
    QList<qsizetype> result;
    if (!selectedChannelId)
        return result;
    const ProductLookup index(products, searchIndex());
    const std::optional<QSet<int>> scope = productScopeCategoryIds();
    // Tests the raw text, so a query of spaces counts as a query and ends at the blank check below
    // instead of showing the start view.
    const bool hasQuery = !menuQuery.isEmpty();
    // Favourites come first only while nothing narrows the view. With favourites at positions 1
    // and 3 of five products, the start view gives 1, 3, 0, 2, 4, and browsing gives 0, 1, 2, 3,
    // 4.
    const bool browsing = hasQuery || selectedCategoryId || !categoryPath.isEmpty() || favoritesOnly;

    QList<qsizetype> shown;
    QList<qsizetype> later; // the start view shows favourites first, each group in catalog order
    const auto consider = [&](qsizetype i) {
        // Search hits pass through the same tests as the full list, so a query stays within the
        // open category and the favourites filter.
        if (!isAvailableAt(*this, index, i) || (favoritesOnly && !index.isFavorite(i))
            || (scope && !scope->contains(index.categoryId(i)))) {
            return;
        }
        if (browsing || index.isFavorite(i))
            shown.append(i);
        else
            later.append(i);
    };
    if (hasQuery) {
        const QString needle = menuQuery.trimmed().toLower();
        if (needle.isEmpty())
            return result; // a blank query matches nothing
        for (qsizetype i : index.matching(needle, AppLanguage::current()))
            consider(i);
    } else {
        for (qsizetype i = 0; i < index.size(); ++i)
            consider(i);
    }
    if (later.isEmpty())
        return shown;
    shown.append(later);
    return shown;
}

// Looks through the whole catalog: the open category and the favourites filter do not narrow it,
// unlike the grid. A blank text or a limit of zero or less gives an empty list.
QList<MenuProductEntity> MenuState::cartSearchSuggestions(const QString &text, qsizetype limit) const
{
    QList<MenuProductEntity> result;
    const QString needle = text.trimmed().toLower();
    if (needle.isEmpty() || !selectedChannelId || limit <= 0)
        return result;
    const ProductLookup index(products, searchIndex());
    const QString language = AppLanguage::current();
    const QList<qsizetype> barcodeHits = index.withExactBarcode(needle);

    // (no exact barcode, name not equal, name not a prefix, lower-cased name, catalog position)
    using Rank = std::tuple<bool, bool, bool, QString, qsizetype>;
    // False sorts before true, so each flag is worded as a miss. For "cola", a product with that
    // barcode comes first, then the name "cola" (true, false, false), then "cola zero" (true,
    // true, false), then "diet cola" (true, true, true). The name settles ties, and the position
    // keeps equal names in catalog order.
    QList<Rank> ranks;
    for (qsizetype i : index.matching(needle, language)) {
        if (!isAvailableAt(*this, index, i))
            continue;
        const QString name = index.lowerLocalizedName(i, language);
        ranks.append(Rank{!std::binary_search(barcodeHits.cbegin(), barcodeHits.cend(), i), name != needle,
                          !name.startsWith(needle), name, i});
    }
    const qsizetype count = std::min(limit, ranks.size());
    // Just the first `count` places are sorted, as the rest are never shown. The minimum above
    // keeps the middle iterator inside the list.
    std::partial_sort(ranks.begin(), ranks.begin() + count, ranks.end());
    result.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        result.append(index.products().at(std::get<4>(ranks.at(i))));
    return result;
}

// Tries the narrowest rule first: barcode, then SKU, then whole name, then search text. A rule
// that finds nothing, or more than one product where one is required, hands over to the next. The
// category and favourites filters play no part.
std::optional<CartProductMatch> MenuState::resolveCartSearchProduct(const QString &text) const
{
    const QString needle = text.trimmed().toLower();
    if (needle.isEmpty() || !selectedChannelId)
        return std::nullopt;
    const ProductLookup index(products, searchIndex());
    const QList<MenuProductEntity> &all = index.products();

    // The first product in catalog order whose barcode matches wins.
    for (qsizetype i : index.withExactBarcode(needle)) {
        if (isAvailableAt(*this, index, i))
            return CartProductMatch{all.at(i), all.at(i).variantByExactBarcode(needle)};
    }
    // SKUs, exact names and search text must each point at exactly one product.
    const auto single = [&](const QList<qsizetype> &positions) -> qsizetype {
        qsizetype found = -1;
        for (qsizetype i : positions) {
            // Unavailable products are passed over before counting, so a SKU shared by one
            // available and one unavailable product still resolves.
            if (!isAvailableAt(*this, index, i))
                continue;
            if (found >= 0)
                return -1;
            found = i;
        }
        return found;
    };
    if (const qsizetype i = single(index.withExactSku(needle)); i >= 0)
        return CartProductMatch{all.at(i), all.at(i).variantByExactSku(needle)};
    // A name says nothing about the variant, so none is passed on; barcode and SKU matches above
    // carry the variant they hit.
    if (const qsizetype i = single(index.withLowerName(needle)); i >= 0)
        return CartProductMatch{all.at(i), std::nullopt};
    if (const qsizetype i = single(index.matching(needle, AppLanguage::current())); i >= 0)
        return CartProductMatch{all.at(i), std::nullopt};
    return std::nullopt;
}

bool MenuState::isMiscCatalogProduct(const MenuProductEntity &product) const
{
    if (catalog && catalog->miscItemProductId)
        return product.id == *catalog->miscItemProductId;
    if (product.variants.isEmpty())
        return product.barcode && product.barcode->trimmed() == u"0" && product.price == 0.0;
    return product.variantByExactBarcode(QStringLiteral("0")).has_value();
}

// Stricter than isMiscCatalogProduct: the item must be enabled and named by id, and the barcode
// rule is not consulted. A product can thus be hidden as the misc item while nothing is returned
// here.
std::optional<MenuProductEntity> MenuState::miscItemProduct() const
{
    if (!catalog || !catalog->miscItemEnabled || !catalog->miscItemProductId)
        return std::nullopt;
    const int id = *catalog->miscItemProductId;
    if (const ProductSearchIndex *index = searchIndex()) {
        const qsizetype position = index->positionOfId(id);
        // A negative position means the id is not in the current product list.
        return position < 0 ? std::nullopt : std::optional<MenuProductEntity>(products.at(position));
    }
    for (const MenuProductEntity &product : products) {
        if (product.id == id)
            return product;
    }
    return std::nullopt;
}

// The text must equal the barcode or a whole name, ignoring case and outer spaces; part of a name
// is not enough. False whenever miscItemProduct() has nothing to offer.
bool MenuState::queryTargetsMiscItem(const QString &text) const
{
    const std::optional<MenuProductEntity> misc = miscItemProduct();
    const QString needle = text.trimmed().toLower();
    if (!misc || needle.isEmpty())
        return false;
    if (misc->variantByExactBarcode(needle))
        return true;
    const auto matches = [&](const QString &value) { return value.trimmed().toLower() == needle; };
    return (misc->barcode && matches(*misc->barcode)) || matches(misc->nameAr) || matches(misc->nameEn)
           || matches(misc->localizedName(AppLanguage::current()));
}
