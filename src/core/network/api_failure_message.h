#pragma once

#include <QString>

#include <optional>

class ApiFailureMessage
{
public:
    // The backend's message trimmed when it has any text, else the screen's own fallback.
    static QString resolve(const std::optional<QString> &message, const QString &fallback);
};
