#pragma once

#include "presentation/auth/auth_logout_ui.h"
#include "presentation/auth/screen_dialogs.h"

#include <QPointer>

class AppNavigator;
class QWidget;

// Sign-out's view of the screen it was started on: the "Log out?" alert over its window and the
// route change. Made a child of the screen; an alert still open when the screen goes goes with it
// (the sign-out then stops, as if declined).
//
//     auto *ui = new WidgetAuthLogoutUi(this);            // once, in the screen
//     AuthLogoutHandler(auth, session).confirmAndLogout(ui); // on the logout button; never throws
class WidgetAuthLogoutUi : public AuthLogoutUi
{
public:
    // `navigator` null: the root navigator.
    explicit WidgetAuthLogoutUi(QWidget *screen, AppNavigator *navigator = nullptr);

    bool isShown() const override;
    QCoro::Task<bool> confirmLogout() override;
    void removeAllAndOpen(QString route) override;

private:
    AppNavigator *navigator() const;

    QPointer<QWidget> m_screen;
    QPointer<AppNavigator> m_navigator;
    ScreenDialogs m_dialogs;
};
