// The sign-in controllers against the demo backend running as a separate process on loopback.
#include "support/demo_backend.h"
#include "sign_in_env.h"

#include "presentation/auth/auth_routes.h"
#include "presentation/device_registration/device_registration_cubit.h"
#include "presentation/login/login_cubit.h"
#include "presentation/splash/config_cubit.h"

#include <gtest/gtest.h>

#include <memory>

using test::DemoBackend;
using test::RecordingFlowUi;
using test::RecordingLogoutUi;
using test::ScreenLog;
using test::SignInEnv;

namespace {

const QString wrongCredentials = QStringLiteral("The company code, user name or password is not correct.");
// Shown when the backend cannot be reached at all, as opposed to an error answer, whose own
// message is displayed.
const QString offlineText =
    QStringLiteral("You are not connected to the internet. You can continue in offline mode or try again.");

// One backend for the tests that leave its data as they found it (each uses its own terminal).
class DemoSignInTest : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, so the backend process is started a single
    // time and its data carries over from test to test.
    static void SetUpTestSuite() { backend = new DemoBackend; }
    static void TearDownTestSuite()
    {
        delete backend;
        backend = nullptr;
    }
    // The backend is shared, so a fault left behind would hit the next test; one added with
    // "times":-1 would never use itself up.
    void TearDown() override { backend->clearFaults(); }

    static DemoBackend *backend;
};
DemoBackend *DemoSignInTest::backend = nullptr;

// A terminal with a fresh fingerprint, signed in with the repository directly.
struct Terminal
{
    // The new fingerprint makes this terminal unknown to the shared backend, whatever earlier
    // tests have registered.
    explicit Terminal(const QString &baseUrl) : env(baseUrl) { env.api.context.setFingerprint(test::newFingerprint()); }

    // Goes past the cubit, for tests where signing in is only preparation. A refused login throws
    // out of the await instead of ending in a state.
    LoginEntity login(const QString &user = DemoBackend::manager)
    {
        return test::await(env.auth.login(DemoBackend::companyCode, DemoBackend::password, user));
    }

    // Registered to `branchId`, then signed in again: the login a registered terminal gets.
    LoginEntity registeredLogin(int branchId)
    {
        // The first login supplies the token that registration needs. Its result still says the
        // terminal is unregistered, so it cannot be returned; only the second login names the
        // branch.
        const LoginEntity first = login();
        test::await(env.auth.registerDevice(first.accessToken, branchId, QStringLiteral("Till")));
        return login();
    }

    SignInEnv env;
};

TEST_F(DemoSignInTest, LoginAnswersForWrongPasswordAndForAnUnknownTerminal)
{
    Terminal terminal(backend->baseUrl());
    LoginCubit cubit(terminal.env.auth);

    // Only the password is wrong here. The same cubit is used again below, so a failure must not
    // block the next attempt.
    test::await(cubit.login(DemoBackend::companyCode, QStringLiteral("demo12345"), DemoBackend::manager));
    EXPECT_EQ(cubit.state().status, RequestStatus::failure);
    EXPECT_EQ(cubit.state().errorMessage, wrongCredentials);
    // A refused login must leave the client without a token, or later calls would be sent with
    // one.
    EXPECT_FALSE(terminal.env.api.client().bearerToken().has_value());

    // Company code and user name are padded with spaces and must still be accepted; the password
    // is passed exactly.
    test::await(cubit.login(QStringLiteral(" DEMO "), DemoBackend::password, QStringLiteral(" manager ")));
    // Stops the test on failure, because the next line dereferences the optional result.
    ASSERT_EQ(cubit.state().status, RequestStatus::success);
    const LoginEntity &login = *cubit.state().loginResult;
    EXPECT_TRUE(login.requiresDeviceRegistration);
    EXPECT_FALSE(login.branchId.has_value());
    EXPECT_EQ(login.user.name, QStringLiteral("Maya Manager"));
    EXPECT_EQ(terminal.env.api.client().bearerToken(), login.accessToken);
    // The token authorises what follows.
    EXPECT_FALSE(test::await(terminal.env.auth.getPermissions()).isEmpty());
}

