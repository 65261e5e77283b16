#pragma once

#include "domain/catalog/menu_product_entity.h"

#include <QRectF>
#include <QString>

#include <optional>

class OrderImageCache;
class QPainter;

// One product tile of the menu grid, painted (the grid holds thousands; none of them is a widget):
// picture area with a favourite badge, then category label, name, description, "Options", price and
// the tax note.
class MenuProductCard
{
public:
    struct Context
    {
        std::optional<int> channelId{};
        bool pricesIncludeTax = false;
        double imageHeight = 120;
    };

    enum class Interaction { none, hovered, pressed };

    // "$3.50", or "From $2.50" when the product's variants cost different amounts on the channel.
    static QString priceText(const MenuProductEntity &product, std::optional<int> channelId);

    // Paints the tile into `tile`. Answers whether its picture is still loading (the caller repaints
    // it while so).
    static bool paint(QPainter &painter, const QRectF &tile, const MenuProductEntity &product, const Context &context,
                      Interaction interaction, OrderImageCache &images, Qt::LayoutDirection direction);

    static constexpr double radius = 14;
    static constexpr double padding = 12;
};
