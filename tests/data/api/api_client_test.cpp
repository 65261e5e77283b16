/*
 * Drives the API client over real HTTP against loopback servers and pins down what a caller sees:
 * the bytes sent, the decoded answer, or the type of the exception. Most tests build an
 * ApiTestEnv, script answers by method and path on its backend, run the coroutine to its end with
 * test::await and then read the recorded requests. Failures go through failureOf, which captures
 * the exception, and expectFailure, which rethrows it and hands back a typed copy. Wrapping the
 * call in ApiExceptionMapper::guard first gives the mapped failure instead of the client's own
 * ApiException. The language, the application proxy and the Qt message handler belong to the whole
 * process, so tests that change them also set them back.
 */
#include "support/api_test_env.h"

#include "core/localization/app_language.h"
#include "core/network/api_failure_message.h"
#include "core/network/network_error_handler.h"
#include "core/network/no_internet_exception.h"
#include "core/network/transport_exception.h"
#include "data/core/network/api_exception.h"
#include "data/core/network/api_exception_mapper.h"
#include "data/core/network/api_response_message_parser.h"
#include "data/core/network/qt_http_client.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

using test::ApiTestEnv;
using test::HttpFixtureServer;
using Response = HttpFixtureServer::Response;

namespace {

// Runs a call and hands back its failure (none when it succeeded).
template<typename T>
std::exception_ptr failureOf(QCoro::Task<T> task)
{
    try {
        test::await(std::move(task));
    } catch (...) {
        // The pointer keeps the exception alive after the handler ends and with its full type, so
        // one failure can be checked by expectFailure and then passed to statusFromError or
        // isNetworkError.
        return std::current_exception();
    }
    return nullptr;
}

// Rethrows the failure to sort it by type and returns a copy as E. The handler for E must stand
// before the one for std::exception, because the first match wins; the other way round, an E
// derived from std::exception would be reported as unexpected. A type derived from E matches too
// and is cut down to its E part in the copy.
template<typename E>
E expectFailure(const std::exception_ptr &failure)
{
    try {
        // A null pointer means the call succeeded. It must not reach rethrow_exception, so it
        // drops out of the try block to the report at the end.
        if (failure)
            std::rethrow_exception(failure);
    } catch (const E &error) {
        return error;
    } catch (const std::exception &other) {
        ADD_FAILURE() << "unexpected failure: " << other.what();
        // ADD_FAILURE only records the problem and there is no E to return, so the exception goes
        // on and ends the test, or the surrounding EXPECT_NO_THROW.
        throw;
    }
    ADD_FAILURE() << "the call did not fail";
    throw std::logic_error("no failure");
}

TEST(ApiClientTest, BuildsTheSameAddressWithOrWithoutSlashes)
{
    HttpFixtureServer backend;
    // Answers 200 to whatever target arrives, so a badly joined address gets as far as the target
    // comparison below.
    backend.setFallback([](const HttpFixtureServer::Request &) { return Response::json(200, "{}"); });
    for (const QString &suffix : {QStringLiteral("/api/v1"), QStringLiteral("/api/v1/")}) {
        ApiTestEnv env(ApiClientProvider::defaultTransferTimeout, true, backend.url(suffix));
        EXPECT_EQ(env.client().baseUrl(), backend.url(QStringLiteral("/api/v1/")));
        for (const QString &path : {QStringLiteral("orders/bulk"), QStringLiteral("/orders/bulk")}) {
            // The server outlives both loops. Without this the size check would count earlier
            // requests, and first() would still show the previous path's target.
            backend.clearRequests();
            test::await(env.client().get(path));
            ASSERT_EQ(backend.requests().size(), 1);
            EXPECT_EQ(backend.requests().first().target, QByteArray("/api/v1/orders/bulk")) << suffix.toStdString() << " + " << path.toStdString();
        }
    }
    // A query inside the path has to survive the joining: '?' and '&' stay separators and are not
    // percent-encoded into the path.
    ApiTestEnv env(ApiClientProvider::defaultTransferTimeout, true, backend.url(QStringLiteral("/api/v1")));
    EXPECT_EQ(env.client().resolve(QStringLiteral("/orders/history?page=1&per_page=15")).toString(),
              backend.url(QStringLiteral("/api/v1/orders/history?page=1&per_page=15")));
}

TEST(ApiClientTest, StatusBelow400IsSuccessAnd400RaisesWithTheRawBody)
{
    ApiTestEnv env;
    // 399 and 400 sit on either side of the limit, so moving it by one in either direction breaks
    // one half of this test.
    env.backend.on("GET", "/api/v1/three", Response::text(399, "almost"));
    env.backend.on("GET", "/api/v1/four", Response::json(400, R"({"message":"  Bad code  "})"));

    const HttpResponse ok = test::await(env.client().get(QStringLiteral("/three")));
    EXPECT_EQ(ok.statusCode, 399);
    EXPECT_EQ(ok.body, QByteArray("almost"));

    const auto error = expectFailure<ApiException>(failureOf(env.client().get(QStringLiteral("/four"))));
    EXPECT_EQ(error.statusCode(), 400);
    // body() and what() keep the text exactly as received, inner spaces included, while message()
    // is the extracted and trimmed value.
    EXPECT_EQ(error.body(), QStringLiteral(R"({"message":"  Bad code  "})"));
    EXPECT_EQ(error.message(), QStringLiteral("Bad code"));
    // A cause belongs to calls that got no answer, as in AProbeAnsweringNoSendsNothing. Here the
    // backend did answer.
    EXPECT_FALSE(error.cause());
    EXPECT_EQ(std::string(error.what()), std::string(R"(ApiException 400: {"message":"  Bad code  "})"));

    try {
        ApiExceptionMapper::mapAndThrow(error);
    } catch (const RemoteApiException &mapped) {
        EXPECT_EQ(mapped.statusCode(), 400);
        EXPECT_EQ(mapped.message(), QStringLiteral("Bad code"));
    }
}

TEST(ApiClientTest, ExtractMessageCases)
{
    // JSON gives a message only through a "message" member that is a string and not blank. Other
    // text counts as a whole when it is a single line and is neither a page nor cut-off JSON.
    // Trimming comes before the single-line check: the maintenance text ends in a newline and
    // still passes, while "line one\nline two" does not.
    const std::pair<const char *, std::optional<QString>> cases[] = {
        {R"({"message":"  Invalid company code  "})", QStringLiteral("Invalid company code")},
        {"  Service down for maintenance \n", QStringLiteral("Service down for maintenance")},
        // JSON without a message, a cut answer and a page are nothing to show a cashier.
        {R"(  {"error":"x"}  )", std::nullopt},
        {R"({"success":false})", std::nullopt},
        {R"({"message":"   "})", std::nullopt},
        {R"({"message":5})", std::nullopt},
        {R"(["message"])", std::nullopt},
        {R"({"success":false,"mess)", std::nullopt},
        {"<html><body><h1>502 Bad Gateway</h1></body></html>", std::nullopt},
        {"line one\nline two", std::nullopt},
        {"", std::nullopt},
        {"   \n ", std::nullopt},
    };
    for (const auto &[body, expected] : cases)
        EXPECT_EQ(ApiResponseMessageParser::extractMessage(QString::fromUtf8(body)), expected) << body;

    // A screen falls back to its own text when the backend gave none.
    const QString fallback = QStringLiteral("Unable to sign in.");
    EXPECT_EQ(ApiFailureMessage::resolve(std::nullopt, fallback), fallback);
    EXPECT_EQ(ApiFailureMessage::resolve(QStringLiteral("  "), fallback), fallback);
    EXPECT_EQ(ApiFailureMessage::resolve(QStringLiteral(" Locked "), fallback), QStringLiteral("Locked"));
}

TEST(ApiClientTest, ErrorBodiesReachTheCallerAsRemoteFailures)
{
    ApiTestEnv env;
    env.backend.on("GET", "/api/v1/plain", Response::text(503, "  Down for maintenance  "));
    env.backend.on("GET", "/api/v1/empty", Response::text(500, ""));
    env.backend.on("GET", "/api/v1/json", Response::json(422, R"({"errors":{"name":["required"]}})"));

    // Each call runs to its end before the next one starts, and the failure comes back as a copy,
    // so the results below don't depend on one another.
    const auto mapped = [&](const char *path) {
        return expectFailure<RemoteApiException>(
            failureOf(ApiExceptionMapper::guard(env.client().get(QString::fromLatin1(path)))));
    };
    const RemoteApiException plain = mapped("/plain");
    EXPECT_EQ(plain.statusCode(), 503);
    EXPECT_EQ(plain.message(), QStringLiteral("Down for maintenance"));
    const RemoteApiException empty = mapped("/empty");
    EXPECT_EQ(empty.statusCode(), 500);
    // Checks that the optional holds nothing, which is stricter than an empty text; resolve()
    // would hide the difference, since it falls back for blank messages as well.
    EXPECT_FALSE(empty.message());
    EXPECT_EQ(ApiFailureMessage::resolve(empty.message(), QStringLiteral("fallback")), QStringLiteral("fallback"));
    // JSON without a message is nothing to show a cashier: the screen's own text then.
    EXPECT_EQ(mapped("/json").message(), std::nullopt);
}

TEST(ApiClientTest, SendsTheHeaderTableInOrder)
{
    ApiTestEnv env;
    env.backend.setFallback([](const HttpFixtureServer::Request &) { return Response::json(200, "{}"); });
    env.context.setFingerprint(QStringLiteral("f1e2d3"));
    env.provider->setBearerToken(QStringLiteral("tok-123"));
    // Set before the requests, since both are expected to carry "ar" in Accept-Language.
    AppLanguage::sync(QStringLiteral("ar"));

    test::await(env.client().get(QStringLiteral("/channels")));
    test::await(env.client().post(QStringLiteral("/orders/bulk"), Json::object()));
    // Set back before the assertions: a failing ASSERT returns from the test at once, and "ar"
    // would then leak into tests that expect "en".
    AppLanguage::sync(QStringLiteral("en"));

    ASSERT_EQ(env.backend.requests().size(), 2);
    // The transport adds headers of its own, such as Host, so only these names are compared, in
    // their relative order.
    const QList<QByteArray> expectedOrder{"Accept", "Content-Type", "App-Version", "Platform",
                                          "Accept-Language", "Fingerprint", "Authorization"};
    for (const HttpFixtureServer::Request &request : env.backend.requests()) {
        QList<QByteArray> ours;
        for (const QByteArray &name : request.headerNames()) {
            // The comparison is exact, so a header sent in other letter case counts as missing,
            // and one sent twice shows up twice in the list and fails as well.
            if (expectedOrder.contains(name))
                ours.append(name);
        }
        EXPECT_EQ(ours, expectedOrder) << request.method.toStdString();
        EXPECT_EQ(request.header("Accept"), QByteArray("application/json"));
        // Expected on the GET too, although it has no body.
        EXPECT_EQ(request.header("Content-Type"), QByteArray("application/json"));
        EXPECT_EQ(request.header("App-Version"), QByteArray("1.4.2"));
        EXPECT_EQ(request.header("Platform"), QByteArray("Windows"));
        EXPECT_EQ(request.header("Accept-Language"), QByteArray("ar"));
        EXPECT_EQ(request.header("Fingerprint"), QByteArray("f1e2d3"));
        EXPECT_EQ(request.header("Authorization"), QByteArray("Bearer tok-123"));
    }
}

TEST(ApiClientTest, LeavesOutFingerprintAndAuthorizationWhenUnknownOrEmpty)
{
    ApiTestEnv env;
    env.backend.setFallback([](const HttpFixtureServer::Request &) { return Response::json(200, "{}"); });

    // Three ways to have no value: never set, set to a null string, and set but cleared again
    // before the request. All must leave the header out altogether instead of sending it empty.
    test::await(env.client().get(QStringLiteral("/a")));
    env.provider->setBearerToken(QString());
    env.context.setFingerprint(QString());
    test::await(env.client().get(QStringLiteral("/b")));
    env.provider->setBearerToken(QStringLiteral("t"));
    env.provider->clearBearerToken();
    test::await(env.client().get(QStringLiteral("/c")));

    ASSERT_EQ(env.backend.requests().size(), 3);
    for (const HttpFixtureServer::Request &request : env.backend.requests()) {
        EXPECT_FALSE(request.hasHeader("Fingerprint")) << request.target.toStdString();
        EXPECT_FALSE(request.hasHeader("Authorization")) << request.target.toStdString();
        EXPECT_EQ(request.header("Accept-Language"), QByteArray("en"));
    }
}

TEST(ApiClientTest, PostSendsTheJsonTextOrNoBody)
{
    ApiTestEnv env;
    env.backend.setFallback([](const HttpFixtureServer::Request &) { return Response::json(200, "{}"); });
    Json body = Json::object();
    body["channel_id"] = 3;
    body["total"] = 12.0;
    body["note"] = JsonRead::fromString(QStringLiteral("بدون بصل"));
    test::await(env.client().post(QStringLiteral("/orders/bulk"), body));
    test::await(env.client().post(QStringLiteral("/auth/logout")));

    ASSERT_EQ(env.backend.requests().size(), 2);
    EXPECT_EQ(env.backend.requests()[0].method, QByteArray("POST"));
    EXPECT_EQ(env.backend.requests()[0].body, QByteArray(R"({"channel_id":3,"total":12.0,"note":"بدون بصل"})"));
    EXPECT_EQ(env.backend.requests()[1].method, QByteArray("POST"));
    // Posting without an argument sends zero bytes, not "{}" or "null".
    EXPECT_TRUE(env.backend.requests()[1].body.isEmpty());
}

TEST(ApiClientTest, AProbeAnsweringNoSendsNothing)
{
    ApiTestEnv env(ApiClientProvider::defaultTransferTimeout, /*probesReachable=*/false);
    // The backend would answer 200, so an empty request list at the end shows that the failed
    // probe alone stopped the call.
    env.backend.setFallback([](const HttpFixtureServer::Request &) { return Response::json(200, "{}"); });

    const auto failure = failureOf(env.client().getEnvelope(QStringLiteral("/channels")));
    const ApiException error = expectFailure<ApiException>(failure);
    // Status 0 marks a call without an HTTP answer. The network error travels along as the cause,
    // its text stands in for the body, and mapAndThrow turns the whole into NoInternetException.
    EXPECT_EQ(error.statusCode(), 0);
    EXPECT_EQ(error.body(), QStringLiteral("NoInternetException: No internet connection."));
    EXPECT_TRUE(isNetworkError(error.cause()));
    EXPECT_TRUE(env.backend.requests().isEmpty());

    EXPECT_THROW(ApiExceptionMapper::mapAndThrow(error), NoInternetException);
}

TEST(ApiClientTest, RefusedDroppedAndTlsFailuresEndAsNoInternet)
{
    // Probes are reported as reachable in all three cases, so each failure comes from the request
    // itself and not from the check before it.
    HttpFixtureServer plainServer;
    // The lambda is called on the spot; it only builds the Response in place.
    plainServer.on("GET", "/api/v1/drop", [] {
        Response drop;
        drop.dropConnection = true;
        return drop;
    }());
    const QString refused = QStringLiteral("http://127.0.0.1:%1/api/v1").arg(HttpFixtureServer::closedPort());
    // Speaks https to the port of a plain HTTP server, so the connection opens but the TLS
    // handshake cannot complete.
    const QString tls = QStringLiteral("https://127.0.0.1:%1/api/v1").arg(plainServer.port());
    const std::pair<QString, QString> cases[] = {
        {refused, QStringLiteral("/channels")},
        {plainServer.url(QStringLiteral("/api/v1")), QStringLiteral("/drop")},
        {tls, QStringLiteral("/channels")},
    };
    for (const auto &[base, path] : cases) {
        ApiTestEnv env(ApiClientProvider::defaultTransferTimeout, true, base);
        const auto failure = failureOf(ApiExceptionMapper::guard(env.client().getEnvelope(path)));
        // expectFailure throws on a mismatch. EXPECT_NO_THROW turns that into a recorded failure,
        // so the remaining cases still run.
        EXPECT_NO_THROW(expectFailure<NoInternetException>(failure)) << base.toStdString() << path.toStdString();
        EXPECT_EQ(NetworkErrorHandler::statusFromError(failure), RequestStatus::noInternet);
    }
}

TEST(ApiClientTest, TheTransportReportsATlsHandshakeFailureAsANetworkError)
{
    HttpFixtureServer plainServer;
    // Uses the transport without ApiClient or the mapper around it, because they would wrap the
    // TransportException whose TLS flag is checked here.
    QtHttpClient transport(std::chrono::seconds(10));
    HttpRequest request;
    request.method = "GET";
    request.url = QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(plainServer.port()));
    const auto failure = failureOf(transport.send(request));
    const auto error = expectFailure<TransportException>(failure);
    EXPECT_TRUE(error.isTlsFailure()) << error.what();
    EXPECT_TRUE(isNetworkError(failure));
}

