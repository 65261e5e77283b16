/*
 * Limits the interface to English and Arabic, accepting any country variant because only the
 * language code is compared, and passes loading to S without checking support first.
 */
#include "core/localization/app_localization_delegate.h"

#include "core/localization/app_language.h"
#include "core/localization/s.h"

QList<QLocale> AppLocalizationDelegate::supportedLocales()
{
    return {QLocale(QLocale::English), QLocale(QLocale::Arabic)};
}

bool AppLocalizationDelegate::isSupported(const QLocale &locale) const
{
    const QString code = AppLanguage::canonicalLanguageCode(QLocale::languageToCode(locale.language()));
    return code == u"en" || code == u"ar";
}

void AppLocalizationDelegate::load(const QLocale &locale) const
{
    S::load(locale);
}
