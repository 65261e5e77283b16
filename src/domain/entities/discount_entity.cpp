/*
 * Turns a backend discount into an applied one and into display text. Titles and descriptions use
 * the stored wording first, then English text built from the type and value, and finally the plain
 * name when the type is neither percentage nor fixed.
 */
#include "domain/entities/discount_entity.h"

#include "domain/catalog/bilingual.h"

#include <QLocale>

#include <cmath>

bool DiscountEntity::isPercentage() const
{
    return type.toLower() == u"percentage";
}

bool DiscountEntity::isFixed() const
{
    return type.toLower() == u"fixed";
}

std::optional<AppliedDiscount> DiscountEntity::toAppliedDiscount() const
{
    const std::optional<DiscountType> discountType = AppliedDiscount::typeFromApi(type);
    if (!discountType)
        return std::nullopt;
    return AppliedDiscount{*discountType, value, id};
}

QString DiscountEntity::formattedValue() const
{
    // Infinity equals its own truncation, so the finite check keeps it out of the whole-number
    // branch. Adding 0.0 turns negative zero into plain zero, which prints "0" and not "-0".
    if (std::isfinite(value) && value == std::trunc(value))
        return QString::number(value + 0.0, 'f', 0);
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString DiscountEntity::localizedTitle(const QString &language) const
{
    const QString &title = pickBilingual(titleAr, titleEn, language);
    if (!title.isEmpty())
        return title;
    // A percentage of 12.5 without a title reads "12.5% OFF", whatever the language.
    if (isPercentage())
        return QString(formattedValue() + u"% OFF");
    if (isFixed())
        return QString(u'$' + formattedValue() + u" Off");
    return name;
}

QString DiscountEntity::localizedDescription(const QString &language) const
{
    const QString &description = pickBilingual(descriptionAr, descriptionEn, language);
    if (!description.isEmpty())
        return description;
    if (isPercentage())
        return QString(u"Apply " + formattedValue() + u"% discount to this order");
    if (isFixed())
        return QString(u"Apply $" + formattedValue() + u" discount to this order");
    return name;
}
