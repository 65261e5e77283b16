/*
 * Converts the pricing mode to and from text; what taxPricingModeName writes, parseTaxPricingMode
 * reads back as the same mode.
 */
#include "domain/pricing/tax_pricing_mode.h"

TaxPricingMode parseTaxPricingMode(const std::optional<QString> &text)
{
    return text && text->toLower() == u"inclusive" ? TaxPricingMode::inclusive : TaxPricingMode::exclusive;
}

QString taxPricingModeName(TaxPricingMode mode)
{
    return mode == TaxPricingMode::inclusive ? QStringLiteral("inclusive") : QStringLiteral("exclusive");
}
