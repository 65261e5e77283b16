#include "presentation/order/menu_state.h"

#include "core/localization/app_language.h"
#include "domain/catalog/product_search_index.h"

#include <algorithm>
#include <tuple>

MenuState MenuState::copyWith(const MenuStatePatch &patch) const
{
    MenuState next = *this;
    if (patch.status)
        next.status = *patch.status;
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
    if (patch.clearErrorMessage)
        next.errorMessage.reset();
    else if (patch.errorMessage)
        next.errorMessage = patch.errorMessage;
    if (!next.m_searchIndex || !next.m_searchIndex->isFor(next.products))
        next.m_searchIndex = std::make_shared<const ProductSearchIndex>(next.products);
    return next;
}

TaxPricingMode MenuState::taxPricingMode() const
{
    return catalog ? catalog->taxPricingMode : TaxPricingMode::exclusive;
}

CategoryTree MenuState::categoryTree() const
{
    return CategoryTree::fromCategories(catalog ? catalog->categories : QList<MenuCategoryEntity>());
}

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
        if (const auto category = CategoryTree::findById(id, catalog->categories))
            result.append(*category);
    }
    return result;
}

std::optional<QSet<int>> MenuState::productScopeCategoryIds() const
{
    if (selectedCategoryId)
        return categoryTree().descendantCategoryIds(*selectedCategoryId);
    if (const auto parent = currentParentId())
        return categoryTree().descendantCategoryIds(*parent);
    return std::nullopt;
}

std::shared_ptr<const ProductSearchIndex> MenuState::searchIndex() const
{
    // A state whose products were assigned directly gets a one-off index: same answers, slower.
    if (m_searchIndex && m_searchIndex->isFor(products))
        return m_searchIndex;
    return std::make_shared<const ProductSearchIndex>(products);
}

bool MenuState::isMiscAt(const ProductSearchIndex &index, qsizetype position) const
{
    if (catalog && catalog->miscItemProductId)
        return index.productId(position) == *catalog->miscItemProductId;
    return index.hasMiscBarcode(position);
}

bool MenuState::isAvailableAt(const ProductSearchIndex &index, qsizetype position) const
{
    return !isMiscAt(index, position) && index.isAvailableFor(position, selectedChannelId);
}

QList<MenuProductEntity> MenuState::filteredProducts() const
{
    QList<MenuProductEntity> result;
    if (!selectedChannelId)
        return result;
    const auto index = searchIndex();
    const std::optional<QSet<int>> scope = productScopeCategoryIds();
    const bool hasQuery = !menuQuery.isEmpty();
    const bool browsing = hasQuery || selectedCategoryId || !categoryPath.isEmpty() || favoritesOnly;

    QList<qsizetype> shown;
    QList<qsizetype> later; // the start view shows favourites first, each group in catalog order
    const auto consider = [&](qsizetype i) {
        if (!isAvailableAt(*index, i) || (favoritesOnly && !index->isFavorite(i))
            || (scope && !scope->contains(index->categoryId(i)))) {
            return;
        }
        if (browsing || index->isFavorite(i))
            shown.append(i);
        else
            later.append(i);
    };
    if (hasQuery) {
        const QString needle = menuQuery.trimmed().toLower();
        if (needle.isEmpty())
            return result; // a blank query matches nothing
        for (qsizetype i : index->matching(needle, AppLanguage::current()))
            consider(i);
    } else {
        for (qsizetype i = 0; i < index->size(); ++i)
            consider(i);
    }
    result.reserve(shown.size() + later.size());
    for (qsizetype i : shown)
        result.append(index->products().at(i));
    for (qsizetype i : later)
        result.append(index->products().at(i));
    return result;
}

QList<MenuProductEntity> MenuState::cartSearchSuggestions(const QString &text, qsizetype limit) const
{
    QList<MenuProductEntity> result;
    const QString needle = text.trimmed().toLower();
    if (needle.isEmpty() || !selectedChannelId || limit <= 0)
        return result;
    const auto index = searchIndex();
    const QString language = AppLanguage::current();
    const QList<qsizetype> barcodeHits = index->withExactBarcode(needle);

    // (no exact barcode, name not equal, name not a prefix, lower-cased name, catalog position)
    using Rank = std::tuple<bool, bool, bool, QStringView, qsizetype>;
    QList<Rank> ranks;
    for (qsizetype i : index->matching(needle, language)) {
        if (!isAvailableAt(*index, i))
            continue;
        const QStringView name = index->lowerLocalizedName(i, language);
        ranks.append(Rank{!std::binary_search(barcodeHits.cbegin(), barcodeHits.cend(), i), name != needle,
                          !name.startsWith(needle), name, i});
    }
    const qsizetype count = std::min(limit, ranks.size());
    std::partial_sort(ranks.begin(), ranks.begin() + count, ranks.end());
    result.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        result.append(index->products().at(std::get<4>(ranks.at(i))));
    return result;
}

std::optional<CartProductMatch> MenuState::resolveCartSearchProduct(const QString &text) const
{
    const QString needle = text.trimmed().toLower();
    if (needle.isEmpty() || !selectedChannelId)
        return std::nullopt;
    const auto index = searchIndex();
    const QList<MenuProductEntity> &all = index->products();

    // The first product in catalog order whose barcode matches wins.
    for (qsizetype i : index->withExactBarcode(needle)) {
        if (isAvailableAt(*index, i))
            return CartProductMatch{all.at(i), all.at(i).variantByExactBarcode(needle)};
    }
    // SKUs, exact names and search text must each point at exactly one product.
    const auto single = [&](const QList<qsizetype> &positions) -> qsizetype {
        qsizetype found = -1;
        for (qsizetype i : positions) {
            if (!isAvailableAt(*index, i))
                continue;
            if (found >= 0)
                return -1;
            found = i;
        }
        return found;
    };
    if (const qsizetype i = single(index->withExactSku(needle)); i >= 0)
        return CartProductMatch{all.at(i), all.at(i).variantByExactSku(needle)};
    if (const qsizetype i = single(index->withLowerName(needle)); i >= 0)
        return CartProductMatch{all.at(i), std::nullopt};
    if (const qsizetype i = single(index->matching(needle, AppLanguage::current())); i >= 0)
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

std::optional<MenuProductEntity> MenuState::miscItemProduct() const
{
    if (!catalog || !catalog->miscItemEnabled || !catalog->miscItemProductId)
        return std::nullopt;
    const int id = *catalog->miscItemProductId;
    if (m_searchIndex && m_searchIndex->isFor(products)) {
        const qsizetype position = m_searchIndex->positionOfId(id);
        return position < 0 ? std::nullopt : std::optional<MenuProductEntity>(products.at(position));
    }
    for (const MenuProductEntity &product : products) {
        if (product.id == id)
            return product;
    }
    return std::nullopt;
}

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
