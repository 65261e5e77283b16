/*
 * Derives the price, merge key and display texts of a cart line without modifying the line.
 * Several methods branch on isMiscLine: a miscellaneous line takes its key and order name from the
 * trimmed display name and cannot be reconfigured, while a product line is described by its
 * product, variant and toppings.
 */
#include "domain/cart/cart_line_entity.h"

#include <QStringList>

namespace {
QString fourDecimals(double value)
{
    // A fixed format gives equal prices equal key text: 2.5 becomes "2.5000", and differences too
    // small for four decimals disappear.
    return QString::number(value, 'f', 4);
}
} // namespace

CartLineEntity CartLineEntity::copyWith(const CartLinePatch &patch) const
{
    // Nothing is recomputed here: a patch that changes the variant or toppings must also carry the
    // matching unitPrice, or the copy keeps the old one.
    CartLineEntity copy = *this;
    if (patch.product)
        copy.product = *patch.product;
    if (patch.quantity)
        copy.quantity = *patch.quantity;
    if (patch.unitPrice)
        copy.unitPrice = *patch.unitPrice;
    if (patch.channelId)
        copy.channelId = patch.channelId;
    if (patch.channelSlug)
        copy.channelSlug = patch.channelSlug;
    if (patch.variant)
        copy.variant = patch.variant;
    if (patch.toppings)
        copy.toppings = *patch.toppings;
    if (patch.priceOverridden)
        copy.priceOverridden = *patch.priceOverridden;
    return copy;
}

double CartLineEntity::unitPriceFor(std::optional<int> channelId, const QList<SelectedToppingEntity> &toppings,
                                    const ProductVariantEntity &variant)
{
    // A channel price of 5.00 with one topping at 0.75 taken twice gives 6.50. The line's own
    // quantity is not applied.
    double price = variant.priceForChannel(channelId).value_or(variant.price);
    for (const SelectedToppingEntity &topping : toppings)
        price += topping.unitPrice * topping.quantity;
    return price;
}

bool CartLineEntity::isMiscLine() const
{
    return displayName && !displayName->trimmed().isEmpty();
}

QString CartLineEntity::configurationKey() const
{
    if (isMiscLine()) {
        // Product 7 named " Gift " at 2.5 gives "misc:7:Gift:2.5000", so the same name at another
        // price stays a separate line.
        return QString(u"misc:" + QString::number(product.id) + u':' + displayName->trimmed() + u':'
                       + fourDecimals(unitPrice));
    }
    QStringList toppingKeys;
    toppingKeys.reserve(toppings.size());
    for (const SelectedToppingEntity &topping : toppings)
        toppingKeys.append(QString(QString::number(topping.toppingId) + u'x' + QString::number(topping.quantity)));
    // Product 12, variant 3, topping 5 once and topping 8 twice give "p:12:v:3:5x1|8x2"; without a
    // variant its id is written as 0.
    QString key = QString(u"p:" + QString::number(product.id) + u":v:" + QString::number(variant ? variant->id : 0)
                          + u':' + toppingKeys.join(u'|'));
    // The price enters the key only when overridden, which keeps such a line apart from the same
    // item without an override.
    if (priceOverridden)
        key += QString(u":o:" + fourDecimals(unitPrice));
    return key;
}

bool CartLineEntity::canEditConfiguration() const
{
    if (isMiscLine())
        return false;
    return product.needsConfiguration(channelId);
}

QString CartLineEntity::imageUrl() const
{
    // A blank variant image counts as none, so the product's image is used.
    if (variant && variant->imageUrl) {
        const QString own = variant->imageUrl->trimmed();
        if (!own.isEmpty())
            return own;
    }
    return product.imageUrl;
}

QString CartLineEntity::orderName(const QString &language) const
{
    if (isMiscLine())
        return displayName->trimmed();
    const QString name = product.localizedName(language);
    if (variant) {
        const std::optional<QString> variantName = variant->localizedName(language);
        if (variantName && !variantName->isEmpty())
            return QString(name + u" - " + *variantName);
    }
    return name;
}

std::optional<QString> CartLineEntity::toppingsLabel(const QString &language) const
{
    if (toppings.isEmpty())
        return std::nullopt;
    QStringList parts;
    parts.reserve(toppings.size());
    for (const SelectedToppingEntity &topping : toppings) {
        QString part = topping.localizedName(language);
        if (topping.quantity > 1)
            part += QString(u" \u00D7" + QString::number(topping.quantity));
        parts.append(part);
    }
    return parts.join(u" \u00B7 ");
}
