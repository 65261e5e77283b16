/*
 * Keeps the interface locale as one of two bare language locales and announces changes by signal;
 * it loads no texts itself.
 */
#include "core/localization/locale_cubit.h"

#include "core/localization/app_language.h"

namespace {
QLocale localeForLanguage(const QString &code)
{
    return QLocale(code == u"ar" ? QLocale::Arabic : QLocale::English);
}
} // namespace

LocaleCubit::LocaleCubit(QObject *parent)
    : QObject(parent), m_state(localeForLanguage(AppLanguage::current()))
{
}

void LocaleCubit::toggle()
{
    const QString code = AppLanguage::canonicalLanguageCode(QLocale::languageToCode(m_state.language()));
    setState(localeForLanguage(code == u"ar" ? QStringLiteral("en") : QStringLiteral("ar")));
}

void LocaleCubit::setState(const QLocale &state)
{
    // Stored before the signal, so a slot that calls state() already sees the new locale.
    m_state = state;
    emit stateChanged(m_state);
}
