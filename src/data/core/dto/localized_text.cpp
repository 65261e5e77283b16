/*
 * Reads the two language forms and picks one for display, treating missing and empty alike.
 */
#include "data/core/dto/localized_text.h"

LocalizedText LocalizedText::fromJson(const Json &value)
{
    if (!value.is_object())
        return {};
    return {JsonRead::string(value, "ar"), JsonRead::string(value, "en")};
}

QString LocalizedText::resolve(const QString &languageCode) const
{
    const QString arabic = arOrEmpty();
    const QString english = enOrEmpty();
    // Only exactly "ar" prefers Arabic; "ar-EG" takes the English branch.
    if (languageCode == u"ar")
        return arabic.isEmpty() ? english : arabic;
    return english.isEmpty() ? arabic : english;
}
