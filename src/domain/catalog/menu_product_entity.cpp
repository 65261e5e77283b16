/*
 * Answers questions about one product: which variant is the default, what it costs and whether it
 * is sold on a channel, and whether a code or search text matches it. Nothing here changes the
 * product; the answers are worked out from its fields on each call and handed back as copies.
 * Price and availability come from the variants when there are any, and from the product's own
 * price and channel prices otherwise. The slug, price and code look-ups all rest on the default
 * variant chosen by defaultVariantIndex.
 */
#include "domain/catalog/menu_product_entity.h"

#include "domain/catalog/bilingual.h"

#include <algorithm>

namespace {
// A missing code becomes an empty string, which the caller has to treat as "no code".
QString normalizedOwnCode(const std::optional<QString> &code)
{
    return code ? code->trimmed().toLower() : QString();
}

// Variants are tried in list order before the product's own code, so a code held by both gives the
// variant that carries it. With product code "A1" and a second variant coded "a1 ", looking up
// "A1" returns that second variant, not the default one. A match on the product's code gives
// nothing when there are no variants.
template<typename CodeOf>
std::optional<ProductVariantEntity> variantByExactCode(const MenuProductEntity &product, const QString &code,
                                                       const std::optional<QString> &productCode, CodeOf codeOf)
{
    const QString wanted = code.trimmed().toLower();
    if (wanted.isEmpty())
        return std::nullopt;
    for (const ProductVariantEntity &variant : product.variants) {
        const QString own = normalizedOwnCode(codeOf(variant));
        if (!own.isEmpty() && own == wanted)
            return variant;
    }
    const QString own = normalizedOwnCode(productCode);
    if (!own.isEmpty() && own == wanted)
        return product.defaultVariant();
    return std::nullopt;
}

// Only the field is lower-cased here; the needle must arrive lower-cased already.
bool lowerContains(const QString &field, const QString &needle)
{
    return field.toLower().contains(needle);
}

bool lowerContains(const std::optional<QString> &field, const QString &needle)
{
    return field && field->toLower().contains(needle);
}
} // namespace

QString MenuProductEntity::localizedName(const QString &language) const
{
    return pickBilingual(nameAr, nameEn, language);
}

QString MenuProductEntity::localizedDescription(const QString &language) const
{
    return pickBilingual(descriptionAr, descriptionEn, language);
}

QString MenuProductEntity::localizedCategoryLabel(const QString &language) const
{
    return pickBilingual(categoryLabelAr, categoryLabelEn, language);
}

// The first flagged variant wins if several are flagged. With none flagged the first in the list
// stands in, so -1 means exactly that the list is empty.
qsizetype MenuProductEntity::defaultVariantIndex() const
{
    if (variants.isEmpty())
        return -1;
    for (qsizetype i = 0; i < variants.size(); ++i) {
        if (variants.at(i).isDefault)
            return i;
    }
    return 0;
}

std::optional<ProductVariantEntity> MenuProductEntity::defaultVariant() const
{
    const qsizetype index = defaultVariantIndex();
    if (index < 0)
        return std::nullopt;
    return variants.at(index);
}

std::optional<ProductVariantEntity> MenuProductEntity::variantById(int variantId) const
{
    for (const ProductVariantEntity &variant : variants) {
        if (variant.id == variantId)
            return variant;
    }
    return std::nullopt;
}

std::optional<ProductChannelPriceEntity> MenuProductEntity::channelPriceFor(std::optional<int> channelId) const
{
    if (!channelId)
        return std::nullopt;
    // If a channel is listed twice, its first entry counts.
    for (const ProductChannelPriceEntity &entry : channelPrices) {
        if (entry.channelId == *channelId)
            return entry;
    }
    return std::nullopt;
}

std::optional<QString> MenuProductEntity::channelSlugFor(std::optional<int> channelId) const
{
    const qsizetype index = defaultVariantIndex();
    if (index >= 0) {
        // The default variant's slug goes first; an empty one is passed over so that the product's
        // own channel entry can answer.
        const std::optional<QString> slug = variants.at(index).channelSlugFor(channelId);
        if (slug && !slug->isEmpty())
            return slug;
    }
    if (const auto entry = channelPriceFor(channelId))
        return entry->slug;
    return std::nullopt;
}

