#pragma once

#include "data/core/dto/json_readers.h"

#include <QString>

#include <optional>

// Value rules the catalog sync answer uses beyond the shared readers.
namespace SyncRead {

// The text form of a price value; "0" when it is missing or null.
QString priceText(const Json &value);
// A string, trimmed; none when the value is no string or is blank.
std::optional<QString> trimmedText(const Json &value);
// An integer taken as it is, anything but a real parsed from its text as a decimal integer; none
// when that fails or the result is below 1.
std::optional<int> positiveId(const Json &value);

} // namespace SyncRead
