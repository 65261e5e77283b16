/*
 * Shows the form for signing in without a connection and turns the cubit's states into what the
 * cashier sees. submit hands the typed values to the cubit, and the answer comes back through
 * onState, which drives the button, opens home or shows an alert. The lockout itself lives in the
 * cubit: refreshLock only asks how many seconds are left, and a timer repeats the question until
 * the answer is 0.
 */
#include "presentation/login/offline_username_screen.h"

#include "core/localization/s.h"
#include "core/routing/app_navigator.h"
#include "core/routing/app_routes.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_logo.h"
#include "presentation/auth/auth_form_header.h"
#include "presentation/auth/auth_page_frame.h"
#include "presentation/auth/auth_text_field.h"
#include "presentation/login/offline_sign_in_cubit.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

OfflineUsernameScreen::OfflineUsernameScreen(OfflineSignInCubit *cubit, AppNavigator *navigator, QWidget *parent)
    : QWidget(parent),
      m_cubit(cubit),
      m_navigator(navigator),
      m_heading(AuthFormHeader::heading(QStringLiteral("offlineUsernameHeading"))),
      m_subtitle(AuthFormHeader::subtitle(QStringLiteral("offlineUsernameSubtitle"))),
      m_userName(new AuthTextField(QStringLiteral("offlineUsernameUserName"), AuthTextField::Kind::text)),
      m_password(new AuthTextField(QStringLiteral("offlineUsernamePassword"), AuthTextField::Kind::password)),
      m_lockNotice(new QLabel),
      m_continueButton(new AppButton({}, [this] { submit(); }, AppButtonVariant::primary, 48)),
      m_lockTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("offlineUsernameScreen"));
    // The screen now owns the cubit and deletes it with itself; a sign-in still waiting at that
    // moment drops its result.
    m_cubit->setParent(this);
    m_continueButton->setObjectName(QStringLiteral("offlineUsernameButton"));
    m_lockNotice->setObjectName(QStringLiteral("offlineSignInLockNotice"));
    m_lockNotice->setWordWrap(true);
    m_lockNotice->setStyleSheet(QStringLiteral("color: #C62828;"));
    m_lockNotice->hide();
    auto *frame = new AuthPageFrame(this);

    QVBoxLayout *form = frame->formLayout();
    auto *logo = new AppLogo(84);
    logo->setObjectName(QStringLiteral("offlineUsernameLogo"));
    form->addWidget(logo, 0, Qt::AlignLeading);
    form->addSpacing(24);
    form->addWidget(m_heading);
    form->addSpacing(8);
    form->addWidget(m_subtitle);
    form->addSpacing(32);
    form->addWidget(m_userName);
    form->addSpacing(20);
    form->addWidget(m_password);
    form->addSpacing(16);
    form->addWidget(m_lockNotice);
    form->addSpacing(16);
    form->addWidget(m_continueButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);

    // Four looks a second keep the countdown current and free the button at most about a quarter
    // of a second late. Each look asks the cubit's clock, so late ticks add no error.
    m_lockTimer->setInterval(250);
    connect(m_lockTimer, &QTimer::timeout, this, &OfflineUsernameScreen::refreshLock);
    connect(m_userName->edit(), &QLineEdit::returnPressed, this, [this] { m_password->edit()->setFocus(); });
    connect(m_password->edit(), &QLineEdit::returnPressed, this, &OfflineUsernameScreen::submit);
    connect(m_cubit, &OfflineSignInCubit::stateChanged, this, &OfflineUsernameScreen::onState);
    setFocusProxy(m_userName->edit());
    // Comes last because it fills the texts left empty above and calls refreshLock, which needs
    // the timer and also picks up a lock the cubit already has.
    retranslate();
}

void OfflineUsernameScreen::submit()
{
    // Return in the password field gets here even while the button is disabled, so both conditions
    // are tested again.
    if (m_cubit->state().status == RequestStatus::loading || m_cubit->secondsLocked() > 0)
        return;
    // Copied before the field is cleared; reading it afterwards would send an empty password.
    const QString password = m_password->text();
    // The password does not stay in the field once it has been tried.
    m_password->edit()->clear();
    // The returned task is not kept: QCoro starts the coroutine at once and lets it run on without
    // the task object.
    m_cubit->signIn(m_userName->text(), password); // never throws
}

void OfflineUsernameScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The cashier can type at once.
    const QWidget *focused = window()->focusWidget();
    // Focus already inside the screen, such as in the password field, stays there when the page is
    // shown again.
    if (!focused || !isAncestorOf(focused))
        m_userName->edit()->setFocus();
}

void OfflineUsernameScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void OfflineUsernameScreen::retranslate()
{
    m_heading->setText(S::offlineUsernameTitle());
    m_subtitle->setText(S::offlineSignInSubtitle());
    m_userName->setTexts(S::loginUserNameLabel(), S::loginUserNameHint());
    m_password->setTexts(S::loginPasswordLabel(), S::loginPasswordHint());
    m_continueButton->setLabel(S::offlineUsernameButton());
    // The lock notice is translated too, and its text is set nowhere else.
    refreshLock();
}

void OfflineUsernameScreen::refreshLock()
{
    const int seconds = m_cubit->secondsLocked();
    m_lockNotice->setVisible(seconds > 0);
    m_continueButton->setEnabled(seconds == 0);
    if (seconds > 0) {
        m_lockNotice->setText(S::offlineSignInLocked(QString::number(seconds)));
        // Starting a running timer would restart its interval, so it is left alone.
        if (!m_lockTimer->isActive())
            m_lockTimer->start();
    } else {
        m_lockTimer->stop();
    }
}

void OfflineUsernameScreen::onState(const OfflineSignInState &state)
{
    m_continueButton->setLoading(state.status == RequestStatus::loading);
    // Runs for every state, before the returns below. The fifth wrong password therefore brings
    // both the notice and the wrong-credentials alert.
    refreshLock();
    if (state.status == RequestStatus::success) {
        AppNavigator *navigator = m_navigator ? m_navigator : AppNavigator::root();
        if (navigator)
            navigator->replace(AppRoutes::home);
        return;
    }
    // The initial and loading states have nothing to report.
    if (state.status != RequestStatus::failure)
        return;
    QString message;
    switch (state.refusal) {
    case OfflineSignInRefusal::validation:
        message = S::loginValidationMessage();
        break;
    case OfflineSignInRefusal::wrongCredentials:
        message = S::offlineSignInWrongCredentials();
        break;
    case OfflineSignInRefusal::otherCompany:
        message = S::offlineSignInOtherCompany();
        break;
    case OfflineSignInRefusal::expired:
        message = S::offlineSignInExpired(QString::number(m_cubit->maxAgeDays()));
        break;
    case OfflineSignInRefusal::locked:
        // The notice under the fields says it, and counts down.
        return;
    case OfflineSignInRefusal::failure:
    case OfflineSignInRefusal::none:
        message = S::loginFailureMessage();
        break;
    }
    m_failureAlert.show(this, S::offlineSignInFailureTitle(), message, AppAlertAction{S::alertOk(), {}, true});
}
