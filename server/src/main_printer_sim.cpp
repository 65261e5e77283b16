/*
 * Runs one or more emulated kitchen printers in a single process. The command line gives the
 * ports, one listen address and one output folder, and each port gets its own PrinterEmulator
 * writing to that folder. Ports are opened one after another before the event loop starts, and the
 * first that fails ends the process. A bad address or port text returns 2, a port that cannot be
 * opened returns 1.
 */
#include "common/quit_on_signal.h"
#include "printer/printer_emulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QHostAddress>

#include <cstdio>
#include <memory>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vantro_printer_sim"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Kitchen-printer emulator: takes ESC/POS raster jobs over TCP and writes each ticket as a PNG."));
    parser.addHelpOption();
    const QCommandLineOption ports(QStringLiteral("port"), QStringLiteral("TCP port to listen on (repeatable; default 9100)."),
                                   QStringLiteral("port"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Folder for the PNG files (default ./tickets)."),
                                 QStringLiteral("dir"), QStringLiteral("tickets"));
    const QCommandLineOption listen(QStringLiteral("listen"), QStringLiteral("Address to listen on (default 127.0.0.1)."),
                                    QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    parser.addOptions({ports, out, listen});
    // On --help or an unknown option process() ends the program itself, so the code below sees
    // only arguments that parsed.
    parser.process(app);

    QHostAddress address;
    if (!address.setAddress(parser.value(listen))) {
        std::fprintf(stderr, "vantro_printer_sim: --listen is not an IP address\n");
        return 2;
    }
    QStringList portTexts = parser.values(ports);
    if (portTexts.isEmpty()) {
        portTexts << QStringLiteral("9100");
    }
    std::vector<std::unique_ptr<vds::PrinterEmulator>> printers;
    for (const QString &text : portTexts) {
        bool ok = false;
        const uint port = text.toUInt(&ok);
        // The range check has to come before the cast to quint16, where 65536 would wrap to 0.
        if (!ok || port > 65535) {
            std::fprintf(stderr, "vantro_printer_sim: bad port %s\n", qPrintable(text));
            return 2;
        }
        auto printer = std::make_unique<vds::PrinterEmulator>(parser.value(out));
        if (!printer->listen(address, static_cast<quint16>(port))) {
            std::fprintf(stderr, "vantro_printer_sim: cannot listen on %u: %s\n", port, qPrintable(printer->errorString()));
            return 1;
        }
        std::printf("kitchen printer listening on %s:%u, tickets go to %s\n", qPrintable(address.toString()),
                    printer->port(), qPrintable(QDir(parser.value(out)).absolutePath()));
        // The vector owns the printers until main returns, which keeps them alive while exec()
        // runs.
        printers.push_back(std::move(printer));
    }
    std::fflush(stdout);
    // Through the event loop: a ticket is never cut off halfway through being saved.
    vds::quitOnSignal([] { QCoreApplication::quit(); });
    return app.exec();
}
