// A till signs in online once, the backend goes away, the till starts again and signs in offline,
// sells, and sends what it sold once the backend is back: against the demo backend process.
#include "support/demo_backend.h"
#include "secret_watch.h"
#include "sign_in_env.h"

#include "core/config/app_configuration.h"
#include "core/logging/log_handler.h"
#include "core/network/no_internet_exception.h"
#include "data/datasources/sqlite_offline_profiles_local_data_source.h"
#include "data/repositories/offline_sign_in_repository_impl.h"
#include "presentation/auth/auth_routes.h"
#include "presentation/device_registration/device_registration_cubit.h"
#include "presentation/login/login_cubit.h"
#include "presentation/login/offline_sign_in_cubit.h"
#include "presentation/order/menu_cubit_fixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace {

using test::DemoBackend;

using test::DebugLogging;
using test::TokenNotingAuthSource;

// One run of the client over the database folder it shares with the runs before and after it.
struct Till
{
    // Both runs pass the same folder and fingerprint, so the second finds the stored profile and
    // needs no new registration. tokens is a reference to the caller's list, which has to outlive
    // the till.
    Till(const QString &baseUrl, const QString &databaseDir, const QString &fingerprint, QStringList &tokens)
        : menuTill(baseUrl, databaseDir), tokens(tokens)
    {
        menuTill.env.context.setFingerprint(fingerprint);
        // As the composition root does.
        menuTill.orders.setPlacedBy([this]() -> std::optional<QString> { return menuTill.session.cashierDisplayName(); });
    }
    // Hands over the noted tokens while authSource still exists: a destructor's body runs before
    // the members are destroyed. The caller therefore sees a run's tokens only after its till is
    // gone.
    ~Till() { tokens << authSource->tokens; }

    ApiClientProvider &provider() { return *menuTill.env.provider; }

    // Company code, the cashier and `password`; the terminal is registered already.
    LoginState signInOnline(const QString &password)
    {
        // The state is returned by value, so a result kept by the test is not changed by a later
        // sign-in on the same cubit.
        test::await(login.login(DemoBackend::companyCode, password, DemoBackend::cashier));
        return login.state();
    }

    // Must stay first: provider() reads from it, and the initializers of the members below call
    // provider() or use its database.
    test::MenuCubitFixture menuTill;
    QStringList &tokens;
    // Kept as a concrete pointer as well as being given to the repository, so that the destructor
    // can read the tokens it noted.
    std::shared_ptr<TokenNotingAuthSource> authSource = std::make_shared<TokenNotingAuthSource>(provider().authApi());
    AuthRepositoryImpl auth{authSource, provider()};
    ChannelsRepositoryImpl channels{std::make_shared<ApiChannelsRemoteDataSource>(provider().channelsApi())};
    PaymentMethodsRepositoryImpl paymentMethods{
        std::make_shared<ApiPaymentMethodsRemoteDataSource>(provider().paymentMethodsApi())};
    PrintersRepositoryImpl printers{std::make_shared<ApiPrintersRemoteDataSource>(provider().printersApi())};
    // An accepted offline sign-in runs this callback, which switches the API client over to its
    // offline session.
    OfflineSignInRepositoryImpl offline{std::make_shared<SqliteOfflineProfilesLocalDataSource>(menuTill.database),
                                        std::make_shared<SqliteSettingsLocalDataSource>(menuTill.database),
                                        [this] { provider().beginOfflineSession(); }};
    // Shares the offline repository with the login cubit below. The cubit's state carries the
    // credential, handle stores the profile made with it, and a refused online sign-in removes
    // that profile again.
    PostAuthFlowHandler flow{{auth, menuTill.menu, channels, paymentMethods, printers, menuTill.session}, &offline};
    LoginCubit login{auth, &offline};
};

