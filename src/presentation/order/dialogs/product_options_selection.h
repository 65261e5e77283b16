#pragma once

#include "domain/cart/selected_topping_entity.h"
#include "domain/catalog/menu_product_entity.h"
#include "domain/catalog/product_variant_entity.h"

#include <QHash>
#include <QList>

#include <optional>

// What the product options dialog answers.
struct ConfiguredProductLine
{
    MenuProductEntity product{};
    ProductVariantEntity variant{};
    QList<SelectedToppingEntity> toppings{};

    friend bool operator==(const ConfiguredProductLine &, const ConfiguredProductLine &) = default;
};

// The choice the product options dialog edits: one of the variants offered on the channel and a
// quantity per topping of that variant.
class ProductOptionsSelection
{
public:
    // None when the product offers no variant on the channel. The initial variant is the given one
    // when still offered, else the first default one, else the first; chosen toppings the variant
    // still offers come back capped at their maximum quantity.
    static std::optional<ProductOptionsSelection> open(const MenuProductEntity &product, int channelId,
                                                       const std::optional<ProductVariantEntity> &initialVariant,
                                                       const QList<SelectedToppingEntity> &initialToppings = {});

    int channelId() const { return m_channelId; }
    // Fixed for the dialog's life.
    const QList<ProductVariantEntity> &variants() const { return m_variants; }
    const ProductVariantEntity &selectedVariant() const { return m_variants.at(m_selected); }
    bool offersSizeChoice() const { return m_variants.size() >= 2; }

    // Choosing another offered variant drops the quantities of toppings it does not offer; the
    // others are kept as they are, even above the new variant's maximum.
    void selectVariant(int variantId);
    // Clamped to 0 … the topping's maximum; 0 removes the topping. Toppings the selected variant
    // does not offer are ignored.
    void setToppingQuantity(int toppingId, int quantity);
    int quantityOf(int toppingId) const { return m_quantities.value(toppingId, 0); }

    // The selected variant's toppings in its order, those with a quantity.
    QList<SelectedToppingEntity> selectedToppings() const;
    double unitPrice() const;
    // A size chip's price: the variant alone on the channel, its base price when it has none there.
    double variantPrice(const ProductVariantEntity &variant) const;

private:
    ProductOptionsSelection(int channelId, QList<ProductVariantEntity> variants, qsizetype selected);

    int m_channelId;
    QList<ProductVariantEntity> m_variants;
    qsizetype m_selected;
    QHash<int, int> m_quantities; // topping id -> quantity of at least 1
};
