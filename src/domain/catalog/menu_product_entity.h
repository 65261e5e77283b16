#pragma once

#include "domain/catalog/product_channel_price_entity.h"
#include "domain/catalog/product_variant_entity.h"

#include <QList>
#include <QtGlobal>
#include <QString>

#include <optional>

// A product as the order screen sells it. Price, SKU, barcode and channel prices are those of the
// default variant, resolved when the catalog is loaded.
struct MenuProductEntity
{
    int id = 0;
    QString nameAr{};
    QString nameEn{};
    QString descriptionAr{};
    QString descriptionEn{};
    int categoryId = 0;
    QString categoryLabelAr{};
    QString categoryLabelEn{};
    quint32 color = 0; // 0xAARRGGBB, as QRgb
    double price = 0.0;
    QString imageUrl{};
    std::optional<QString> sku{};
    std::optional<QString> barcode{};
    std::optional<double> defaultPrice{};
    bool isFavorite = false;
    QList<ProductChannelPriceEntity> channelPrices{};
    double taxRatePercentage = 0.0;
    bool hasVariants = false;
    QList<ProductVariantEntity> variants{};

    QString localizedName(const QString &language) const;
    QString localizedDescription(const QString &language) const;
    QString localizedCategoryLabel(const QString &language) const;

    std::optional<ProductVariantEntity> defaultVariant() const;
    // Position of the default variant in `variants`, -1 when there are none.
    qsizetype defaultVariantIndex() const;
    std::optional<ProductVariantEntity> variantById(int variantId) const;

    std::optional<ProductChannelPriceEntity> channelPriceFor(std::optional<int> channelId) const;
    std::optional<QString> channelSlugFor(std::optional<int> channelId) const;
    QList<ProductVariantEntity> availableVariants(std::optional<int> channelId) const;
    bool isAvailableFor(std::optional<int> channelId) const;
    std::optional<double> priceForChannel(std::optional<int> channelId) const;
    bool needsConfiguration(std::optional<int> channelId,
                            const std::optional<ProductVariantEntity> &presetVariant = std::nullopt) const;
    std::optional<double> startingPriceFor(std::optional<int> channelId) const;
    bool showsFromPrice(std::optional<int> channelId) const;

    // Exact code look-ups for the scanner and the cart search; codes are compared trimmed and
    // lower-cased. A match on the product's own code gives the default variant.
    std::optional<ProductVariantEntity> variantByExactBarcode(const QString &code) const;
    std::optional<ProductVariantEntity> variantByExactSku(const QString &code) const;

    bool containsSearchText(const QString &text, const QString &language) const;

    friend bool operator==(const MenuProductEntity &, const MenuProductEntity &) = default;

private:
    QList<double> countedChannelPrices(std::optional<int> channelId) const;
};
