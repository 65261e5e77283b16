#pragma once

// Seeded test catalog, shared by the benchmarks, the demo server's "large" data set and load tests.
// Everything is a function of the ids, so any program can rebuild the same catalog from this recipe:
//
//   h(a, b)    = splitmix64(seed + a * 1000003 + b), arithmetic modulo 2^64, where
//   splitmix64(x): x += 0x9E3779B97F4A7C15; z = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9;
//                  z = (z ^ (z >> 27)) * 0x94D049BB133111EB; return z ^ (z >> 31).
//   seed       = 20240501 by default.
//
//   Categories (200, three levels): ids 1..8 top level; 9..40 second level, parent 1 + (id - 9) / 4;
//   41..200 leaves, parent 9 + (id - 41) / 5. sort order = position among the siblings (0, 1, ...).
//   Names: top = kTopNames[id - 1]; second = parent name + " " + kGroupNames[(id - 9) % 4];
//   leaf = parent name + " " + (1 + (id - 41) % 5). Arabic names are built the same way.
//
//   Products (20,000 by default): ids 1..N, category 41 + (id - 1) % 160 (labels = that leaf's names).
//   English name = kAdjectives[h(id,1) % 10] + " " + kNouns[h(id,2) % 16] + " " + id; Arabic name =
//   Arabic noun + " " + Arabic adjective + " " + id. English description "House <noun> made fresh daily";
//   Arabic description "<noun> طازج يحضر يوميا", left empty when id % 7 == 0. Picture address empty.
//   Base price in cents b = 100 + h(id,3) % 2000. Tax rate 0 when id % 10 == 0, 8 when id % 10 == 5,
//   else 16. Favourite when id % 50 == 0. Has variants.
//
//   Variants v = 1, 2, 3 (Small / Medium / Large, صغير / وسط / كبير): id = id * 10 + v, default is v = 2,
//   price (cents) = b + (v - 2) * 75, SKU "SKU-<id, 6 digits>-<v>", barcode EAN-13 = "629" +
//   (id * 10 + v) as 9 digits + check digit. The product's SKU, barcode, price and channel prices are
//   those of its default variant.
//   Channel prices per variant: channel 1 slug "normal" at the variant price, available; channel 2
//   slug "delivery" at the variant price + 150 cents, available unless h(id, 10 + v) % 10 == 0.
//   Toppings per variant, t = 0..3: topping k = 1 + (id + 10 * t) % 40, named kToppings[(k - 1) % 10]
//   + kToppingStyles[(k - 1) / 10], price 25 * (1 + (k - 1) % 8) cents, max quantity 1 + (k - 1) % 3.
//
//   Catalog: exclusive tax pricing, order label "0482", no miscellaneous item.

#include "domain/catalog/menu_catalog_entity.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

struct CatalogRecipe
{
    quint64 seed = 20240501;
    int productCount = 20000;
};

MenuCatalogEntity generateCatalog(const CatalogRecipe &recipe = {});

// The benchmarks' catalog size: `--products N` (or `--products=N`) on the command line, else the
// VANTRO_BENCH_PRODUCTS environment variable, else 20,000. takeProductCountArgument removes the
// option from argv (so other argument parsers never see it) and keeps it for benchRecipe.
void takeProductCountArgument(int &argc, char **argv);
CatalogRecipe benchRecipe();

// The barcode the recipe gives variant `variantNumber` (1..3) of product `productId`.
QString generatedBarcode(int productId, int variantNumber);

// The catalog as the backend's answer to a full catalog sync: the whole envelope as compact JSON
// text, every category and product created, the favourites listed, prices as texts with two
// decimals ("2.75"), a delivery price that is not for sale sent as available false.
QByteArray generateSyncAnswer(const MenuCatalogEntity &catalog, const QString &cursor = QStringLiteral("2024-05-01T00:00:00Z"));
