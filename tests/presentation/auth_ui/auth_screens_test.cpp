// The sign-in screens over a scripted loopback backend: what the cashier sees after each answer.
#include "auth_screens_env.h"

#include "core/app_shell/app_locale_scope.h"
#include "core/localization/locale_cubit.h"
#include "core/localization/s.h"
#include "core/routing/app_routes.h"
#include "core/routing/login_prefill.h"
#include "presentation/auth/auth_logout_handler.h"
#include "presentation/auth/auth_page_frame.h"
#include "presentation/auth/auth_text_field.h"
#include "presentation/auth/loading_overlay.h"
#include "presentation/auth/select_branch_dialog.h"
#include "presentation/auth/widget_auth_logout_ui.h"
#include "presentation/auth/widget_post_auth_flow_ui.h"
#include "presentation/device_registration/device_registration_args.h"
#include "presentation/device_registration/device_registration_cubit.h"
#include "presentation/device_registration/device_registration_screen.h"
#include "presentation/login/login_cubit.h"
#include "presentation/login/login_screen.h"
#include "presentation/login/offline_username_screen.h"
#include "presentation/splash/config_cubit.h"
#include "presentation/splash/splash_logo.h"
#include "presentation/splash/splash_screen.h"

#include "core/widgets/app_button.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWindow>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QImage>

#include <gtest/gtest.h>

using test::AuthScreensEnv;
using test::HttpFixtureServer;
using Response = HttpFixtureServer::Response;
using namespace std::chrono_literals;

namespace {

// The scripted answers and the request counts both look up these exact paths.
const QByteArray configPath = "/api/v1/system/configuration";
const QByteArray loginPath = "/api/v1/auth/login/desktop";

// Enough for the splash to move on to the login: success and a `data` object. The same answer
// without `data` is one of the failures tested below.
const Response configOk = Response::json(200, R"({"success":true,"data":{"update":{}}})");

// A field's line edit is named after the field plus "Edit": loginPassword gives loginPasswordEdit.
// An unknown name gives null, which the callers here use without a check.
QLineEdit *edit(QWidget *screen, const QString &fieldName)
{
    return screen->findChild<QLineEdit *>(fieldName + QStringLiteral("Edit"));
}

void typeInto(QWidget *screen, const QString &fieldName, const QString &text)
{
    // Clearing first lets a test type into the same field twice; keyClicks would otherwise add to
    // the old text. Key events are used instead of setText so that the text takes the path of real
    // typing.
    QLineEdit *field = edit(screen, fieldName);
    field->clear();
    QTest::keyClicks(field, text);
}

QJsonObject jsonBody(const HttpFixtureServer::Request &request)
{
    // A body that is not a JSON object gives an empty object, so a comparison on one of its values
    // fails instead of crashing.
    return QJsonDocument::fromJson(request.body).object();
}

// Opening a route builds its page at once, so the current page can be read without waiting.
// Registration without usable arguments falls back to the login page.
TEST(AppPagesTest, EachSignInRouteOpensItsScreenAndRegistrationNeedsItsArguments)
{
    AuthScreensEnv screens;
    const DeviceRegistrationArgs args{LoginEntity{.requiresDeviceRegistration = true, .accessToken = QStringLiteral("t"),
                                                  .user = {}, .branchId = {}, .branchName = {}},
                                      AuthBranchEntity{2, QStringLiteral("Airport")}};
    // The last two rows give registration an empty std::any and a QString in place of
    // DeviceRegistrationArgs. Both must show the login page, while the navigator still reports the
    // route that was asked for.
    const struct
    {
        QString route;
        std::any arguments;
        QString page;
    } cases[] = {
        {AppRoutes::login, {}, QStringLiteral("loginScreen")},
        {AppRoutes::offlineUsername, {}, QStringLiteral("offlineUsernameScreen")},
        {AppRoutes::deviceRegistration, args, QStringLiteral("deviceRegistrationScreen")},
        {AppRoutes::deviceRegistration, {}, QStringLiteral("loginScreen")},
        {AppRoutes::deviceRegistration, QStringLiteral("branch"), QStringLiteral("loginScreen")},
    };
    for (const auto &c : cases) {
        screens.open(c.route, c.arguments);
        ASSERT_NE(screens.navigator->currentPage(), nullptr) << c.route.toStdString();
        EXPECT_EQ(screens.navigator->currentPage()->objectName(), c.page) << c.route.toStdString();
        EXPECT_EQ(screens.route(), c.route);
    }
    // The loop ended on the fallback page, so registration is opened once more to check that both
    // parts of its arguments reach the cubit.
    screens.open(AppRoutes::deviceRegistration, args);
    auto *registration = qobject_cast<DeviceRegistrationScreen *>(screens.navigator->currentPage());
    ASSERT_NE(registration, nullptr);
    EXPECT_EQ(registration->cubit()->state().branch, args.branch);
    EXPECT_EQ(registration->cubit()->state().loginResult, args.loginResult);
    // Opening these screens must not send anything; a request belongs to a cashier's action.
    EXPECT_TRUE(screens.env.api.backend.requests().isEmpty());
}

// Follows a normal start: the splash is up and pulsing straight after open(), fetches the
// configuration once and then gives way to the login.
TEST(SplashScreenTest, TheConfigurationRequestCarriesTheFingerprintThenTheLoginOpens)
{
    AuthScreensEnv screens;
    screens.env.api.backend.on("GET", configPath, configOk);

    screens.open(AppRoutes::splash);
    auto *splash = qobject_cast<SplashScreen *>(screens.navigator->currentPage());
    ASSERT_NE(splash, nullptr);
    const auto *logo = splash->findChild<SplashLogo *>(QStringLiteral("splashLogo"));
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->size(), QSize(210, 210));
    EXPECT_TRUE(logo->isPulsing());

