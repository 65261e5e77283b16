#pragma once

#include "presentation/auth/post_auth_flow_ui.h"
#include "presentation/auth/screen_dialogs.h"

#include <QPointer>

class AppNavigator;
class LoadingOverlay;
class QWidget;

// The sign-in flow's view of a login or registration screen: the loading overlay over its window,
// the branch dialog, the branch failure alert and the route change. Made a child of the screen, so
// it goes with it; whatever it still has open (overlay, dialog, alert) then goes too.
class WidgetPostAuthFlowUi : public PostAuthFlowUi
{
public:
    // `navigator` null: the root navigator.
    explicit WidgetPostAuthFlowUi(QWidget *screen, AppNavigator *navigator = nullptr);
    ~WidgetPostAuthFlowUi() override;

    bool isShown() const override;
    void showLoadingOverlay() override;
    void hideLoadingOverlay() override;
    void followSyncProgress(std::shared_ptr<const CatalogSyncProgress> progress) override;
    QCoro::Task<std::optional<int>> chooseBranch(QList<AuthBranchEntity> branches) override;
    QCoro::Task<bool> showBranchFailure(QString message, bool retryOffered) override;
    void replaceRoute(QString route, std::optional<DeviceRegistrationArgs> args) override;

    bool isLoadingOverlayShown() const;

private:
    AppNavigator *navigator() const;

    QPointer<QWidget> m_screen;
    QPointer<AppNavigator> m_navigator;
    QPointer<LoadingOverlay> m_overlay;
    ScreenDialogs m_dialogs;
};
