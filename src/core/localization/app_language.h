#pragma once

#include <QLocale>
#include <QString>

#include <functional>

// The current interface language, "ar" or "en". Also picks the form of bilingual backend data
// and the Accept-Language header.
class AppLanguage
{
public:
    // The recorded language, or the operating system's language normalised when none is recorded.
    static QString current();
    // Records the language of the locale the interface is shown in.
    static void sync(const QLocale &locale);
    static void sync(const QString &languageCode);

    // "ar" stays "ar"; every other code (after mapping deprecated codes) becomes "en". A country
    // part ("ar_JO", "ar-EG") is ignored.
    static QString normalize(const QString &languageCode);
    // The lower-case language part, deprecated ISO 639 codes in their current form: iw -> he, ...
    static QString canonicalLanguageCode(const QString &languageCode);

    // Seam: where the operating system's language code comes from. Tests replace it; an empty
    // function restores the real one. Also forgets the recorded value.
    static void setSystemLanguageSource(std::function<QString()> source);
};
