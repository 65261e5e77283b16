/*
 * Tracks which catalog products are ticked as favourites, starting from those already marked.
 * Ticks are kept by product id, so filtering with visibleRows() does not affect them, and
 * orderedIds() puts them in order for saving.
 */
#include "presentation/order/dialogs/favorites_selection.h"

#include "core/localization/app_language.h"

FavoritesSelection::FavoritesSelection(const MenuState &state)
{
    for (const MenuProductEntity &product : state.products) {
        if (state.isMiscCatalogProduct(product))
            continue;
        m_products.append(product);
        if (product.isFavorite) {
            m_initial.append(product.id);
            m_selected.insert(product.id);
        }
    }
}

void FavoritesSelection::toggle(int productId)
{
    // remove() returns false when the id was not ticked, and then it is added.
    if (!m_selected.remove(productId))
        m_selected.insert(productId);
}

QList<qsizetype> FavoritesSelection::visibleRows(const QString &query) const
{
    const QString text = query.trimmed().toLower();
    QList<qsizetype> rows;
    rows.reserve(m_products.size());
    for (qsizetype i = 0; i < m_products.size(); ++i) {
        if (text.isEmpty() || m_products.at(i).containsSearchText(text, AppLanguage::current()))
            rows.append(i);
    }
    return rows;
}

QList<int> FavoritesSelection::orderedIds() const
{
    QList<int> ids;
    QSet<int> taken;
    // With favourites 3 and 7 in a catalog of 1, 3, 7, 9, unticking 3 and ticking 9 and 1 gives 7,
    // 1, 9. `taken` keeps an id from appearing twice.
    for (const int id : m_initial) {
        if (m_selected.contains(id) && !taken.contains(id)) {
            ids.append(id);
            taken.insert(id);
        }
    }
    for (const MenuProductEntity &product : m_products) {
        if (m_selected.contains(product.id) && !taken.contains(product.id)) {
            ids.append(product.id);
            taken.insert(product.id);
        }
    }
    return ids;
}
