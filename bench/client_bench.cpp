// The real client on a virtual X server against the demo backend with the large menu: a new terminal
// signs in, and the run times "Register" until the home screen opens, then reads the client's
// resident memory once the catalog has settled.
//
//   client_bench [--catalog demo|large] [--runs N]
//
// Prints one line per run and a last line of figures for bench/run_all.sh:
//   figures register_to_home_ms=<median> rss_MB=<median> hwm_MB=<max>
// Needs DISPLAY (run it under xvfb-run).
#include "e2e_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

using namespace std::chrono_literals;

namespace {

// A field of /proc/<pid>/status in MB (0 when unreadable).
double statusMb(qint64 pid, const char *field)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Run
{
    double registerToHomeMs = 0;
    double rssMb = 0;
    double hwmMb = 0;
};

std::optional<Run> runOnce(const QString &catalog)
{
    QTemporaryDir dir;
    e2e::DemoServer server(QDir(dir.path()).filePath(QStringLiteral("server")),
                           {QStringLiteral("--catalog"), catalog});
    if (server.port() <= 0) {
        std::fprintf(stderr, "the demo backend did not start:\n%s\n", qPrintable(server.output()));
        return std::nullopt;
    }
    e2e::Client client(server.origin(), QDir(dir.path()).filePath(QStringLiteral("client")));
    const std::optional<e2e::Window> window = e2e::waitForClientWindow(30s);
    if (!window) {
        std::fprintf(stderr, "no client window:\n%s\n", qPrintable(client.output()));
        return std::nullopt;
    }
    QElapsedTimer sinceRegister;
    const bool home = e2e::signInNewTerminal(client, *window, QStringLiteral("Bench till"), [&](const QString &step) {
        if (step == QStringLiteral("registration"))
            sinceRegister.start();
    });
    if (!home) {
        std::fprintf(stderr, "the home screen did not open:\n%s\n", qPrintable(client.output()));
        return std::nullopt;
    }
    Run run;
    run.registerToHomeMs = static_cast<double>(sinceRegister.nsecsElapsed()) / 1e6;
    // The catalog loads and the grid fills after the route opens: wait until the resident size has
    // stayed within 1 MB for two seconds (a minute at most).
    const qint64 pid = client.processId();
    double last = -10;
    QElapsedTimer steady;
    steady.start();
    QElapsedTimer overall;
    overall.start();
    while (overall.elapsed() < 60000) {
        QCoreApplication::processEvents();
        QThread::msleep(250);
        const double now = statusMb(pid, "VmRSS");
        if (std::abs(now - last) > 1.0) {
            last = now;
            steady.restart();
        } else if (steady.elapsed() >= 2000) {
            break;
        }
    }
    run.rssMb = statusMb(pid, "VmRSS");
    run.hwmMb = statusMb(pid, "VmHWM");
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString catalog = QStringLiteral("large");
    int runs = 3;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QStringLiteral("--catalog"))
            catalog = args[i + 1];
        else if (args[i] == QStringLiteral("--runs"))
            runs = std::max(1, args[i + 1].toInt());
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "client_bench needs an X server: run it under xvfb-run\n");
        return 2;
    }
    std::vector<double> toHome;
    std::vector<double> rss;
    double hwm = 0;
    for (int i = 0; i < runs; ++i) {
        const std::optional<Run> run = runOnce(catalog);
        if (!run)
            return 1;
        std::printf("run %d (%s menu): register to home %.0f ms, resident %.0f MB, peak %.0f MB\n", i + 1,
                    qPrintable(catalog), run->registerToHomeMs, run->rssMb, run->hwmMb);
        std::fflush(stdout);
        toHome.push_back(run->registerToHomeMs);
        rss.push_back(run->rssMb);
        hwm = std::max(hwm, run->hwmMb);
    }
    std::printf("figures register_to_home_ms=%.0f rss_MB=%.1f hwm_MB=%.1f\n", median(toHome), median(rss), hwm);
    return 0;
}
