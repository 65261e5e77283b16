/*
 * Splits a decoded body into its envelope, checking the types of the flag and message but leaving
 * data and meta unread for mapData() to interpret later. A body without "success" counts as
 * failed, so requireData() throws for it.
 */
#include "data/core/dto/base_api_response.h"

BaseApiResponse<Json> readEnvelope(Json body)
{
    if (!body.is_object())
        throw DecodingException(QStringLiteral("The response body is not a JSON object"));
    BaseApiResponse<Json> response;
    response.success = JsonRead::boolean(body, "success").value_or(false);
    response.message = JsonRead::string(body, "message");
    // Moved out: a catalog answer can be large.
    const auto take = [&body](const char *key) -> std::optional<Json> {
        const auto it = body.find(key);
        if (it == body.end() || !it->is_object())
            return std::nullopt;
        return std::move(*it);
    };
    response.data = take("data");
    response.meta = take("meta");
    return response;
}
