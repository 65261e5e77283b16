/*
 * Converts parked cart lines between domain entities, snapshot models and JSON. Saving goes from
 * fromEntity to toJson, and loading from fromJson to toEntity; a line hands its product and
 * variant to their own snapshot types, while toppings use two local helpers. The keys written by a
 * toJson must match those its fromJson reads, because an optional key that is misspelt quietly
 * turns into a default instead of failing. Only a few fields are required, and their absence
 * aborts the whole line.
 */
#include "data/models/cart_line_model.h"

#include "data/core/dto/json_values.h"
#include "domain/catalog/category_color.h"

namespace {

// Unwraps a value that has no sensible default. The key serves only the error message, so it must
// be the same one that was passed to the reader.
template<typename T>
T required(std::optional<T> value, const char *key)
{
    if (!value)
        throw DecodingException(QStringLiteral("Missing \"%1\"").arg(QString::fromUtf8(key)));
    return *value;
}

// A line keeps topping entities directly, without a model of their own, so this helper and
// cartToppingFromJson together define their stored form.
Json toppingToJson(const SelectedToppingEntity &topping)
{
    Json json = Json::object();
    json["topping_id"] = topping.toppingId;
    json["name_ar"] = JsonRead::fromString(topping.nameAr);
    json["name_en"] = JsonRead::fromString(topping.nameEn);
    json["unit_price"] = topping.unitPrice;
    json["quantity"] = topping.quantity;
    return json;
}

// Absent fields fall back one by one instead of rejecting the topping. An absent quantity counts
// as 1, so a stored topping with unit price 2.5 and no quantity is still charged once.
SelectedToppingEntity cartToppingFromJson(const Json &object)
{
    SelectedToppingEntity topping;
    topping.toppingId = JsonRead::integer(object, "topping_id").value_or(0);
    topping.nameAr = JsonRead::string(object, "name_ar").value_or(QString());
    topping.nameEn = JsonRead::string(object, "name_en").value_or(QString());
    topping.unitPrice = JsonRead::number(object, "unit_price").value_or(0.0);
    topping.quantity = JsonRead::integer(object, "quantity").value_or(1);
    return topping;
}

} // namespace

// The initialiser is positional, so its order must follow the member order in the struct. Swapping
// two neighbours of the same type, such as the Arabic and English names, would still compile.
ProductSnapshotModel ProductSnapshotModel::fromEntity(const MenuProductEntity &product)
{
    return ProductSnapshotModel{product.id,           product.nameAr,          product.nameEn,
                                product.descriptionAr, product.descriptionEn,  product.categoryId,
                                product.categoryLabelAr, product.categoryLabelEn, product.price,
                                product.imageUrl,     product.sku,             product.barcode,
                                product.defaultPrice, product.isFavorite,      product.taxRatePercentage};
}

// Rebuilds a product that the cart can use without looking it up in the catalog. Channel prices
// are not part of the snapshot, so none are set here.
MenuProductEntity ProductSnapshotModel::toEntity() const
{
    ProductVariantEntity variant;
    variant.id = id;
    variant.isDefault = true;
    variant.sku = sku;
    variant.barcode = barcode;
    variant.price = price;

    MenuProductEntity product;
    product.id = id;
    product.nameAr = nameAr;
    product.nameEn = nameEn;
    product.descriptionAr = descriptionAr;
    product.descriptionEn = descriptionEn;
    product.categoryId = categoryId;
    product.categoryLabelAr = categoryLabelAr;
    product.categoryLabelEn = categoryLabelEn;
    // The colour is not stored; it is derived again from the category id.
    product.color = categoryColorFromId(categoryId);
    product.price = variant.price;
    product.imageUrl = imageUrl;
    product.sku = variant.sku;
    product.barcode = variant.barcode;
    product.defaultPrice = defaultPrice;
    product.isFavorite = isFavorite;
    product.taxRatePercentage = taxRatePercentage;
    // The flag is false although the list below holds one entry, so it must not be read as a test
    // for an empty list.
    product.hasVariants = false;
    product.variants = {variant};
    return product;
}

