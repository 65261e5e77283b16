/*
 * Switches the whole application to a resolved locale, at construction and again on each
 * LocaleCubit change. Texts and direction are set before the windows are told, so widgets re-read
 * finished state.
 */
#include "core/app_shell/app_locale_scope.h"

#include "core/localization/app_language.h"
#include "core/localization/app_localization_delegate.h"
#include "core/localization/locale_cubit.h"
#include "core/localization/resolve_app_locale.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QWidget>

AppLocaleScope::AppLocaleScope(LocaleCubit &cubit, QObject *parent) : QObject(parent)
{
    connect(&cubit, &LocaleCubit::stateChanged, this, &AppLocaleScope::apply);
    // Applies the current locale at once instead of waiting for a change.
    apply(cubit.state());
}

void AppLocaleScope::apply(const QLocale &requested)
{
    m_locale = resolveAppLocale(requested);
    AppLocalizationDelegate().load(m_locale);
    AppLanguage::sync(m_locale);

    // The old translator goes first. If no catalogue loads next, the flag stays false and there is
    // nothing to remove later.
    if (m_toolkitTextsInstalled) {
        QCoreApplication::removeTranslator(&m_toolkitTexts);
        m_toolkitTextsInstalled = false;
    }
    // The toolkit's own texts (context menus of text fields, ...); English needs none.
    if (m_locale.language() != QLocale::English
        && m_toolkitTexts.load(m_locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        m_toolkitTextsInstalled = QCoreApplication::installTranslator(&m_toolkitTexts);

    QGuiApplication::setLayoutDirection(m_locale.textDirection());
    // Every widget re-reads its texts now, not when the posted events arrive.
    const QWidgetList windows = QApplication::topLevelWidgets();
    // Top-level windows suffice, because QWidget passes LanguageChange on to its children.
    for (QWidget *window : windows) {
        QEvent event(QEvent::LanguageChange);
        QCoreApplication::sendEvent(window, &event);
    }
}
