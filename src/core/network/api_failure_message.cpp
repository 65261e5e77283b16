/*
 * Chooses between a backend message and a fallback, treating an absent, empty or whitespace-only
 * message alike.
 */
#include "core/network/api_failure_message.h"

QString ApiFailureMessage::resolve(const std::optional<QString> &message, const QString &fallback)
{
    if (message) {
        const QString trimmed = message->trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return fallback;
}
