/*
 * Carries one payment method as a plain value compared field by field.
 */
#pragma once

#include <QString>

struct PaymentMethodEntity
{
    int id = 0;
    QString name;
    int sortOrder = 0;
    bool isActive = false;

    friend bool operator==(const PaymentMethodEntity &, const PaymentMethodEntity &) = default;
};
