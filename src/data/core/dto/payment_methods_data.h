#pragma once

#include "data/core/dto/json_readers.h"
#include "domain/entities/payment_method_entity.h"

#include <QList>

struct PaymentMethodDto
{
    int id = 0;
    QString name;
    int sortOrder = 0;
    bool isActive = true;

    // Lenient numbers; a name or flag of another JSON type throws DecodingException.
    static PaymentMethodDto fromJson(const Json &object);
    PaymentMethodEntity toEntity() const { return {id, name, sortOrder, isActive}; }
};

// Data of GET "/payment-methods". Elements that are not objects are skipped.
struct PaymentMethodsData
{
    QList<PaymentMethodDto> paymentMethods;

    static PaymentMethodsData fromJson(const Json &object);
};