    ASSERT_NE(screens.waitForPage<LoginScreen>(), nullptr);
    const QList<HttpFixtureServer::Request> requests = screens.env.api.backend.requestsTo(configPath);
    ASSERT_EQ(requests.size(), 1);
    // FixedFingerprintService returns its identity for each of the three parts, so the expected
    // header is the fingerprint of "till-7" three times.
    EXPECT_EQ(requests.constFirst().header("Fingerprint"),
              DeviceFingerprintService::fingerprintOf({QStringLiteral("till-7"), QStringLiteral("till-7"),
                                                       QStringLiteral("till-7")})
                  .toLatin1());
    // The login must have replaced the splash, not been put on top of it; otherwise the stack
    // would hold two routes.
    EXPECT_EQ(screens.navigator->routeStack(), QStringList{AppRoutes::login});
    EXPECT_TRUE(uitest::visibleAlerts().isEmpty());
}

TEST(SplashScreenTest, WithoutAFingerprintTheConfigurationStillLoads)
{
    // An empty identity makes readParts() throw. The splash must take that as "no header" and
    // still send its request, not stop at the failure.
    AuthScreensEnv screens({}, true, QString());
    screens.env.api.backend.on("GET", configPath, configOk);
    screens.open(AppRoutes::splash);
    ASSERT_NE(screens.waitForPage<LoginScreen>(), nullptr);
    EXPECT_FALSE(screens.env.api.backend.requestsTo(configPath).constFirst().hasHeader("Fingerprint"));
}

TEST(SplashScreenTest, ConfigurationFailuresShowOneAlertAtATimeAndTryAgainFetchesAgain)
{
    // The first row shows that the backend's message is trimmed: "  Down for maintenance " appears
    // without its outer spaces. The other two arrive with status 200 but hold no usable
    // configuration, so the generic text is shown.
    const struct
    {
        const char *name;
        Response failure;
        QString message;
    } cases[] = {
        {"refused", Response::json(503, R"({"success":false,"message":"  Down for maintenance "})"),
         QStringLiteral("Down for maintenance")},
        {"not json", Response::text(200, "<html>proxy</html>"), S::configFailureMessage()},
        {"no data", Response::json(200, R"({"success":true})"), S::configFailureMessage()},
    };
    for (const auto &c : cases) {
        AuthScreensEnv screens;
        HttpFixtureServer &backend = screens.env.api.backend;
        backend.on("GET", configPath, c.failure);
        screens.open(AppRoutes::splash);
        // Kept so that the test can start a second fetch through the cubit while the alert covers
        // the splash.
        auto *splash = qobject_cast<SplashScreen *>(screens.navigator->currentPage());
        AppAlert *alert = test::waitForAlert();
        ASSERT_NE(alert, nullptr) << c.name;
        EXPECT_EQ(alert->type(), AppAlertType::error) << c.name;
        EXPECT_EQ(test::alertTitle(alert), S::configFailureTitle()) << c.name;
        EXPECT_EQ(test::alertMessage(alert), c.message) << c.name;
        EXPECT_EQ(uitest::buttonTexts(alert), QStringList{S::tryAgain()}) << c.name;

        // A second failure while the alert is open adds nothing.
        test::await(splash->cubit()->getConfig());
        // The second request proves that the fetch really ran again; without this check, a single
        // alert could just mean that nothing happened.
        EXPECT_EQ(backend.requestsTo(configPath).size(), 2) << c.name;
        EXPECT_EQ(test::waitForAlerts(1).size(), 1) << c.name;

        // The good answer has to be in place before the click, because Try again fetches at once.
        backend.on("GET", configPath, configOk);
        ASSERT_TRUE(test::press(alert, S::tryAgain())) << c.name;
        ASSERT_NE(screens.waitForPage<LoginScreen>(), nullptr) << c.name;
        // Three requests: the one at start, the direct getConfig() call and the one from Try
        // again.
        EXPECT_EQ(backend.requestsTo(configPath).size(), 3) << c.name;
        EXPECT_TRUE(test::waitForAlerts(0).isEmpty()) << c.name;
    }
}

TEST(SplashScreenTest, AnAnswerArrivingAfterTheSplashWasReplacedShowsNothing)
{
    AuthScreensEnv screens;
    Response late = Response::json(503, R"({"success":false,"message":"Down"})");
    // Leaves time to replace the splash while its request is pending. The test waits until the
    // backend has the request, replaces the route, then spins 600 ms, twice the delay, so the 503
    // arrives within that time.
    late.delay = 300ms;
    screens.env.api.backend.on("GET", configPath, late);
    screens.open(AppRoutes::splash);
    ASSERT_TRUE(test::waitUntil([&] { return !screens.env.api.backend.requestsTo(configPath).isEmpty(); }));
    // Replaced, but not deleted before the event loop gets to it.
    screens.navigator->replace(AppRoutes::home);
    test::spin(600ms);
    EXPECT_TRUE(uitest::visibleAlerts().isEmpty());
    EXPECT_EQ(screens.route(), AppRoutes::home);
}

