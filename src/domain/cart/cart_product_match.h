#pragma once

#include "domain/catalog/menu_product_entity.h"
#include "domain/catalog/product_variant_entity.h"

#include <optional>

// What a typed or scanned search text resolves to. The variant is set when the match came from a
// barcode or SKU.
struct CartProductMatch
{
    MenuProductEntity product{};
    std::optional<ProductVariantEntity> variant{};

    friend bool operator==(const CartProductMatch &, const CartProductMatch &) = default;
};
