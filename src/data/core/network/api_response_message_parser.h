#pragma once

#include <QString>

#include <optional>

class ApiResponseMessageParser
{
public:
    // The "message" of a JSON object body when it has text, else the whole body trimmed; none for
    // an empty body.
    static std::optional<QString> extractMessage(const QString &body);
};
