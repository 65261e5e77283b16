#include "app/demo_server.h"
#include "app/server_options.h"

#include "common/quit_on_signal.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>

#include <cstdio>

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
    vds::quitOnSignal([&server] {
        server.stop();
        QTimer::singleShot(200, qApp, &QCoreApplication::quit);
    });
    return app.exec();
}