// Follows one terminal through its whole life: unknown, registered, then recognised at the next
// sign-in. Each screen gets its own log, so the events of one stage do not mix with those of
// another.
TEST_F(DemoSignInTest, AnUnknownTerminalIsRegisteredAndLaterSignsInStraightToHome)
{
    Terminal terminal(backend->baseUrl());
    SignInEnv &env = terminal.env;
    LoginCubit login(env.auth);
    test::await(login.login(DemoBackend::companyCode, DemoBackend::password, DemoBackend::manager));
    ASSERT_TRUE(login.state().loginResult.has_value());

    // Two active branches: the cashier picks one.
    ScreenLog loginScreen;
    RecordingFlowUi loginUi(loginScreen);
    // The answer is a branch id, not a position in the list: 2 selects Airport.
    loginUi.branchAnswer = 2;
    test::await(env.flow.handle(&loginUi, *login.state().loginResult));
    EXPECT_EQ(loginScreen.events, (QStringList{QStringLiteral("overlay shown"), QStringLiteral("overlay hidden"),
                                               QStringLiteral("branch dialog"),
                                               QStringLiteral("replace with /device-registration")}));
    EXPECT_EQ(loginScreen.offeredBranches,
              (QList<QList<AuthBranchEntity>>{
                  {AuthBranchEntity{1, QStringLiteral("Downtown")}, AuthBranchEntity{2, QStringLiteral("Airport")}}}));
    ASSERT_TRUE(loginScreen.routeArgs.has_value());
    EXPECT_EQ(loginScreen.routeArgs->branch, (AuthBranchEntity{2, QStringLiteral("Airport")}));
    // Choosing a branch does not sign anyone in yet; the session is filled only once the flow runs
    // for a registered terminal.
    EXPECT_FALSE(env.session.login().has_value());

    // The registration screen names the terminal, then hands back to the flow with its branch.
    DeviceRegistrationCubit registration(loginScreen.routeArgs->loginResult, env.auth, loginScreen.routeArgs->branch);
    // Uses the login and branch handed over as route arguments, just as the real screen would
    // receive them.
    test::await(registration.registerDevice(QStringLiteral(" Front till ")));
    ASSERT_EQ(registration.state().status, RequestStatus::success) << registration.state().errorMessage.value_or(QString()).toStdString();

    ScreenLog registrationScreen;
    RecordingFlowUi registrationUi(registrationScreen);
    // The third argument supplies the branch already chosen, so the flow goes straight to the sync
    // and opens no second dialog.
    test::await(env.flow.handle(&registrationUi, registration.state().loginResult, registration.state().branch));
    EXPECT_EQ(registrationScreen.events, (QStringList{QStringLiteral("overlay shown"), QStringLiteral("overlay hidden"),
                                                      QStringLiteral("replace with /home")}));
    EXPECT_EQ(env.session.login(), registration.state().loginResult);
    EXPECT_EQ(env.session.branch(), (BranchSelectionEntity{2, QStringLiteral("Airport")}));
    EXPECT_TRUE(env.session.hasPermission(QStringLiteral("sales.override_price")));
    EXPECT_TRUE(env.session.hasAnyPermission());
    EXPECT_EQ(env.session.channels().size(), 3);
    EXPECT_EQ(env.session.paymentMethods().size(), 4);
    // One of the four methods is inactive. The session keeps it, and only this accessor filters it
    // out.
    EXPECT_EQ(env.session.activePaymentMethods().size(), 3);
    EXPECT_EQ(env.session.printers().size(), 2);
    // The look-ups fill the session, while the catalog sync fills the local cache, so it is
    // checked separately.
    EXPECT_TRUE(test::await(env.menu.hasCachedCatalog()));

    // Next start: the backend knows the terminal and names its branch in the login answer.
    env.session.clear();
    LoginCubit again(env.auth);
    // A different user on the same terminal: registration belongs to the fingerprint, so the
    // cashier is not asked to register again.
    test::await(again.login(DemoBackend::companyCode, DemoBackend::password, DemoBackend::cashier));
    ASSERT_TRUE(again.state().loginResult.has_value());
    EXPECT_FALSE(again.state().loginResult->requiresDeviceRegistration);
    EXPECT_EQ(again.state().loginResult->branchId, 2);
    ScreenLog secondLogin;
    RecordingFlowUi secondUi(secondLogin);
    test::await(env.flow.handle(&secondUi, *again.state().loginResult));
    EXPECT_EQ(secondLogin.events, (QStringList{QStringLiteral("overlay shown"), QStringLiteral("overlay hidden"),
                                               QStringLiteral("replace with /home")}));
    // No branch was passed to the flow this time; id and name both come from the login answer.
    EXPECT_EQ(env.session.branch(), (BranchSelectionEntity{2, QStringLiteral("Airport")}));
    // The cashier may only apply listed discounts.
    EXPECT_FALSE(env.session.hasPermission(QStringLiteral("sales.override_price")));
    EXPECT_TRUE(env.session.hasPermission(QStringLiteral("sales.discounts.apply_from_list")));
}