// With the probes unreachable the splash shows a prompt instead of moving on. Whether it offers a
// way past depends on `catalogStored`, so each half builds its own env.
TEST(SplashScreenTest, OfflineStartOffersToContinueOnlyWithAStoredCatalog)
{
    {
        AuthScreensEnv screens({}, false);
        screens.open(AppRoutes::splash);
        AppAlert *alert = test::waitForAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->type(), AppAlertType::warning);
        EXPECT_EQ(test::alertTitle(alert), S::offlineNotAvailableTitle());
        EXPECT_EQ(uitest::buttonTexts(alert), QStringList{S::tryAgain()});
        // Still offline: the same prompt again, and still no way past the splash.
        ASSERT_TRUE(test::press(alert, S::tryAgain()));
        // The count alone could be met by the old prompt while it is still visible, so the wait
        // also asks for a different alert object.
        ASSERT_TRUE(test::waitUntil([&] { return uitest::visibleAlerts().size() == 1 && uitest::visibleAlerts().constFirst() != alert; }));
        EXPECT_EQ(screens.route(), AppRoutes::splash);
    }
    {
        AuthScreensEnv screens({}, false);
        // Set before the splash opens, since the handler reads the flag when it decides which
        // prompt to show.
        screens.catalogStored = true;
        screens.open(AppRoutes::splash);
        AppAlert *alert = test::waitForAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(test::alertTitle(alert), S::noInternetTitle());
        EXPECT_EQ(test::alertMessage(alert), S::noInternetMessage());
        EXPECT_EQ(uitest::buttonTexts(alert), (QStringList{S::continueOffline(), S::tryAgain()}));
        ASSERT_TRUE(test::press(alert, S::continueOffline()));
        auto *offline = screens.waitForPage<OfflineUsernameScreen>();
        ASSERT_NE(offline, nullptr);
        // The offline sign-in stands alone on the stack, so there is no splash underneath to go
        // back to.
        EXPECT_EQ(screens.navigator->routeStack(), QStringList{AppRoutes::offlineUsername});
        EXPECT_EQ(test::waitForAlerts(0).size(), 0);
        // Nobody signed in online on this terminal yet: nobody gets in.
        typeInto(offline, QStringLiteral("offlineUsernameUserName"), QStringLiteral("cashier"));
        // No profile is stored in this env's new database, so any name and password must be
        // refused here; the same pair is accepted further down once a profile exists.
        typeInto(offline, QStringLiteral("offlineUsernamePassword"), QStringLiteral("demo1234"));
        auto *button = offline->findChild<AppButton *>(QStringLiteral("offlineUsernameButton"));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        // The refusal must not say whether the name or the password was at fault, nor that no
        // profile exists: the text is the one for wrong credentials.
        AppAlert *refused = test::waitForAlert();
        ASSERT_NE(refused, nullptr);
        EXPECT_EQ(test::alertTitle(refused), S::offlineSignInFailureTitle());
        EXPECT_EQ(test::alertMessage(refused), S::offlineSignInWrongCredentials());
        // The tried password does not stay in the field.
        EXPECT_TRUE(edit(offline, QStringLiteral("offlineUsernamePassword"))->text().isEmpty());
        ASSERT_TRUE(test::press(refused, S::alertOk()));
        EXPECT_EQ(screens.route(), AppRoutes::offlineUsername);
        EXPECT_EQ(uitest::labelText(offline, QStringLiteral("offlineUsernameHeading")), S::offlineUsernameTitle());

        // Once this cashier signed in online here, the same password opens the home screen offline.
        OfflineProfileEntity profile;
        profile.companyCode = QStringLiteral("DEMO");
        profile.username = QStringLiteral("cashier");
        // The profile holds a verifier made from the password, not the password itself. It has to
        // come from the same text that is typed below, or the sign-in would be refused again.
        profile.verifier = test::await(screens.env.offlineProfiles.makeVerifier(QStringLiteral("demo1234")));
        profile.displayName = QStringLiteral("Cathy Cashier");
        profile.branch = BranchSelectionEntity{1, QStringLiteral("Downtown")};
        profile.signedInAt = QDateTime::currentDateTimeUtc();
        test::await(screens.env.offlineProfiles.saveProfile(profile));
        // Only the password is typed again: the refusal emptied that field, while the user name is
        // still in its own.
        typeInto(offline, QStringLiteral("offlineUsernamePassword"), QStringLiteral("demo1234"));
        // Enter in the password field has to do the same as the button clicked earlier.
        QTest::keyClick(edit(offline, QStringLiteral("offlineUsernamePassword")), Qt::Key_Return);
        ASSERT_TRUE(test::waitUntil([&] { return screens.route() == AppRoutes::home; }));
        // Two places must know about the offline session: the holder that the screens read and the
        // API client. SignInEnv's callback on the offline repository is what tells the provider.
        EXPECT_TRUE(screens.env.session.isOfflineSession());
        EXPECT_EQ(screens.env.session.cashierDisplayName(), QStringLiteral("Cathy Cashier"));
        EXPECT_TRUE(screens.env.api.client().isOfflineSession());
    }
}

