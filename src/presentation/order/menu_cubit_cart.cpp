// Channel, navigation and cart edits of MenuCubit: each one synchronous state replacement, and a
// request that does not apply changes nothing.
#include "presentation/order/menu_cubit.h"

#include "core/logging/audit_trail.h"
#include "core/session/auth_session_holder.h"

#include <cmath>

namespace {

// Keeps the cart priced for the selected channel and tracks where the user stands in the category
// tree. Cart edits stop while isCartBusy() holds, then change a copy of m_state.cart and publish
// it through setState; navigation leaves the cart alone and has no such guard. Lines are matched
// by configurationKey(), so an edit that makes two lines equal has to merge them. A channel must
// be selected before products or misc items can be added, because price and slug are looked up for
// it. Reopening a parked order also goes through remapCartToChannel.
constexpr qsizetype miscNameLimit = 255;

// Lines with equal keys collapse into the first of them; the quantities add up.
QList<CartLineEntity> mergeEqualLines(const QList<CartLineEntity> &lines)
{
    QList<CartLineEntity> merged;
    // Maps a key to its index in merged, which stays valid because merged only grows. Lines A×1,
    // B×2, A×3 give A×4, B×2: the second A finds index 0 and adds its 3 there. Apart from the
    // quantity, the first line's fields win.
    QHash<QString, qsizetype> positions;
    merged.reserve(lines.size());
    for (const CartLineEntity &line : lines) {
        const QString key = line.configurationKey();
        const auto found = positions.constFind(key);
        if (found == positions.cend()) {
            positions.insert(key, merged.size());
            merged.append(line);
        } else {
            merged[*found].quantity += line.quantity;
        }
    }
    return merged;
}

// Prefers the default variant among those available on the channel, then the first available one.
// With none available it falls back to the product's default, which may not be sellable there, so
// addProduct still checks isAvailableFor on the result.
std::optional<ProductVariantEntity> defaultSellableVariant(const MenuProductEntity &product,
                                                           std::optional<int> channelId)
{
    const QList<ProductVariantEntity> available = product.availableVariants(channelId);
    if (available.isEmpty())
        return product.defaultVariant();
    for (const ProductVariantEntity &variant : available) {
        if (variant.isDefault)
            return variant;
    }
    return available.first();
}

// Price of a product without regard to variant or toppings: the channel price first, then
// defaultPrice, then the plain price field.
double productPriceFor(const MenuProductEntity &product, std::optional<int> channelId)
{
    if (const auto price = product.priceForChannel(channelId))
        return *price;
    return product.defaultPrice.value_or(product.price);
}

} // namespace

// Finds a line by configuration key rather than by position, so callers can pass a copy of a line
// taken from an earlier state. Returns -1 when no line has that key; callers must test for it
// before indexing.
qsizetype MenuCubit::indexOfLine(const CartLineEntity &line) const
{
    const QString key = line.configurationKey();
    for (qsizetype i = 0; i < m_state.cart.size(); ++i) {
        if (m_state.cart.at(i).configurationKey() == key)
            return i;
    }
    return -1;
}

// Takes the first active channel whose slug or name equals "normal" in any letter case. Without a
// session or a match the result is empty, and no other channel is substituted.
std::optional<int> MenuCubit::defaultChannelId() const
{
    if (!m_context.session)
        return std::nullopt;
    const QString normal = QStringLiteral("normal");
    for (const ChannelEntity &channel : m_context.session->activeChannels()) {
        if (channel.slug.toLower() == normal || channel.name.toLower() == normal)
            return channel.id;
    }
    return std::nullopt;
}

std::optional<QString> MenuCubit::slugForChannel(std::optional<int> channelId, const MenuProductEntity &product) const
{
    // An empty slug on the product counts as missing, so the lookup goes on to the session's
    // channel list.
    if (const auto slug = product.channelSlugFor(channelId); slug && !slug->isEmpty())
        return slug;
    if (m_context.session && channelId) {
        for (const ChannelEntity &channel : m_context.session->channels()) {
            if (channel.id == *channelId)
                return channel.slug;
        }
    }
    return std::nullopt;
}