// The backend does the refusing, and its message must reach the cubit's state unchanged.
TEST_F(DemoSignInTest, RefusedRegistrationsShowTheBackendsReason)
{
    const struct
    {
        bool withFingerprint;
        int branchId;
        QString name;
        QString message;
    } cases[] = {
        {true, 3, QStringLiteral("Till"), QStringLiteral("Choose one of the active branches.")},
        {true, 1, QString(101, u'x'), QStringLiteral("The device name can be at most 100 characters.")},
        // A machine whose fingerprint could not be computed cannot be registered.
        {false, 1, QStringLiteral("Till"), QStringLiteral("The Fingerprint header is required to register a device.")},
    };
    for (const auto &c : cases) {
        Terminal terminal(backend->baseUrl());
        // Must happen after the Terminal constructor, which sets a fingerprint, and before the
        // login, so that every request of this case goes without one.
        if (!c.withFingerprint)
            terminal.env.api.context.setFingerprint(QString());
        const LoginEntity login = terminal.login();
        DeviceRegistrationCubit cubit(login, terminal.env.auth, AuthBranchEntity{c.branchId, QStringLiteral("B")});
        test::await(cubit.registerDevice(c.name));
        EXPECT_EQ(cubit.state().status, RequestStatus::failure) << c.message.toStdString();
        EXPECT_EQ(cubit.state().errorMessage, c.message);
        // Still unknown to the backend.
        EXPECT_TRUE(terminal.login().requiresDeviceRegistration) << c.message.toStdString();
    }
}

TEST_F(DemoSignInTest, FailedLookupsAreLeftOutAndAFailedCatalogSyncRetriesTheWholeStep)
{
    Terminal terminal(backend->baseUrl());
    SignInEnv &env = terminal.env;
    // Registered before the faults are added, so that only the flow under test meets them.
    const LoginEntity login = terminal.registeredLogin(1);
    // A count of -1 keeps the fault active, so the printer look-up fails in the first attempt and
    // in the retry.
    backend->addFault(R"({"path":"/printers","method":"GET","status":500,"times":-1})");
    // Used up by the first sync, so the retry gets a real answer.
    backend->addFault(R"({"path":"/sync/catalog","method":"POST","status":503,"times":1})");

    ScreenLog log;
    RecordingFlowUi ui(log);
    ui.retryAnswers = {true};
    // Records at the start of each attempt whether a login is already in the session, which the
    // event list cannot show.
    QList<bool> sessionSetWhenOverlayShown;
    ui.onOverlayShown = [&] { sessionSetWhenOverlayShown.append(env.session.login().has_value()); };
    test::await(env.flow.handle(&ui, login));

    // Only the sync failure raises an alert. The printer failure leaves no event, and the retry
    // repeats the overlay as well as the calls.
    EXPECT_EQ(log.events, (QStringList{QStringLiteral("overlay shown"), QStringLiteral("overlay hidden"),
                                       QStringLiteral("alert: Injected failure (status 503). (retry offered)"),
                                       QStringLiteral("overlay shown"), QStringLiteral("overlay hidden"),
                                       QStringLiteral("replace with /home")}));
    // What the first attempt put in the session stayed there while the alert was open.
    EXPECT_EQ(sessionSetWhenOverlayShown, (QList<bool>{false, true}));
    EXPECT_TRUE(test::await(env.menu.hasCachedCatalog()));
    EXPECT_EQ(env.session.branch(), (BranchSelectionEntity{1, QStringLiteral("Downtown")}));
    // A failed look-up leaves its own list empty and does not affect the others, which are checked
    // next.
    EXPECT_TRUE(env.session.printers().isEmpty());
    EXPECT_EQ(env.session.channels().size(), 3);
    EXPECT_EQ(env.session.paymentMethods().size(), 4);
    EXPECT_FALSE(env.session.permissions().isEmpty());
}

