/*
 * Provides the event loop helpers and the client stack for tests that talk HTTP over loopback. The
 * servers live in the test process, so a test has to keep the event loop running while it waits,
 * which waitUntil and spin do.
 */
#include "support/api_test_env.h"

#include "core/config/app_version.h"
#include "core/localization/app_language.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace test {

// The condition is tested before the clock, so one that already holds returns true at once, even
// with a timeout of zero.
bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeout.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

void spin(std::chrono::milliseconds duration)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < duration.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
}

void prepareRequestGlobals()
{
    // The version is set once per process and then left alone, while the language is set again on
    // each call, undoing what an earlier test chose.
    if (!AppVersion::isInitialized())
        AppVersion::init(QStringLiteral("1.4.2"));
    AppLanguage::sync(QStringLiteral("en"));
}

QList<QUrl> probeUrls(const HttpFixtureServer &server)
{
    return {QUrl(server.url(QStringLiteral("/probe-a"))), QUrl(server.url(QStringLiteral("/probe-b"))),
            QUrl(server.url(QStringLiteral("/probe-c")))};
}

QList<QUrl> unreachableProbeUrls()
{
    QList<QUrl> urls;
    // Addresses on ports nobody listens on, so that probes fail.
    for (int i = 0; i < 3; ++i)
        urls.append(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(HttpFixtureServer::closedPort())));
    return urls;
}

ApiTestEnv::ApiTestEnv(std::chrono::milliseconds transferTimeout, bool probesReachable, const QString &baseUrl)
{
    prepareRequestGlobals();
    ConnectionChecker::Options options;
    options.probeTimeout = std::chrono::milliseconds(1500);
    options.useSystemNetworkReports = false;
    // The checker must exist before the provider, which is given a reference to it.
    checker = std::make_unique<ConnectionChecker>(probesReachable ? probeUrls(probes) : unreachableProbeUrls(),
                                                  options);
    provider = std::make_unique<ApiClientProvider>(
        baseUrl.isEmpty() ? backend.url(QStringLiteral("/api/v1")) : baseUrl, *checker, context, &updateHandler,
        transferTimeout, AppConfiguration::shared().enableRequestLogging); // off unless a test turns it on
}

QByteArray ApiTestEnv::envelope(const QByteArray &data)
{
    // The data is inserted as it stands, so it must be valid JSON; empty data would leave the
    // envelope unparsable.
    return R"({"success":true,"message":"OK","data":)" + data + "}";
}

} // namespace test
