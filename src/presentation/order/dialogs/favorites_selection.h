#pragma once

#include "presentation/order/menu_state.h"
#include "domain/catalog/menu_product_entity.h"

#include <QList>
#include <QSet>
#include <QString>

// The ticks of the favourites dialog over the catalog's products (the miscellaneous item is not
// offered).
class FavoritesSelection
{
public:
    explicit FavoritesSelection(const MenuState &state);

    const QList<MenuProductEntity> &products() const { return m_products; }
    const QList<int> &initialFavoriteIds() const { return m_initial; }
    bool isSelected(int productId) const { return m_selected.contains(productId); }
    void toggle(int productId);

    // Positions in products() of those the (trimmed) query finds; all of them for an empty query.
    QList<qsizetype> visibleRows(const QString &query) const;

    // What is saved: the first favourites still ticked in their old order, then the other ticks in
    // catalog order.
    QList<int> orderedIds() const;

private:
    QList<MenuProductEntity> m_products;
    QList<int> m_initial;
    QSet<int> m_selected;
};