TEST(ApiClientTest, ABackendThatNeverAnswersTimesOutAsNoInternet)
{
    // The 400 ms limit is tried against an answer that never comes and against one that comes
    // after 1500 ms, which is complete but too late.
    ApiTestEnv env(std::chrono::milliseconds(400));
    Response silent;
    silent.hang = true;
    env.backend.on("POST", "/api/v1/orders/bulk", silent);
    Response slow = Response::json(200, "{}");
    slow.delay = std::chrono::milliseconds(1500);
    env.backend.on("GET", "/api/v1/slow", slow);

    QElapsedTimer clock;
    clock.start();
    const auto silentFailure = failureOf(ApiExceptionMapper::guard(env.client().postEnvelope(QStringLiteral("/orders/bulk"), Json::object())));
    EXPECT_NO_THROW(expectFailure<NoInternetException>(silentFailure));
    // Far above 400 ms to leave room for a slow machine, yet low enough to notice a call that
    // ignores its configured timeout.
    EXPECT_LT(clock.elapsed(), 5000);
    // A POST that timed out must not be repeated by the client, as the backend may already have
    // acted on the first one.
    EXPECT_EQ(env.backend.requestsTo("/api/v1/orders/bulk").size(), 1);

    const auto slowFailure = failureOf(ApiExceptionMapper::guard(env.client().get(QStringLiteral("/slow"))));
    EXPECT_NO_THROW(expectFailure<NoInternetException>(slowFailure));

    // The same answer inside the timeout is fine.
    ApiTestEnv patient(std::chrono::milliseconds(5000));
    // 200 ms against a limit of 5000 ms. This env has a backend of its own, so the route is
    // registered again there.
    slow.delay = std::chrono::milliseconds(200);
    patient.backend.on("GET", "/api/v1/slow", slow);
    EXPECT_EQ(test::await(patient.client().get(QStringLiteral("/slow"))).statusCode, 200);
}

