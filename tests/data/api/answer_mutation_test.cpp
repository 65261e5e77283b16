// Recorded answers of the demo backend, damaged by seeded mutations, fed through the client's own
// readers: every input must end in a value or in a failure the client handles (DecodingException,
// RemoteApiException), never in another exception, a crash, a hang or a sanitizer report.

#include "answer_mutator.h"
#include "support/api_test_env.h"

#include "data/core/api/app_update_handler.h"
#include "core/network/remote_api_exception.h"
#include "data/core/dto/bulk_place_orders_data.h"
#include "data/core/dto/channels_data.h"
#include "data/core/dto/desktop_login_data.h"
#include "data/core/dto/payment_methods_data.h"
#include "data/core/dto/permissions_data.h"
#include "data/core/dto/printers_data.h"
#include "data/core/dto/sync_background.h"
#include "data/core/dto/sync_catalog_data.h"
#include "data/core/dto/sync_catalog_stream_decoder.h"
#include "data/core/dto/system_configuration_data.h"
#include "data/core/network/api_response_message_parser.h"
#include "data/datasources/api_auth_remote_data_source.h"
#include "data/datasources/api_channels_remote_data_source.h"
#include "data/datasources/api_config_remote_data_source.h"
#include "data/datasources/api_orders_remote_data_source.h"
#include "data/datasources/api_payment_methods_remote_data_source.h"
#include "data/datasources/api_printers_remote_data_source.h"
#include "data/models/auth_mapper.h"
#include "data/models/config_mapper.h"

#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cxxabi.h>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <typeinfo>
#include <unistd.h>

using test::ApiTestEnv;
using test::AnswerMutator;
using Response = test::HttpFixtureServer::Response;

