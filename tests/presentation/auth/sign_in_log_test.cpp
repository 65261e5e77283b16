// A till signs in against the demo backend and places an order while the message handler writes
// at debug level: the log tells a support person what happened and never holds a secret.
#include "support/demo_backend.h"
#include "secret_watch.h"
#include "sign_in_env.h"

#include "core/config/app_configuration.h"
#include "core/logging/log_handler.h"
#include "presentation/auth/auth_routes.h"
#include "presentation/device_registration/device_registration_cubit.h"
#include "presentation/login/login_cubit.h"
#include "presentation/order/menu_cubit_fixture.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {

using test::DemoBackend;

using test::DebugLogging;
using test::TokenNotingAuthSource;

TEST(SignInLogTest, ASignInAndAPlacedOrderAreLoggedWithoutPasswordOrTokens)
{
    TestTempDir logDir;
    const QString logPath = logDir.filePath(QStringLiteral("vantro.log"));
    auto logging = std::make_unique<DebugLogging>(logPath);

    test::DemoBackend backend;
    test::prepareRequestGlobals();
    test::MenuCubitFixture till(backend.baseUrl());
    till.env.context.setFingerprint(test::newFingerprint());
    ApiClientProvider &provider = *till.env.provider;
    auto authSource = std::make_shared<TokenNotingAuthSource>(provider.authApi());
    AuthRepositoryImpl auth(authSource, provider);
    ChannelsRepositoryImpl channels(std::make_shared<ApiChannelsRemoteDataSource>(provider.channelsApi()));
    PaymentMethodsRepositoryImpl paymentMethods(
        std::make_shared<ApiPaymentMethodsRemoteDataSource>(provider.paymentMethodsApi()));
    PrintersRepositoryImpl printers(std::make_shared<ApiPrintersRemoteDataSource>(provider.printersApi()));
    const PostAuthFlowHandler flow({auth, till.menu, channels, paymentMethods, printers, till.session});

    // A mistyped password, then the right one on a terminal the backend does not know yet.
    const QString wrongPassword = QStringLiteral("not-demo-7731");
    LoginCubit login(auth);
    test::await(login.login(DemoBackend::companyCode, wrongPassword, DemoBackend::cashier));
    ASSERT_EQ(login.state().status, RequestStatus::failure);
    test::await(login.login(DemoBackend::companyCode, DemoBackend::password, DemoBackend::cashier));
    ASSERT_EQ(login.state().status, RequestStatus::success);
    ASSERT_TRUE(login.state().loginResult->requiresDeviceRegistration);
    DeviceRegistrationCubit registration(*login.state().loginResult, auth, AuthBranchEntity{1, QStringLiteral("Downtown")});
    test::await(registration.registerDevice(QStringLiteral("Front till")));
    ASSERT_EQ(registration.state().status, RequestStatus::success);

    // Signed in again as a registered terminal: the first catalog sync fails and is retried, the
    // printers cannot be loaded at all.
    backend.addFault(R"({"path":"/sync/catalog","method":"POST","status":503,"times":1})");
    backend.addFault(R"({"path":"/printers","method":"GET","status":500,"times":-1})");
    test::await(login.login(DemoBackend::companyCode, DemoBackend::password, DemoBackend::cashier));
    ASSERT_EQ(login.state().status, RequestStatus::success);
    test::ScreenLog screen;
    test::RecordingFlowUi ui(screen);
    ui.retryAnswers = {true};
    test::await(flow.handle(&ui, *login.state().loginResult));
    ASSERT_EQ(screen.route, AuthRoutes::home) << screen.events.join(u", ").toStdString();

    test::await(till.cubit.loadMenuCatalog());
    ASSERT_TRUE(till.cubit.state().miscItemProduct().has_value());
    till.cubit.addMiscItem(QStringLiteral("Soup of the day"), 3.5);
    const PlaceOrderOutcome placed = test::await(till.cubit.placeLiveOrder(QStringLiteral("Cash"), std::nullopt));
    ASSERT_EQ(placed.result, PlaceOrderResult::success) << placed.message.value_or(QString()).toStdString();
    logging.reset();

    QFile file(logPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(file.readAll());
    ASSERT_FALSE(log.isEmpty());
    const std::string shown = log.toStdString();

    // What happened, by area: the refused password, the failed sync step, the missing printers,
    // and every request with its status, the placed order's among them.
    EXPECT_TRUE(log.contains(u"warning vantro.app: Sign-in failed: RemoteApiException")) << shown;
    EXPECT_TRUE(log.contains(u"warning vantro.sync: Syncing the catalog after sign-in failed: RemoteApiException 503"))
        << shown;
    EXPECT_TRUE(log.contains(u"warning vantro.app: Loading the kitchen printers failed: RemoteApiException 500"))
        << shown;
    for (const char *request : {"POST /api/v1/auth/login/desktop -> 200", "POST /api/v1/auth/devices/register -> 200",
                                "POST /api/v1/sync/catalog -> 503", "POST /api/v1/sync/catalog -> 200"}) {
        EXPECT_TRUE(log.contains(QString(u"debug vantro.network: " + QString::fromLatin1(request)))) << request;
    }
    const QRegularExpression placedRequest(
        QStringLiteral(R"(debug vantro\.network: POST /api/v1/orders/bulk -> 20\d in \d+ ms, sent [1-9]\d* B, received [1-9]\d* B)"));
    EXPECT_TRUE(placedRequest.match(log).hasMatch()) << shown;

    // And never a secret: neither password nor any token the backend handed out.
    ASSERT_EQ(authSource->tokens.size(), 4); // two accepted logins, an access and a refresh token each
    QStringList secrets{DemoBackend::password, wrongPassword};
    for (const QString &token : std::as_const(authSource->tokens)) {
        ASSERT_GE(token.size(), 8);
        secrets << token;
    }
    for (const QString &secret : std::as_const(secrets))
        EXPECT_FALSE(log.contains(secret)) << "the log holds " << secret.toStdString();
}

} // namespace
