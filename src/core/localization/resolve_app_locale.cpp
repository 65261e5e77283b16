/*
 * Maps a requested locale to a supported one by language code alone, so its country is dropped:
 * Arabic of any country returns the list's plain Arabic entry.
 */
#include "core/localization/resolve_app_locale.h"

#include "core/localization/app_language.h"
#include "core/localization/app_localization_delegate.h"

namespace {
QString languageCode(const QLocale &locale)
{
    return AppLanguage::canonicalLanguageCode(QLocale::languageToCode(locale.language()));
}
} // namespace

QLocale resolveAppLocale(const std::optional<QLocale> &requested)
{
    const QList<QLocale> supported = AppLocalizationDelegate::supportedLocales();
    if (requested) {
        const QString wanted = languageCode(*requested);
        for (const QLocale &locale : supported) {
            if (languageCode(locale) == wanted)
                return locale;
        }
    }
    // first() needs a list that is not empty, which supportedLocales() provides.
    return supported.first();
}
