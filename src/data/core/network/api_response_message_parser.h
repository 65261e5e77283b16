#pragma once

#include <QString>

#include <optional>

class ApiResponseMessageParser
{
public:
    // The "message" of a JSON object body when it has text; a body that is one short line of plain
    // text (a proxy's "Service unavailable"), trimmed; none otherwise (an empty body, JSON without a
    // message, a cut answer, a page).
    static std::optional<QString> extractMessage(const QString &body);
    static constexpr qsizetype maxPlainMessage = 200;
};
