/*
 * Reads the discount list and converts its elements for the domain. fromJson() keeps each title
 * and description as a LocalizedText; toEntity() then flattens both into separate Arabic and
 * English texts.
 */
#include "data/core/dto/discounts_data.h"

DiscountDto DiscountDto::fromJson(const Json &object)
{
    DiscountDto discount;
    discount.id = JsonRead::integer(object, "id").value_or(0);
    discount.name = JsonRead::string(object, "name").value_or(QString());
    // Kept as received, without a check against known kinds, so code that uses the type has to
    // cope with unfamiliar or empty text.
    discount.type = JsonRead::string(object, "type").value_or(QString());
    discount.value = JsonRead::number(object, "value").value_or(0.0);
    // The raw value is handed over, whatever its type, because LocalizedText does its own reading.
    discount.title = LocalizedText::fromJson(JsonRead::at(object, "title"));
    discount.description = LocalizedText::fromJson(JsonRead::at(object, "description"));
    return discount;
}

DiscountEntity DiscountDto::toEntity() const
{
    DiscountEntity entity;
    entity.id = id;
    entity.name = name;
    entity.type = type;
    entity.value = value;
    entity.titleAr = title.arOrEmpty();
    entity.titleEn = title.enOrEmpty();
    entity.descriptionAr = description.arOrEmpty();
    entity.descriptionEn = description.enOrEmpty();
    return entity;
}

DiscountsData DiscountsData::fromJson(const Json &object)
{
    DiscountsData data;
    if (const Json *list = JsonRead::array(object, "discounts")) {
        for (const Json &element : *list) {
            // One bad element fails the answer instead of being skipped, so a shortened list is
            // not taken for the full one.
            if (!element.is_object())
                throw DecodingException(QStringLiteral("Expected an object in \"discounts\""));
            data.discounts.append(DiscountDto::fromJson(element));
        }
    }
    return data;
}
