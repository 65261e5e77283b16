#pragma once

#include "presentation/auth/failure_alert_gate.h"
#include "presentation/auth/post_auth_flow_handler.h"

#include <QWidget>

class AppButton;
class AppNavigator;
class AuthPageFrame;
class AuthTextField;
class DeviceRegistrationCubit;
class NoInternetHandler;
class QLabel;
class WidgetPostAuthFlowUi;
struct DeviceRegistrationState;

// The page of "/device-registration": names this terminal for the branch chosen after the login,
// then hands back to the sign-in flow, which completes it.
class DeviceRegistrationScreen : public QWidget
{
    Q_OBJECT
public:
    // Takes `cubit` as its child. `navigator` null: the root navigator.
    DeviceRegistrationScreen(DeviceRegistrationCubit *cubit, PostAuthFlowHandler flow, NoInternetHandler &noInternet,
                             AppNavigator *navigator = nullptr, QWidget *parent = nullptr);

    DeviceRegistrationCubit *cubit() const { return m_cubit; }
    // Handed on to the sign-in step with the registered login.
    void setOfflineCredential(std::optional<OfflineCredential> credential) { m_offlineCredential = std::move(credential); }
    WidgetPostAuthFlowUi *flowUi() const { return m_flowUi; }

    // Sends the field's current text.
    void submit();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void takeKeyboard();
    void onState(const DeviceRegistrationState &state);

    DeviceRegistrationCubit *m_cubit;
    PostAuthFlowHandler m_flow;
    std::optional<OfflineCredential> m_offlineCredential;
    NoInternetHandler &m_noInternet;
    AuthPageFrame *m_frame;
    QLabel *m_heading;
    QLabel *m_subtitle;
    AuthTextField *m_deviceName;
    AppButton *m_registerButton;
    WidgetPostAuthFlowUi *m_flowUi;
    FailureAlertGate m_failureAlert;
};
