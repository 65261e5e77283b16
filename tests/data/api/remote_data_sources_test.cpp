/*
 * Runs the repositories with their API data sources against a local HTTP backend that returns
 * prepared answers. Each test registers an answer for a method and path, calls a repository, waits
 * for the result, and then compares entities, the exception, or the request the backend recorded.
 * Registering the same path again replaces the earlier answer, so the order of registrations and
 * calls within a test matters. Login, logout and registration also change the bearer token that
 * later requests of the same environment carry, and several tests check that shared state.
 * Refusals are expected as RemoteApiException, wrong JSON types as DecodingException and a missing
 * connection as NoInternetException.
 */
#include "support/api_test_env.h"

#include "core/network/no_internet_exception.h"
#include "data/datasources/api_auth_remote_data_source.h"
#include "data/datasources/api_channels_remote_data_source.h"
#include "data/datasources/api_config_remote_data_source.h"
#include "data/datasources/api_discounts_remote_data_source.h"
#include "data/datasources/api_payment_methods_remote_data_source.h"
#include "data/datasources/api_printers_remote_data_source.h"
#include "data/repositories/auth_repository_impl.h"
#include "data/repositories/channels_repository_impl.h"
#include "data/repositories/config_repository_impl.h"
#include "data/repositories/discounts_repository_impl.h"
#include "data/repositories/payment_methods_repository_impl.h"
#include "data/repositories/printers_repository_impl.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using test::ApiTestEnv;
using test::remoteFailure;
using test::HttpFixtureServer;
using Response = HttpFixtureServer::Response;