// Sends every proxied request of the process through a proxy on loopback while it lives. Loopback
// addresses themselves are never proxied, so the backend needs a name only the proxy would resolve.
class ApplicationProxyScope
{
public:
    // The initializer list runs before the body, so the old proxy is read before it is replaced.
    explicit ApplicationProxyScope(quint16 port) : m_previous(QNetworkProxy::applicationProxy())
    {
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), port));
    }
    ~ApplicationProxyScope() { QNetworkProxy::setApplicationProxy(m_previous); }
    // A copy would restore the proxy a second time, possibly after another scope had set its own.
    ApplicationProxyScope(const ApplicationProxyScope &) = delete;
    ApplicationProxyScope &operator=(const ApplicationProxyScope &) = delete;

private:
    QNetworkProxy m_previous;
};

Response proxyLoginRequired()
{
    Response response = Response::text(407, "  Proxy login required ");
    // HTTP pairs a 407 with a challenge naming the login scheme. The spaces around the body text
    // are there to be trimmed from the message.
    response.headers.emplaceBack("Proxy-Authenticate", R"(Basic realm="office")");
    return response;
}

// Qt flags these answers with an error of the connection kind as well; they are answers all the same.
TEST(ApiClientTest, AnAnswerTheTransportAlsoFlagsIsStillAnAnswer)
{
    HttpFixtureServer proxy;
    proxy.setFallback([](const HttpFixtureServer::Request &) { return proxyLoginRequired(); });
    HttpFixtureServer backend;
    backend.on("POST", "/api/v1/orders/bulk", proxyLoginRequired());

    struct Case
    {
        const char *name;
        bool throughProxy;
    };
    for (const Case &c : {Case{"a proxy asking for credentials", true}, Case{"a backend answering 407", false}}) {
        // Declared before env and therefore destroyed after it, so the proxy stays in place for as
        // long as the client exists. It is gone again when the iteration ends, and the direct case
        // starts without it.
        std::optional<ApplicationProxyScope> scope;
        if (c.throughProxy)
            scope.emplace(proxy.port());
        // Names under .invalid never resolve, so a 407 in the first case can only have come
        // through the proxy.
        ApiTestEnv env(ApiClientProvider::defaultTransferTimeout, true,
                       c.throughProxy ? QStringLiteral("http://backend.invalid/api/v1") : backend.url(QStringLiteral("/api/v1")));

        const auto failure = failureOf(ApiExceptionMapper::guard(
            env.client().postEnvelope(QStringLiteral("/orders/bulk"), Json::object({{"orders", Json::array()}}))));
        const RemoteApiException error = expectFailure<RemoteApiException>(failure);
        EXPECT_EQ(error.statusCode(), 407) << c.name;
        EXPECT_EQ(error.message(), QStringLiteral("Proxy login required")) << c.name;
        // The call was answered, so it must count as a failure and not as noInternet.
        EXPECT_EQ(NetworkErrorHandler::statusFromError(failure), RequestStatus::failure) << c.name;
    }
    ASSERT_FALSE(proxy.requests().isEmpty());
    // A plain HTTP request sent to a proxy carries the full address in its request line, which
    // shows that the client really went that way.
    EXPECT_EQ(proxy.requests().first().target, QByteArray("http://backend.invalid/api/v1/orders/bulk"));
    EXPECT_FALSE(backend.requestsTo("/api/v1/orders/bulk").isEmpty());
}

