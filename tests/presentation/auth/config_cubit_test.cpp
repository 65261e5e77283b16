/*
 * Follows the start-up configuration from the state's copy rules, through the cubit's request and
 * its outcomes, to the splash sequence that computes the fingerprint first. Requests go to a
 * fixture backend inside SignInEnv, which also records them, so the tests check both the resulting
 * state and what was sent. The coroutines are driven by test::await. Two tests destroy the cubit
 * while work is still pending, to pin down that a late result does no harm.
 */
#include "sign_in_env.h"

#include "core/config/app_version.h"
#include "core/utils/device_fingerprint_provider.h"
#include "core/utils/linux_device_fingerprint_service.h"
#include "presentation/splash/config_cubit.h"
#include "presentation/splash/splash_startup.h"

#include <QCoroTimer>

#include <gtest/gtest.h>

#include <memory>

using test::HttpFixtureServer;
using test::SignInEnv;
using Response = HttpFixtureServer::Response;

namespace {

const QByteArray configPath = "/api/v1/system/configuration";

TEST(ConfigStateTest, CopyWithKeepsAbsentFieldsAndClearWins)
{
    ConfigEntity config;
    config.latestVersion = QStringLiteral("2.0.0");
    // Every field differs from its default here, so a field that copyWith lost would show up
    // below.
    const ConfigState start = ConfigState{}.copyWith(RequestStatus::failure,
                                                     {.config = config, .isOfflineMode = true, .errorMessage = QStringLiteral("down")});

    const ConfigState kept = start.copyWith(RequestStatus::loading);
    EXPECT_EQ(kept.status, RequestStatus::loading);
    EXPECT_EQ(kept.config, config);
    EXPECT_TRUE(kept.isOfflineMode);
    EXPECT_EQ(kept.errorMessage, QStringLiteral("down"));

    // Message and clear flag are given together on purpose: the flag wins, and neither "ignored"
    // nor the old "down" survives.
    const ConfigState cleared =
        start.copyWith(RequestStatus::success, {.errorMessage = QStringLiteral("ignored"), .clearErrorMessage = true});
    EXPECT_FALSE(cleared.errorMessage.has_value());
    EXPECT_EQ(start.copyWith(RequestStatus::failure, {.errorMessage = QStringLiteral("new")}).errorMessage,
              QStringLiteral("new"));
}

// Each row pairs a backend answer with the state it must lead to. A 200 status alone is not
// success: without "data" or "meta" the result is a failure, with the body's message if it has
// one.
TEST(ConfigCubitTest, EndsInTheStatusTheAnswerCallsFor)
{
    ConfigEntity forced;
    forced.forceUpdate = true;
    const struct
    {
        Response answer;
        RequestStatus status;
        std::optional<ConfigEntity> config;
        std::optional<QString> message;
    } cases[] = {
        // No "update" at all: nothing to announce, and the splash goes on.
        {Response::json(200, R"({"success":true,"data":{}})"), RequestStatus::success, ConfigEntity{}, std::nullopt},
        {Response::json(200, R"({"success":true,"meta":{"update":{"forceUpdate":true}}})"), RequestStatus::success,
         forced, std::nullopt},
        {Response::json(200, R"({"success":true,"message":"No configuration"})"), RequestStatus::failure, std::nullopt,
         QStringLiteral("No configuration")},
        {Response::json(200, R"({"success":true})"), RequestStatus::failure, std::nullopt, std::nullopt},
        {Response::json(503, R"({"message":"Maintenance"})"), RequestStatus::failure, std::nullopt,
         QStringLiteral("Maintenance")},
        // Not JSON: a failure without a message, so the screen falls back to its own text.
        {Response::text(200, "<html>proxy login</html>"), RequestStatus::failure, std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        // A new environment and cubit for each row, so no state or canned answer carries over.
        SignInEnv env;
        env.api.backend.on("GET", configPath, c.answer);
        ConfigCubit cubit(env.config);
        QList<RequestStatus> statuses;
        // Connected before getConfig(), otherwise the loading state would be missed.
        QObject::connect(&cubit, &ConfigCubit::stateChanged,
                         [&statuses](const ConfigState &state) { statuses.append(state.status); });

        test::await(cubit.getConfig());

        const std::string label = c.answer.body.toStdString();
        // The exact list also rules out a repeated or additional state change.
        EXPECT_EQ(statuses, (QList<RequestStatus>{RequestStatus::loading, c.status})) << label;
        EXPECT_EQ(cubit.state().config, c.config) << label;
        EXPECT_EQ(cubit.state().errorMessage, c.message) << label;
        EXPECT_FALSE(cubit.state().isOfflineMode) << label;
    }
}

TEST(ConfigCubitTest, OfflineThenContinueOfflineWithTheClientsOwnVersion)
{
    // The false makes the environment offline; the cubit then reports noInternet without a message
    // and sends nothing.
    SignInEnv env({}, false);
    ConfigCubit cubit(env.config);

    test::await(cubit.getConfig());
    EXPECT_EQ(cubit.state().status, RequestStatus::noInternet);
    EXPECT_FALSE(cubit.state().errorMessage.has_value());
    EXPECT_TRUE(env.api.backend.requests().isEmpty());

    cubit.continueInOfflineMode();
    EXPECT_EQ(cubit.state().status, RequestStatus::success);
    EXPECT_TRUE(cubit.state().isOfflineMode);
    ConfigEntity offline;
    // Latest and current version are both the client's own, so they never differ.
    offline.latestVersion = AppVersion::current();
    offline.currentVersion = AppVersion::current();
    EXPECT_EQ(cubit.state().config, offline);
    EXPECT_EQ(ConfigCubit::offlineConfig(), offline);
    // The offline configuration never announces an update.
    EXPECT_FALSE(env.api.updates.requiredUpdate().has_value());
    EXPECT_FALSE(env.api.updates.optionalUpdate().has_value());

    // "Try again" from offline mode starts over online.
    SignInEnv online;
    online.api.backend.on("GET", configPath, Response::json(200, R"({"success":true,"data":{}})"));
    ConfigCubit retried(online.config);
    // Goes offline first, so that the check at the end shows getConfig() resetting isOfflineMode
    // and not just its default value.
    retried.continueInOfflineMode();
    test::await(retried.getConfig());
    EXPECT_EQ(retried.state().status, RequestStatus::success);
    EXPECT_FALSE(retried.state().isOfflineMode);
}

TEST(ConfigCubitTest, AResultArrivingAfterTheCubitIsGoneIsDropped)
{
    SignInEnv env;
    HttpFixtureServer::Response slow = Response::json(200, R"({"success":true,"data":{}})");
    // The delay keeps the answer outstanding while the cubit is destroyed.
    slow.delay = std::chrono::milliseconds(200);
    env.api.backend.on("GET", configPath, slow);
    auto cubit = std::make_unique<ConfigCubit>(env.config);
    // A QCoro task starts running when called, up to its first suspension, so the request is
    // already under way before the reset.
    QCoro::Task<> running = cubit->getConfig();
    cubit.reset();
    EXPECT_NO_THROW(test::await(std::move(running)));
    // Proves that the request really went out; without it the test would also pass if nothing had
    // been sent.
    EXPECT_EQ(env.api.backend.requestsTo(configPath).size(), 1);
}

// Identifiers answered from memory, optionally only after a pause.
class CannedFingerprintService : public DeviceFingerprintService
{
public:
    std::optional<DeviceFingerprintParts> parts;
    std::chrono::milliseconds pause{0};

    // The pause comes before the check for parts, so a failure can be delayed as well. With no
    // pause the coroutine finishes without suspending.
    QCoro::Task<DeviceFingerprintParts> readParts() override
    {
        if (pause.count() > 0)
            co_await QCoro::sleepFor(pause);
        if (!parts)
            throw FingerprintException("Failed to read hardware identifier: /sys/class/dmi/id/product_uuid");
        // Hands out a copy, so the stored parts remain for another read.
        co_return DeviceFingerprintParts(*parts);
    }
};

TEST(SplashStartupTest, TheConfigurationRequestCarriesTheFingerprintWhenOneCouldBeComputed)
{
    const DeviceFingerprintParts parts{QStringLiteral("4C4C4544-0042-3510-8051-B4C04F4B4D32"), QStringLiteral("7X9K2L3"),
                                       QStringLiteral("6a1b5c4d-1111-2222-3333-444455556666")};
    const struct
    {
        std::optional<DeviceFingerprintParts> parts;
        // Empty means that the header must be absent, not merely blank; hasHeader() below tells
        // the two apart.
        QByteArray header;
    } cases[] = {
        // sha256 of "4C4C4544-0042-3510-8051-B4C04F4B4D32|7X9K2L3|6a1b5c4d-1111-2222-3333-444455556666"
        {parts, "3cd3c9129b99814f411fb16ec43c5fc60b339c919f8a3a1bfe55b6e4901af50a"},
        // A machine without readable identifiers starts all the same, without the header.
        {std::nullopt, {}},
    };
    for (const auto &c : cases) {
        SignInEnv env;
        env.api.backend.on("GET", configPath, Response::json(200, R"({"success":true,"data":{}})"));
        auto service = std::make_unique<CannedFingerprintService>();
        // Has to be set before the service is moved into the provider, which owns it from then on.
        // No parts makes readParts() throw, and the start-up must still succeed.
        service->parts = c.parts;
        DeviceFingerprintProvider provider(std::move(service));
        ConfigCubit cubit(env.config);

        test::await(SplashStartup::run(&provider, &env.api.context, &cubit));

        EXPECT_EQ(cubit.state().status, RequestStatus::success);
        const auto requests = env.api.backend.requestsTo(configPath);
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests.first().hasHeader("Fingerprint"), !c.header.isEmpty());
        EXPECT_EQ(requests.first().header("Fingerprint"), c.header);
        // The context holds the same value as the request, or stays empty when none could be
        // computed.
        EXPECT_EQ(env.api.context.fingerprint().toLatin1(), c.header);
    }
}

TEST(SplashStartupTest, NoConfigurationRequestWhenTheSplashIsGoneBeforeTheFingerprint)
{
    SignInEnv env;
    env.api.backend.on("GET", configPath, Response::json(200, R"({"success":true,"data":{}})"));
    auto service = std::make_unique<CannedFingerprintService>();
    service->parts = DeviceFingerprintParts{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    // Holds the start-up at the fingerprint step, so the cubit is gone before its turn comes.
    service->pause = std::chrono::milliseconds(100);
    DeviceFingerprintProvider provider(std::move(service));
    auto cubit = std::make_unique<ConfigCubit>(env.config);

    // The start-up gets a plain pointer and does not keep the cubit alive; after the reset it must
    // notice the loss instead of calling getConfig().
    QCoro::Task<> startup = SplashStartup::run(&provider, &env.api.context, cubit.get());
    cubit.reset();
    test::await(std::move(startup));
    // Keeps the event loop going a little longer, so that a request sent by mistake would reach
    // the backend before the check.
    test::spin(std::chrono::milliseconds(100));

    EXPECT_TRUE(env.api.backend.requests().isEmpty());
    // The fingerprint itself is kept: later requests of this process carry it.
    EXPECT_FALSE(env.api.context.fingerprint().isEmpty());
}

} // namespace
