/*
 * Runs DeviceRegistrationCubit against a scripted HTTP backend and checks the statuses it emits,
 * the request it sends and the values it keeps. Each case builds its own RegistrationFixture,
 * which signs in nobody: it hands the cubit a ready login and branch and records statuses from
 * construction on. An answer has to be scripted before registerDevice is awaited. A blank name
 * stops before the loading state, while the other outcomes are read from the state left after the
 * answer or the failed probe.
 */
#include "sign_in_env.h"

#include "presentation/auth/validation_marker.h"
#include "presentation/device_registration/device_registration_cubit.h"

#include <gtest/gtest.h>

using test::HttpFixtureServer;
using test::SignInEnv;
using Response = HttpFixtureServer::Response;

namespace {

// Used both to script the answer and to look up what was sent, so the two cannot drift apart.
const QByteArray registerPath = "/api/v1/auth/devices/register";

// Gives an equal value on each call with the same token, which lets a test compare the cubit's
// loginResult with a fresh one.
LoginEntity loginWithToken(const QString &token)
{
    LoginEntity login;
    login.requiresDeviceRegistration = true;
    login.accessToken = token;
    login.user.name = QStringLiteral("Maya Manager");
    return login;
}

struct RegistrationFixture
{
    // With probesReachable false the cubit ends in noInternet, as the offline case below expects.
    explicit RegistrationFixture(const QString &token = QStringLiteral("tok-9"), bool probesReachable = true)
        : env({}, probesReachable)
        , cubit(loginWithToken(token), env.auth, AuthBranchEntity{2, QStringLiteral("Airport")})
    {
        // Connected before a test can call the cubit, so the first emitted state is recorded too.
        // The lambda captures this, so a fixture must stay where it was built.
        QObject::connect(&cubit, &DeviceRegistrationCubit::stateChanged,
                         [this](const DeviceRegistrationState &state) { statuses.append(state.status); });
    }

