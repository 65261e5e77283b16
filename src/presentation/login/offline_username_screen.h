#pragma once

#include <QWidget>

class AppButton;
class AuthTextField;
class QLabel;

// The page of "/offline-username", reached when the cashier went on without a connection: it
// collects a user name. Signing in offline is not possible yet, so "Continue" does nothing and the
// name is not kept.
class OfflineUsernameScreen : public QWidget
{
    Q_OBJECT
public:
    explicit OfflineUsernameScreen(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    QLabel *m_heading;
    QLabel *m_subtitle;
    AuthTextField *m_userName;
    AppButton *m_continueButton;
};
