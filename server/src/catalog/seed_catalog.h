#pragma once

#include "common/json.h"

#include <optional>
#include <vector>

namespace vds {

// A menu ready to be written to the catalog tables: categories and products in their wire shape.
struct SeedCatalog {
    struct Category {
        int id = 0;
        Json json;
    };
    struct Product {
        int id = 0;
        int categoryId = 0;
        Json json;
    };
    std::vector<Category> categories;
    std::vector<Product> products;
    std::vector<int> favorites;
    std::optional<int> miscProductId;
};

// Channel ids every seeded menu prices for.
inline constexpr int kNormalChannelId = 1;
inline constexpr int kDeliveryChannelId = 2;
inline constexpr int kTakeawayChannelId = 3;

Json localized(const char *en, const char *ar);
Json localized(const QString &en, const QString &ar);
QString priceText(double price);
// A valid EAN-13 made from a 12-digit stem.
QString ean13(qint64 stem);

// The hand-made demo menu: about sixty products in a two-level tree, English and Arabic.
SeedCatalog demoMenu();
// A seeded generated menu: 200 categories three levels deep, 20,000 products with 3 variants each,
// 2 channel prices and 4 toppings per variant.
SeedCatalog largeMenu(int productCount = 20000);

}  // namespace vds