    // Members are built in this order: the cubit's initializer takes env.auth, so env has to come
    // first.
    SignInEnv env;
    DeviceRegistrationCubit cubit;
    // Holds emitted statuses, not the initial one, so an untouched cubit leaves it empty.
    QList<RequestStatus> statuses;
};

TEST(DeviceRegistrationCubitTest, ABlankNameIsReportedWithTheMarkerAndNothingIsSent)
{
    // A null string and one of spaces and a tab both count as blank. The fixture is built inside
    // the loop, so each list starts empty and shows that no loading state comes before the
    // failure.
    for (const QString &name : {QString(), QStringLiteral("  \t ")}) {
        RegistrationFixture f;
        test::await(f.cubit.registerDevice(name));
        EXPECT_EQ(f.statuses, QList<RequestStatus>{RequestStatus::failure});
        EXPECT_EQ(f.cubit.state().errorMessage, validationErrorMarker);
        EXPECT_TRUE(f.env.api.backend.requests().isEmpty());
    }
}

TEST(DeviceRegistrationCubitTest, SendsTheTrimmedNameForTheBranchUnderTheLoginsToken)
{
    RegistrationFixture f;
    f.env.api.backend.on("POST", registerPath,
                         Response::json(200, R"({"success":true,"message":"Device registered.","data":{"registered":true}})"));

    // The outer spaces go and the inner one stays: "  Till 1 " is sent as "Till 1".
    test::await(f.cubit.registerDevice(QStringLiteral("  Till 1 ")));

    EXPECT_EQ(f.statuses, (QList<RequestStatus>{RequestStatus::loading, RequestStatus::success}));
    const auto requests = f.env.api.backend.requestsTo(registerPath);
    // An ASSERT, because first() below must not be called on an empty list.
    ASSERT_EQ(requests.size(), 1);
    // Compared byte for byte, which fixes the field names, their order and branchId as a number,
    // and rules out extra fields.
    EXPECT_EQ(requests.first().body, QByteArray(R"({"deviceName":"Till 1","branchId":2})"));
    // The test sets no token on the client, so this one can come only from the login given to the
    // constructor.
    EXPECT_EQ(requests.first().header("Authorization"), QByteArray("Bearer tok-9"));
    // The route's values never change.
    EXPECT_EQ(f.cubit.state().loginResult, loginWithToken(QStringLiteral("tok-9")));
    EXPECT_EQ(f.cubit.state().branch, (AuthBranchEntity{2, QStringLiteral("Airport")}));
}

TEST(DeviceRegistrationCubitTest, TheBackendsRequestsForMoreWinOverRegistered)
{
    // These answers come with HTTP 200, so the result rests on the body. Success needs the success
    // flag, registered set to true and no request for more:
    // {"registered":true,"requiresBranch":true} is still a failure, while false or null for the
    // two requests counts as not asked.
    const struct
    {
        QByteArray answer;
        RequestStatus status;
        // nullopt expects no message at all, which is not the same as an empty one.
        std::optional<QString> message;
    } cases[] = {
        {R"({"success":true,"message":"Pick a branch","data":{"registered":true,"requiresBranch":true}})",
         RequestStatus::failure, QStringLiteral("Pick a branch")},
        {R"({"success":true,"message":"Name it","data":{"registered":true,"requiresDeviceName":true}})",
         RequestStatus::failure, QStringLiteral("Name it")},
        {R"({"success":true,"data":{"registered":false}})", RequestStatus::failure, std::nullopt},
        {R"({"success":true,"data":{}})", RequestStatus::failure, std::nullopt},
        {R"({"success":false,"message":"Refused","data":{"registered":true}})", RequestStatus::failure,
         QStringLiteral("Refused")},
        {R"({"success":true,"data":{"registered":true,"requiresBranch":false,"requiresDeviceName":null}})",
         RequestStatus::success, std::nullopt},
    };
    for (const auto &c : cases) {
        RegistrationFixture f;
        f.env.api.backend.on("POST", registerPath, Response::json(200, c.answer));
        test::await(f.cubit.registerDevice(QStringLiteral("Till 1")));
        // The body is printed on a mismatch because it is what tells the rows apart.
        EXPECT_EQ(f.cubit.state().status, c.status) << c.answer.toStdString();
        EXPECT_EQ(f.cubit.state().errorMessage, c.message) << c.answer.toStdString();
    }
}

TEST(DeviceRegistrationCubitTest, RefusalsOfflineAndAnEmptyToken)
{
    {
        RegistrationFixture f;
        // Here the HTTP status is the refusal, and the message in the body still reaches the state
        // word for word.
        f.env.api.backend.on("POST", registerPath,
                             Response::json(422, R"({"success":false,"message":"The device name can be at most 100 characters."})"));
        test::await(f.cubit.registerDevice(QStringLiteral("Till")));
        EXPECT_EQ(f.cubit.state().status, RequestStatus::failure);
        EXPECT_EQ(f.cubit.state().errorMessage, QStringLiteral("The device name can be at most 100 characters."));
    }
    {
        // No route is scripted, since the failed probe decides the result. Loading is emitted
        // first, unlike with a blank name.
        RegistrationFixture f(QStringLiteral("tok"), false);
        test::await(f.cubit.registerDevice(QStringLiteral("Till")));
        EXPECT_EQ(f.statuses, (QList<RequestStatus>{RequestStatus::loading, RequestStatus::noInternet}));
        EXPECT_FALSE(f.cubit.state().errorMessage.has_value());
    }
    {
        // An empty token leaves the client's bearer token alone.
        RegistrationFixture f{QString()};
        // Set before the registration, so the header below shows whether it was kept. The fixture
        // is built with braces because parentheses around QString() would declare a function.
        f.env.provider().setBearerToken(QStringLiteral("earlier"));
        f.env.api.backend.on("POST", registerPath, Response::json(200, R"({"success":true,"data":{"registered":true}})"));
        test::await(f.cubit.registerDevice(QStringLiteral("Till")));
        EXPECT_EQ(f.cubit.state().status, RequestStatus::success);
        EXPECT_EQ(f.env.api.backend.requestsTo(registerPath).first().header("Authorization"), QByteArray("Bearer earlier"));
    }
}

} // namespace
