/*
 * Puts the sign-in flow's requests on a real screen: a loading overlay, the branch dialog, the
 * failure alert and the route change. Overlay and dialogs hang on the window rather than on the
 * screen, so this object tracks them and removes them when it is destroyed. The calls that wait
 * for an answer check afterwards whether this object still exists.
 */
#include "presentation/auth/widget_post_auth_flow_ui.h"

#include "core/localization/s.h"
#include "core/routing/app_navigator.h"
#include "core/widgets/dialog_result.h"
#include "presentation/auth/loading_overlay.h"
#include "presentation/auth/screen_shown.h"
#include "presentation/auth/select_branch_dialog.h"

WidgetPostAuthFlowUi::WidgetPostAuthFlowUi(QWidget *screen, AppNavigator *navigator)
    : PostAuthFlowUi(screen), m_screen(screen), m_navigator(navigator)
{
}

WidgetPostAuthFlowUi::~WidgetPostAuthFlowUi()
{
    // The overlay belongs to the window: without this it would outlive a screen that went away.
    delete m_overlay.data();
}

AppNavigator *WidgetPostAuthFlowUi::navigator() const
{
    return m_navigator ? m_navigator.data() : AppNavigator::root();
}

bool WidgetPostAuthFlowUi::isShown() const
{
    return isScreenShown(m_screen, navigator());
}

void WidgetPostAuthFlowUi::showLoadingOverlay()
{
    // At most one overlay exists: a second show keeps the first, and a single hide then removes
    // it.
    if (m_overlay || !m_screen)
        return;
    m_overlay = new LoadingOverlay(m_screen->window());
    m_overlay->showOverWindow();
}

void WidgetPostAuthFlowUi::followSyncProgress(std::shared_ptr<const CatalogSyncProgress> progress)
{
    if (m_overlay)
        m_overlay->followProgress(std::move(progress));
}

void WidgetPostAuthFlowUi::hideLoadingOverlay()
{
    if (!m_overlay)
        return;
    m_overlay->hide();
    // Hidden at once but deleted later, from the event loop, so a hide called from within the
    // overlay's own handling doesn't destroy it mid-call. Clearing the pointer lets the next show
    // create a new one.
    m_overlay->deleteLater();
    m_overlay = nullptr;
}

bool WidgetPostAuthFlowUi::isLoadingOverlayShown() const
{
    return m_overlay && m_overlay->isVisible();
}

QCoro::Task<std::optional<int>> WidgetPostAuthFlowUi::chooseBranch(QList<AuthBranchEntity> branches)
{
    const QPointer<WidgetPostAuthFlowUi> self(this);
    auto *dialog = new SelectBranchDialog(std::move(branches), m_screen ? m_screen->window() : nullptr);
    // Tracked before the wait, so that losing the screen deletes the dialog and the coroutine
    // below can finish.
    m_dialogs.track(dialog);
    dialog->open();
    const std::optional<int> id = co_await SelectBranchDialog::answerOf(dialog);
    if (!self)
        co_return std::nullopt;
    co_return id;
}

QCoro::Task<bool> WidgetPostAuthFlowUi::showBranchFailure(QString message, bool retryOffered)
{
    const QPointer<WidgetPostAuthFlowUi> self(this);
    QList<AppAlertAction> actions{AppAlertAction{S::tryAgain(), {}, true}};
    AppAlert *alert = m_dialogs.openAlert(m_screen, S::selectBranchFailureTitle(), std::move(message),
                                          AppAlertType::error, actions, false);
    const std::optional<int> code = co_await awaitDialogResult(alert);
    // Without an offered retry the button still closes the alert, but the answer is false.
    co_return self && retryOffered && code == AppAlert::resultForAction(0);
}

void WidgetPostAuthFlowUi::replaceRoute(QString route, std::optional<DeviceRegistrationArgs> args)
{
    // An empty std::any tells the route that no arguments came with it.
    if (AppNavigator *nav = navigator())
        nav->replace(route, args ? std::any(*args) : std::any());
}