TEST(LoginScreenTest, OpenedForTheOnlineSignInAfterAnOfflineSessionItIsFilledInUpToThePassword)
{
    AuthScreensEnv screens;
    // The prefill travels as the route's argument. It has a company code and a user name but no
    // password, which is why the keyboard has to end up in that field.
    screens.open(AppRoutes::login, LoginPrefill{QStringLiteral("DEMO"), QStringLiteral("cashier")});
    auto *login = qobject_cast<LoginScreen *>(screens.navigator->currentPage());
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(edit(login, QStringLiteral("loginCompanyCode"))->text(), QStringLiteral("DEMO"));
    EXPECT_EQ(edit(login, QStringLiteral("loginUserName"))->text(), QStringLiteral("cashier"));
    QLineEdit *password = edit(login, QStringLiteral("loginPassword"));
    EXPECT_TRUE(password->text().isEmpty());
    // Focus may settle after open() returns, hence the wait. Asking the window instead of the
    // application works even when the window is not the active one.
    ASSERT_TRUE(test::waitUntil([&] { return screens.window->focusWidget() == password; }));
}

// One screen is used throughout, so later steps rely on earlier ones: the company code typed first
// is what must survive the resize, and the password ends up hidden again before the language
// changes.
TEST(LoginScreenTest, EnterMovesThroughTheFieldsThePasswordToggleAndTheNarrowLayout)
{
    AuthScreensEnv screens;
    screens.open(AppRoutes::login);
    auto *login = qobject_cast<LoginScreen *>(screens.navigator->currentPage());
    ASSERT_NE(login, nullptr);
    QLineEdit *company = edit(login, QStringLiteral("loginCompanyCode"));
    QLineEdit *user = edit(login, QStringLiteral("loginUserName"));
    QLineEdit *password = edit(login, QStringLiteral("loginPassword"));

    company->setFocus();
    QTest::keyClicks(company, QStringLiteral("DEMO"));
    QTest::keyClick(company, Qt::Key_Return);
    EXPECT_EQ(screens.window->focusWidget(), user);
    QTest::keyClicks(user, QStringLiteral("manager"));
    QTest::keyClick(user, Qt::Key_Return);
    EXPECT_EQ(screens.window->focusWidget(), password);
    // Enter in the first two fields just moves the focus on; had either of them submitted, a
    // request would be here.
    EXPECT_TRUE(screens.env.api.backend.requests().isEmpty());

    // Hidden until the eye button is pressed; its tooltip says what a press does.
    auto *eye = login->findChild<QToolButton *>(QStringLiteral("loginPasswordVisibility"));
    ASSERT_NE(eye, nullptr);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(eye->toolTip(), S::loginShowPassword());
    QTest::mouseClick(eye, Qt::LeftButton);
    EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(eye->toolTip(), S::loginHidePassword());
    QTest::mouseClick(eye, Qt::LeftButton);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);

    // The decorative panel from 900 px up only; the typed text survives the change.
    auto *frame = login->frame();
    EXPECT_TRUE(frame->isPanelShown());
    // One pixel below the limit; the later resize to 900 is the first width at which the panel
    // must be back.
    screens.window->resize(899, 700);
    // The result is not checked here: after a timeout the expectation on the next line reports the
    // failure.
    test::waitUntil([&] { return !frame->isPanelShown(); });
    EXPECT_FALSE(frame->isPanelShown());
    EXPECT_LE(login->findChild<QWidget *>(QStringLiteral("authFormColumn"))->width(), AuthPageFrame::formMaxWidth);
    EXPECT_EQ(company->text(), QStringLiteral("DEMO"));
    screens.window->resize(900, 700);
    EXPECT_TRUE(test::waitUntil([&] { return frame->isPanelShown(); }));

    // A language switch re-reads every text on the screen.
    LocaleCubit locale;
    AppLocaleScope scope(locale);
    const QString englishHeading = uitest::labelText(login, QStringLiteral("loginHeading"));
    locale.toggle();
    // Guards the comparisons below: if the switch left the texts in English, they would match
    // without the screen having re-read anything.
    EXPECT_NE(S::loginWelcomeBack(), englishHeading);
    EXPECT_EQ(uitest::labelText(login, QStringLiteral("loginHeading")), S::loginWelcomeBack());
    EXPECT_EQ(uitest::labelText(login, QStringLiteral("loginPasswordLabel")), S::loginPasswordLabel());
    EXPECT_EQ(password->placeholderText(), S::loginPasswordHint());
    // The tooltip must come back in the new language and still fit the state: the password is
    // hidden, so it offers to show it.
    EXPECT_EQ(eye->toolTip(), S::loginShowPassword());
    EXPECT_EQ(login->findChild<AppButton *>(QStringLiteral("loginButton"))->label(), S::loginButton());
    // Switching back must restore the exact English heading, which shows that the screen follows
    // more than one change.
    locale.toggle();
    EXPECT_EQ(uitest::labelText(login, QStringLiteral("loginHeading")), englishHeading);
}

