#pragma once

#include "core/network/request_status.h"
#include "domain/cart/cart_line_entity.h"
#include "domain/cart/cart_product_match.h"
#include "domain/catalog/category_tree.h"
#include "domain/catalog/menu_catalog_entity.h"
#include "domain/catalog/menu_category_entity.h"
#include "domain/catalog/menu_product_entity.h"
#include "domain/entities/held_order_entity.h"
#include "domain/pricing/applied_discount.h"
#include "domain/pricing/tax_pricing_mode.h"

#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

class ProductSearchIndex;

// The search index of one product list, shared by every state copy holding that list. It is built
// on a worker thread; until it is there, searches scan the products themselves (same answers).
struct MenuSearchIndexSlot
{
    QList<MenuProductEntity> products;
    std::shared_ptr<const ProductSearchIndex> index{};
    bool building = false;
};

// The fields a MenuState copy replaces; a field left out keeps its value. An optional field is
// emptied only through its clear flag, which wins over a value passed with it.
struct MenuStatePatch
{
    std::optional<RequestStatus> status{};
    std::optional<MenuCatalogEntity> catalog{};
    std::optional<QList<MenuProductEntity>> products{};
    std::optional<QList<CartLineEntity>> cart{};
    std::optional<QList<HeldOrderEntity>> heldOrders{};
    std::optional<QList<HeldOrderEntity>> onHoldOrders{};
    std::optional<QList<int>> categoryPath{};
    std::optional<int> selectedCategoryId{};
    std::optional<int> selectedChannelId{};
    std::optional<QString> menuQuery{};
    std::optional<bool> favoritesOnly{};
    std::optional<AppliedDiscount> appliedDiscount{};
    std::optional<bool> isPlacingOrder{};
    std::optional<bool> isParkingOrder{};
    std::optional<QString> errorMessage{};
    bool clearCategoryNavigation = false; // the path only, not the selected category
    bool clearSelectedCategoryId = false;
    bool clearSelectedChannelId = false;
    bool clearErrorMessage = false;
};

// The order screen's state. Replace it whole through copyWith; the derived values are computed
// on demand from the fields.
class MenuState
{
public:
    RequestStatus status = RequestStatus::init;
    std::optional<MenuCatalogEntity> catalog{};
    QList<MenuProductEntity> products{};
    QList<CartLineEntity> cart{};
    QList<HeldOrderEntity> heldOrders{};   // saved orders
    QList<HeldOrderEntity> onHoldOrders{}; // held orders
    QList<int> categoryPath{};             // categories entered, top level first
    std::optional<int> selectedCategoryId{};
    std::optional<int> selectedChannelId{};
    QString menuQuery{};
    bool favoritesOnly = false;
    AppliedDiscount appliedDiscount{};
    bool isPlacingOrder = false;
    bool isParkingOrder = false; // the cart is being saved or held
    std::optional<QString> errorMessage{};

    MenuState copyWith(const MenuStatePatch &patch) const;

    // One operation on the cart at a time: while it is placed or parked, nothing changes it and no
    // other placement or parking starts.
    bool isCartBusy() const { return isPlacingOrder || isParkingOrder; }

    TaxPricingMode taxPricingMode() const;

    CategoryTree categoryTree() const;
    std::optional<int> currentParentId() const;
    QList<MenuCategoryEntity> visibleCategories() const;
    QList<MenuCategoryEntity> breadcrumbCategories() const;

    // The menu grid.
    QList<MenuProductEntity> filteredProducts() const;
    // The same products as positions in `products`: the grid shows them without copying any.
    QList<qsizetype> filteredPositions() const;
    QList<MenuProductEntity> cartSearchSuggestions(const QString &text, qsizetype limit = 8) const;
    // What Enter in the cart search, or a scanned code, adds.
    std::optional<CartProductMatch> resolveCartSearchProduct(const QString &text) const;

    bool isMiscCatalogProduct(const MenuProductEntity &product) const;
    std::optional<MenuProductEntity> miscItemProduct() const;
    bool queryTargetsMiscItem(const QString &text) const;

    // Whether searches of the current products are answered from the built index.
    bool hasSearchIndex() const;
    // The slot of the current products whose index is still to be built, else null. Whoever starts
    // the build sets `building` and fills `index` on this thread.
    std::shared_ptr<MenuSearchIndexSlot> searchIndexToBuild() const;
    // Builds the index here and now (tests and tools without a worker).
    void buildSearchIndex() const;

private:
    std::optional<QSet<int>> productScopeCategoryIds() const;
    // The built index of the current products, or null.
    const ProductSearchIndex *searchIndex() const;

    // Made by copyWith whenever `products` is replaced; ignored when it no longer matches them.
    std::shared_ptr<MenuSearchIndexSlot> m_searchSlot;
};
