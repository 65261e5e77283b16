/*
 * Shows a one-field form and drives the registration from it. Both the button and the Return key
 * lead to submit(), which starts the cubit's request and does not wait; the outcome comes back
 * through stateChanged to onState(). There a success goes on to the sign-in flow, while failures
 * offer a way to try again. The page also claims keyboard focus when it is shown, so the name can
 * be typed at once.
 */
#include "presentation/device_registration/device_registration_screen.h"

#include "core/app_shell/no_internet_handler.h"
#include "core/localization/s.h"
#include "core/network/api_failure_message.h"
#include "core/widgets/app_button.h"
#include "presentation/auth/auth_form_header.h"
#include "presentation/auth/auth_page_frame.h"
#include "presentation/auth/auth_text_field.h"
#include "presentation/auth/validation_marker.h"
#include "presentation/auth/widget_post_auth_flow_ui.h"
#include "presentation/device_registration/device_registration_cubit.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

DeviceRegistrationScreen::DeviceRegistrationScreen(DeviceRegistrationCubit *cubit, PostAuthFlowHandler flow,
                                                   NoInternetHandler &noInternet, AppNavigator *navigator,
                                                   QWidget *parent)
    : QWidget(parent),
      m_cubit(cubit),
      m_flow(flow),
      m_noInternet(noInternet),
      m_frame(new AuthPageFrame(this)),
      m_heading(AuthFormHeader::heading(QStringLiteral("deviceRegistrationHeading"))),
      m_subtitle(AuthFormHeader::subtitle(QStringLiteral("deviceRegistrationSubtitle"))),
      m_deviceName(new AuthTextField(QStringLiteral("deviceRegistrationDeviceName"), AuthTextField::Kind::text)),
      m_registerButton(new AppButton({}, [this] { submit(); }, AppButtonVariant::primary, 48)),
      m_flowUi(new WidgetPostAuthFlowUi(this, navigator))
{
    setObjectName(QStringLiteral("deviceRegistrationScreen"));
    // Ties the cubit's life to the page: it is deleted along with it, and a request still running
    // then drops its result.
    m_cubit->setParent(this);
    m_registerButton->setObjectName(QStringLiteral("deviceRegistrationButton"));

    QVBoxLayout *form = m_frame->formLayout();
    form->addWidget(m_heading);
    form->addSpacing(8);
    form->addWidget(m_subtitle);
    form->addSpacing(32);
    form->addWidget(m_deviceName);
    form->addSpacing(32);
    form->addWidget(m_registerButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);

    connect(m_deviceName->edit(), &QLineEdit::returnPressed, this, &DeviceRegistrationScreen::submit);
    connect(m_cubit, &DeviceRegistrationCubit::stateChanged, this, &DeviceRegistrationScreen::onState);
    // Giving focus to the page as a whole puts it in the name field.
    setFocusProxy(m_deviceName->edit());
    // The labels and the button were built without texts; this gives them their first ones.
    retranslate();
}

void DeviceRegistrationScreen::submit()
{
    // The Return key can still arrive during a request, and without this check it would send a
    // second registration.
    if (m_cubit->state().status == RequestStatus::loading)
        return;
    // The name is passed by value, so editing the field during the request does not affect it.
    m_cubit->registerDevice(m_deviceName->text()); // never throws
}

void DeviceRegistrationScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    takeKeyboard();
    // Again once the page is really up (the branch dialog before it may still be going away).
    QMetaObject::invokeMethod(this, &DeviceRegistrationScreen::takeKeyboard, Qt::QueuedConnection);
}

void DeviceRegistrationScreen::takeKeyboard()
{
    // The queued call from showEvent() may run after the page has been hidden again, and must not
    // take focus then.
    if (!isVisible())
        return;
    // The cashier can type at once. Without a window manager nobody gives the window back the
    // keyboard after the branch dialog closes: ask for it.
    QWidget *top = window();
    if (top->isVisible() && !top->isActiveWindow())
        top->activateWindow();
    // Focus already inside the page is left alone, so the second, queued call does not pull the
    // cashier out of a control chosen in between.
    const QWidget *focused = top->focusWidget();
    if (!focused || !isAncestorOf(focused))
        m_deviceName->edit()->setFocus(Qt::ActiveWindowFocusReason);
}

void DeviceRegistrationScreen::changeEvent(QEvent *event)
{
    // Qt sends this event when a translator is installed or removed, which lets the open page
    // change language in place.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void DeviceRegistrationScreen::retranslate()
{
    m_heading->setText(S::deviceRegistrationTitle());
    m_subtitle->setText(S::deviceRegistrationSubtitle());
    m_deviceName->setTexts(S::deviceRegistrationDeviceNameLabel(), S::deviceRegistrationDeviceNameHint());
    m_registerButton->setLabel(S::deviceRegistrationButton());
}

void DeviceRegistrationScreen::onState(const DeviceRegistrationState &state)
{
    // A page already replaced lingers until the event loop deletes it: its results are dropped.
    if (!m_flowUi->isShown())
        return;
    // Set ahead of the switch for every status, so each outcome, not just success, ends the
    // button's loading look.
    m_registerButton->setLoading(state.status == RequestStatus::loading);
    // The retry closures can be called after the page has been deleted; the guarded pointer then
    // makes them do nothing.
    const QPointer<DeviceRegistrationScreen> self(this);
    // Goes through submit(), so a retry sends what the field holds at that moment, not the name
    // that failed.
    const auto resubmit = [self] {
        if (self)
            self->submit();
    };
    switch (state.status) {
    case RequestStatus::noInternet:
        m_noInternet.handleAction(resubmit); // never throws
        break;
    case RequestStatus::failure: {
        // An absent message does not equal the marker, so it takes the general alert below with
        // its fallback text.
        if (state.errorMessage == validationErrorMarker) {
            // Sending the same blank name again could only bring this alert back, with no way to type
            // a name in between: "Try again" takes the cashier back to the field instead.
            const auto backToField = [self] {
                if (self)
                    self->m_deviceName->edit()->setFocus();
            };
            m_failureAlert.show(this, S::deviceRegistrationFailureTitle(), S::deviceRegistrationValidationMessage(),
                                AppAlertAction{S::tryAgain(), backToField, true});
            break;
        }
        m_failureAlert.show(this, S::deviceRegistrationFailureTitle(),
                            ApiFailureMessage::resolve(state.errorMessage, S::deviceRegistrationFailureMessage()),
                            AppAlertAction{S::tryAgain(), resubmit, true});
        break;
    }
    case RequestStatus::success:
        // The login result and branch are those the cubit was created with, carried unchanged
        // through its states.
        m_flow.handle(m_flowUi, state.loginResult, state.branch, m_offlineCredential); // never throws
        break;
    // Nothing more to do here: the loading look was already set above.
    case RequestStatus::init:
    case RequestStatus::loading:
        break;
    }
}