// Absent optional values are written too, so the set of keys is the same for every product. A
// default price of 0 stays distinct from none, which is written as null.
Json ProductSnapshotModel::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["name_ar"] = JsonRead::fromString(nameAr);
    json["name_en"] = JsonRead::fromString(nameEn);
    json["desc_ar"] = JsonRead::fromString(descriptionAr);
    json["desc_en"] = JsonRead::fromString(descriptionEn);
    json["category_id"] = categoryId;
    json["category_label_ar"] = JsonRead::fromString(categoryLabelAr);
    json["category_label_en"] = JsonRead::fromString(categoryLabelEn);
    json["price"] = price;
    json["image_url"] = JsonRead::fromString(imageUrl);
    json["sku"] = JsonRead::optionalString(sku);
    json["barcode"] = JsonRead::optionalString(barcode);
    json["default_price"] = defaultPrice ? Json(*defaultPrice) : Json(nullptr);
    json["is_favorite"] = isFavorite;
    json["tax_rate_percentage"] = taxRatePercentage;
    return json;
}

// A product without id, category or price cannot be rebuilt, so these throw. Missing texts become
// empty, while sku, barcode and default price stay absent, keeping the difference between no code
// and an empty one.
ProductSnapshotModel ProductSnapshotModel::fromJson(const Json &object)
{
    ProductSnapshotModel product;
    product.id = required(JsonRead::integer(object, "id"), "id");
    product.nameAr = JsonRead::string(object, "name_ar").value_or(QString());
    product.nameEn = JsonRead::string(object, "name_en").value_or(QString());
    product.descriptionAr = JsonRead::string(object, "desc_ar").value_or(QString());
    product.descriptionEn = JsonRead::string(object, "desc_en").value_or(QString());
    product.categoryId = required(JsonRead::integer(object, "category_id"), "category_id");
    product.categoryLabelAr = JsonRead::string(object, "category_label_ar").value_or(QString());
    product.categoryLabelEn = JsonRead::string(object, "category_label_en").value_or(QString());
    product.price = required(JsonRead::number(object, "price"), "price");
    product.imageUrl = JsonRead::string(object, "image_url").value_or(QString());
    product.sku = JsonRead::string(object, "sku");
    product.barcode = JsonRead::string(object, "barcode");
    product.defaultPrice = JsonRead::number(object, "default_price");
    product.isFavorite = JsonRead::boolean(object, "is_favorite").value_or(false);
    product.taxRatePercentage = JsonRead::number(object, "tax_rate_percentage").value_or(0.0);
    return product;
}

// Positional like the product snapshot, so the order of values must follow the members declared in
// the struct.
VariantSnapshotModel VariantSnapshotModel::fromEntity(const ProductVariantEntity &variant)
{
    return VariantSnapshotModel{variant.id,  variant.nameAr,  variant.nameEn,   variant.isDefault,
                                variant.sku, variant.barcode, variant.imageUrl, variant.price};
}

ProductVariantEntity VariantSnapshotModel::toEntity() const
{
    ProductVariantEntity variant;
    variant.id = id;
    variant.nameAr = nameAr;
    variant.nameEn = nameEn;
    variant.isDefault = isDefault;
    variant.sku = sku;
    variant.barcode = barcode;
    variant.imageUrl = imageUrl;
    variant.price = price;
    return variant;
}

// Variant names and image are optional here, unlike the product's, and an absent one is written
// through optionalString so that it can be read back as absent.
Json VariantSnapshotModel::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["name_ar"] = JsonRead::optionalString(nameAr);
    json["name_en"] = JsonRead::optionalString(nameEn);
    json["is_default"] = isDefault;
    json["sku"] = JsonRead::optionalString(sku);
    json["barcode"] = JsonRead::optionalString(barcode);
    json["image_url"] = JsonRead::optionalString(imageUrl);
    json["price"] = price;
    return json;
}