// The registration screen opens with the keyboard on its name field, also when another window (the
// branch dialog just gone, say) had the keyboard: typing and Enter register at once.
TEST(DeviceRegistrationScreenTest, TheNameFieldHasTheKeyboardWhenTheScreenOpens)
{
    AuthScreensEnv screens;
    screens.open(AppRoutes::login);
    // A second window takes the keyboard first, and the test waits until it really has it. Without
    // that the sign-in window might be active anyway and the test would prove nothing.
    const std::unique_ptr<QWidget> other = uitest::shownWindow(nullptr, QSize(200, 100));
    other->activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return QGuiApplication::focusWindow() == other->windowHandle(); }));

    const DeviceRegistrationArgs args{LoginEntity{.requiresDeviceRegistration = true, .accessToken = QStringLiteral("t"),
                                                  .user = {}, .branchId = {}, .branchName = {}},
                                      AuthBranchEntity{2, QStringLiteral("Airport")}};
    screens.open(AppRoutes::deviceRegistration, args);
    auto *registration = qobject_cast<DeviceRegistrationScreen *>(screens.navigator->currentPage());
    ASSERT_NE(registration, nullptr);
    QLineEdit *name = edit(registration, QStringLiteral("deviceRegistrationDeviceName"));
    // Both parts are needed: the field can be its window's focus widget while another window has
    // the keyboard.
    ASSERT_TRUE(test::waitUntil([&] {
        return QGuiApplication::focusWindow() == screens.window->windowHandle() && QApplication::focusWidget() == name;
    }));
    // Keys go to whichever window has the focus, not to the field directly, so they reach the
    // field only if the keyboard is really there.
    for (const QChar c : QStringLiteral("Till 1"))
        QTest::keyClick(QGuiApplication::focusWindow(), c.toLatin1());
    EXPECT_EQ(name->text(), QStringLiteral("Till 1"));
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
    // No answer is scripted, so the test ends at the request's arrival: Enter alone must send the
    // registration.
    EXPECT_TRUE(test::waitUntil([&] { return !screens.env.api.backend.requests().isEmpty(); }));
}

// A long password never runs under the eye button, which sits at the end side in either direction,
// also after the direction changes under a field that already exists.
TEST(AuthTextFieldTest, PasswordTextStopsBeforeTheEyeButtonInBothDirections)
{
    auto *field = new AuthTextField(QStringLiteral("password"), AuthTextField::Kind::password);
    const std::unique_ptr<QWidget> window = uitest::shownWindow(field, QSize(320, 120));
    QLineEdit *line = field->edit();
    QToolButton *eye = field->visibilityButton();
    line->setFocus();
    // Sixty characters are far wider than the 320 px window, so the text fills the line and would
    // run under the button if no room were kept for it.
    QTest::keyClicks(line, QString(60, u'x'));
    // Right to left comes twice, so the field is switched both ways while it already has text in
    // it.
    for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight, Qt::RightToLeft}) {
        const bool rtl = direction == Qt::RightToLeft;
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        window->setLayoutDirection(direction);
        for (const bool shown : {false, true}) {
            // A click toggles, so it is sent only when the state differs. Each direction ends with
            // the text shown, so the next one starts by clicking it hidden again.
            if (field->isTextShown() != shown)
                QTest::mouseClick(eye, Qt::LeftButton);
            // Lets the layout settle after the change of direction or visibility, before the
            // button's position is read.
            QApplication::processEvents();
            // Read before the button is hidden. The position is in the line edit's coordinates,
            // the same ones the picture below uses.
            const QRect button = eye->geometry();
            if (rtl) {
                EXPECT_LT(button.center().x(), line->width() / 2);
            } else {
                EXPECT_GT(button.center().x(), line->width() / 2);
            }
            // The field's own text is the only dark ink: none of it lies where the button sits.
            eye->hide();
            // The button is hidden for the picture so that its own icon is not counted as text.
            const QImage shot = line->grab().toImage();
            eye->show();
            int under = 0;
            int elsewhere = 0;
            for (int y = 0; y < shot.height(); ++y) {
                for (int x = 0; x < shot.width(); ++x) {
                    const QRgb p = shot.pixel(x, y);
                    // A pixel counts as text when red, green and blue are each below 80 of 255,
                    // which leaves out pale backgrounds and borders.
                    if (qRed(p) < 80 && qGreen(p) < 80 && qBlue(p) < 80)
                        ++(button.contains(x, y) ? under : elsewhere);
                }
            }
            // Shows that the text was drawn and is dark enough to be counted; on an empty picture
            // the check that nothing lies under the button would pass for no reason.
            EXPECT_GT(elsewhere, 0) << "shown " << shown;
            EXPECT_EQ(under, 0) << "shown " << shown;
        }
    }
}

