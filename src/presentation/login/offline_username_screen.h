#pragma once

#include "presentation/auth/failure_alert_gate.h"

#include <QWidget>

class AppButton;
class AppNavigator;
class AuthTextField;
class OfflineSignInCubit;
class QLabel;
class QTimer;
struct OfflineSignInState;

// The page of "/offline-username", reached when the cashier went on without a connection: user name
// and password of a cashier who signed in online on this terminal before. Success opens "/home".
class OfflineUsernameScreen : public QWidget
{
    Q_OBJECT
public:
    // Takes `cubit` as its child. `navigator` null: the root navigator.
    explicit OfflineUsernameScreen(OfflineSignInCubit *cubit, AppNavigator *navigator = nullptr,
                                   QWidget *parent = nullptr);

    OfflineSignInCubit *cubit() const { return m_cubit; }
    void submit();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void onState(const OfflineSignInState &state);
    // The wait after too many failures: the notice, the disabled button, and their end.
    void refreshLock();

    OfflineSignInCubit *m_cubit;
    AppNavigator *m_navigator;
    QLabel *m_heading;
    QLabel *m_subtitle;
    AuthTextField *m_userName;
    AuthTextField *m_password;
    QLabel *m_lockNotice;
    AppButton *m_continueButton;
    QTimer *m_lockTimer;
    FailureAlertGate m_failureAlert;
};
