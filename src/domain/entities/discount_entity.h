#pragma once

#include <QString>

// A discount offered by the backend. `type` is compared case-insensitively with "percentage" and "fixed".
struct DiscountEntity
{
    int id = 0;
    QString name;
    QString type;
    double value = 0.0;
    QString titleAr;
    QString titleEn;
    QString descriptionAr;
    QString descriptionEn;

    friend bool operator==(const DiscountEntity &, const DiscountEntity &) = default;
};