TEST(LoginScreenTest, FailureAlertsSayWhatWentWrongOneAtATimeAndKeepTheFields)
{
    // A user name of spaces is stopped before anything is sent. A 401 shows the backend's own
    // sentence. A 200 with success false is still a refusal, and its message of one space counts
    // as none, so the general text appears.
    const struct
    {
        const char *name;
        QString user;
        std::optional<Response> answer; // nothing is sent without one
        QString message;
    } cases[] = {
        {"blank user", QStringLiteral("   "), std::nullopt, S::loginValidationMessage()},
        {"refused", QStringLiteral("manager"),
         Response::json(401, R"({"success":false,"message":"The company code, user name or password is not correct."})"),
         QStringLiteral("The company code, user name or password is not correct.")},
        {"refused without a reason", QStringLiteral("manager"), Response::json(200, R"({"success":false,"message":" "})"),
         S::loginFailureMessage()},
    };
    for (const auto &c : cases) {
        AuthScreensEnv screens;
        if (c.answer)
            screens.env.api.backend.on("POST", loginPath, *c.answer);
        screens.open(AppRoutes::login);
        auto *login = qobject_cast<LoginScreen *>(screens.navigator->currentPage());
        typeInto(login, QStringLiteral("loginCompanyCode"), QStringLiteral("DEMO"));
        typeInto(login, QStringLiteral("loginUserName"), c.user);
        typeInto(login, QStringLiteral("loginPassword"), QStringLiteral("secret"));
        // Submits with Enter in the last field; the next test uses the button.
        QTest::keyClick(edit(login, QStringLiteral("loginPassword")), Qt::Key_Return);

        AppAlert *alert = test::waitForAlert();
        ASSERT_NE(alert, nullptr) << c.name;
        EXPECT_EQ(alert->type(), AppAlertType::error) << c.name;
        EXPECT_EQ(test::alertTitle(alert), S::loginFailureTitle()) << c.name;
        EXPECT_EQ(test::alertMessage(alert), c.message) << c.name;
        EXPECT_EQ(uitest::buttonTexts(alert), QStringList{S::alertOk()}) << c.name;
        EXPECT_EQ(screens.env.api.backend.requestsTo(loginPath).size(), c.answer ? 1 : 0) << c.name;
        // The button must have stopped loading by the time the alert is up, or the cashier could
        // not try again.
        EXPECT_FALSE(login->findChild<AppButton *>(QStringLiteral("loginButton"))->isLoading()) << c.name;

        // Another failure while it is open shows nothing more: once it has been answered and handled, still
        // one alert (pressing OK before that would let its answer land after the alert closed).
        login->submit();
        if (c.answer) {
            // The request count alone is not enough: it reaches 2 when the backend receives the
            // request, before the screen has handled the answer. The button leaving its loading
            // state marks that moment.
            ASSERT_TRUE(test::waitUntil([&] {
                return screens.env.api.backend.requestsTo(loginPath).size() == 2
                       && !login->findChild<AppButton *>(QStringLiteral("loginButton"))->isLoading();
            })) << c.name;
        }
        EXPECT_EQ(test::waitForAlerts(1).size(), 1) << c.name;

        ASSERT_TRUE(test::press(alert, S::alertOk())) << c.name;
        EXPECT_TRUE(test::waitForAlerts(0).isEmpty()) << c.name;
        EXPECT_EQ(screens.route(), AppRoutes::login) << c.name;
        // Both fields must survive the failures, so the cashier can correct one of them instead of
        // typing everything again. The user name is compared untrimmed: three spaces stay three
        // spaces.
        EXPECT_EQ(edit(login, QStringLiteral("loginUserName"))->text(), c.user) << c.name;
        EXPECT_EQ(edit(login, QStringLiteral("loginPassword"))->text(), QStringLiteral("secret")) << c.name;
    }
}

TEST(LoginScreenTest, TryAgainOnTheNoInternetPromptSendsTheFieldsAsTheyAreNow)
{
    // A request that never gets an answer counts as a lost connection.
    AuthScreensEnv screens({}, true, QStringLiteral("till-7"), 300ms);
    HttpFixtureServer &backend = screens.env.api.backend;
    Response unanswered;
    // The backend takes the request and stays silent, so the 300 ms transfer timeout set above
    // ends it.
    unanswered.hang = true;
    // The first attempt gets no answer and the retry a 401, so the second alert differs from the
    // prompt and shows that the retry reached the backend.
    backend.onSequence("POST", loginPath,
                       {unanswered, Response::json(401, R"({"success":false,"message":"Wrong password."})")});
    screens.open(AppRoutes::login);
    auto *login = qobject_cast<LoginScreen *>(screens.navigator->currentPage());
    typeInto(login, QStringLiteral("loginCompanyCode"), QStringLiteral("DEMO"));
    typeInto(login, QStringLiteral("loginUserName"), QStringLiteral("manager"));
    typeInto(login, QStringLiteral("loginPassword"), QStringLiteral("first"));
    QTest::mouseClick(login->findChild<AppButton *>(QStringLiteral("loginButton")), Qt::LeftButton);

    AppAlert *prompt = test::waitForAlert();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->type(), AppAlertType::warning);
    EXPECT_EQ(test::alertTitle(prompt), S::noInternetTitle());
    // At the login the prompt offers just the retry; continuing offline belongs to the splash.
    EXPECT_EQ(uitest::buttonTexts(prompt), QStringList{S::tryAgain()});

    // Keys cannot reach the field under the prompt: the text changes as an input method would.
    edit(login, QStringLiteral("loginPassword"))->setText(QStringLiteral("second"));
    ASSERT_TRUE(test::press(prompt, S::tryAgain()));
    AppAlert *refused = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        const QList<AppAlert *> alerts = uitest::visibleAlerts();
        // Set only when a single alert is visible and it is not the old prompt, so a prompt that
        // is still closing cannot be taken for the refusal.
        refused = alerts.size() == 1 && alerts.constFirst() != prompt ? alerts.constFirst() : nullptr;
        return refused != nullptr;
    }));
    EXPECT_EQ(test::alertMessage(refused), QStringLiteral("Wrong password."));
    const QList<HttpFixtureServer::Request> sent = backend.requestsTo(loginPath);
    ASSERT_EQ(sent.size(), 2);
    // The retry must read the fields again: "first" here would mean that it sent the values
    // remembered from the attempt that failed.
    EXPECT_EQ(jsonBody(sent.at(1)).value(QStringLiteral("password")).toString(), QStringLiteral("second"));
    EXPECT_EQ(jsonBody(sent.at(1)).value(QStringLiteral("username")).toString(), QStringLiteral("manager"));
}