QByteArray readAll(const QString &path)
{
    // A file that cannot be opened gives empty bytes, the same as an empty file.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(OfflineSignInDemoTest, ATillThatSignedInOnceSellsOfflineAndUploadsEveryOrderOnce)
{
    // A folder of its own, apart from the database folder that is listed at the end, so the log is
    // not picked up twice.
    TestTempDir logDir;
    const QString logPath = logDir.filePath(QStringLiteral("vantro.log"));
    // Held by pointer so that logging can be ended before the log file is read.
    auto logging = std::make_unique<DebugLogging>(logPath);
    TestTempDir databaseDir;
    QStringList tokens;
    const QString fingerprint = test::newFingerprint();
    // Tried once near the end, then searched for in the files along with the real password.
    const QString wrongOnlinePassword = QStringLiteral("not-demo-8842");

    DemoBackend backend;
    test::prepareRequestGlobals();
    // Declared outside the first run, because the second run compares its restored printers with
    // these.
    QList<PrinterEntity> onlinePrinters;
    {
        // First run: register the terminal, then the sign-in that leaves the offline profile.
        Till till(backend.baseUrl(), databaseDir.path(), fingerprint, tokens);
        ASSERT_EQ(till.signInOnline(DemoBackend::password).status, RequestStatus::success);
        // Uses the result of the first sign-in, which the ASSERT above guarantees is there. The
        // sign-in is repeated after the registration, and that second result goes through the
        // flow.
        DeviceRegistrationCubit registration(*till.login.state().loginResult, till.auth,
                                             AuthBranchEntity{1, QStringLiteral("Downtown")});
        test::await(registration.registerDevice(QStringLiteral("Front till")));
        ASSERT_EQ(registration.state().status, RequestStatus::success);
        const LoginState online = till.signInOnline(DemoBackend::password);
        ASSERT_EQ(online.status, RequestStatus::success);
        ASSERT_TRUE(online.offlineCredential.has_value());
        // What is to be stored must not hold the password in plain form.
        EXPECT_FALSE(online.offlineCredential->verifier.contains(DemoBackend::password));

        test::ScreenLog screen;
        test::RecordingFlowUi ui(screen);
        // Takes the credential along with the login. The profile looked up below is there once
        // this has run to the home screen.
        test::await(till.flow.handle(&ui, *online.loginResult, std::nullopt, online.offlineCredential));
        ASSERT_EQ(screen.route, AuthRoutes::home) << screen.events.join(u", ").toStdString();
        onlinePrinters = till.menuTill.session.printers();
        const QList<OfflineProfileEntity> profiles = test::await(till.offline.findProfiles(DemoBackend::cashier));
        ASSERT_EQ(profiles.size(), 1);
        // The profile has to match what the online session was given, since the offline session is
        // filled from it.
        EXPECT_EQ(profiles[0].displayName, till.menuTill.session.cashierDisplayName());
        EXPECT_EQ(profiles[0].channels, till.menuTill.session.channels());
        EXPECT_EQ(profiles[0].paymentMethods, till.menuTill.session.paymentMethods());
    }
    // Taken before the backend stops, so that the sales are measured as a difference and orders
    // already there do not matter.
    const QStringList keysBefore = backend.orderKeys();

    // The line is down, and the till starts again.
    backend.stop();
    QStringList queuedKeys;
    {
        Till till(backend.baseUrl(), databaseDir.path(), fingerprint, tokens);
        // An unreachable backend is not a refusal: the stored profile survives this attempt, and
        // the offline sign-in below depends on it.
        ASSERT_EQ(till.signInOnline(DemoBackend::password).status, RequestStatus::noInternet);

        // Starts at the real time, because the profile was dated by a real sign-in moments ago.
        // The lambda holds a reference, so moving now skips the lockout without waiting.
        QDateTime now = QDateTime::currentDateTimeUtc();
        OfflineSignInCubit offline(till.offline, till.menuTill.session, 7, [&now] { return now; });
        for (int i = 0; i < OfflineSignInCubit::maxFailuresInARow; ++i) {
            test::await(offline.signIn(DemoBackend::cashier, QStringLiteral("wrong-%1").arg(i)));
            ASSERT_EQ(offline.state().refusal, OfflineSignInRefusal::wrongCredentials) << i;
        }
        test::await(offline.signIn(DemoBackend::cashier, DemoBackend::password));
        // The right password is refused as well, since the five failures above have started the
        // lock.
        EXPECT_EQ(offline.state().refusal, OfflineSignInRefusal::locked);
        // Moves on by exactly the length of the lock, the first moment at which a try is checked
        // again.
        now = now.addSecs(OfflineSignInCubit::lockout.count());
        test::await(offline.signIn(DemoBackend::cashier, DemoBackend::password));
        ASSERT_EQ(offline.state().status, RequestStatus::success);
        EXPECT_TRUE(till.menuTill.session.isOfflineSession());
        // The printers come back from the profile in the database; this till has had no answer
        // from the backend yet.
        EXPECT_EQ(till.menuTill.session.printers(), onlinePrinters);
        EXPECT_TRUE(till.provider().client().isOfflineSession());
        // Offline there must be no token that a request could be sent with.
        EXPECT_FALSE(till.provider().client().bearerToken().has_value());

        // Three sales from the stored catalog, each queued under its own key.
        test::await(till.menuTill.cubit.loadMenuCatalog());
        // The sales below are misc items, which need this product from the stored catalog, so the
        // test stops here without it.
        ASSERT_TRUE(till.menuTill.cubit.state().miscItemProduct().has_value());
        for (int i = 0; i < 3; ++i) {
            // Gives three different sales, from Soup 0 at 3.5 to Soup 2 at 5.5.
            till.menuTill.cubit.addMiscItem(QStringLiteral("Soup %1").arg(i), 3.5 + i);
            const PlaceOrderOutcome outcome = test::await(till.menuTill.cubit.placeLiveOrder(QStringLiteral("Cash"), std::nullopt));
            ASSERT_EQ(outcome.result, PlaceOrderResult::queuedOffline) << i;
        }
        const QList<PendingOrderRow> rows = test::await(till.menuTill.pendingLocal->getAll());
        ASSERT_EQ(rows.size(), 3);
        for (const PendingOrderRow &row : rows) {
            // Checked before the order is dereferenced. The keys gathered here are later looked
            // for in the backend.
            ASSERT_TRUE(row.order.has_value());
            EXPECT_EQ(row.order->placedBy, till.menuTill.session.cashierDisplayName());
            queuedKeys << row.order->idempotencyKey;
        }
        // Nothing that needs the backend is even tried in the offline session.
        EXPECT_THROW(test::await(till.paymentMethods.getPaymentMethods()), NoInternetException);

        // The backend is back: the cashier signs in online and the queue goes up (twice, to be sure
        // a repeated upload cannot double anything).
        backend.restart();
        // The same till changes over without a restart. The client leaves its offline session with
        // this sign-in; the session holder is checked after the flow has run.
        const LoginState online = till.signInOnline(DemoBackend::password);
        ASSERT_EQ(online.status, RequestStatus::success) << online.errorMessage.value_or(QString()).toStdString();
        EXPECT_FALSE(till.provider().client().isOfflineSession());
        test::ScreenLog screen;
        test::RecordingFlowUi ui(screen);
        test::await(till.flow.handle(&ui, *online.loginResult, std::nullopt, online.offlineCredential));
        ASSERT_EQ(screen.route, AuthRoutes::home) << screen.events.join(u", ").toStdString();
        EXPECT_FALSE(till.menuTill.session.isOfflineSession());
        test::await(till.menuTill.orders.syncPendingOrders());
        EXPECT_EQ(till.menuTill.pendingRows(), 0);
        // Queues the same three requests again under their first keys. rows is a copy read before
        // the upload, so it still holds them although the queue is empty by now.
        for (const PendingOrderRow &row : rows)
            test::await(till.menuTill.orders.enqueueSentOrder(row.order->request, row.order->idempotencyKey));
        test::await(till.menuTill.orders.syncPendingOrders());
        EXPECT_EQ(till.menuTill.pendingRows(), 0);

        // A refused online sign-in takes the user's offline profile with it.
        EXPECT_EQ(till.signInOnline(wrongOnlinePassword).status, RequestStatus::failure);
        EXPECT_TRUE(test::await(till.offline.findProfiles(DemoBackend::cashier)).isEmpty());
    }

    QStringList keysAfter = backend.orderKeys();
    // Six uploads, three of them repeats, may add just three orders: the key marks a repeat as the
    // same order.
    ASSERT_EQ(keysAfter.size(), keysBefore.size() + 3);
    // as_const keeps the loop from detaching the shared Qt list.
    for (const QString &key : std::as_const(queuedKeys))
        EXPECT_EQ(keysAfter.count(key), 1) << key.toStdString();
    // Ends logging before the file is read, and after both tills are gone, so that what they
    // logged is included in the search.
    logging.reset();

    // Neither the database folder nor the log holds the passwords or any token handed out.
    QStringList secrets{DemoBackend::password, wrongOnlinePassword};
    // Both tills have been destroyed by now and have added their tokens. Without this check the
    // search could pass for lack of anything to look for.
    ASSERT_GE(tokens.size(), 6);
    for (const QString &token : std::as_const(tokens)) {
        // An empty token is skipped because contains() finds an empty string in any file.
        if (!token.isEmpty())
            secrets << token;
    }
    // The log goes in first, so constFirst() is the log, and the check that it is not empty shows
    // there was something to search.
    QList<QByteArray> files{readAll(logPath)};
    ASSERT_FALSE(files.constFirst().isEmpty());
    // Lists each file in the folder rather than one by name, so whatever the database keeps beside
    // its main file is searched too.
    for (const QFileInfo &info : QDir(databaseDir.path()).entryInfoList(QDir::Files))
        files << readAll(info.absoluteFilePath());
    // The log and at least one file from the database folder.
    ASSERT_GE(files.size(), 2);
    for (const QByteArray &bytes : std::as_const(files)) {
        for (const QString &secret : std::as_const(secrets))
            EXPECT_FALSE(bytes.contains(secret.toUtf8())) << "a file holds " << secret.toStdString();
    }
}

} // namespace
