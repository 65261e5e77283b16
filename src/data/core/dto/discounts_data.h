#pragma once

#include "data/core/dto/json_readers.h"
#include "data/core/dto/localized_text.h"
#include "domain/entities/discount_entity.h"

#include <QList>

struct DiscountDto
{
    int id = 0;
    QString name;
    QString type;
    double value = 0.0;
    LocalizedText title;
    LocalizedText description;

    // Strict: a value of another JSON type throws DecodingException.
    static DiscountDto fromJson(const Json &object);
    DiscountEntity toEntity() const;
};

// Data of GET "/discounts". An element that is not an object throws DecodingException.
struct DiscountsData
{
    QList<DiscountDto> discounts;

    static DiscountsData fromJson(const Json &object);
};
