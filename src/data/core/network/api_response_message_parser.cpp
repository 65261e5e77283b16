#include "data/core/network/api_response_message_parser.h"

#include "data/core/dto/json_readers.h"

std::optional<QString> ApiResponseMessageParser::extractMessage(const QString &body)
{
    const QString trimmed = body.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const Json decoded = Json::parse(trimmed.toStdString(), nullptr, false);
    if (decoded.is_object()) {
        const Json &message = JsonRead::at(decoded, "message");
        if (message.is_string()) {
            const QString text = JsonRead::textForm(message).trimmed();
            if (!text.isEmpty())
                return text;
        }
    }
    return trimmed;
}
