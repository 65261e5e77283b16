#pragma once

#include "domain/entities/discount_entity.h"
#include "domain/pricing/applied_discount.h"

#include <QList>
#include <QString>

#include <optional>

// The choice the discount dialog edits: one of the backend's discounts, or a custom percentage.
class DiscountSelection
{
public:
    // `current` is the order's discount, none when it has none.
    DiscountSelection(bool fromListAllowed, bool customAllowed, std::optional<AppliedDiscount> current);

    // Without either permission there is nothing to offer.
    static bool canOffer(bool fromListAllowed, bool customAllowed) { return fromListAllowed || customAllowed; }

    bool fromListAllowed() const { return m_fromList; }
    bool customAllowed() const { return m_custom; }
    // The backend list is only asked for with the from-list permission.
    bool needsList() const { return m_fromList; }

    bool isLoading() const { return m_loading; }
    const QList<DiscountEntity> &discounts() const { return m_discounts; }
    std::optional<int> selectedId() const { return m_selectedId; }
    bool isCustomSelected() const { return m_customSelected; }
    // What the custom field starts with once the list has loaded (empty when nothing is carried over).
    const QString &initialCustomText() const { return m_initialCustomText; }

    void beginLoading();
    // Picks the initial choice from the order's current discount.
    void finishLoading(QList<DiscountEntity> discounts);
    // A failed download leaves only the custom choice, when permitted; no message.
    void failLoading();

    void selectDiscount(int discountId);
    void selectCustom();

    // The answer for the current choice and the custom field's text; none keeps the dialog open.
    std::optional<AppliedDiscount> submit(const QString &customText) const;
    // A whole number from 0 to 100, digits only, after trimming.
    static std::optional<int> parseCustomPercent(const QString &text);

private:
    bool currentCounts() const;

    bool m_fromList;
    bool m_custom;
    std::optional<AppliedDiscount> m_current;
    bool m_loading = false;
    QList<DiscountEntity> m_discounts;
    std::optional<int> m_selectedId;
    bool m_customSelected;
    QString m_initialCustomText;
};