TEST_F(DemoSignInTest, SignOutClearsSessionAndTokenWhateverTheBackendAnswers)
{
    const struct
    {
        QByteArray fault; // none when empty
        // Tells whether the backend carried out the logout, which can differ from what the client
        // saw. The 503 is answered in place of the logout, so the token lives on. With "drop" the
        // logout is carried out but its answer is lost, so the token is dead although the client
        // saw a failure.
        bool tokenRevoked;
    } cases[] = {
        {{}, true},
        {R"({"path":"/auth/logout","method":"POST","status":503,"times":1})", false},
        {R"({"path":"/auth/logout","method":"POST","mode":"drop","times":1})", true},
    };
    for (const auto &c : cases) {
        // Each case needs its own signed-in terminal, because the previous one has been signed
        // out.
        Terminal terminal(backend->baseUrl());
        SignInEnv &env = terminal.env;
        const LoginEntity login = terminal.registeredLogin(1);
        ScreenLog signIn;
        RecordingFlowUi signInUi(signIn);
        test::await(env.flow.handle(&signInUi, login));
        ASSERT_EQ(signIn.route, AuthRoutes::home);
        if (!c.fault.isEmpty())
            backend->addFault(c.fault);

        // Declining changes nothing.
        ScreenLog home;
        RecordingLogoutUi homeUi(home);
        // The same screen is used for both answers, so its log will hold the declined question
        // first.
        homeUi.confirmAnswer = false;
        test::await(env.signOut.confirmAndLogout(&homeUi));
        EXPECT_EQ(home.events, QStringList{QStringLiteral("confirm logout")});
        EXPECT_TRUE(env.session.login().has_value());

        homeUi.confirmAnswer = true;
        test::await(env.signOut.confirmAndLogout(&homeUi));
        const std::string label = c.fault.toStdString();
        // Skips the declined question at index 0. The rest must be the same in all three cases: a
        // failed logout call neither raises an alert nor keeps the user on the home screen.
        EXPECT_EQ(home.events.mid(1), (QStringList{QStringLiteral("confirm logout"),
                                                   QStringLiteral("remove all and open /login")})) << label;
        EXPECT_FALSE(env.session.login().has_value()) << label;
        EXPECT_FALSE(env.session.branch().has_value()) << label;
        EXPECT_TRUE(env.session.permissions().isEmpty()) << label;
        EXPECT_TRUE(env.session.channels().isEmpty()) << label;
        EXPECT_TRUE(env.session.paymentMethods().isEmpty()) << label;
        EXPECT_TRUE(env.session.printers().isEmpty()) << label;
        EXPECT_FALSE(env.api.client().bearerToken().has_value()) << label;

        // Whether the backend heard the logout shows in the old token.
        env.provider().setBearerToken(login.accessToken);
        bool accepted = true;
        // Signing out removed the token from the client, so the old one was put back to ask the
        // backend about it. Only a RemoteApiException counts as a refusal, and it must be a 401;
        // another kind of error fails the test.
        try {
            test::await(env.auth.getPermissions());
        } catch (const RemoteApiException &error) {
            accepted = false;
            EXPECT_EQ(error.statusCode(), 401) << label;
        }
        // In the 503 case tokenRevoked is false, so the call must be accepted; in the other two it
        // must be refused.
        EXPECT_EQ(accepted, !c.tokenRevoked) << label;
        // TearDown runs only after the whole loop, so the fault is removed here before the next
        // case signs in.
        backend->clearFaults();
    }
}

TEST(DemoSignInAloneTest, AnAccountWithOneActiveBranchSkipsTheDialog)
{
    DemoBackend backend;
    // Changes the backend's data, which is why this test starts a backend of its own instead of
    // sharing one. Only branch 1 stays active.
    backend.setBranchActive(2, false);
    Terminal terminal(backend.baseUrl());
    ScreenLog log;
    RecordingFlowUi ui(log);
    ui.branchAnswer = 2; // must not be asked

    // The login completes before the flow starts. The terminal was never registered, so the flow
    // has to fetch the branches.
    test::await(terminal.env.flow.handle(&ui, terminal.login(DemoBackend::cashier)));

    EXPECT_EQ(log.events, (QStringList{QStringLiteral("overlay shown"), QStringLiteral("overlay hidden"),
                                       QStringLiteral("replace with /device-registration")}));
    ASSERT_TRUE(log.routeArgs.has_value());
    EXPECT_EQ(log.routeArgs->branch, (AuthBranchEntity{1, QStringLiteral("Downtown")}));
}