namespace {

struct ConfigFixture
{
    // Must stay above the repository: members are initialized in declaration order, and the
    // repository's initializer already uses the provider and the update handler.
    ApiTestEnv env;
    ConfigRepositoryImpl repository{
        std::make_shared<ApiConfigRemoteDataSource>(env.provider->systemApi()), env.updateHandler};
};

TEST(ConfigRepositoryTest, ReadsTheUpdateFromDataOrElseMeta)
{
    ConfigFixture f;
    f.env.backend.on("GET", "/api/v1/system/configuration", Response::json(200, R"({"success":true,"data":{}})"));
    // An empty data object is a successful answer and gives a default configuration, with neither
    // a required nor an optional update announced.
    EXPECT_EQ(test::await(f.repository.getSysConfig()), ConfigEntity{});
    EXPECT_FALSE(f.env.updates.requiredUpdate());
    EXPECT_FALSE(f.env.updates.optionalUpdate());

    // This answer has no data at all, only meta. The repository must take the update from there
    // instead of refusing the envelope for its missing data.
    f.env.backend.on("GET", "/api/v1/system/configuration",
                     Response::json(200, R"({"success":true,"meta":{"update":{"forceUpdate":true,"latestVersion":"2.0.0","downloadUrl":"https://dl.test/2"}}})"));
    // Created after the first call and before the second, so it counts only the signals of the
    // forced update.
    QSignalSpy changes(&f.env.updates, &AppUpdateController::changed);
    const ConfigEntity forced = test::await(f.repository.getSysConfig());
    EXPECT_TRUE(forced.forceUpdate);
    EXPECT_EQ(forced.latestVersion, QStringLiteral("2.0.0"));
    ASSERT_TRUE(f.env.updates.requiredUpdate());
    // Announced by the envelope and again by the configuration: the same announcement, told once.
    EXPECT_EQ(changes.count(), 1);
}

TEST(ConfigRepositoryTest, RefusalsBecomeRemoteFailures)
{
    ConfigFixture f;
    // Each case holds the answer, the expected status and the expected message. Refusals delivered
    // with HTTP 200 are reported with status 0, and only the 503 keeps its own. The first two have
    // neither data nor meta, so a true success flag does not help them, and a missing message
    // stays none rather than becoming empty text.
    const std::tuple<Response, int, std::optional<QString>> cases[] = {
        {Response::json(200, R"({"success":true,"message":"No configuration"})"), 0, QStringLiteral("No configuration")},
        {Response::json(200, R"({"success":true})"), 0, std::nullopt},
        {Response::json(200, R"({"success":false,"message":"Disabled","data":{}})"), 0, QStringLiteral("Disabled")},
        {Response::json(503, R"({"message":"Maintenance"})"), 503, QStringLiteral("Maintenance")},
    };
    for (const auto &[answer, status, message] : cases) {
        f.env.backend.on("GET", "/api/v1/system/configuration", answer);
        // Expects the call to fail with RemoteApiException and hands that exception back, so its
        // parts can be checked one by one.
        const RemoteApiException error = remoteFailure(f.repository.getSysConfig());
        EXPECT_EQ(error.statusCode(), status) << answer.body.toStdString();
        EXPECT_EQ(error.message(), message) << answer.body.toStdString();
    }

    // A wrong type is not turned into a remote failure: the DecodingException passes through the
    // repository unchanged.
    f.env.backend.on("GET", "/api/v1/system/configuration",
                     Response::json(200, R"({"success":true,"data":{"update":{"forceUpdate":"true"}}})"));
    EXPECT_THROW(test::await(f.repository.getSysConfig()), DecodingException);

    // The false makes this environment offline. It needs its own repository, because the one in
    // the fixture is bound to the connected environment.
    ApiTestEnv offline(ApiClientProvider::defaultTransferTimeout, false);
    ConfigRepositoryImpl offlineRepository(std::make_shared<ApiConfigRemoteDataSource>(offline.provider->systemApi()),
                                           offline.updateHandler);
    EXPECT_THROW(test::await(offlineRepository.getSysConfig()), NoInternetException);
}

struct AuthFixture
{
    ApiTestEnv env;
    // The repository gets the provider itself besides the data source, because login, logout and
    // the registration steps change the bearer token there. As it relies on the environment, it
    // must be declared after it.
    AuthRepositoryImpl repository{std::make_shared<ApiAuthRemoteDataSource>(env.provider->authApi()), *env.provider};

    AuthFixture()
    {
        // Prepared for every test of the fixture so that a permissions request can serve as a
        // simple authorised call. A test may register another answer over it.
        env.backend.on("GET", "/api/v1/permissions",
                       Response::json(200, R"({"success":true,"data":{"permissions":["sales.override_price"]}})"));
    }
};

TEST(AuthRepositoryTest, LoginSendsTheBodyAndAuthorisesLaterRequests)
{
    AuthFixture f;
    f.env.backend.on("POST", "/api/v1/auth/login/desktop", Response::json(200, ApiTestEnv::envelope(R"({
        "requiresDeviceRegistration":false,"accessToken":"tok-1","user":{"name":"Lina","roles":[]},"branchId":7})")));

    // The arguments are company code, password and user name, while the body sends the user name
    // before the password. All three are strings, so a mix-up would compile; the body check below
    // would catch it. The spaces in the password must arrive untouched.
    const LoginEntity login = test::await(f.repository.login(QStringLiteral("ACME"), QStringLiteral(" secret "), QStringLiteral("lina")));
    // The company code in the entity comes from the argument, as the answer does not contain it.
    // The branch name was not sent and stays none.
    EXPECT_EQ(login, (LoginEntity{false, QStringLiteral("tok-1"), AuthUserEntity{QStringLiteral("Lina")}, 7, std::nullopt,
                                  QStringLiteral("ACME")}));
    const auto loginRequest = f.env.backend.requestsTo("/api/v1/auth/login/desktop");
    ASSERT_EQ(loginRequest.size(), 1);
    EXPECT_EQ(loginRequest[0].body, QByteArray(R"({"companyCode":"ACME","username":"lina","password":" secret "})"));
    // No token exists yet at this point, so the login request must go out without an Authorization
    // header.
    EXPECT_FALSE(loginRequest[0].hasHeader("Authorization"));

    // A second request is needed to prove that login stored the token: its header must carry the
    // value from the login answer.
    EXPECT_EQ(test::await(f.repository.getPermissions()), QStringList{QStringLiteral("sales.override_price")});
    EXPECT_EQ(f.env.backend.requestsTo("/api/v1/permissions").last().header("Authorization"), QByteArray("Bearer tok-1"));
}

TEST(AuthRepositoryTest, LoginWithoutATokenSucceedsAndSetsNone)
{
    AuthFixture f;
    // The envelope helper wraps the given data as a successful answer, so only the data part has
    // to be written out.
    f.env.backend.on("POST", "/api/v1/auth/login/desktop", Response::json(200, ApiTestEnv::envelope(R"({"user":{"name":"Lina"}})")));
    const LoginEntity login = test::await(f.repository.login(QStringLiteral("ACME"), QStringLiteral("pw"), QStringLiteral("lina")));
    EXPECT_EQ(login.accessToken, QString());
    // A missing token must leave the client with none at all, not with an empty one that would
    // still count as set.
    EXPECT_FALSE(f.env.client().bearerToken());
}

TEST(AuthRepositoryTest, LoginRefusals)
{
    AuthFixture f;
    // The failing status is kept, and the message from the body loses its outer spaces on the way.
    f.env.backend.on("POST", "/api/v1/auth/login/desktop", Response::json(401, R"({"success":false,"message":" Invalid credentials "})"));
    RemoteApiException refused = remoteFailure(f.repository.login(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")));
    EXPECT_EQ(refused.statusCode(), 401);
    EXPECT_EQ(refused.message(), QStringLiteral("Invalid credentials"));

    // The same kind of refusal under HTTP 200 has no failing status to report, so it carries 0.
    // The data object is present but must not turn this into a success.
    f.env.backend.on("POST", "/api/v1/auth/login/desktop", Response::json(200, R"({"success":false,"message":"Account locked","data":{}})"));
    refused = remoteFailure(f.repository.login(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")));
    EXPECT_EQ(refused.statusCode(), 0);
    EXPECT_EQ(refused.message(), QStringLiteral("Account locked"));

    f.env.backend.on("POST", "/api/v1/auth/login/desktop", Response::json(200, ApiTestEnv::envelope(R"({"branchId":"7"})")));
    EXPECT_THROW(test::await(f.repository.login(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"))), DecodingException);
    // Stands at the end to cover all three attempts: neither a refusal nor an undecodable answer
    // may leave a token behind.
    EXPECT_FALSE(f.env.client().bearerToken());
}

TEST(AuthRepositoryTest, LogoutClearsTheTokenEvenWhenItFails)
{
    AuthFixture f;
    f.env.backend.on("POST", "/api/v1/auth/logout", Response::json(200, R"({"success":true})"));
    f.env.provider->setBearerToken(QStringLiteral("tok"));
    test::await(f.repository.logout());
    // The logout request itself still carried the token, so it has to be cleared after the request
    // is sent and not before.
    EXPECT_EQ(f.env.backend.requestsTo("/api/v1/auth/logout").last().header("Authorization"), QByteArray("Bearer tok"));
    EXPECT_FALSE(f.env.client().bearerToken());

    f.env.backend.on("POST", "/api/v1/auth/logout", Response::json(500, R"({"message":"boom"})"));
    // Set again because the successful logout above removed it; without this the check after the
    // failure would prove nothing.
    f.env.provider->setBearerToken(QStringLiteral("tok"));
    // The caller still learns of the failure with its status 500, yet the token is gone all the
    // same.
    EXPECT_EQ(remoteFailure(f.repository.logout()).statusCode(), 500);
    EXPECT_FALSE(f.env.client().bearerToken());

    // Even with no connection the token must be dropped, so a user can sign out locally while the
    // exception still reports that the backend was not told.
    ApiTestEnv offline(ApiClientProvider::defaultTransferTimeout, false);
    AuthRepositoryImpl offlineRepository(std::make_shared<ApiAuthRemoteDataSource>(offline.provider->authApi()), *offline.provider);
    offline.provider->setBearerToken(QStringLiteral("tok"));
    EXPECT_THROW(test::await(offlineRepository.logout()), NoInternetException);
    EXPECT_FALSE(offline.client().bearerToken());
}

TEST(AuthRepositoryTest, PermissionsNeedASuccessfulEnvelopeWithData)
{
    AuthFixture f;
    // Replaces the answer prepared by the fixture. Success without data is refused for
    // permissions, rather than read as an empty list that would look like a user without rights.
    f.env.backend.on("GET", "/api/v1/permissions", Response::json(200, R"({"success":true,"message":"none"})"));
    const RemoteApiException error = remoteFailure(f.repository.getPermissions());
    EXPECT_EQ(error.statusCode(), 0);
    EXPECT_EQ(error.message(), QStringLiteral("none"));
}

TEST(AuthRepositoryTest, BranchesAndRegistrationSetTheGivenTokenFirst)
{
    AuthFixture f;
    f.env.backend.on("GET", "/api/v1/branches/active",
                     Response::json(200, ApiTestEnv::envelope(R"({"branches":[{"id":2,"name":"Mall"},{"id":5,"name":"Airport"}]})")));
    // The token is passed with the call and has to be in place before the request goes out; the
    // header check below confirms it.
    const QList<AuthBranchEntity> branches = test::await(f.repository.getActiveBranches(QStringLiteral("reg-tok")));
    EXPECT_EQ(branches, (QList<AuthBranchEntity>{{2, QStringLiteral("Mall")}, {5, QStringLiteral("Airport")}}));
    EXPECT_EQ(f.env.backend.requestsTo("/api/v1/branches/active").last().header("Authorization"), QByteArray("Bearer reg-tok"));

    // An empty token keeps the current one.
    f.env.backend.on("POST", "/api/v1/auth/devices/register", Response::json(200, ApiTestEnv::envelope(R"({"registered":true})")));
    // With an empty token the request must reuse "reg-tok" from the call above, so this half
    // depends on the first. The device name is trimmed from "  Till 1 " to "Till 1", unlike a
    // password.
    test::await(f.repository.registerDevice(QString(), 5, QStringLiteral("  Till 1 ")));
    const auto registration = f.env.backend.requestsTo("/api/v1/auth/devices/register").last();
    EXPECT_EQ(registration.header("Authorization"), QByteArray("Bearer reg-tok"));
    EXPECT_EQ(registration.body, QByteArray(R"({"deviceName":"Till 1","branchId":5})"));
}

TEST(AuthRepositoryTest, RegistrationSucceedsOnlyWhenRegisteredAndNothingIsMissing)
{
    AuthFixture f;
    // Success needs both flags and nothing outstanding: the envelope succeeds, registered is true,
    // and neither a branch nor a device name is still required. In the second case registered is
    // true, yet requiresBranch makes it a failure. A missing registered flag counts as false.
    const std::pair<const char *, bool> cases[] = {
        {R"({"success":true,"data":{"registered":true}})", true},
        {R"({"success":true,"message":"Pick a branch","data":{"registered":true,"requiresBranch":true}})", false},
        {R"({"success":true,"message":"Name it","data":{"registered":true,"requiresDeviceName":true}})", false},
        {R"({"success":true,"message":"Not yet","data":{"registered":false}})", false},
        {R"({"success":true,"message":"Not yet","data":{}})", false},
        {R"({"success":false,"message":"Refused","data":{"registered":true}})", false},
        {R"({"success":true,"message":"No data"})", false},
    };
    for (const auto &[answer, succeeds] : cases) {
        f.env.backend.on("POST", "/api/v1/auth/devices/register", Response::json(200, answer));
        if (succeeds) {
            EXPECT_NO_THROW(test::await(f.repository.registerDevice(QStringLiteral("t"), 1, QStringLiteral("Till"))));
        } else {
            const RemoteApiException error = remoteFailure(f.repository.registerDevice(QStringLiteral("t"), 1, QStringLiteral("Till")));
            // These refusals all arrive with HTTP 200, so the status is 0 and the message is what
            // tells them apart.
            EXPECT_EQ(error.statusCode(), 0) << answer;
            // The expected message is read back from the answer itself, which saves a third column
            // in the table.
            const Json body = Json::parse(answer);
            EXPECT_EQ(error.message(), JsonRead::string(body, "message")) << answer;
        }
    }
}

TEST(LookupRepositoriesTest, ListsComeBackInAnswerOrder)
{
    ApiTestEnv env;
    // Id 2 comes before id 1 on purpose, so a repository that sorted its list would be caught.
    env.backend.on("GET", "/api/v1/channels", Response::json(200, ApiTestEnv::envelope(
        R"({"channels":[{"id":2,"name":"Talabat","slug":"talabat","isActive":false},{"id":1,"name":"Normal","slug":"normal"}]})")));
    // The null between the two methods must be skipped, leaving two entries, and the id "9" is
    // text that has to become a number.
    env.backend.on("GET", "/api/v1/payment-methods", Response::json(200, ApiTestEnv::envelope(
        R"({"paymentMethods":[{"id":"9","name":"Visa","sortOrder":2},null,{"id":1,"name":"Cash","sortOrder":1}]})")));
    env.backend.on("GET", "/api/v1/discounts", Response::json(200, ApiTestEnv::envelope(
        R"({"discounts":[{"id":3,"name":"Ten","type":"percentage","value":10,"title":{"en":"10% off"}}]})")));
    env.backend.on("GET", "/api/v1/printers", Response::json(200, ApiTestEnv::envelope(
        R"({"printers":[{"id":1,"ipAddress":"192.168.1.50","categoryIds":[1,2]},{"id":2,"ipAddress":"192.168.1.51","port":9101,"paperWidth":58,"copies":2}]})")));

    ChannelsRepositoryImpl channels(std::make_shared<ApiChannelsRemoteDataSource>(env.provider->channelsApi()));
    PaymentMethodsRepositoryImpl methods(std::make_shared<ApiPaymentMethodsRemoteDataSource>(env.provider->paymentMethodsApi()));
    DiscountsRepositoryImpl discounts(std::make_shared<ApiDiscountsRemoteDataSource>(env.provider->discountsApi()));
    PrintersRepositoryImpl printers(std::make_shared<ApiPrintersRemoteDataSource>(env.provider->printersApi()));

    EXPECT_EQ(test::await(channels.getChannels()),
              (QList<ChannelEntity>{{2, QStringLiteral("Talabat"), QStringLiteral("talabat"), false},
                                    {1, QStringLiteral("Normal"), QStringLiteral("normal"), true}}));
    // The method with sortOrder 2 stays first: the value is passed on but not applied here, so any
    // ordering is left to the consumer.
    EXPECT_EQ(test::await(methods.getPaymentMethods()),
              (QList<PaymentMethodEntity>{{9, QStringLiteral("Visa"), 2, true}, {1, QStringLiteral("Cash"), 1, true}}));
    const QList<DiscountEntity> discountList = test::await(discounts.getDiscounts());
    ASSERT_EQ(discountList.size(), 1);
    EXPECT_DOUBLE_EQ(discountList[0].value, 10.0);
    EXPECT_EQ(discountList[0].titleEn, QStringLiteral("10% off"));
    EXPECT_EQ(discountList[0].titleAr, QString());
    // The first printer gives no port, paper width or copies and gets none, 80 and 1, while the
    // second keeps its own values and has an empty category list.
    EXPECT_EQ(test::await(printers.getPrinters()),
              (QList<PrinterEntity>{{QStringLiteral("192.168.1.50"), std::nullopt, 80, 1, {1, 2}},
                                    {QStringLiteral("192.168.1.51"), 9101, 58, 2, {}}}));
}

TEST(LookupRepositoriesTest, FailuresAreMappedAndWrongTypesAreNot)
{
    ApiTestEnv env;
    ChannelsRepositoryImpl channels(std::make_shared<ApiChannelsRemoteDataSource>(env.provider->channelsApi()));
    PrintersRepositoryImpl printers(std::make_shared<ApiPrintersRemoteDataSource>(env.provider->printersApi()));
    PaymentMethodsRepositoryImpl methods(std::make_shared<ApiPaymentMethodsRemoteDataSource>(env.provider->paymentMethodsApi()));

    // An error body does not need the full envelope: a message alone is enough to fill the
    // exception beside the status.
    env.backend.on("GET", "/api/v1/channels", Response::json(403, R"({"message":"Forbidden for this role"})"));
    RemoteApiException error = remoteFailure(channels.getChannels());
    EXPECT_EQ(error.statusCode(), 403);
    EXPECT_EQ(error.message(), QStringLiteral("Forbidden for this role"));

    // The same mixed list, an object followed by 7, is sent to two repositories. Channels refuse
    // it as a whole, while payment methods drop the 7 and return one entry, so the two readers
    // must not be unified without changing this.
    env.backend.on("GET", "/api/v1/channels", Response::json(200, R"({"success":true,"data":{"channels":[{"id":1},7]}})"));
    EXPECT_THROW(test::await(channels.getChannels()), DecodingException);
    env.backend.on("GET", "/api/v1/payment-methods", Response::json(200, R"({"success":true,"data":{"paymentMethods":[{"id":1},7]}})"));
    EXPECT_EQ(test::await(methods.getPaymentMethods()).size(), 1);

    // A refusal inside an HTTP 200 answer reaches the caller as a failure with status 0, not as an
    // empty printer list.
    env.backend.on("GET", "/api/v1/printers", Response::json(200, R"({"success":false,"message":"No printers configured"})"));
    error = remoteFailure(printers.getPrinters());
    EXPECT_EQ(error.statusCode(), 0);
    EXPECT_EQ(error.message(), QStringLiteral("No printers configured"));

    // A lack of connection keeps its own exception type, so callers can tell it from a refusal by
    // the backend.
    ApiTestEnv offline(ApiClientProvider::defaultTransferTimeout, false);
    PrintersRepositoryImpl offlinePrinters(std::make_shared<ApiPrintersRemoteDataSource>(offline.provider->printersApi()));
    EXPECT_THROW(test::await(offlinePrinters.getPrinters()), NoInternetException);
}

} // namespace