// Looks the variant up again in the line's product by id, and uses the copy stored in the line
// only when the product no longer has it. A line without a variant gets the product's default,
// which may also be absent.
std::optional<ProductVariantEntity> MenuCubit::variantForLine(const CartLineEntity &line) const
{
    if (!line.variant)
        return line.product.defaultVariant();
    if (auto variant = line.product.variantById(line.variant->id))
        return variant;
    return line.variant;
}

// The price the line would have without an override; overrideLinePrice compares a typed price with
// it. The selected channel goes before the line's own. Toppings count only when both a channel and
// a variant are known; otherwise the product price is returned without them.
double MenuCubit::catalogUnitPrice(const CartLineEntity &line) const
{
    const std::optional<int> channelId = m_state.selectedChannelId ? m_state.selectedChannelId : line.channelId;
    const std::optional<ProductVariantEntity> variant = variantForLine(line);
    if (channelId && variant)
        return CartLineEntity::unitPriceFor(channelId, line.toppings, *variant);
    return productPriceFor(line.product, channelId);
}

// Reprices the lines and assigns them a new channel without touching m_state, so selectChannel can
// publish cart and channel in one step and openParkedOrder can use it on the lines of a parked
// order.
QList<CartLineEntity> MenuCubit::remapCartToChannel(const QList<CartLineEntity> &cart, int channelId) const
{
    QList<CartLineEntity> remapped;
    remapped.reserve(cart.size());
    for (const CartLineEntity &line : cart) {
        const MenuProductEntity &product = line.product;
        std::optional<ProductVariantEntity> variant = line.variant ? product.variantById(line.variant->id)
                                                                   : product.defaultVariant();
        // A variant that has left the product is kept from the line, so the line is not repriced
        // as a different variant.
        if (!variant && line.variant)
            variant = line.variant;

        // Misc items and overridden lines carry a price somebody typed, so it survives the channel
        // change. Other lines are priced afresh.
        double price = line.unitPrice;
        if (!m_state.isMiscCatalogProduct(product) && !line.priceOverridden) {
            // Not sold on the channel: the variant's base price, so the line can still be paid.
            price = variant ? CartLineEntity::unitPriceFor(channelId, line.toppings, *variant)
                            : productPriceFor(product, channelId);
        }

        std::optional<QString> slug;
        // The variant's slug is used only if the variant has a price on this channel; otherwise
        // the slug comes from the product or from the channel itself.
        if (variant && variant->channelPriceFor(channelId))
            slug = variant->channelSlugFor(channelId);
        else
            slug = slugForChannel(channelId, product);

        CartLinePatch patch{.unitPrice = price, .channelId = channelId};
        if (slug)
            patch.channelSlug = slug;
        if (variant)
            patch.variant = variant;
        remapped.append(line.copyWith(patch));
    }
    // Lines that differed before may have equal keys once they share a channel, so they are merged
    // here.
    return mergeEqualLines(remapped);
}

// While an order is being placed its cart is frozen: a line added now would be neither sent nor
// printed, and the success would wipe it.
void MenuCubit::selectChannel(std::optional<int> channelId)
{
    if (m_state.isCartBusy())
        return;
    // Deselecting leaves the cart lines as they are, with their prices and channel ids; there is
    // no channel to reprice them for.
    if (!channelId) {
        setState(m_state.copyWith({.clearSelectedChannelId = true}));
        return;
    }
    // Choosing the current channel again must not run the remap, which would reprice and merge
    // lines for no change.
    if (m_state.selectedChannelId == channelId)
        return;
    setState(m_state.copyWith({.cart = remapCartToChannel(m_state.cart, *channelId), .selectedChannelId = channelId}));
}

void MenuCubit::navigateToRoot()
{
    setState(m_state.copyWith({.clearCategoryNavigation = true, .clearSelectedCategoryId = true}));
}

