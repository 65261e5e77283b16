/*
 * Answers what a variant is called, whether a channel sells it and at what price. Price and
 * availability both go through channelSalePrice, so they cannot disagree. The raw entry and slug
 * lookups skip that rule and report only what the list holds.
 */
#include "domain/catalog/product_variant_entity.h"

namespace {
// The pointer aims into the caller's list, so it holds only while that list lives unchanged; the
// first entry wins if a channel is repeated.
const ProductChannelPriceEntity *findEntry(const QList<ProductChannelPriceEntity> &prices,
                                           std::optional<int> channelId)
{
    if (!channelId)
        return nullptr;
    for (const ProductChannelPriceEntity &entry : prices) {
        if (entry.channelId == *channelId)
            return &entry;
    }
    return nullptr;
}

QString variantTrimmedOrEmpty(const std::optional<QString> &text)
{
    return text ? text->trimmed() : QString();
}
} // namespace

std::optional<double> channelSalePrice(double basePrice, const QList<ProductChannelPriceEntity> &channelPrices,
                                       std::optional<int> channelId)
{
    // Tested before the empty list, so a missing channel never gets the base price.
    if (!channelId)
        return std::nullopt;
    if (channelPrices.isEmpty())
        return basePrice;
    const ProductChannelPriceEntity *entry = findEntry(channelPrices, channelId);
    // The base price is no fallback here: with base 10 and a single entry for channel 3, channel 4
    // gets nothing, and neither does channel 3 if its entry is unavailable or unpriced.
    if (entry && entry->available && entry->price)
        return entry->price;
    return std::nullopt;
}

std::optional<QString> ProductVariantEntity::localizedName(const QString &language) const
{
    const QString ar = variantTrimmedOrEmpty(nameAr);
    const QString en = variantTrimmedOrEmpty(nameEn);
    // Only the exact text "ar" puts Arabic first; any other language code tries English first.
    const QString &wanted = language == u"ar" ? ar : en;
    const QString &other = language == u"ar" ? en : ar;
    if (!wanted.isEmpty())
        return wanted;
    if (!other.isEmpty())
        return other;
    return std::nullopt;
}

std::optional<ProductChannelPriceEntity> ProductVariantEntity::channelPriceFor(std::optional<int> channelId) const
{
    if (const ProductChannelPriceEntity *entry = findEntry(channelPrices, channelId))
        return *entry;
    return std::nullopt;
}

std::optional<QString> ProductVariantEntity::channelSlugFor(std::optional<int> channelId) const
{
    if (const ProductChannelPriceEntity *entry = findEntry(channelPrices, channelId))
        return entry->slug;
    return std::nullopt;
}

bool ProductVariantEntity::isAvailableFor(std::optional<int> channelId) const
{
    return channelSalePrice(price, channelPrices, channelId).has_value();
}

std::optional<double> ProductVariantEntity::priceForChannel(std::optional<int> channelId) const
{
    return channelSalePrice(price, channelPrices, channelId);
}

std::optional<ProductToppingEntity> ProductVariantEntity::toppingById(int toppingId) const
{
    for (const ProductToppingEntity &topping : toppings) {
        if (topping.toppingId == toppingId)
            return topping;
    }
    return std::nullopt;
}
