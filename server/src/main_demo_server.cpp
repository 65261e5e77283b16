#include "app/demo_server.h"
#include "app/server_options.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

}  // namespace

int main(int argc, char **argv)
{
    // The menu pictures are drawn with fonts, which need a GUI application; the server shows no window.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vantro_demo_server"));
    QString message;
    bool isError = false;
    const auto options = vds::parseServerOptions(QCoreApplication::arguments(), &message, &isError);
    if (!options) {
        std::fputs(qPrintable(message + QLatin1Char('\n')), isError ? stderr : stdout);
        return isError ? 2 : 0;
    }
    vds::DemoServer server(*options);
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "vantro_demo_server: %s\n", qPrintable(error));
        return 1;
    }
    std::fputs(qPrintable(server.banner()), stdout);
    std::fflush(stdout);

    // Ctrl+C and SIGTERM close realtime clients with 4200 before leaving.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) == 0) {
        auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [&server, notifier] {
            notifier->setEnabled(false);
            server.stop();
            QTimer::singleShot(200, qApp, &QCoreApplication::quit);
        });
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
    }
    return app.exec();
}