// Cuts the path back to the tapped crumb. With path 3, 8, 12, index 1 leaves 3, 8; index -1 goes
// to the root; index 3 is past the end and does nothing. The chosen leaf is cleared because it
// belonged to the deeper level.
void MenuCubit::navigateToBreadcrumb(int index)
{
    if (index < 0) {
        navigateToRoot();
        return;
    }
    if (index >= m_state.categoryPath.size())
        return;
    setState(m_state.copyWith({.categoryPath = m_state.categoryPath.first(index + 1), .clearSelectedCategoryId = true}));
}

// A category with children opens and extends the path. One without children only becomes the
// selected filter, leaving the path where it is.
void MenuCubit::onCategoryTap(const MenuCategoryEntity &category)
{
    if (m_state.categoryTree().hasChildren(category.id))
        enterCategory(category.id);
    else
        selectLeafCategory(category.id);
}

void MenuCubit::enterCategory(int categoryId)
{
    QList<int> path = m_state.categoryPath;
    path.append(categoryId);
    setState(m_state.copyWith({.categoryPath = path, .clearSelectedCategoryId = true}));
}

void MenuCubit::selectLeafCategory(int categoryId)
{
    if (m_state.selectedCategoryId == categoryId)
        return;
    setState(m_state.copyWith({.selectedCategoryId = categoryId}));
}

void MenuCubit::setMenuQuery(const QString &text)
{
    setState(m_state.copyWith({.menuQuery = text.trimmed()}));
}

void MenuCubit::toggleFavoritesOnly()
{
    setState(m_state.copyWith({.favoritesOnly = !m_state.favoritesOnly}));
}

// Adds one unit. Misc items are turned away since they need a name and a price, which addMiscItem
// takes. Without a variant, defaultSellableVariant picks one, and a variant not available on the
// selected channel adds nothing.
void MenuCubit::addProduct(const MenuProductEntity &product, const std::optional<ProductVariantEntity> &variant,
                           const QList<SelectedToppingEntity> &toppings)
{
    if (m_state.isCartBusy())
        return;
    const std::optional<int> channelId = m_state.selectedChannelId;
    if (m_state.isMiscCatalogProduct(product) || !channelId)
        return;
    const std::optional<ProductVariantEntity> chosen = variant ? variant : defaultSellableVariant(product, channelId);
    if (!chosen || !chosen->isAvailableFor(channelId))
        return;

    std::optional<QString> slug = chosen->channelSlugFor(channelId);
    if (!slug)
        slug = slugForChannel(channelId, product);
    const double price = CartLineEntity::unitPriceFor(channelId, toppings, *chosen);
    CartLineEntity line{.product = product, .quantity = 1, .unitPrice = price, .channelId = channelId,
                        .channelSlug = slug, .variant = chosen, .toppings = toppings};

    QList<CartLineEntity> cart = m_state.cart;
    const qsizetype index = indexOfLine(line);
    if (index >= 0) {
        const CartLineEntity &existing = cart.at(index);
        // The existing line gains one unit and also takes the price, variant and toppings just
        // worked out, so an older copy of the product data in the cart does not linger.
        CartLinePatch patch{.quantity = existing.quantity + 1, .unitPrice = price, .channelId = channelId,
                            .variant = chosen, .toppings = toppings};
        if (slug)
            patch.channelSlug = slug;
        cart[index] = existing.copyWith(patch);
    } else {
        cart.append(line);
    }
    setState(m_state.copyWith({.cart = cart}));
}

