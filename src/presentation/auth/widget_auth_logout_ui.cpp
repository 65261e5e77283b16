/*
 * Carries out sign-out's questions and route change on a real screen. Screen and navigator are
 * held weakly, so either may be destroyed first; without a navigator the root one is used, looked
 * up at each call.
 */
#include "presentation/auth/widget_auth_logout_ui.h"

#include "core/localization/s.h"
#include "core/routing/app_navigator.h"
#include "core/widgets/dialog_result.h"
#include "presentation/auth/screen_shown.h"

WidgetAuthLogoutUi::WidgetAuthLogoutUi(QWidget *screen, AppNavigator *navigator)
    : AuthLogoutUi(screen), m_screen(screen), m_navigator(navigator)
{
}

AppNavigator *WidgetAuthLogoutUi::navigator() const
{
    return m_navigator ? m_navigator.data() : AppNavigator::root();
}

bool WidgetAuthLogoutUi::isShown() const
{
    return isScreenShown(m_screen, navigator());
}

QCoro::Task<bool> WidgetAuthLogoutUi::confirmLogout()
{
    const QPointer<WidgetAuthLogoutUi> self(this);
    QList<AppAlertAction> actions{AppAlertAction{S::logoutConfirm(), {}, true}};
    AppAlert *alert =
        m_dialogs.openAlert(m_screen, S::logoutTitle(), S::logoutMessage(), AppAlertType::warning, actions, true);
    const std::optional<int> code = co_await awaitDialogResult(alert);
    // If this object went away during the wait, m_dialogs deleted the alert and the answer is
    // false. Only the confirm action, index 0, answers true; Cancel doesn't.
    co_return self && code == AppAlert::resultForAction(0);
}

void WidgetAuthLogoutUi::removeAllAndOpen(QString route)
{
    if (AppNavigator *nav = navigator())
        nav->removeAllAndOpen(route);
}