namespace {

#ifdef __SANITIZE_ADDRESS__
// The sanitizer pass builds without optimisation: reading JSON is some twenty times slower there.
constexpr int mutationsPerReader = 1000;
#else
constexpr int mutationsPerReader = 2000;
#endif
// Every this many mutations the same bytes also go through the real endpoint over loopback HTTP.
constexpr int httpEvery = 100;
// One input taking longer than this is a hang (generous: sanitizer builds are slow).
constexpr auto hangLimit = std::chrono::seconds(30);

QByteArray recorded(const char *name)
{
    QFile file(QStringLiteral(VANTRO_ANSWERS_DIR "/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(std::string("missing recorded answer ") + name);
    return file.readAll();
}

// ---- What is running, for a crash or a hang that takes the process down with it ----

char currentCase[256] = "\nanswer mutation test: died before the first input\n";
std::atomic<std::int64_t> caseStartedMs{0};

std::int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void writeCurrentCase()
{
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, currentCase, std::strlen(currentCase));
}

extern "C" void onFatalSignal(int signal)
{
    writeCurrentCase();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Names the input that crashed (an abort, and outside the address sanitizer also a segmentation
// fault on an alternate stack, so that a stack overflow is reported too) or hung.
class CaseGuard
{
public:
    CaseGuard()
    {
        static std::vector<char> alternateStack(1 << 16);
        stack_t stack{};
        stack.ss_sp = alternateStack.data();
        stack.ss_size = alternateStack.size();
        sigaltstack(&stack, nullptr);
        struct sigaction action{};
        action.sa_handler = onFatalSignal;
        action.sa_flags = SA_ONSTACK;
        for (const int signal : handledSignals)
            sigaction(signal, &action, &m_previous[signal]);
        m_watchdog = std::thread([this] {
            while (!m_stop) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                const std::int64_t started = caseStartedMs;
                if (started != 0 && nowMs() - started > std::chrono::milliseconds(hangLimit).count())
                    std::abort(); // the abort handler names the input
            }
        });
    }
    ~CaseGuard()
    {
        m_stop = true;
        m_watchdog.join();
        caseStartedMs = 0;
        for (const int signal : handledSignals)
            sigaction(signal, &m_previous[signal], nullptr);
    }

    static void begin(const char *reader, std::uint32_t seed)
    {
        std::snprintf(currentCase, sizeof currentCase, "\nanswer mutation test: died on reader \"%s\", seed %u\n",
                      reader, seed);
        if (qEnvironmentVariableIsSet("VANTRO_TRACE_MUTATIONS"))
            std::fputs(currentCase, stderr);
        caseStartedMs = nowMs();
    }
    static void end() { caseStartedMs = 0; }

private:
#ifdef __SANITIZE_ADDRESS__
    static constexpr int handledSignals[] = {SIGABRT};
#else
    static constexpr int handledSignals[] = {SIGABRT, SIGSEGV, SIGBUS};
#endif
    struct sigaction m_previous[NSIG]{};
    std::atomic<bool> m_stop{false};
    std::thread m_watchdog;
};

// ---- Outcomes ----

enum class Outcome { value, decodingFailure, remoteFailure };

struct Verdict
{
    Outcome outcome = Outcome::value;
    std::string unexpected; // not empty: the reader ended in a way the client does not handle
};

// A reader that must not fail at all failed anyway.
struct ReaderFailed : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

std::string typeName(const std::type_info &type)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                 std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

Verdict judge(const std::function<void()> &read)
{
    try {
        read();
        return {Outcome::value, {}};
    } catch (const DecodingException &) {
        return {Outcome::decodingFailure, {}};
    } catch (const RemoteApiException &) {
        return {Outcome::remoteFailure, {}};
    } catch (const std::exception &error) {
        return {Outcome::value, typeName(typeid(error)) + ": " + error.what()};
    } catch (...) {
        return {Outcome::value, "an exception of no standard type"};
    }
}

const char *outcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::value:
        return "a value";
    case Outcome::decodingFailure:
        return "DecodingException";
    default:
        return "RemoteApiException";
    }
}

// ---- The client's readers ----

struct Client
{
    ApiTestEnv env;
    ApiAuthRemoteDataSource auth{env.provider->authApi()};
    ApiConfigRemoteDataSource config{env.provider->systemApi()};
    ApiPrintersRemoteDataSource printers{env.provider->printersApi()};
    ApiOrdersRemoteDataSource orders{env.provider->ordersApi()};
    ApiChannelsRemoteDataSource channels{env.provider->channelsApi()};
    ApiPaymentMethodsRemoteDataSource paymentMethods{env.provider->paymentMethodsApi()};

    // What ApiClient makes of a successful answer's body (update announcement included).
    BaseApiResponse<Json> envelope(const QByteArray &body) { return test::await(env.client().decodeEnvelope(body)); }
};

struct AnswerReader
{
    const char *name;
    std::vector<const char *> answers; // recorded answers the mutations start from
    // The body read in-process the way the endpoint and its remote data source read it.
    std::function<void(Client &, const QByteArray &)> read;
    // The same body served over loopback HTTP to the real endpoint; no route: no HTTP pass.
    QByteArray method{};
    QByteArray route{};
    std::function<void(Client &)> readOverHttp{};
    // When set, the first answer is damaged only once in this many mutations (a large answer).
    int firstAnswerOnceIn = 0;

