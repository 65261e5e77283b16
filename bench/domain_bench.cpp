/*
 * Times the in-memory work behind the order screen on the generated catalog: building the search
 * index, filtering products by text, channel or category, resolving cart-search input and
 * calculating order tax. The catalog is generated once and shared, and stateOnChannel wraps it in
 * a loaded state whose index is already built, so neither cost falls inside a timed loop. The
 * display language is set through a static call and outlives a benchmark, so those that filter or
 * search set it first.
 */
#include "catalog_generator.h"

#include "core/localization/app_language.h"
#include "presentation/order/menu_state.h"
#include "domain/catalog/product_search_index.h"
#include "domain/pricing/order_tax_calculator.h"


#include <benchmark/benchmark.h>

namespace {
const MenuCatalogEntity &catalog()
{
    // Generated on the first call and kept for the rest of the process. Callers fetch it before
    // their timed loop, so generation never counts as benchmark time.
    static const MenuCatalogEntity generated = generateCatalog();
    return generated;
}

MenuState stateOnChannel(int channelId)
{
    const MenuCatalogEntity &menu = catalog();
    // The state is const, yet the index can still be built on it below. The benchmarks derive
    // their query or category from the returned state with copyWith.
    const MenuState state = MenuState().copyWith({.status = RequestStatus::success,
                                                  .catalog = menu,
                                                  .products = menu.products,
                                                  .selectedChannelId = channelId});
    // The till builds the index on a worker right after loading; searches measured here are the ones
    // typed after that.
    state.buildSearchIndex();
    return state;
}

void withLanguage(const char *code)
{
    AppLanguage::sync(QString::fromLatin1(code));
}

// What loading a catalog (or saving favourites) adds to the state change: the search index.
void BM_BuildSearchIndex(benchmark::State &state)
{
    // Each iteration builds a temporary index and destroys it in the same statement, so the figure
    // includes freeing it.
    const QList<MenuProductEntity> &products = catalog().products;
    for (auto _ : state)
        benchmark::DoNotOptimize(ProductSearchIndex(products));
}
BENCHMARK(BM_BuildSearchIndex)->Unit(benchmark::kMillisecond);

void BM_FilteredProductsQuery(benchmark::State &state, const char *language, const QString &query)
{
    withLanguage(language);
    // The query is set before the loop; only the filtering is timed.
    const MenuState menu = stateOnChannel(1).copyWith({.menuQuery = query});
    qsizetype shown = 0;
    for (auto _ : state) {
        // What the grid asks for: positions, not copies.
        const QList<qsizetype> positions = menu.filteredPositions();
        shown = positions.size();
        benchmark::DoNotOptimize(positions);
    }
    // Holds the match count of the last iteration, to read a time against how many products it
    // found.
    state.counters["shown"] = static_cast<double>(shown);
}
BENCHMARK_CAPTURE(BM_FilteredProductsQuery, english_lat, "en", QStringLiteral("lat"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FilteredProductsQuery, english_xyz_none, "en", QStringLiteral("xyz"))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FilteredProductsQuery, arabic_shawarma, "ar", QStringLiteral("شاو"))
    ->Unit(benchmark::kMicrosecond);

void BM_FilteredProductsStartView(benchmark::State &state)
{
    withLanguage("en");
    const MenuState menu = stateOnChannel(2);
    for (auto _ : state)
        benchmark::DoNotOptimize(menu.filteredPositions());
}
BENCHMARK(BM_FilteredProductsStartView)->Unit(benchmark::kMicrosecond);

void BM_FilteredProductsCategory(benchmark::State &state)
{
    withLanguage("en");
    const MenuState menu = stateOnChannel(1).copyWith({.categoryPath = QList<int>{1}});
    for (auto _ : state)
        benchmark::DoNotOptimize(menu.filteredPositions());
}
BENCHMARK(BM_FilteredProductsCategory)->Unit(benchmark::kMicrosecond);

void BM_CartSearchSuggestions(benchmark::State &state)
{
    withLanguage("en");
    const MenuState menu = stateOnChannel(1);
    const QString text = QStringLiteral("lat");
    for (auto _ : state)
        benchmark::DoNotOptimize(menu.cartSearchSuggestions(text));
}
BENCHMARK(BM_CartSearchSuggestions)->Unit(benchmark::kMicrosecond);

void BM_ResolveCartSearchProductBarcode(benchmark::State &state)
{
    withLanguage("en");
    const MenuState menu = stateOnChannel(1);
    // The text has two spaces before the barcode and one after, so the lookup must cope with them
    // to find product 12345.
    const QString barcode = QString(u"  " + generatedBarcode(12345, 3) + u' ');
    for (auto _ : state) {
        const auto match = menu.resolveCartSearchProduct(barcode);
        // SkipWithError does not leave the function: the rest of this iteration still runs. An
        // empty match is tested first, so it is not dereferenced.
        if (!match || match->product.id != 12345)
            state.SkipWithError("barcode did not resolve");
        benchmark::DoNotOptimize(match);
    }
}
BENCHMARK(BM_ResolveCartSearchProductBarcode)->Unit(benchmark::kMicrosecond);

void BM_ResolveCartSearchProductUnknownText(benchmark::State &state)
{
    withLanguage("en");
    const MenuState menu = stateOnChannel(1);
    const QString text = QStringLiteral("no such dish");
    for (auto _ : state)
        benchmark::DoNotOptimize(menu.resolveCartSearchProduct(text));
}
BENCHMARK(BM_ResolveCartSearchProductUnknownText)->Unit(benchmark::kMicrosecond);

// What the grid search costs without the precomputed texts: every product lower-cased per call.
void BM_ContainsSearchTextWithoutIndex(benchmark::State &state)
{
    withLanguage("en");
    const QList<MenuProductEntity> &products = catalog().products;
    const QString language = QStringLiteral("en");
    const QString query = QStringLiteral("lat");
    for (auto _ : state) {
        // The sum gives the loop a result to hand to DoNotOptimize, so the searches can't be
        // dropped as unused.
        int count = 0;
        for (const MenuProductEntity &product : products)
            count += product.containsSearchText(query, language) ? 1 : 0;
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_ContainsSearchTextWithoutIndex)->Unit(benchmark::kMicrosecond);

void BM_CalculateHundredLines(benchmark::State &state, TaxPricingMode mode)
{
    QList<OrderTaxLine> lines;
    for (int i = 0; i < 100; ++i)
        lines.append(OrderTaxLine{1 + i % 4, 0.25 + (i * 37 % 1999) / 100.0, i % 10 == 0 ? 0.0 : 16.0});
    const AppliedDiscount discount{DiscountType::percentage, 12.5, 3};
    for (auto _ : state)
        benchmark::DoNotOptimize(OrderTaxCalculator::calculate(discount, lines, mode));
}
BENCHMARK_CAPTURE(BM_CalculateHundredLines, exclusive, TaxPricingMode::exclusive)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CalculateHundredLines, inclusive, TaxPricingMode::inclusive)->Unit(benchmark::kMicrosecond);
} // namespace
