/*
 * Connects the list view's painting to the tile painter. For a cell it takes the product from the
 * model and the hover, press and card settings from the grid, and reports tiles that are still
 * loading back to the grid, which keeps them animated. It holds no state but the reference to the
 * grid, which is also its parent.
 */
#include "presentation/order/menu_panel/menu_product_grid_delegate.h"

#include "presentation/order/menu_panel/menu_product_grid.h"
#include "presentation/order/menu_panel/menu_product_grid_model.h"
#include "presentation/order/menu_panel/order_image_cache.h"

#include <QPainter>

MenuProductGridDelegate::MenuProductGridDelegate(MenuProductGrid &grid) : QAbstractItemDelegate(&grid), m_grid(grid)
{
}

void MenuProductGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int row = index.row();
    const MenuProductGridModel *model = m_grid.productModel();
    if (row < 0 || row >= model->rowCount())
        return;
    auto interaction = MenuProductCard::Interaction::none;
    // Pressed is tested first, since a tile under a held mouse button is usually the hovered one
    // too.
    if (row == m_grid.pressedRow())
        interaction = MenuProductCard::Interaction::pressed;
    else if (row == m_grid.hoveredRow())
        interaction = MenuProductCard::Interaction::hovered;
    const QRectF tile = m_grid.tileInCell(option.rect, row);
    const bool loading = MenuProductCard::paint(*painter, tile, model->productAt(row), m_grid.cardContext(), interaction,
                                                OrderImageCache::shared(), option.direction);
    if (loading)
        m_grid.noteLoadingTile(row);
}

QSize MenuProductGridDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return m_grid.gridSize();
}
