// The real client signed in against the demo backend serving the generated catalog, on the virtual X
// server: how long sign-in takes until the menu shows products, and the client's resident memory then
// (VmRSS) and at its highest (VmHWM), read from /proc. Goals with 20,000 products: VmRSS <= 250 MB, and
// "Register" pressed to the home screen within 1.5 s. The last line holds the figures for
// bench/run_all.sh.
//
//   xvfb-run -a -s "-screen 0 1600x900x24" client_memory_bench [--products N] [--settle-seconds S]
//
// VANTRO_BENCH_CLIENT_LOG=1 prints the client's own output at the end (with VANTRO_LOG_LEVEL=info, its
// timings of the sync).
//
// The backend's catalog is "large" (20,000 products) or "large:N".
#include "e2e/e2e_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

// VmRSS and VmHWM of a process, in MB.
std::pair<double, double> memoryOf(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    double rss = -1;
    double hwm = -1;
    if (!status.open(QIODevice::ReadOnly))
        return {rss, hwm};
    for (const QByteArray &line : status.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() >= 2 && parts.at(0) == "VmRSS:")
            rss = parts.at(1).toDouble() / 1024.0;
        if (parts.size() >= 2 && parts.at(0) == "VmHWM:")
            hwm = parts.at(1).toDouble() / 1024.0;
    }
    return {rss, hwm};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    using namespace std::chrono_literals;
    int products = 20000;
    int settleSeconds = 5;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == u"--products")
            products = args.at(i + 1).toInt();
        if (args.at(i) == u"--settle-seconds")
            settleSeconds = args.at(i + 1).toInt();
    }
    if (products <= 0) {
        std::fprintf(stderr, "--products: expected a positive count\n");
        return 2;
    }

    QTemporaryDir serverDir;
    QTemporaryDir clientDir;
    QTemporaryDir probeDir;
    const QString catalog = products == 20000 ? QStringLiteral("large") : QStringLiteral("large:%1").arg(products);
    QElapsedTimer clock;
    clock.start();
    e2e::DemoServer server(serverDir.path(), {QStringLiteral("--catalog"), catalog}, 0, std::chrono::minutes(10));
    if (server.port() == 0) {
        std::fprintf(stderr, "the demo backend did not start:\n%s\n", qPrintable(server.output()));
        return 1;
    }
    std::printf("backend with catalog %s up in %lld ms\n", qPrintable(catalog), static_cast<long long>(clock.restart()));

    const e2e::Probe probe(probeDir.filePath(QStringLiteral("probe.json")));
    e2e::Client client(server.origin(), clientDir.path(), QStringLiteral("memory-terminal"), probe.environment());
    const std::optional<e2e::Window> window = e2e::waitForClientWindow(60s);
    if (!window) {
        std::fprintf(stderr, "no client window\n%s\n", qPrintable(client.output()));
        return 1;
    }
    const auto before = memoryOf(client.processId());
    std::printf("client window up; VmRSS %.1f MB\n", before.first);
    clock.restart();
    // Under a profiler the home screen may take longer than sign-in allows: the menu wait below decides.
    QElapsedTimer sinceRegister;
    const bool home = e2e::signInNewTerminal(client, *window, QStringLiteral("Memory till"), [&](const QString &step) {
        if (step == QStringLiteral("registration"))
            sinceRegister.start();
    });
    const qint64 registerToHome = home && sinceRegister.isValid() ? sinceRegister.elapsed() : -1;
    if (!home && !client.waitForRoute(QStringLiteral("/home"), 300s)) {
        std::fprintf(stderr, "sign-in failed\n%s\n", qPrintable(client.output()));
        return 1;
    }
    const qint64 signedIn = clock.elapsed();
    if (!probe.waitUntil([](const e2e::Probe &p) { return !p.items(QStringLiteral("menuProductGrid")).isEmpty(); }, 300s)) {
        std::fprintf(stderr, "the menu never showed products\n%s\n", qPrintable(client.output()));
        return 1;
    }
    const qint64 menuShown = clock.elapsed();
    const auto shown = memoryOf(client.processId());
    // Let what runs after the first paint (the search index, freeing) finish.
    e2e::waitFor([] { return false; }, std::chrono::seconds(settleSeconds));
    const auto settled = memoryOf(client.processId());
    std::printf("products %d: home after %lld ms, menu with products after %lld ms\n", products,
                static_cast<long long>(signedIn), static_cast<long long>(menuShown));
    std::printf("VmRSS when the menu showed %.1f MB; after %d s: VmRSS %.1f MB, VmHWM %.1f MB\n", shown.first,
                settleSeconds, settled.first, settled.second);
    // VANTRO_LOG_LEVEL=info with this shows where the sign-in's time went.
    if (qEnvironmentVariableIsSet("VANTRO_BENCH_CLIENT_LOG"))
        std::printf("---- client output\n%s\n----\n", qPrintable(client.output()));
    std::printf("figures register_to_home_ms=%lld rss_MB=%.1f hwm_MB=%.1f\n", static_cast<long long>(registerToHome),
                settled.first, settled.second);
    return 0;
}