// Nothing is required, in contrast to the product: a missing id or price reads as 0, and a missing
// default flag as false.
VariantSnapshotModel VariantSnapshotModel::fromJson(const Json &object)
{
    VariantSnapshotModel variant;
    variant.id = JsonRead::integer(object, "id").value_or(0);
    variant.nameAr = JsonRead::string(object, "name_ar");
    variant.nameEn = JsonRead::string(object, "name_en");
    variant.isDefault = JsonRead::boolean(object, "is_default").value_or(false);
    variant.sku = JsonRead::string(object, "sku");
    variant.barcode = JsonRead::string(object, "barcode");
    variant.imageUrl = JsonRead::string(object, "image_url");
    variant.price = JsonRead::number(object, "price").value_or(0.0);
    return variant;
}

// The unit price is copied on its own and not derived from the product, so a line whose price was
// overridden keeps it along with the flag.
CartLineModel CartLineModel::fromEntity(const CartLineEntity &line)
{
    CartLineModel model;
    model.product = ProductSnapshotModel::fromEntity(line.product);
    model.quantity = line.quantity;
    model.unitPrice = line.unitPrice;
    model.channelId = line.channelId;
    model.channelSlug = line.channelSlug;
    model.displayName = line.displayName;
    // A line without a chosen variant leaves the model's variant unset, and toJson then writes
    // null for it.
    if (line.variant)
        model.variant = VariantSnapshotModel::fromEntity(*line.variant);
    model.toppings = line.toppings;
    model.priceOverridden = line.priceOverridden;
    return model;
}

CartLineEntity CartLineModel::toEntity() const
{
    CartLineEntity line;
    line.product = product.toEntity();
    line.quantity = quantity;
    line.unitPrice = unitPrice;
    line.channelId = channelId;
    line.channelSlug = channelSlug;
    line.displayName = displayName;
    if (variant)
        line.variant = variant->toEntity();
    line.toppings = toppings;
    line.priceOverridden = priceOverridden;
    return line;
}

// The product is nested whole, so a parked line can be restored even if the catalog has changed
// since.
Json CartLineModel::toJson() const
{
    Json json = Json::object();
    json["quantity"] = quantity;
    json["unit_price"] = unitPrice;
    json["channel_id"] = channelId ? Json(*channelId) : Json(nullptr);
    json["channel_slug"] = JsonRead::optionalString(channelSlug);
    json["display_name"] = JsonRead::optionalString(displayName);
    json["variant"] = variant ? variant->toJson() : Json(nullptr);
    Json list = Json::array();
    for (const SelectedToppingEntity &topping : toppings)
        list.push_back(toppingToJson(topping));
    json["toppings"] = std::move(list);
    json["price_overridden"] = priceOverridden;
    json["product"] = product.toJson();
    return json;
}

// Reads the line's own fields around the nested snapshots. An exception from the product or
// variant reader passes straight through, so no half-read line is returned.
CartLineModel CartLineModel::fromJson(const Json &object)
{
    CartLineModel line;
    line.quantity = required(JsonRead::integer(object, "quantity"), "quantity");
    const Json *product = JsonRead::object(object, "product");
    if (!product)
        throw DecodingException(QStringLiteral("Missing \"product\""));
    line.product = ProductSnapshotModel::fromJson(*product);
    // The product must be read first, because its price is the fallback: with a product price of
    // 12.5 and no "unit_price", the line gets 12.5.
    line.unitPrice = JsonRead::number(object, "unit_price").value_or(line.product.price);
    line.channelId = JsonRead::integer(object, "channel_id");
    line.channelSlug = JsonRead::string(object, "channel_slug");
    line.displayName = JsonRead::string(object, "display_name");
    // A variant that is not an object and toppings that are not a list read as none.
    if (const Json &variant = JsonRead::at(object, "variant"); variant.is_object())
        line.variant = VariantSnapshotModel::fromJson(variant);
    if (const Json &toppings = JsonRead::at(object, "toppings"); toppings.is_array()) {
        for (const Json &topping : toppings) {
            // An entry that is not an object is skipped and the other toppings are kept in their
            // stored order.
            if (topping.is_object())
                line.toppings.append(cartToppingFromJson(topping));
        }
    }
    line.priceOverridden = JsonRead::boolean(object, "price_overridden").value_or(false);
    return line;
}