TEST(SelectBranchDialogTest, StartsOnTheFirstBranchATapSelectsAndOnlyContinueCloses)
{
    auto window = uitest::shownWindow(nullptr, QSize(1366, 768));
    const QList<AuthBranchEntity> branches{{4, QStringLiteral("Downtown")}, {9, QStringLiteral("Airport")},
                                           {12, QStringLiteral("Mall")}};
    // -1 stands for not tapping a card, so Continue must return the first branch, id 4; 2 taps the
    // third card and must return id 12.
    for (const int tapped : {-1, 2}) {
        // The task runs up to its first wait as soon as it is created, so the dialog can be found
        // right away. It is awaited only after the click on Continue, since nothing else would
        // finish it.
        auto task = SelectBranchDialog::show(branches, window.get());
        auto *dialog = window->findChild<SelectBranchDialog *>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isModal());
        EXPECT_LE(dialog->width(), SelectBranchDialog::maxWidth);
        // At most 85 percent of the window's height: 768 * 85 / 100 gives 652 in whole pixels.
        EXPECT_LE(dialog->height(), window->height() * 85 / 100);
        EXPECT_EQ(uitest::labelText(dialog, QStringLiteral("selectBranchTitle")), S::selectBranchTitle());
        const QList<QWidget *> cards = dialog->findChildren<QWidget *>(QStringLiteral("selectBranchCard"));
        ASSERT_EQ(cards.size(), 3);
        EXPECT_TRUE(cards.at(0)->property("selected").toBool());
        if (tapped >= 0) {
            QTest::mouseClick(cards.at(tapped), Qt::LeftButton);
            // Selection is exclusive: tapping another card has to clear the first one as well as
            // mark the new one.
            EXPECT_FALSE(cards.at(0)->property("selected").toBool());
            EXPECT_TRUE(cards.at(tapped)->property("selected").toBool());
        }
        // Escape does not close it.
        QTest::keyClick(dialog, Qt::Key_Escape);
        EXPECT_TRUE(dialog->isVisible());
        QTest::mouseClick(dialog->findChild<AppButton *>(QStringLiteral("selectBranchContinue")), Qt::LeftButton);
        EXPECT_EQ(test::await(std::move(task)), branches.at(tapped >= 0 ? tapped : 0).id);
        // Clears away the finished dialog, so that findChild in the next round finds the new one.
        test::flushDeletes();
    }
}

// The overlay and the dialogs belong to the window, not to the screen that asked for them.
// Deleting the screen therefore would not remove them by Qt's ownership alone, and this test
// checks that they still go.
TEST(WidgetPostAuthFlowUiTest, ThingsOpenForAScreenGoWithItAndTheirQuestionsEndUnanswered)
{
    auto window = uitest::shownWindow(nullptr, QSize(1366, 768));
    auto *screen = new QWidget;
    window->layout()->addWidget(screen);
    screen->show();
    auto *ui = new WidgetPostAuthFlowUi(screen);
    EXPECT_TRUE(ui->isShown());

    ui->showLoadingOverlay();
    auto *overlay = window->findChild<LoadingOverlay *>();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_TRUE(overlay->isModal());
    // The overlay hangs on the window and covers all of it, so nothing beside the screen stays
    // clickable either.
    EXPECT_EQ(overlay->parentWidget(), window.get());
    EXPECT_EQ(overlay->geometry(), window->rect());
    QTest::keyClick(overlay, Qt::Key_Escape);
    EXPECT_TRUE(overlay->isVisible());
    ui->hideLoadingOverlay();
    // The overlay may be removed through deleteLater(), so pending deletes run before the test
    // looks for it.
    test::flushDeletes();
    EXPECT_EQ(window->findChild<LoadingOverlay *>(), nullptr);

    // "Try again" is only an answer when a retry was offered.
    for (const bool offered : {true, false}) {
        // Both rounds show and press the same single button; only the offer decides whether the
        // answer is true. Without an offer the press just closes the alert.
        auto failure = ui->showBranchFailure(QStringLiteral("Unable to select this branch. Please try again."), offered);
        AppAlert *alert = test::waitForAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(test::alertTitle(alert), S::selectBranchFailureTitle());
        EXPECT_EQ(uitest::buttonTexts(alert), QStringList{S::tryAgain()});
        ASSERT_TRUE(test::press(alert, S::tryAgain()));
        EXPECT_EQ(test::await(std::move(failure)), offered);
    }

    // Leaves both an overlay and a branch dialog open, so the deletion below has to clean up two
    // things at once.
    ui->showLoadingOverlay();
    auto choice = ui->chooseBranch({{1, QStringLiteral("Downtown")}, {2, QStringLiteral("Airport")}});
    // QPointers turn null when their object is deleted, which is how the checks at the end can
    // tell; a plain pointer would be left dangling.
    QPointer<SelectBranchDialog> dialog = window->findChild<SelectBranchDialog *>();
    QPointer<LoadingOverlay> overlayLeft = window->findChild<LoadingOverlay *>();
    ASSERT_FALSE(dialog.isNull());
    delete screen;
    // The pending question must end with "no choice" once the screen is gone. If it were left
    // waiting, the caller's coroutine would not go on.
    EXPECT_EQ(test::await(std::move(choice)), std::nullopt);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(overlayLeft.isNull());
}

