/*
 * Shows the login form and turns the cubit's states into what the cashier sees. Input flows one
 * way: submit() hands the field texts to the cubit, and the outcome comes back through onState(),
 * which drives the button, the alert, the no-internet handling or the post-login flow. The screen
 * owns the cubit, so both end together.
 */
#include "presentation/login/login_screen.h"

#include "core/app_shell/no_internet_handler.h"
#include "core/localization/s.h"
#include "core/network/api_failure_message.h"
#include "core/widgets/app_button.h"
#include "presentation/auth/auth_form_header.h"
#include "presentation/auth/auth_page_frame.h"
#include "presentation/auth/auth_text_field.h"
#include "presentation/auth/validation_marker.h"
#include "presentation/auth/widget_post_auth_flow_ui.h"
#include "presentation/login/login_cubit.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

LoginScreen::LoginScreen(LoginCubit *cubit, PostAuthFlowHandler flow, NoInternetHandler &noInternet,
                         AppNavigator *navigator, QWidget *parent)
    : QWidget(parent),
      m_cubit(cubit),
      m_flow(flow),
      m_noInternet(noInternet),
      m_frame(new AuthPageFrame(this)),
      m_heading(AuthFormHeader::heading(QStringLiteral("loginHeading"))),
      m_subtitle(AuthFormHeader::subtitle(QStringLiteral("loginSubtitle"))),
      m_companyCode(new AuthTextField(QStringLiteral("loginCompanyCode"), AuthTextField::Kind::text)),
      m_userName(new AuthTextField(QStringLiteral("loginUserName"), AuthTextField::Kind::text)),
      m_password(new AuthTextField(QStringLiteral("loginPassword"), AuthTextField::Kind::password)),
      m_loginButton(new AppButton({}, [this] { submit(); }, AppButtonVariant::primary, 48)),
      m_flowUi(new WidgetPostAuthFlowUi(this, navigator))
{
    setObjectName(QStringLiteral("loginScreen"));
    // Destroying the screen now destroys the cubit too; a login still waiting then finds its guard
    // null and stops.
    m_cubit->setParent(this);
    m_loginButton->setObjectName(QStringLiteral("loginButton"));

    QVBoxLayout *form = m_frame->formLayout();
    form->addWidget(m_heading);
    form->addSpacing(8);
    form->addWidget(m_subtitle);
    form->addSpacing(32);
    form->addWidget(m_companyCode);
    form->addSpacing(20);
    form->addWidget(m_userName);
    form->addSpacing(20);
    form->addWidget(m_password);
    form->addSpacing(32);
    form->addWidget(m_loginButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);

    // Enter walks down the form, and only in the password field does it submit.
    connect(m_companyCode->edit(), &QLineEdit::returnPressed, this, [this] { m_userName->edit()->setFocus(); });
    connect(m_userName->edit(), &QLineEdit::returnPressed, this, [this] { m_password->edit()->setFocus(); });
    connect(m_password->edit(), &QLineEdit::returnPressed, this, &LoginScreen::submit);
    connect(m_cubit, &LoginCubit::stateChanged, this, &LoginScreen::onState);
    setFocusProxy(m_companyCode->edit());
    // The labels, hints and button were created without text; they get it here, after all of them
    // exist.
    retranslate();
}

// The loading check works because the cubit's task starts running at once and sets loading before
// its first wait, so a second call already sees it. Empty fields are not checked here; the cubit
// reports them as a failure state.
void LoginScreen::submit()
{
    // A second press while a login is on its way changes nothing.
    if (m_cubit->state().status == RequestStatus::loading)
        return;
    // Never throws; the result comes back as a state.
    m_cubit->login(m_companyCode->text(), m_password->text(), m_userName->text());
}

void LoginScreen::prefill(const QString &companyCode, const QString &username)
{
    m_companyCode->edit()->setText(companyCode);
    m_userName->edit()->setText(username);
    // Both values are needed to skip ahead: with a company code but an empty user name, the texts
    // are still filled in, yet focus starts at the company code.
    m_prefilled = !companyCode.isEmpty() && !username.isEmpty();
    setFocusProxy(m_prefilled ? m_password->edit() : m_companyCode->edit());
}

void LoginScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The cashier can type at once.
    const QWidget *focused = window()->focusWidget();
    // Focus already inside the form is left alone, so showing the page again does not pull the
    // cursor out of the field in use.
    if (!focused || !isAncestorOf(focused))
        (m_prefilled ? m_password : m_companyCode)->edit()->setFocus();
}

void LoginScreen::changeEvent(QEvent *event)
{
    // Qt sends this event when a translator is installed or removed; texts already set on widgets
    // do not change by themselves.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void LoginScreen::retranslate()
{
    m_heading->setText(S::loginWelcomeBack());
    m_subtitle->setText(S::loginSubtitle());
    m_companyCode->setTexts(S::loginCompanyCodeLabel(), S::loginCompanyCodeHint());
    m_userName->setTexts(S::loginUserNameLabel(), S::loginUserNameHint());
    m_password->setTexts(S::loginPasswordLabel(), S::loginPasswordHint());
    m_loginButton->setLabel(S::loginButton());
}

void LoginScreen::onState(const LoginState &state)
{
    // A page already replaced lingers until the event loop deletes it: its results are dropped.
    if (!m_flowUi->isShown())
        return;
    // Set for every state, so any outcome, not just success, ends the loading look.
    m_loginButton->setLoading(state.status == RequestStatus::loading);
    switch (state.status) {
    case RequestStatus::noInternet: {
        const QPointer<LoginScreen> self(this);
        // The retry may run after this page is gone, hence the guarded pointer. It goes through
        // submit(), so it sends what the fields hold at that moment, not the texts of the failed
        // attempt.
        m_noInternet.handleAction([self] {
            if (self)
                self->submit();
        });
        break;
    }
    case RequestStatus::failure: {
        // The marker is an internal value, not readable text, so it is swapped for a translated
        // message before anything is shown.
        const QString message = state.errorMessage == validationErrorMarker
                                    ? S::loginValidationMessage()
                                    : ApiFailureMessage::resolve(state.errorMessage, S::loginFailureMessage());
        m_failureAlert.show(this, S::loginFailureTitle(), message, AppAlertAction{S::alertOk(), {}, true});
        break;
    }
    case RequestStatus::success:
        // Dereferencing an empty optional is undefined, hence the check. The credential may be
        // empty even on success, when no verifier could be made.
        if (state.loginResult)
            m_flow.handle(m_flowUi, *state.loginResult, std::nullopt, state.offlineCredential); // never throws
        break;
    case RequestStatus::init:
    case RequestStatus::loading:
        break;
    }
}
