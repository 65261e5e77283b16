#include "data/core/network/api_response_message_parser.h"

#include "data/core/dto/json_readers.h"

std::optional<QString> ApiResponseMessageParser::extractMessage(const QString &body)
{
    const QString trimmed = body.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // A JSON answer, or what is left of one, is never a message for the cashier; nor is a page. The
    // caller shows its own text then, and the body stays in the log.
    const bool looksLikeData = trimmed.startsWith(u'{') || trimmed.startsWith(u'[');
    if (!looksLikeData) {
        const bool shortLine = trimmed.size() <= maxPlainMessage && !trimmed.contains(u'\n') && !trimmed.contains(u'<');
        return shortLine ? std::optional<QString>(trimmed) : std::nullopt;
    }
    Json decoded;
    try {
        // The shared reader refuses bodies nested deep enough to overflow the stack.
        decoded = JsonRead::parse(trimmed.toUtf8());
    } catch (const DecodingException &) {
        return std::nullopt;
    }
    if (decoded.is_object()) {
        const Json &message = JsonRead::at(decoded, "message");
        if (message.is_string()) {
            const QString text = JsonRead::textForm(message).trimmed();
            if (!text.isEmpty())
                return text;
        }
    }
    return std::nullopt;
}
