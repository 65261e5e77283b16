/*
 * Decides the interface language. A recorded choice wins; otherwise the system's language is asked
 * for on each call. Both ways pass through normalize, so current returns only "ar" or "en".
 */
#include "core/localization/app_language.h"

#include <QHash>

#include <optional>

namespace {
std::optional<QString> &recorded()
{
    static std::optional<QString> value;
    return value;
}

std::function<QString()> &systemSource()
{
    static std::function<QString()> source;
    return source;
}

QString systemLanguageCode()
{
    if (systemSource())
        return systemSource()();
    const QStringList ui = QLocale::system().uiLanguages();
    const QString name = ui.isEmpty() ? QLocale::system().name() : ui.first();
    // uiLanguages writes "ar-JO" and name() writes "ar_JO"; cutting at both signs gives "ar"
    // either way.
    return name.section(u'-', 0, 0).section(u'_', 0, 0);
}
} // namespace

QString AppLanguage::canonicalLanguageCode(const QString &languageCode)
{
    static const QHash<QString, QString> deprecated{
        {QStringLiteral("iw"), QStringLiteral("he")}, {QStringLiteral("in"), QStringLiteral("id")},
        {QStringLiteral("ji"), QStringLiteral("yi")}, {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")}, {QStringLiteral("sh"), QStringLiteral("sr")},
        {QStringLiteral("tl"), QStringLiteral("fil")},
    };
    // Operating systems report "ar_JO" or "ar-EG"; only the language part counts.
    const QString code = languageCode.trimmed().section(u'-', 0, 0).section(u'_', 0, 0).toLower();
    // The code serves as its own default, so one absent from the table comes back as it is:
    // "IW_il" gives "he", "fr-FR" gives "fr".
    return deprecated.value(code, code);
}

QString AppLanguage::normalize(const QString &languageCode)
{
    return canonicalLanguageCode(languageCode) == u"ar" ? QStringLiteral("ar") : QStringLiteral("en");
}

QString AppLanguage::current()
{
    if (recorded())
        return *recorded();
    return normalize(systemLanguageCode());
}

void AppLanguage::sync(const QString &languageCode)
{
    recorded() = normalize(languageCode);
}

void AppLanguage::sync(const QLocale &locale)
{
    sync(QLocale::languageToCode(locale.language()));
}

void AppLanguage::setSystemLanguageSource(std::function<QString()> source)
{
    systemSource() = std::move(source);
    // current looks at the recorded value first, so one left in place would hide the new source.
    recorded().reset();
}
