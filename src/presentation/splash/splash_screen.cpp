/*
 * Turns the states of the configuration request into navigation or prompts. The constructor adopts
 * the cubit, subscribes to it and launches the startup sequence; from then on everything arrives
 * through onState. Success replaces this page, while a missing connection or a failure offers a
 * retry that calls getConfig again and so comes back through onState.
 */
#include "presentation/splash/splash_screen.h"

#include "core/app_shell/no_internet_handler.h"
#include "core/localization/s.h"
#include "core/network/api_failure_message.h"
#include "core/routing/app_navigator.h"
#include "core/widgets/app_alert.h"
#include "presentation/auth/auth_routes.h"
#include "presentation/auth/failure_alert_gate.h"
#include "presentation/auth/screen_shown.h"
#include "presentation/splash/config_cubit.h"
#include "presentation/splash/splash_logo.h"
#include "presentation/splash/splash_startup.h"

#include <QVBoxLayout>

SplashScreen::SplashScreen(ConfigCubit *cubit, Services services, AppNavigator *navigator, QWidget *parent)
    : QWidget(parent), m_cubit(cubit), m_services(services), m_navigator(navigator), m_logo(new SplashLogo(this))
{
    setObjectName(QStringLiteral("splashScreen"));
    setAutoFillBackground(true);
    // As a child the cubit is deleted with the screen, which is how the pending startup and the
    // prompts' callbacks learn that they should do nothing.
    m_cubit->setParent(this);

    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(m_logo, 0, Qt::AlignCenter);
    layout->addStretch(1);

    // Connected before the startup is launched, so that its first state change is not missed.
    connect(m_cubit, &ConfigCubit::stateChanged, this, &SplashScreen::onState);
    // Never throws; stops by itself when the cubit (and so this screen) is gone.
    SplashStartup::run(&m_services.fingerprint, &m_services.requestContext, QPointer<ConfigCubit>(m_cubit));
}

AppNavigator *SplashScreen::navigator() const
{
    // A navigator that was not given, or has been deleted since, is replaced by the root one. The
    // result may still be null, which onState checks before it navigates.
    return m_navigator ? m_navigator.data() : AppNavigator::root();
}

void SplashScreen::onState(const ConfigState &state)
{
    // A page already replaced lingers until the event loop deletes it: its results are dropped.
    if (!isScreenShown(this, navigator()))
        return;
    switch (state.status) {
    case RequestStatus::noInternet: {
        // The callbacks hold the cubit weakly because the prompt's answer can come after the
        // screen is gone.
        const QPointer<ConfigCubit> cubit(m_cubit);
        // Completes when the prompt closes and never throws.
        m_services.noInternet.handleBoot(
            [cubit] {
                if (cubit)
                    cubit->continueInOfflineMode();
            },
            [cubit] {
                if (cubit)
                    cubit->getConfig();
            },
            this);
        break;
    }
    case RequestStatus::failure:
        showFailureAlert(state);
        break;
    // Both ways forward end here: a fetched configuration leads to the login, and the cashier's
    // choice to go on offline leads to the offline user name page.
    case RequestStatus::success:
        if (AppNavigator *nav = navigator())
            nav->replace(state.isOfflineMode ? AuthRoutes::offlineUsername : AuthRoutes::login);
        break;
    // Nothing to do: the logo has been pulsing since it was constructed.
    case RequestStatus::init:
    case RequestStatus::loading:
        break;
    }
}

void SplashScreen::showFailureAlert(const ConfigState &state)
{
    // The state has no message when the error was something other than a RemoteApiException, hence
    // the general text passed along with it. The retry holds the cubit weakly, as in onState.
    const QPointer<ConfigCubit> cubit(m_cubit);
    m_failureAlert.show(this, S::configFailureTitle(),
                        ApiFailureMessage::resolve(state.errorMessage, S::configFailureMessage()),
                        AppAlertAction{S::tryAgain(),
                                       [cubit] {
                                           if (cubit)
                                               cubit->getConfig();
                                       },
                                       true});
}
