#pragma once

#include "domain/pricing/applied_discount.h"

#include <QString>

#include <optional>

// A discount offered by the backend. `type` is compared case-insensitively with "percentage" and "fixed".
struct DiscountEntity
{
    int id = 0;
    QString name{};
    QString type{};
    double value = 0.0;
    QString titleAr{};
    QString titleEn{};
    QString descriptionAr{};
    QString descriptionEn{};

    bool isPercentage() const;
    bool isFixed() const;
    // Absent for a type this client does not know. The value is taken as sent, not clamped.
    std::optional<AppliedDiscount> toAppliedDiscount() const;
    // In `language`, else the other one, else a text built from type and value.
    QString localizedTitle(const QString &language) const;
    QString localizedDescription(const QString &language) const;
    // The value as an integer when whole, else its shortest decimal form (10, 12.5).
    QString formattedValue() const;

    friend bool operator==(const DiscountEntity &, const DiscountEntity &) = default;
};