TEST(DemoSignInAloneTest, ConfigurationWithAnUpdateAndWhenTheBackendRefuses)
{
    DemoBackend backend({QStringLiteral("--update"), QStringLiteral("optional"), QStringLiteral("--update-version"),
                         QStringLiteral("9.0.0")});
    // No login is made: the configuration is read before anyone signs in.
    SignInEnv env(backend.baseUrl());
    ConfigCubit cubit(env.config);

    test::await(cubit.getConfig());
    ASSERT_EQ(cubit.state().status, RequestStatus::success);
    EXPECT_TRUE(cubit.state().config->updateAvailable);
    EXPECT_FALSE(cubit.state().config->forceUpdate);
    EXPECT_EQ(cubit.state().config->latestVersion, QStringLiteral("9.0.0"));
    // The update is also published outside the cubit, where other parts of the application can
    // read it.
    EXPECT_TRUE(env.api.updates.optionalUpdate().has_value());

    // Added after the first success, so the state already holds a configuration when the second
    // call fails.
    backend.addFault(R"({"path":"/system/configuration","method":"GET","status":503,"times":1})");
    test::await(cubit.getConfig());
    EXPECT_EQ(cubit.state().status, RequestStatus::failure);
    EXPECT_EQ(cubit.state().errorMessage, QStringLiteral("Injected failure (status 503)."));
    // The last good configuration stays in the state.
    EXPECT_EQ(cubit.state().config->latestVersion, QStringLiteral("9.0.0"));
}

TEST(DemoSignInAloneTest, WithTheBackendGoneEverythingIsOfflineAndSignOutStillWorks)
{
    auto backend = std::make_unique<DemoBackend>();
    Terminal terminal(backend->baseUrl());
    SignInEnv &env = terminal.env;
    // Everything that needs real answers is done while the backend runs; the login and the filled
    // session are reused after it has stopped.
    const LoginEntity login = terminal.registeredLogin(1);
    ScreenLog signIn;
    RecordingFlowUi signInUi(signIn);
    test::await(env.flow.handle(&signInUi, login));
    ASSERT_EQ(signIn.route, AuthRoutes::home);
    backend->stop();

    ConfigCubit config(env.config);
    test::await(config.getConfig());
    EXPECT_EQ(config.state().status, RequestStatus::noInternet);

    LoginCubit loginCubit(env.auth);
    test::await(loginCubit.login(DemoBackend::companyCode, DemoBackend::password, DemoBackend::manager));
    EXPECT_EQ(loginCubit.state().status, RequestStatus::noInternet);
    // Being offline is reported by the status alone, unlike a refusal, which carries a message.
    EXPECT_FALSE(loginCubit.state().errorMessage.has_value());

    DeviceRegistrationCubit registration(login, env.auth, AuthBranchEntity{1, QStringLiteral("Downtown")});
    test::await(registration.registerDevice(QStringLiteral("Till")));
    EXPECT_EQ(registration.state().status, RequestStatus::noInternet);

    ScreenLog branches;
    RecordingFlowUi branchesUi(branches);
    // A fresh unregistered login cannot be obtained any more, so the earlier one is copied and its
    // flag set to send the flow to the branch list.
    LoginEntity unregistered = login;
    unregistered.requiresDeviceRegistration = true;
    test::await(env.flow.handle(&branchesUi, unregistered));
    // No retry answer is scripted, so the flow ends at the offer instead of trying again.
    EXPECT_EQ(branches.events, (QStringList{QStringLiteral("overlay shown"), QStringLiteral("overlay hidden"),
                                            QString(QStringLiteral("alert: ") + offlineText + QStringLiteral(" (retry offered)"))}));

    ScreenLog home;
    RecordingLogoutUi homeUi(home);
    test::await(env.signOut.confirmAndLogout(&homeUi));
    // The logout call cannot reach the backend, yet the local side must still be cleared and the
    // login screen opened.
    EXPECT_EQ(home.route, AuthRoutes::login);
    EXPECT_FALSE(env.session.login().has_value());
    EXPECT_FALSE(env.api.client().bearerToken().has_value());
}

} // namespace
