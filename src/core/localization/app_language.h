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

    // "ar" stays "ar"; every other code (after mapping deprecated codes) becomes "en".
    static QString normalize(const QString &languageCode);
    // Deprecated ISO 639 codes to their current form: iw -> he, in -> id, ...
    static QString canonicalLanguageCode(const QString &languageCode);

    // Seam: where the operating system's language code comes from. Tests replace it; an empty
    // function restores the real one. Also forgets the recorded value.
    static void setSystemLanguageSource(std::function<QString()> source);
};
