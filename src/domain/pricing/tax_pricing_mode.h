#pragma once

#include <QString>

#include <optional>

// Whether catalog prices exclude tax (tax is added) or include it.
enum class TaxPricingMode { exclusive, inclusive };

// "inclusive" in any letter case is inclusive; anything else, or no text, is exclusive.
TaxPricingMode parseTaxPricingMode(const std::optional<QString> &text);
// The stored form: "inclusive" or "exclusive".
QString taxPricingModeName(TaxPricingMode mode);
