#include "data/core/network/api_response_message_parser.h"

#include "data/core/dto/json_readers.h"

std::optional<QString> ApiResponseMessageParser::extractMessage(const QString &body)
{
    const QString trimmed = body.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    Json decoded;
    try {
        // The shared reader refuses bodies nested deep enough to overflow the stack.
        decoded = JsonRead::parse(trimmed.toUtf8());
    } catch (const DecodingException &) {
        return trimmed;
    }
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