// Resolves typed text to one product and adds it, or tells the caller what is still needed. A busy
// cart is reported as empty, the same as blank text. Misc text is recognised before the product
// search, because such an item cannot be added without its details.
AddProductSearchOutcome MenuCubit::addProductBySearch(const QString &text)
{
    if (m_state.isCartBusy())
        return {.result = AddProductSearchResult::empty};
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {.result = AddProductSearchResult::empty};
    const std::optional<int> channelId = m_state.selectedChannelId;
    if (!channelId)
        return {.result = AddProductSearchResult::noChannel};
    if (m_state.queryTargetsMiscItem(trimmed))
        return {.result = AddProductSearchResult::needsMiscDetails};

    const std::optional<CartProductMatch> match = m_state.resolveCartSearchProduct(trimmed);
    if (!match) {
        // Tells two failures apart: at least two suggestions mean the text is ambiguous, while one
        // or none is reported as not found.
        const bool several = m_state.cartSearchSuggestions(trimmed, 2).size() >= 2;
        return {.result = several ? AddProductSearchResult::ambiguous : AddProductSearchResult::notFound};
    }
    if (m_state.isMiscCatalogProduct(match->product)) {
        return {.result = m_state.miscItemProduct() ? AddProductSearchResult::needsMiscDetails
                                                    : AddProductSearchResult::notFound};
    }
    // Must come before addProduct, which would otherwise add the product with no toppings and
    // never ask for the options.
    if (match->product.needsConfiguration(channelId, match->variant))
        return {.result = AddProductSearchResult::needsOptions, .product = match->product, .variant = match->variant};
    addProduct(match->product, match->variant);
    return {.result = AddProductSearchResult::added};
}

void MenuCubit::addMiscItem(const QString &name, double price)
{
    if (m_state.isCartBusy())
        return;
    const std::optional<MenuProductEntity> misc = m_state.miscItemProduct();
    const std::optional<int> channelId = m_state.selectedChannelId;
    QString trimmed = name.trimmed();
    // Written as !(price > 0) so that NaN is refused along with zero and negative prices.
    if (!misc || !channelId || !(price > 0) || trimmed.isEmpty())
        return;
    // Cut before the line is built, so the lookup below uses the name as stored. The limit counts
    // UTF-16 units: a name of 300 becomes 255.
    if (trimmed.size() > miscNameLimit)
        trimmed.truncate(miscNameLimit);

    const CartLineEntity line{.product = *misc, .quantity = 1, .unitPrice = price, .channelId = channelId,
                              .channelSlug = slugForChannel(channelId, *misc), .displayName = trimmed,
                              .variant = misc->defaultVariant()};
    QList<CartLineEntity> cart = m_state.cart;
    const qsizetype index = indexOfLine(line);
    if (index >= 0)
        cart[index].quantity += 1;
    else
        cart.append(line);
    setState(m_state.copyWith({.cart = cart}));
}

void MenuCubit::increment(const CartLineEntity &line)
{
    if (m_state.isCartBusy())
        return;
    const QString key = line.configurationKey();
    QList<CartLineEntity> cart = m_state.cart;
    bool changed = false;
    for (CartLineEntity &entry : cart) {
        if (entry.configurationKey() == key) {
            entry.quantity += 1;
            changed = true;
        }
    }
    if (changed)
        setState(m_state.copyWith({.cart = cart}));
}

void MenuCubit::decrement(const CartLineEntity &line)
{
    if (m_state.isCartBusy())
        return;
    // The last unit removes the line, so a quantity never falls to zero by this path.
    if (line.quantity <= 1) {
        remove(line);
        return;
    }
    const QString key = line.configurationKey();
    QList<CartLineEntity> cart = m_state.cart;
    bool changed = false;
    for (CartLineEntity &entry : cart) {
        if (entry.configurationKey() == key) {
            entry.quantity -= 1;
            changed = true;
        }
    }
    if (changed)
        setState(m_state.copyWith({.cart = cart}));
}

void MenuCubit::remove(const CartLineEntity &line)
{
    if (m_state.isCartBusy())
        return;
    const QString key = line.configurationKey();
    QList<CartLineEntity> cart = m_state.cart;
    // removeIf returns how many lines went; with zero there is no state change to publish.
    const qsizetype removed = cart.removeIf([&key](const CartLineEntity &entry) { return entry.configurationKey() == key; });
    if (removed > 0)
        setState(m_state.copyWith({.cart = cart}));
}

