#pragma once

#include "data/core/dto/json_readers.h"

#include <QString>

#include <optional>

// A text sent in Arabic and English: {"ar": "...", "en": "..."}.
struct LocalizedText
{
    std::optional<QString> ar;
    std::optional<QString> en;

    // A value that is not an object reads as both forms missing; a form that is not a string throws.
    static LocalizedText fromJson(const Json &value);

    QString arOrEmpty() const { return ar.value_or(QString()); }
    QString enOrEmpty() const { return en.value_or(QString()); }
    // The text in the given language, or the other language's text when that one is empty.
    QString resolve(const QString &languageCode) const;

    friend bool operator==(const LocalizedText &, const LocalizedText &) = default;
};
