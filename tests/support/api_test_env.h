#pragma once

#include "core/app_update/app_update_controller.h"
#include "data/core/api/app_update_handler.h"
#include "core/network/connection_checker.h"
#include "data/core/api/api_client_provider.h"
#include "data/core/api/api_request_context.h"
#include "core/network/remote_api_exception.h"
#include "support/await.h"
#include "support/http_fixture_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

namespace test {

// Runs the event loop until `done` holds or the deadline passes; answers whether it held.
bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout = std::chrono::seconds(5));
// Runs the event loop for a while.
void spin(std::chrono::milliseconds duration);

// Sets the process-wide version and language every request header reads.
void prepareRequestGlobals();

QList<QUrl> probeUrls(const HttpFixtureServer &server);
QList<QUrl> unreachableProbeUrls();

// The RemoteApiException the task fails with; records a test failure when it fails otherwise or not at all.
template<typename T>
RemoteApiException remoteFailure(QCoro::Task<T> task)
{
    try {
        test::await(std::move(task));
    } catch (const RemoteApiException &error) {
        return error;
    }
    ADD_FAILURE() << "no RemoteApiException";
    return RemoteApiException(-1, std::nullopt);
}

// A backend and probe endpoints on loopback with the whole client stack over them.
struct ApiTestEnv
{
    explicit ApiTestEnv(std::chrono::milliseconds transferTimeout = ApiClientProvider::defaultTransferTimeout,
                        bool probesReachable = true, const QString &baseUrl = {});

    ApiClient &client() { return provider->client(); }
    // A success envelope around `data` (a JSON object text).
    static QByteArray envelope(const QByteArray &data);

    HttpFixtureServer backend;
    HttpFixtureServer probes;
    std::unique_ptr<ConnectionChecker> checker;
    ApiRequestContext context;
    AppUpdateController updates;
    AppUpdateHandler updateHandler{updates};
    std::unique_ptr<ApiClientProvider> provider;
};

} // namespace test