// Needs a session with the override permission, a price above zero (NaN fails too) and a line
// still in the cart; otherwise it returns without an audit record.
void MenuCubit::overrideLinePrice(const CartLineEntity &line, double price)
{
    if (m_state.isCartBusy())
        return;
    if (!m_context.session || !m_context.session->hasPermission(Permissions::overridePrice) || !(price > 0))
        return;
    const qsizetype a = indexOfLine(line);
    if (a < 0)
        return;

    QList<CartLineEntity> cart = m_state.cart;
    const CartLineEntity &current = cart.at(a);
    CartLineEntity changed;
    // A misc line has no catalog price to depart from: the typed price is simply its price, so it
    // is never flagged as overridden.
    if (current.isMiscLine()) {
        changed = current.copyWith({.unitPrice = price, .priceOverridden = false});
    } else {
        const double catalogPrice = catalogUnitPrice(current);
        // A price typed back to the catalog price ends the override.
        if (std::abs(price - catalogPrice) <= 0.0001)
            changed = current.copyWith({.unitPrice = catalogPrice, .priceOverridden = false});
        else
            changed = current.copyWith({.unitPrice = price, .priceOverridden = true});
    }

    // Recorded before the merge check, so both ways out below leave a trace. The new price is read
    // from changed, which may be the catalog price instead of the typed one.
    AuditTrail::record(QStringLiteral("price override"),
                       QStringLiteral("product=") + AuditTrail::quoted(current.displayName.value_or(current.product.nameEn))
                           + QStringLiteral(" from=") + QString::number(current.unitPrice, 'f', 2)
                           + QStringLiteral(" to=") + QString::number(changed.unitPrice, 'f', 2));
    const QString key = changed.configurationKey();
    for (qsizetype b = 0; b < cart.size(); ++b) {
        if (b != a && cart.at(b).configurationKey() == key) {
            cart[b].quantity += changed.quantity;
            cart.removeAt(a);
            setState(m_state.copyWith({.cart = cart}));
            return;
        }
    }
    cart[a] = changed;
    setState(m_state.copyWith({.cart = cart}));
}

void MenuCubit::updateLineConfiguration(const CartLineEntity &line, const QList<SelectedToppingEntity> &toppings,
                                        const ProductVariantEntity &variant)
{
    if (m_state.isCartBusy())
        return;
    // Checked on the passed line before any lookup: misc items have no configuration to edit.
    if (m_state.isMiscCatalogProduct(line.product) || !line.canEditConfiguration())
        return;
    // Falls back to the line's own channel, so a line can still be reconfigured after the channel
    // was deselected.
    const std::optional<int> channelId = m_state.selectedChannelId ? m_state.selectedChannelId : line.channelId;
    if (!channelId || !variant.isAvailableFor(channelId))
        return;
    const qsizetype b = indexOfLine(line);
    if (b < 0)
        return;

    QList<CartLineEntity> cart = m_state.cart;
    std::optional<QString> slug = variant.channelSlugFor(channelId);
    if (!slug)
        slug = slugForChannel(channelId, line.product);
    // A new configuration gets its catalog price, which ends any earlier override.
    CartLinePatch patch{.unitPrice = CartLineEntity::unitPriceFor(channelId, toppings, variant),
                        .channelId = channelId,
                        .variant = variant,
                        .toppings = toppings,
                        .priceOverridden = false};
    if (slug)
        patch.channelSlug = slug;
    // Built from the line in the cart, not from the argument, so the quantity is the current one
    // even if the caller held an older copy.
    const CartLineEntity changed = cart.at(b).copyWith(patch);

    const QString key = changed.configurationKey();
    for (qsizetype d = 0; d < cart.size(); ++d) {
        if (d != b && cart.at(d).configurationKey() == key) {
            // Here the surviving line takes the new configuration whole, with both quantities: 2
            // already there and 3 edited give 5. It keeps its place at d, and the edited line is
            // removed afterwards so that d stays valid during the write.
            cart[d] = changed.copyWith({.quantity = cart.at(d).quantity + changed.quantity});
            cart.removeAt(b);
            setState(m_state.copyWith({.cart = cart}));
            return;
        }
    }
    cart[b] = changed;
    setState(m_state.copyWith({.cart = cart}));
}