    const char *answerFor(int mutation) const
    {
        const auto count = static_cast<int>(answers.size());
        if (firstAnswerOnceIn == 0)
            return answers[static_cast<std::size_t>(mutation % count)];
        if (mutation % firstAnswerOnceIn == 0)
            return answers.front();
        return answers[static_cast<std::size_t>(1 + mutation % (count - 1))];
    }
};

void readSync(Client &client, const QByteArray &body)
{
    // The steps SyncApi::syncCatalog takes after the transport: the streaming decoder on a pool
    // thread, then the envelope of what is left, then the data.
    auto decode = [body]() mutable { return SyncCatalogStreamDecoder::decode(std::move(body)); };
    SyncCatalogStream stream = test::await(SyncBackground::run(std::move(decode)));
    const BaseApiResponse<Json> envelope = client.envelope(stream.remainder);
    if (stream.failure)
        std::rethrow_exception(stream.failure);
    SyncCatalogData data = envelope.mapData(&SyncCatalogData::fromJson).requireData();
    data.products.created = std::move(stream.created);
    data.products.updated = std::move(stream.updated);
}

const std::vector<AnswerReader> &readers()
{
    static const std::vector<AnswerReader> all{
        {
            "envelope",
            {"system_configuration.json", "login.json", "permissions.json", "channels.json", "printers.json",
             "orders_bulk.json", "login_update.json"},
            [](Client &c, const QByteArray &body) { c.envelope(body); },
            "POST", "/api/v1/auth/logout",
            [](Client &c) { test::await(c.auth.logout()); },
        },
        {
            "system configuration",
            {"system_configuration.json", "system_configuration_update.json"},
            [](Client &c, const QByteArray &body) {
                const auto response = c.envelope(body).mapData(&SystemConfigurationData::fromJson);
                if (!response.success)
                    throw RemoteApiException(0, response.message);
                if (response.data)
                    ConfigMapper::fromConfigurationData(*response.data);
                else if (response.meta)
                    ConfigMapper::fromConfigurationData(SystemConfigurationData::fromMeta(*response.meta));
                else
                    throw RemoteApiException(0, response.message);
            },
            "GET", "/api/v1/system/configuration",
            [](Client &c) { test::await(c.config.getSysConfig()); },
        },
        {
            "login",
            {"login.json", "login_unregistered.json", "login_update.json"},
            [](Client &c, const QByteArray &body) {
                AuthMapper::fromDesktopLoginData(c.envelope(body).mapData(&DesktopLoginData::fromJson).requireData());
            },
            "POST", "/api/v1/auth/login/desktop",
            [](Client &c) {
                test::await(
                    c.auth.login(QStringLiteral("DEMO"), QStringLiteral("demo1234"), QStringLiteral("manager")));
            },
        },
        {
            "permissions",
            {"permissions.json"},
            [](Client &c, const QByteArray &body) {
                c.envelope(body).mapData(&PermissionsData::fromJson).requireData();
            },
            "GET", "/api/v1/permissions",
            [](Client &c) { test::await(c.auth.getPermissions()); },
        },
        {
            "catalog sync",
            // Mostly the small answer of a few changes (every shape the full copy has); one mutation
            // in forty damages the full copy, which is slow to read under the sanitizers.
            {"sync_catalog_full.json", "sync_catalog_changes.json"},
            readSync,
            "POST", "/api/v1/sync/catalog",
            [](Client &c) {
                const auto response = test::await(c.env.provider->syncApi().syncCatalog(SyncCatalogRequest{}));
                response.requireData();
            },
            40,
        },
        {
            "bulk orders",
            {"orders_bulk.json"},
            [](Client &c, const QByteArray &body) {
                const BulkPlaceOrdersData data = BulkPlaceOrdersData::fromJson(c.envelope(body).requireData());
                for (const BulkPlaceOrderResultDto &result : data.results) {
                    if (result.order)
                        result.order->toEntity();
                }
            },
            "POST", "/api/v1/orders/bulk",
            [](Client &c) {
                test::await(c.orders.placeOrdersBulk({{QStringLiteral("k-1"), PlaceOrderRequest{}}}));
            },
        },
        {
            "printers",
            {"printers.json", "printers_update.json"},
            [](Client &c, const QByteArray &body) {
                const PrintersData data = c.envelope(body).mapData(&PrintersData::fromJson).requireData();
                for (const PrinterDto &printer : data.printers)
                    printer.toEntity();
            },
            "GET", "/api/v1/printers",
            [](Client &c) { test::await(c.printers.getPrinters()); },
        },
        {
            "channels",
            {"channels.json"},
            [](Client &c, const QByteArray &body) {
                const ChannelsData data = c.envelope(body).mapData(&ChannelsData::fromJson).requireData();
                for (const ChannelDto &channel : data.channels)
                    channel.toEntity();
            },
            "GET", "/api/v1/channels",
            [](Client &c) { test::await(c.channels.getChannels()); },
        },
        {
            "payment methods",
            {"payment_methods.json"},
            [](Client &c, const QByteArray &body) {
                const auto data = c.envelope(body).mapData(&PaymentMethodsData::fromJson).requireData();
                for (const PaymentMethodDto &method : data.paymentMethods)
                    method.toEntity();
            },
            "GET", "/api/v1/payment-methods",
            [](Client &c) { test::await(c.paymentMethods.getPaymentMethods()); },
        },
        {
            // Any answer may announce an update; finding and reading it never fails.
            "update announcement",
            {"system_configuration_update.json", "login_update.json", "printers_update.json"},
            [](Client &c, const QByteArray &body) {
                const Json json = JsonRead::parse(body);
                try {
                    c.env.updateHandler.processResponseJson(json);
                } catch (const std::exception &error) {
                    throw ReaderFailed(std::string("the update handler threw ") + typeName(typeid(error)) + ": "
                                       + error.what());
                }
            },
        },
        {
            // Error bodies: the message a refusal carries never fails to read.
            "error message",
            {"login.json", "orders_bulk.json", "permissions.json"},
            [](Client &, const QByteArray &body) {
                std::optional<QString> message;
                try {
                    message = ApiResponseMessageParser::extractMessage(QString::fromUtf8(body));
                } catch (const std::exception &error) {
                    throw ReaderFailed(std::string("extractMessage threw ") + typeName(typeid(error)) + ": "
                                       + error.what());
                }
                // A message, when there is one, is text to show: not blank, trimmed.
                if (message && (message->isEmpty() || *message != message->trimmed()))
                    throw ReaderFailed("a blank or untrimmed message");
            },
        },
    };
    return all;
}

const AnswerReader &readerNamed(const char *name)
{
    for (const AnswerReader &reader : readers()) {
        if (std::strcmp(reader.name, name) == 0)
            return reader;
    }
    throw std::invalid_argument(std::string("no reader ") + name);
}

// `depth` lists, one inside the other.
QByteArray nested(int depth)
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

std::uint32_t seedOf(std::size_t reader, int mutation)
{
    return static_cast<std::uint32_t>(1000003u * (reader + 1) + static_cast<std::uint32_t>(mutation));
}

// ---- Tests ----

// The recorded answers themselves read as the values the demo backend meant.
TEST(AnswerMutationTest, RecordedAnswersReadAsTheirValues)
{
    Client client;
    const SystemConfigurationData plain = client.envelope(recorded("system_configuration.json"))
                                              .mapData(&SystemConfigurationData::fromJson)
                                              .requireData();
    EXPECT_FALSE(plain.update.forceUpdate);
    EXPECT_FALSE(client.env.updates.requiredUpdate());

    const LoginModel login = AuthMapper::fromDesktopLoginData(
        client.envelope(recorded("login.json")).mapData(&DesktopLoginData::fromJson).requireData());
    EXPECT_FALSE(login.accessToken.isEmpty());
    EXPECT_EQ(login.user.username, QStringLiteral("manager"));
    EXPECT_FALSE(login.requiresDeviceRegistration);
    EXPECT_TRUE(login.branchId && login.branchName);
    const LoginModel unregistered = AuthMapper::fromDesktopLoginData(
        client.envelope(recorded("login_unregistered.json")).mapData(&DesktopLoginData::fromJson).requireData());
    EXPECT_TRUE(unregistered.requiresDeviceRegistration);
    EXPECT_EQ(unregistered.user.roles, QStringList{QStringLiteral("manager")});

    EXPECT_FALSE(client.envelope(recorded("permissions.json"))
                     .mapData(&PermissionsData::fromJson)
                     .requireData()
                     .permissions.isEmpty());
    EXPECT_FALSE(client.envelope(recorded("channels.json"))
                     .mapData(&ChannelsData::fromJson)
                     .requireData()
                     .channels.isEmpty());
    EXPECT_FALSE(client.envelope(recorded("payment_methods.json"))
                     .mapData(&PaymentMethodsData::fromJson)
                     .requireData()
                     .paymentMethods.isEmpty());
    const PrintersData printers =
        client.envelope(recorded("printers.json")).mapData(&PrintersData::fromJson).requireData();
    ASSERT_FALSE(printers.printers.isEmpty());
    EXPECT_FALSE(printers.printers.first().categoryIds.isEmpty());

    const BulkPlaceOrdersData bulk =
        BulkPlaceOrdersData::fromJson(client.envelope(recorded("orders_bulk.json")).requireData());
    ASSERT_EQ(bulk.results.size(), 2);
    EXPECT_TRUE(bulk.results[0].success);
    ASSERT_TRUE(bulk.results[0].order && bulk.results[0].order->eInvoice);
    EXPECT_FALSE(bulk.results[1].success);
    EXPECT_EQ(bulk.results[1].status, 422);

    // The streaming decoder takes every product out of the tree and reads it.
    const QByteArray sync = recorded("sync_catalog_full.json");
    const SyncCatalogStream stream = SyncCatalogStreamDecoder::decode(sync);
    EXPECT_FALSE(stream.failure);
    EXPECT_EQ(stream.created.size(),
              static_cast<qsizetype>(Json::parse(sync.toStdString())["data"]["products"]["created"].size()));
    EXPECT_GT(stream.created.size(), 10);
    EXPECT_EQ(stream.remainder.indexOf("\"variants\""), -1);

    client.envelope(recorded("printers_update.json"));
    ASSERT_TRUE(client.env.updates.requiredUpdate());
    EXPECT_EQ(client.env.updates.requiredUpdate()->latestVersion, QStringLiteral("9.0.0"));
}

// A 200 KB answer nested 100,000 levels deep used to overflow the stack wherever the JSON library
// recurses: decoding an object whose deep member has later siblings (the members are copied when
// the object grows), writing a value's text (a permission, a role, the announced version, a catalog
// price), copying a value (a deleted id) and writing out what the catalog stream leaves behind.
TEST(AnswerMutationTest, AnswersNestedTooDeepAreRefusedWhole)
{
    Client client;
    const QByteArray deep = nested(100'000);
    const std::pair<const char *, QByteArray> cases[] = {
        {"envelope", R"({"success":true,"data":{"deep":@,"a":1,"b":2,"c":3,"d":4,"e":5}})"},
        {"permissions", R"({"success":true,"data":{"permissions":[@]}})"},
        {"login", R"({"success":true,"data":{"user":{"roles":[@]}}})"},
        {"envelope", R"({"success":true,"update":{"latestVersion":@}})"},
        {"update announcement", R"({"success":true,"meta":{"update":{"downloadUrl":@}}})"},
        {"catalog sync", R"({"success":true,"data":{"products":{"created":[{"id":1,"variants":[{"price":@}]}]}}})"},
        {"catalog sync", R"({"success":true,"data":{"products":{"deleted":[@]}}})"},
        {"catalog sync", R"({"success":true,"data":{"extra":@}})"},
        {"bulk orders", R"({"success":true,"data":{"results":[{"order":{"total":@}}]}})"},
    };
    for (const auto &[name, answer] : cases) {
        const QByteArray body = QByteArray(answer).replace("@", deep);
        const Verdict verdict = judge([&] { readerNamed(name).read(client, body); });
        EXPECT_EQ(verdict.unexpected, std::string()) << name << ": " << answer.constData();
        EXPECT_STREQ(outcomeName(verdict.outcome), "DecodingException") << name << ": " << answer.constData();
    }
    // An error body that deep is no JSON to take a message from, and no text to show either.
    const QByteArray refusal = R"({"deep":)" + deep + R"(,"a":1,"b":2,"c":3,"d":4,"message":"Refused"})";
    EXPECT_EQ(ApiResponseMessageParser::extractMessage(QString::fromLatin1(refusal)), std::nullopt);

    // Up to the limit, counting the answer's own levels, values still read.
    const auto permissions = [&client](int depth) {
        const QByteArray body = R"({"success":true,"data":{"permissions":[)" + nested(depth) + "]}}";
        return client.envelope(body).mapData(&PermissionsData::fromJson).requireData().permissions;
    };
    const int fits = JsonRead::maxNesting - 3; // the answer, its data and the list hold the rest
    EXPECT_EQ(permissions(fits), QStringList{QString::fromLatin1(nested(fits))});
    EXPECT_THROW(permissions(fits + 1), DecodingException);
    const auto sync = [&client](int depth) {
        readSync(client, R"({"success":true,"data":{"extra":)" + nested(depth) + "}}");
    };
    EXPECT_NO_THROW(sync(JsonRead::maxNesting - 2));
    EXPECT_THROW(sync(JsonRead::maxNesting - 1), DecodingException);
}

TEST(AnswerMutationTest, EveryMutatedAnswerEndsInAValueOrAHandledFailure)
{
    Client client;
    const CaseGuard guard;
    const auto &all = readers();
    for (std::size_t r = 0; r < all.size(); ++r) {
        const AnswerReader &reader = all[r];
        std::map<std::string, Json> answers;
        for (const char *name : reader.answers) {
            const QByteArray text = recorded(name);
            answers[name] = Json::parse(text.constBegin(), text.constEnd());
        }
        int values = 0;
        int failures = 0;
        int unexpected = 0;
        int httpChecked = 0;
        for (int i = 0; i < mutationsPerReader; ++i) {
            const std::uint32_t seed = seedOf(r, i);
            CaseGuard::begin(reader.name, seed);
            const QByteArray body = AnswerMutator(seed).mutate(answers.at(reader.answerFor(i)));
            const Verdict verdict = judge([&] { reader.read(client, body); });
            if (!verdict.unexpected.empty()) {
                // Only the first few: one fault tends to show up in many inputs.
                if (++unexpected <= 5)
                    ADD_FAILURE() << reader.name << ", seed " << seed << ": " << verdict.unexpected;
            } else {
                (verdict.outcome == Outcome::value ? values : failures) += 1;
            }
            if (reader.readOverHttp && i % httpEvery == 0 && verdict.unexpected.empty()) {
                client.env.backend.on(reader.method, reader.route, Response::json(200, body));
                const Verdict overHttp = judge([&] { reader.readOverHttp(client); });
                EXPECT_EQ(overHttp.unexpected, std::string()) << reader.name << " over HTTP, seed " << seed;
                EXPECT_STREQ(outcomeName(overHttp.outcome), outcomeName(verdict.outcome))
                    << reader.name << " over HTTP, seed " << seed;
                ++httpChecked;
            }
            CaseGuard::end();
        }
        EXPECT_EQ(unexpected, 0) << reader.name;
        // The mutations reach the readers: many inputs still read, many are refused.
        EXPECT_GT(values, mutationsPerReader / 20) << reader.name;
        if (std::strcmp(reader.name, "error message") != 0) {
            EXPECT_GT(failures, mutationsPerReader / 20) << reader.name;
        }
        if (reader.readOverHttp) {
            EXPECT_EQ(httpChecked * httpEvery, mutationsPerReader) << reader.name;
        }
    }
}

// The mutator is deterministic: a failing seed can be replayed.
TEST(AnswerMutationTest, TheSameSeedGivesTheSameBytes)
{
    const QByteArray answer = recorded("login.json");
    int changed = 0;
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        const QByteArray first = AnswerMutator(seed).mutate(answer);
        EXPECT_EQ(first, AnswerMutator(seed).mutate(answer)) << seed;
        changed += first != answer ? 1 : 0;
    }
    EXPECT_GT(changed, 190);
}

} // namespace