// A server that starts an answer and hangs up halfway through its body.
class CutOffServer
{
public:
    explicit CutOffServer(QByteArray head)
    {
        // Port 0 lets the system choose a free port, which base() then reads back.
        if (!m_server.listen(QHostAddress::LocalHost, 0))
            throw std::runtime_error("cannot listen on 127.0.0.1");
        // The head is captured by value because the handler runs long after the constructor's
        // argument is gone. It runs on the test's own thread, while test::await turns the event
        // loop.
        QObject::connect(&m_server, &QTcpServer::newConnection, [this, head] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // Each socket's handler has its own `seen`, kept between calls by the mutable
                // lambda. With the socket as context, the connection ends when the socket does.
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, head, seen = QByteArray()]() mutable {
                    seen += socket->readAll();
                    // A request can arrive in pieces, so nothing is written until the blank line
                    // that ends its headers has been seen.
                    if (!seen.contains("\r\n\r\n"))
                        return;
                    // Sends 19 bytes of body. A head that promises Content-Length 400 is then 381
                    // bytes short, and the chunked one announces 40 in hexadecimal, 64 bytes, of
                    // which 45 never come.
                    socket->write(head + "{\"success\":true,\"da");
                    // Closes only after the pending bytes are written, so the client does receive
                    // the head and the start of the body.
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/api/v1").arg(m_server.serverPort()); }

private:
    QTcpServer m_server;
};

TEST(ApiClientTest, AnAnswerCutOffInItsBodyCountsAsNoAnswer)
{
    // The backend may have taken the order: queued, its idempotency key keeps the upload from doubling it.
    for (const QByteArray &head : {QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 400\r\n\r\n"),
                                  QByteArray("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 400\r\n\r\n"),
                                  QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n40\r\n")}) {
        CutOffServer server(head);
        ApiTestEnv env(ApiClientProvider::defaultTransferTimeout, true, server.base());
        const auto failure = failureOf(ApiExceptionMapper::guard(
            env.client().postEnvelope(QStringLiteral("/orders/bulk"), Json::object({{"orders", Json::array()}}))));
        // This holds for the 500 head as well: its status line arrived whole, but without the full
        // body it must not become a RemoteApiException.
        EXPECT_NO_THROW(expectFailure<NoInternetException>(failure)) << head.toStdString();
    }
}

TEST(ApiClientTest, EnvelopeEdgeCases)
{
    ApiTestEnv env;
    env.backend.on("GET", "/api/v1/no-success", Response::json(200, R"({"data":{"a":1}})"));
    env.backend.on("GET", "/api/v1/list-data", Response::json(200, R"({"success":true,"data":[]})"));
    env.backend.on("GET", "/api/v1/text-success", Response::json(200, R"({"success":"true"})"));
    env.backend.on("GET", "/api/v1/array", Response::json(200, "[1,2]"));
    env.backend.on("GET", "/api/v1/html", Response::text(200, "<html>oops</html>"));
    env.backend.on("GET", "/api/v1/empty", Response::text(204, ""));

    const auto noSuccess = test::await(env.client().getEnvelope(QStringLiteral("/no-success")));
    // A missing "success" reads as false, and the data is still handed over.
    EXPECT_FALSE(noSuccess.success);
    ASSERT_TRUE(noSuccess.data);
    const auto listData = test::await(env.client().getEnvelope(QStringLiteral("/list-data")));
    EXPECT_TRUE(listData.success);
    // An empty list in place of the data object counts as no data, without making the envelope
    // fail.
    EXPECT_FALSE(listData.data);

    // Undecodable bodies are decoding failures that no mapper turns into a backend refusal.
    for (const char *path : {"/text-success", "/array", "/html", "/empty"}) {
        // "success" must be a real boolean here, so the text "true" is refused. The 204 fails the
        // same way: its status means success, but an empty body is no envelope.
        const auto failure = failureOf(ApiExceptionMapper::guard(env.client().getEnvelope(QString::fromLatin1(path))));
        EXPECT_NO_THROW(expectFailure<DecodingException>(failure)) << path;
        EXPECT_EQ(NetworkErrorHandler::statusFromError(failure), RequestStatus::failure);
    }
}

TEST(ApiClientTest, ReadsDataWithTheEndpointReader)
{
    ApiTestEnv env;
    env.backend.on("GET", "/api/v1/thing", Response::json(200, R"({"success":true,"data":{"n":"5"},"meta":{"total":9}})"));
    // The reader receives the content of "data" and decides the type of response.data. lenientInt
    // accepts the text "5" as the number 5, and "meta" stays plain JSON beside it.
    const auto response = test::await(env.client().getEnvelope(QStringLiteral("/thing"), [](const Json &data) {
        return JsonRead::lenientInt(data, "n");
    }));
    EXPECT_TRUE(response.success);
    EXPECT_EQ(response.data, 5);
    ASSERT_TRUE(response.meta);
    EXPECT_EQ((*response.meta)["total"], 9);
}

TEST(ApiClientTest, SuccessfulAnswersAnnounceUpdatesAndErrorBodiesDoNot)
{
    ApiTestEnv env;
    // The order of the three calls matters because env.updates keeps its state between them. The
    // refused call comes first, while both notices are still empty, so anything its body announced
    // would show.
    env.backend.on("GET", "/api/v1/refused",
                   Response::json(426, R"({"update":{"forceUpdate":true,"latestVersion":"9.0.0"}})"));
    // The notice sits under "meta" of an answer with success false. The HTTP status decides
    // whether it is announced, not the flag in the envelope.
    env.backend.on("GET", "/api/v1/unsuccessful",
                   Response::json(200, R"({"success":false,"meta":{"update":{"updateAvailable":true,"latestVersion":"1.5.0"}}})"));
    // Here the notice sits under "data", with snake_case names, the flag as the text "TRUE" and
    // the version as a number, which is expected back as the text "3".
    env.backend.on("GET", "/api/v1/forced",
                   Response::json(200, R"({"success":true,"data":{"update":{"force_update":"TRUE","latest_version":3}}})"));

    EXPECT_THROW(test::await(env.client().getEnvelope(QStringLiteral("/refused"))), ApiException);
    EXPECT_FALSE(env.updates.requiredUpdate());
    EXPECT_FALSE(env.updates.optionalUpdate());

    test::await(env.client().getEnvelope(QStringLiteral("/unsuccessful")));
    ASSERT_TRUE(env.updates.optionalUpdate());
    EXPECT_EQ(env.updates.optionalUpdate()->latestVersion, QStringLiteral("1.5.0"));

    test::await(env.client().getEnvelope(QStringLiteral("/forced")));
    ASSERT_TRUE(env.updates.requiredUpdate());
    EXPECT_EQ(env.updates.requiredUpdate()->latestVersion, QStringLiteral("3"));
    // The required update takes the place of the optional one announced by the call before.
    EXPECT_FALSE(env.updates.optionalUpdate());
}

TEST(ApiClientTest, LargeAnswersDecodeTheSameOffTheEventLoop)
{
    ApiTestEnv env;
    QByteArray items = "[";
    // The comma goes before every item but the first. Items take 27 to 35 bytes plus the comma, so
    // 20,000 of them make roughly 700 kB.
    for (int i = 0; i < 20000; ++i)
        items += (i ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(i) + R"(,"name":"Product )" + QByteArray::number(i) + "\"}";
    items += "]";
    const QByteArray body = R"({"success":true,"data":{"items":)" + items + R"(},"update":{"updateAvailable":true,"latestVersion":"2.0.0"}})";
    // Guards the test itself: if the threshold grew beyond this body, the answer would be decoded
    // the ordinary way and the checks below would prove nothing about the background path.
    ASSERT_GE(body.size(), ApiClient::backgroundParseThreshold);
    env.backend.on("POST", "/api/v1/sync/catalog", Response::json(200, body));

    const auto response = test::await(env.provider->syncApi().syncCatalog(Json::object()));
    ASSERT_TRUE(response.data);
    const Json &list = (*response.data)["items"];
    ASSERT_EQ(list.size(), 20000u);
    EXPECT_EQ(list[19999]["name"], "Product 19999");
    // The update notice comes after the long list, so it is found only if the background result
    // also goes through the update check.
    ASSERT_TRUE(env.updates.optionalUpdate());
    EXPECT_EQ(env.updates.optionalUpdate()->latestVersion, QStringLiteral("2.0.0"));

    // Only the last closing brace is missing, so the parser gets through the whole list before it
    // fails. The error raised off the event loop must still reach the awaiting caller as a
    // DecodingException.
    env.backend.on("POST", "/api/v1/sync/catalog", Response::json(200, body.left(body.size() - 1)));
    EXPECT_THROW(test::await(env.provider->syncApi().syncCatalog(Json::object())), DecodingException);
}

// A Qt message handler is a plain function and cannot carry captured state, so the lines are
// collected in this static list.
QStringList &capturedLog()
{
    static QStringList lines;
    return lines;
}

void captureLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedLog().append(message);
}

TEST(ApiClientTest, RequestLogNamesTheCallButNeverHeadersOrBodies)
{
    // Put together from its parts instead of an ApiTestEnv, so that the provider can be created
    // with request logging switched on.
    test::prepareRequestGlobals();
    HttpFixtureServer backend;
    HttpFixtureServer probes;
    backend.on("POST", "/api/v1/auth/login/desktop", Response::json(200, R"({"success":true,"data":{"accessToken":"secret-token"}})"));
    ConnectionChecker checker(test::probeUrls(probes));
    ApiRequestContext context;
    context.setFingerprint(QStringLiteral("finger-print"));
    ApiClientProvider provider(backend.url(QStringLiteral("/api/v1")), checker, context, nullptr,
                               ApiClientProvider::defaultTransferTimeout, /*requestLogging=*/true);
    provider.setBearerToken(QStringLiteral("bearer-secret"));

    capturedLog().clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureLog);
    test::await(provider.authApi().desktopLogin({QStringLiteral("ACME"), QStringLiteral("lina"), QStringLiteral("pass-secret")}));
    // Put back right after the call, so messages from later code are neither swallowed nor added
    // to the captured lines.
    qInstallMessageHandler(previous);

    const QString log = capturedLog().join(u'\n');
    EXPECT_TRUE(log.contains(QStringLiteral("POST"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("/api/v1/auth/login/desktop")));
    EXPECT_TRUE(log.contains(QStringLiteral("200")));
    // One secret for each place a leak could start: the Authorization header, the Fingerprint
    // header, the request body and the answer's body.
    for (const char *secret : {"bearer-secret", "finger-print", "pass-secret", "secret-token"})
        EXPECT_FALSE(log.contains(QLatin1String(secret))) << secret;
}

TEST(ApiClientTest, EndpointObjectsMadeEarlierSeeALaterToken)
{
    ApiTestEnv env;
    env.backend.setFallback([](const HttpFixtureServer::Request &) { return Response::json(200, R"({"success":true,"data":{}})"); });
    // Created before the token is set, so the call succeeds here only if the token is looked up
    // when the request is sent and not copied when the object is made.
    ChannelsApi channels = env.provider->channelsApi();
    env.provider->setBearerToken(QStringLiteral("late"));
    test::await(channels.getChannels());
    ASSERT_EQ(env.backend.requests().size(), 1);
    EXPECT_EQ(env.backend.requests()[0].header("Authorization"), QByteArray("Bearer late"));
}

} // namespace

namespace {

TEST(ApiClientTest, AnOfflineSessionSendsNothingButTheSignInAndTheConfiguration)
{
    ApiTestEnv env;
    env.backend.setFallback([](const HttpFixtureServer::Request &) { return Response::json(200, "{}"); });
    env.provider->setBearerToken(QStringLiteral("tok-1"));
    env.provider->beginOfflineSession();
    EXPECT_TRUE(env.client().isOfflineSession());
    // Going offline also drops the token set just before.
    EXPECT_FALSE(env.client().bearerToken().has_value());

    for (const QString &path : {QStringLiteral("/orders/bulk"), QStringLiteral("/channels"), QStringLiteral("/auth/logout")}) {
        // A blocked call fails like a missing connection: an ApiException that maps to
        // NoInternetException, so callers need no separate case for offline sessions.
        const ApiException error = expectFailure<ApiException>(failureOf(env.client().post(path, Json::object())));
        EXPECT_THROW(ApiExceptionMapper::mapAndThrow(error), NoInternetException) << path.toStdString();
    }
    // The backend would have answered every path, so an empty list shows that the calls were
    // stopped inside the client, the sign-out among them.
    EXPECT_TRUE(env.backend.requests().isEmpty());

    // The way back online stays open, without a token.
    test::await(env.client().get(QStringLiteral("/system/configuration")));
    test::await(env.client().post(QStringLiteral("/auth/login/desktop"), Json::object()));
    // The blocked calls left no requests behind, so these two are exactly the configuration and
    // the sign-in.
    ASSERT_EQ(env.backend.requests().size(), 2);
    for (const HttpFixtureServer::Request &request : env.backend.requests())
        EXPECT_FALSE(request.hasHeader("Authorization")) << request.target.toStdString();

    // The token of an online sign-in ends the offline session.
    env.provider->setBearerToken(QStringLiteral("tok-2"));
    EXPECT_FALSE(env.client().isOfflineSession());
    test::await(env.client().get(QStringLiteral("/channels")));
    ASSERT_EQ(env.backend.requests().size(), 3);
    // Index 2 is the channels call, a path refused earlier in this test, now sent with the new
    // token.
    EXPECT_EQ(env.backend.requests()[2].header("Authorization"), QByteArray("Bearer tok-2"));
}

} // namespace
