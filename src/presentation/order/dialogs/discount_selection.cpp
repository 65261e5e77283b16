/*
 * Holds the rules of the discount choice without any widgets. finishLoading() or failLoading()
 * sets the starting choice, selectDiscount() and selectCustom() replace it, and submit() turns it
 * into a discount or none. A selected id and the custom choice exclude each other.
 */
#include "presentation/order/dialogs/discount_selection.h"

#include "presentation/order/dialogs/price_text.h"

#include <algorithm>

DiscountSelection::DiscountSelection(bool fromListAllowed, bool customAllowed, std::optional<AppliedDiscount> current)
    : m_fromList(fromListAllowed), m_custom(customAllowed), m_current(std::move(current)),
      m_customSelected(!fromListAllowed && customAllowed)
{
}

bool DiscountSelection::currentCounts() const
{
    // A current discount of value 0 without an id is treated as no discount; with an id it counts
    // even at 0.
    return m_current && (m_current->value > 0.0 || m_current->discountId.has_value());
}

void DiscountSelection::beginLoading()
{
    m_loading = true;
}

void DiscountSelection::finishLoading(QList<DiscountEntity> discounts)
{
    std::optional<int> initialId;
    if (currentCounts()) {
        const AppliedDiscount &current = *m_current;
        const auto sameId = std::find_if(discounts.cbegin(), discounts.cend(), [&](const DiscountEntity &discount) {
            return current.discountId && discount.id == *current.discountId;
        });
        if (sameId != discounts.cend()) {
            initialId = sameId->id;
        } else {
            // Without a matching id, the first entry of equal type and value is taken, so a custom
            // 10 percent preselects a 10 percent entry of the list.
            const auto sameValue = std::find_if(discounts.cbegin(), discounts.cend(), [&](const DiscountEntity &discount) {
                return AppliedDiscount::typeFromApi(discount.type) == current.type && discount.value == current.value;
            });
            if (sameValue != discounts.cend())
                initialId = sameValue->id;
        }
    } else if (!discounts.isEmpty()) {
        // An order without a discount starts on the first entry.
        initialId = discounts.constFirst().id;
    }

    const bool currentIsPercentage = currentCounts() && m_current->type == DiscountType::percentage;
    bool custom = false;
    // A current 15 percent against entries of 10 and 20 selects custom with "15", if permitted. A
    // fixed amount without a match in a filled list selects nothing, so submit() gives none until
    // the cashier chooses.
    if (!initialId) {
        if (currentIsPercentage && m_custom)
            custom = true;
        else if (discounts.isEmpty())
            custom = m_custom;
    }
    m_initialCustomText = custom && currentIsPercentage ? PriceText::plainNumber(m_current->value) : QString();
    // Moved only now, because the checks above still read the list.
    m_discounts = std::move(discounts);
    m_selectedId = initialId;
    m_customSelected = custom;
    m_loading = false;
}

void DiscountSelection::failLoading()
{
    m_discounts.clear();
    m_selectedId.reset();
    m_customSelected = m_custom;
    m_loading = false;
}

void DiscountSelection::selectDiscount(int discountId)
{
    m_selectedId = discountId;
    m_customSelected = false;
}

void DiscountSelection::selectCustom()
{
    m_customSelected = true;
    m_selectedId.reset();
}

std::optional<AppliedDiscount> DiscountSelection::submit(const QString &customText) const
{
    if (m_customSelected) {
        const std::optional<int> percent = parseCustomPercent(customText);
        if (!percent)
            return std::nullopt;
        return AppliedDiscount::percentage(*percent);
    }
    if (!m_selectedId)
        return std::nullopt;
    for (const DiscountEntity &discount : m_discounts) {
        if (discount.id == *m_selectedId)
            return discount.toAppliedDiscount();
    }
    // The selected id is not in the list.
    return std::nullopt;
}

std::optional<int> DiscountSelection::parseCustomPercent(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    for (const QChar c : trimmed) {
        // Also turns down signs, decimal separators and digits of other scripts.
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const int value = trimmed.toInt(&ok);
    // `ok` is false when the number overflows int. " 15 " gives 15, "0" gives 0 and "101" gives
    // none.
    if (!ok || value > 100)
        return std::nullopt;
    return value;
}
