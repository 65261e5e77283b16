/*
 * Holds the choice behind the options dialog: the offered variants, the index of the selected one
 * and a quantity per topping id. open() builds a valid starting state, and the two setters keep
 * stored quantities at 1 or more and tied to toppings the selected variant offers. Toppings and
 * prices are worked out from that state on each call, so there is no total to keep in step.
 */
#include "presentation/order/dialogs/product_options_selection.h"

#include "domain/cart/cart_line_entity.h"

#include <algorithm>

namespace {

// Matches the given variant by id only, so one whose other details have changed is still found.
// The final 0 is a valid index only because open() has already turned away an empty list.
qsizetype initialIndex(const QList<ProductVariantEntity> &variants, const std::optional<ProductVariantEntity> &initial)
{
    if (initial) {
        for (qsizetype i = 0; i < variants.size(); ++i) {
            if (variants.at(i).id == initial->id)
                return i;
        }
    }
    for (qsizetype i = 0; i < variants.size(); ++i) {
        if (variants.at(i).isDefault)
            return i;
    }
    return 0;
}

} // namespace

ProductOptionsSelection::ProductOptionsSelection(int channelId, QList<ProductVariantEntity> variants, qsizetype selected)
    : m_channelId(channelId), m_variants(std::move(variants)), m_selected(selected)
{
}

std::optional<ProductOptionsSelection> ProductOptionsSelection::open(
    const MenuProductEntity &product, int channelId, const std::optional<ProductVariantEntity> &initialVariant,
    const QList<SelectedToppingEntity> &initialToppings)
{
    QList<ProductVariantEntity> offered = product.availableVariants(channelId);
    if (offered.isEmpty())
        return std::nullopt;
    // The index is worked out before the list is moved away on the next step.
    const qsizetype selected = initialIndex(offered, initialVariant);
    ProductOptionsSelection selection(channelId, std::move(offered), selected);
    const ProductVariantEntity &variant = selection.selectedVariant();
    for (const SelectedToppingEntity &chosen : initialToppings) {
        const std::optional<ProductToppingEntity> topping = variant.toppingById(chosen.toppingId);
        if (!topping || chosen.quantity < 1 || topping->maxQuantity < 1)
            continue;
        // A chosen 5 with a maximum of 3 is stored as 3. If an id occurs twice, the later usable
        // entry replaces the earlier one.
        selection.m_quantities.insert(chosen.toppingId, std::min(chosen.quantity, topping->maxQuantity));
    }
    return selection;
}

void ProductOptionsSelection::selectVariant(int variantId)
{
    const auto found = std::find_if(m_variants.cbegin(), m_variants.cend(),
                                    [&](const ProductVariantEntity &variant) { return variant.id == variantId; });
    if (found == m_variants.cend())
        return;
    const qsizetype index = std::distance(m_variants.cbegin(), found);
    if (index == m_selected)
        return;
    m_selected = index;
    const ProductVariantEntity &variant = selectedVariant();
    // erase() already returns the next entry, so the iterator advances by itself only when an
    // entry is kept. With {7: 2, 9: 1} and a variant offering just 7, {7: 2} remains.
    for (auto it = m_quantities.begin(); it != m_quantities.end();) {
        if (variant.toppingById(it.key()))
            ++it;
        else
            it = m_quantities.erase(it);
    }
}

void ProductOptionsSelection::setToppingQuantity(int toppingId, int quantity)
{
    const std::optional<ProductToppingEntity> topping = selectedVariant().toppingById(toppingId);
    if (!topping)
        return;
    // Taking the minimum first and 0 last gives 0 even for a negative maximum. With a maximum of
    // 3, a request for 4 stores 3 and one for -1 removes the entry.
    const int clamped = std::max(0, std::min(quantity, topping->maxQuantity));
    if (clamped == 0)
        m_quantities.remove(toppingId);
    else
        m_quantities.insert(toppingId, clamped);
}

QList<SelectedToppingEntity> ProductOptionsSelection::selectedToppings() const
{
    QList<SelectedToppingEntity> result;
    // Walks the variant's list because a QHash has no dependable order.
    for (const ProductToppingEntity &topping : selectedVariant().toppings) {
        const int quantity = quantityOf(topping.toppingId);
        if (quantity >= 1)
            result.append(SelectedToppingEntity::fromTopping(topping, quantity));
    }
    return result;
}

// Uses the cart line's own calculation, with toppings included, unlike variantPrice().
double ProductOptionsSelection::unitPrice() const
{
    return CartLineEntity::unitPriceFor(m_channelId, selectedToppings(), selectedVariant());
}

double ProductOptionsSelection::variantPrice(const ProductVariantEntity &variant) const
{
    return variant.priceForChannel(m_channelId).value_or(variant.price);
}
