#include "data/core/dto/sync_readers.h"

namespace SyncRead {

QString priceText(const Json &value)
{
    return value.is_null() ? QStringLiteral("0") : JsonRead::textForm(value);
}

std::optional<QString> trimmedText(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    const QString text = JsonRead::textForm(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<int> positiveId(const Json &value)
{
    // A real's text ("17.0") is no decimal integer, so reals never truncate into an id.
    if (value.is_number_float())
        return std::nullopt;
    const std::optional<int> id = JsonRead::lenientOptionalInt(value);
    if (!id || *id < 1)
        return std::nullopt;
    return id;
}

} // namespace SyncRead
