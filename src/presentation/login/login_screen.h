#pragma once

#include "presentation/auth/failure_alert_gate.h"
#include "presentation/auth/post_auth_flow_handler.h"

#include <QPointer>
#include <QWidget>

class AppButton;
class AppNavigator;
class AuthPageFrame;
class AuthTextField;
class LoginCubit;
class NoInternetHandler;
class QLabel;
class WidgetPostAuthFlowUi;
struct LoginState;

// The page of "/login": company code, user name and password. A successful login goes on to the
// sign-in flow (registration or straight to "/home").
class LoginScreen : public QWidget
{
    Q_OBJECT
public:
    // Takes `cubit` as its child. `navigator` null: the root navigator.
    LoginScreen(LoginCubit *cubit, PostAuthFlowHandler flow, NoInternetHandler &noInternet,
                AppNavigator *navigator = nullptr, QWidget *parent = nullptr);

    LoginCubit *cubit() const { return m_cubit; }
    WidgetPostAuthFlowUi *flowUi() const { return m_flowUi; }
    AuthPageFrame *frame() const { return m_frame; }

    // Sends the fields' current texts.
    void submit();
    // Fills company code and user name and puts the cursor in the password field.
    void prefill(const QString &companyCode, const QString &username);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void onState(const LoginState &state);

    LoginCubit *m_cubit;
    PostAuthFlowHandler m_flow;
    NoInternetHandler &m_noInternet;
    AuthPageFrame *m_frame;
    QLabel *m_heading;
    QLabel *m_subtitle;
    AuthTextField *m_companyCode;
    AuthTextField *m_userName;
    AuthTextField *m_password;
    AppButton *m_loginButton;
    WidgetPostAuthFlowUi *m_flowUi;
    FailureAlertGate m_failureAlert;
    bool m_prefilled = false;
};