QList<ProductVariantEntity> MenuProductEntity::availableVariants(std::optional<int> channelId) const
{
    QList<ProductVariantEntity> result;
    for (const ProductVariantEntity &variant : variants) {
        if (variant.isAvailableFor(channelId))
            result.append(variant);
    }
    return result;
}

bool MenuProductEntity::isAvailableFor(std::optional<int> channelId) const
{
    // When variants exist they decide alone, and the product's own price is not consulted.
    if (!variants.isEmpty()) {
        return std::any_of(variants.cbegin(), variants.cend(),
                           [&](const ProductVariantEntity &variant) { return variant.isAvailableFor(channelId); });
    }
    return channelSalePrice(price, channelPrices, channelId).has_value();
}

std::optional<double> MenuProductEntity::priceForChannel(std::optional<int> channelId) const
{
    // Only the default variant is asked, even when isAvailableFor holds because of another
    // variant.
    const qsizetype index = defaultVariantIndex();
    if (index >= 0)
        return variants.at(index).priceForChannel(channelId);
    return channelSalePrice(price, channelPrices, channelId);
}

// A preset variant settles the choice, leaving only its toppings to ask about. Without one, two
// available variants already need a choice, and a single available one needs configuring only if
// it has toppings. With none available the answer is false.
bool MenuProductEntity::needsConfiguration(std::optional<int> channelId,
                                           const std::optional<ProductVariantEntity> &presetVariant) const
{
    if (presetVariant)
        return !presetVariant->toppings.isEmpty();
    const ProductVariantEntity *onlyAvailable = nullptr;
    for (const ProductVariantEntity &variant : variants) {
        if (!variant.isAvailableFor(channelId))
            continue;
        if (onlyAvailable)
            return true;
        onlyAvailable = &variant;
    }
    return onlyAvailable && !onlyAvailable->toppings.isEmpty();
}

// Variants without a price on the channel are left out rather than counted as zero; the others
// keep their list order.
QList<double> MenuProductEntity::countedChannelPrices(std::optional<int> channelId) const
{
    QList<double> prices;
    for (const ProductVariantEntity &variant : variants) {
        if (const std::optional<double> price = variant.priceForChannel(channelId))
            prices.append(*price);
    }
    return prices;
}

std::optional<double> MenuProductEntity::startingPriceFor(std::optional<int> channelId) const
{
    // Variant prices of 12 and 9 give 9. With no variant price at all, priceForChannel answers,
    // which also covers products without variants.
    const QList<double> prices = countedChannelPrices(channelId);
    if (prices.isEmpty())
        return priceForChannel(channelId);
    return *std::min_element(prices.cbegin(), prices.cend());
}

bool MenuProductEntity::showsFromPrice(std::optional<int> channelId) const
{
    if (!hasVariants)
        return false;
    const QList<double> prices = countedChannelPrices(channelId);
    // Comparing with the first price is enough to find any difference: 9, 9, 12 gives true. On an
    // empty list the lambda is not called, so first() is never reached without an element.
    return std::any_of(prices.cbegin(), prices.cend(), [&](double price) { return price != prices.first(); });
}

std::optional<ProductVariantEntity> MenuProductEntity::variantByExactBarcode(const QString &code) const
{
    return variantByExactCode(*this, code, barcode, [](const ProductVariantEntity &v) { return v.barcode; });
}

std::optional<ProductVariantEntity> MenuProductEntity::variantByExactSku(const QString &code) const
{
    return variantByExactCode(*this, code, sku, [](const ProductVariantEntity &v) { return v.sku; });
}

bool MenuProductEntity::containsSearchText(const QString &text, const QString &language) const
{
    const QString needle = text.trimmed().toLower();
    // An empty needle is contained in every string, so without this check blank input would match
    // each product.
    if (needle.isEmpty())
        return false;
    if (lowerContains(localizedName(language), needle) || lowerContains(nameAr, needle)
        || lowerContains(nameEn, needle)
        || lowerContains(pickBilingual(descriptionAr, descriptionEn, language), needle)
        || lowerContains(pickBilingual(categoryLabelAr, categoryLabelEn, language), needle)
        || lowerContains(sku, needle) || lowerContains(barcode, needle)) {
        return true;
    }
    // A product is also found by text that only one of its variants carries.
    return std::any_of(variants.cbegin(), variants.cend(), [&](const ProductVariantEntity &variant) {
        return lowerContains(variant.localizedName(language), needle) || lowerContains(variant.sku, needle)
               || lowerContains(variant.barcode, needle);
    });
}