// Brings one line up to date with a reloaded product. Quantity and override flag are kept.
CartLineEntity MenuCubit::refreshLine(const CartLineEntity &line, const MenuProductEntity &product,
                                      std::optional<int> channelId) const
{
    // Only product and variant are renewed for misc lines; repricing would replace the typed price
    // and lose what was agreed.
    if (line.isMiscLine() || m_state.isMiscCatalogProduct(line.product)) {
        CartLineEntity refreshed = line;
        refreshed.product = product;
        if (auto variant = product.defaultVariant())
            refreshed.variant = variant;
        return refreshed;
    }

    // Tries the same variant id, then the new product's default, then the old variant. Unlike
    // variantForLine, a vanished variant gives way to the default when there is one.
    std::optional<ProductVariantEntity> variant;
    if (!line.variant) {
        variant = product.defaultVariant();
    } else {
        variant = product.variantById(line.variant->id);
        if (!variant)
            variant = product.defaultVariant();
        if (!variant)
            variant = line.variant;
    }

    CartLineEntity refreshed = line;
    refreshed.product = product;
    if (variant)
        refreshed.variant = variant;
    // Without a channel or a variant nothing can be priced, so toppings, slug and price stay as
    // they were.
    if (!variant || !channelId)
        return refreshed;

    // Toppings are rebuilt before the price, which is computed from them. Those still offered take
    // their current data with the chosen quantity.
    QList<SelectedToppingEntity> toppings;
    toppings.reserve(line.toppings.size());
    for (const SelectedToppingEntity &topping : line.toppings) {
        if (const auto offered = variant->toppingById(topping.toppingId))
            toppings.append(SelectedToppingEntity::fromTopping(*offered, topping.quantity));
        else
            toppings.append(topping); // no longer offered: kept at the price it was chosen at
    }
    refreshed.toppings = toppings;
    if (const auto slug = variant->channelSlugFor(channelId))
        refreshed.channelSlug = slug;
    // An overridden price outlives a catalog refresh, though the toppings shown on the line are
    // renewed.
    if (!line.priceOverridden)
        refreshed.unitPrice = CartLineEntity::unitPriceFor(channelId, toppings, *variant);
    return refreshed;
}

QList<CartLineEntity> MenuCubit::cartWithUpdatedProducts(const QList<CartLineEntity> &cart,
                                                         const QList<MenuProductEntity> &products) const
{
    // Indexes products by id to avoid a search for each line. On duplicate ids the last wins: ids
    // 7, 9, 7 map 7 to index 2.
    QHash<int, qsizetype> positions;
    positions.reserve(products.size());
    for (qsizetype i = 0; i < products.size(); ++i)
        positions.insert(products.at(i).id, i);

    QList<CartLineEntity> refreshed;
    refreshed.reserve(cart.size());
    for (const CartLineEntity &line : cart) {
        const auto found = positions.constFind(line.product.id);
        // A product missing from the new list does not drop its line; the line is refreshed
        // against the product it already holds.
        const MenuProductEntity &product = found == positions.cend() ? line.product : products.at(*found);
        refreshed.append(refreshLine(line, product, m_state.selectedChannelId));
    }
    return refreshed;
}

void MenuCubit::setAppliedDiscount(const AppliedDiscount &discount)
{
    if (m_state.isCartBusy())
        return;
    // Applying the same discount again leaves no second audit entry, although the state is still
    // set.
    if (!(discount == m_state.appliedDiscount)) {
        const QString which = discount.discountId ? QStringLiteral(" id=%1").arg(*discount.discountId) : QStringLiteral(" typed");
        AuditTrail::record(discount.isNone() ? QStringLiteral("discount removed") : QStringLiteral("discount applied"),
                           QStringLiteral("value=") + discount.displayLabel() + which);
    }
    setState(m_state.copyWith({.appliedDiscount = discount}));
}

void MenuCubit::clearCart()
{
    if (m_state.isCartBusy())
        return;
    // Lines and discount go in one replacement, so the discount cannot carry over to the next
    // order.
    setState(m_state.copyWith({.cart = QList<CartLineEntity>{}, .appliedDiscount = AppliedDiscount{}}));
}