// A long sync says what it is doing under the spinner, in the cashier's language; a short one shows
// only the spinner.
TEST(LoadingOverlayTest, ALongSyncSaysWhatItIsDoingInEitherLanguage)
{
    auto window = uitest::shownWindow(nullptr, QSize(1366, 768));
    auto *screen = new QWidget;
    window->layout()->addWidget(screen);
    screen->show();
    auto *ui = new WidgetPostAuthFlowUi(screen);
    // The test writes into this object and the overlay reads it on its own polls, so each expected
    // text below is waited for, not checked at once.
    auto progress = std::make_shared<CatalogSyncProgress>();

    ui->showLoadingOverlay();
    auto *overlay = window->findChild<LoadingOverlay *>();
    ASSERT_NE(overlay, nullptr);
    auto *status = overlay->findChild<QLabel *>(QStringLiteral("loadingOverlayStatus"));
    ASSERT_NE(status, nullptr);
    // Not yet long enough to be worth a line.
    overlay->followProgress(progress, 1h);
    // There is progress to report, but the delay of one hour has not passed, so the line has to
    // stay hidden.
    progress->saving(5, 10);
    QTest::qWait(300); // a few polls
    EXPECT_FALSE(status->isVisible());

    // Goes through the same call the flow uses; the next line then follows the same progress
    // without a delay, so the test need not wait for the text.
    ui->followSyncProgress(progress);
    overlay->followProgress(progress, 0ms);
    // Waits for the text and the visibility together, since a hidden label can already hold the
    // right text.
    const auto shows = [&](const QString &text) {
        return test::waitUntil([&] { return status->isVisible() && status->text() == text; });
    };
    EXPECT_TRUE(shows(QStringLiteral("Saving 5 of 10 products…")));
    // Under the spinner and inside the window.
    EXPECT_GT(status->geometry().top(), overlay->rect().center().y());
    EXPECT_TRUE(overlay->rect().contains(status->geometry()));
    // Half of 3 MB is 1,572,864 bytes, shown as 1.5 of 3.0; a megabyte is 1024 * 1024 bytes here.
    progress->downloading(3 * 1024 * 1024 / 2, 3 * 1024 * 1024);
    EXPECT_TRUE(shows(QStringLiteral("Downloading the menu… 1.5 of 3.0 MB")));
    // A total of -1 means the size is not known, so the text drops the numbers.
    progress->downloading(1000, -1);
    EXPECT_TRUE(shows(QStringLiteral("Downloading the menu…")));
    // With a total of 0 there is nothing to count, so the general loading text appears instead of
    // "0 of 0".
    progress->saving(0, 0);
    EXPECT_TRUE(shows(QStringLiteral("Loading the menu…")));

    LocaleCubit locale;
    AppLocaleScope scope(locale);
    locale.toggle();
    // The running overlay must take up the new language with its next text. The figures keep
    // Western digits, and 20000 has no separator.
    progress->saving(120, 20000);
    EXPECT_TRUE(shows(QStringLiteral("جارٍ حفظ 120 من 20000 منتج…")));
    EXPECT_TRUE(overlay->rect().contains(status->geometry()));
    // The end of the sync has no figures of its own and uses the loading text, here in the second
    // language.
    progress->finishing();
    EXPECT_TRUE(shows(S::syncProgressLoading()));
    locale.toggle();
    ui->hideLoadingOverlay();
}

TEST(WidgetAuthLogoutUiTest, CancelKeepsTheSessionAndLogOutOpensTheLoginAlone)
{
    AuthScreensEnv screens;
    screens.env.api.backend.on("POST", "/api/v1/auth/logout", Response::json(200, R"({"success":true})"));
    // The session is set directly, without a login request, so the count at the end covers just
    // the sign-out.
    screens.env.session.setSession(LoginEntity{.requiresDeviceRegistration = false, .accessToken = QStringLiteral("t"),
                                               .user = {}, .branchId = 1, .branchName = {}},
                                   BranchSelectionEntity{1, QStringLiteral("Downtown")});
    screens.open(AppRoutes::home);
    auto *ui = new WidgetAuthLogoutUi(screens.navigator->currentPage());

    // Cancel comes first because it has to leave the session in place for the second round, which
    // then really signs out.
    for (const bool confirm : {false, true}) {
        auto signOut = screens.env.signOut.confirmAndLogout(ui);
        AppAlert *alert = test::waitForAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->type(), AppAlertType::warning);
        EXPECT_EQ(test::alertTitle(alert), S::logoutTitle());
        EXPECT_EQ(test::alertMessage(alert), S::logoutMessage());
        EXPECT_EQ(uitest::buttonTexts(alert), (QStringList{S::logoutConfirm(), S::alertCancel()}));
        ASSERT_TRUE(test::press(alert, confirm ? S::logoutConfirm() : S::alertCancel()));
        test::await(std::move(signOut));
        // After Cancel the login must still be there, after Log out it must be gone.
        EXPECT_EQ(screens.env.session.login().has_value(), !confirm);
    }
    EXPECT_EQ(screens.navigator->routeStack(), QStringList{AppRoutes::login});
    // One request over both rounds: the confirmed sign-out sent it and the cancelled one sent
    // nothing.
    EXPECT_EQ(screens.env.api.backend.requestsTo("/api/v1/auth/logout").size(), 1);
}

} // namespace
