/*
 * Turns command-line arguments into a ServerOptions value, checking them one at a time and
 * stopping at the first mistake. Qt's parser splits the text and supplies defaults; the code then
 * converts numbers, checks ranges and fixed words, and hands fault and printer definitions to
 * their own parsers. The result is either complete options or none with a message, where isError
 * tells a mistake from a request for help. Nothing is printed and the process is not ended here;
 * that is left to the caller.
 */
#include "app/server_options.h"

#include <QCommandLineParser>
#include <QDir>
#include <QStandardPaths>

namespace vds {

namespace {

// "Kitchen=9100:2,3" gives the name Kitchen, port 9100 and categories 2 and 3. The host keeps its
// default from PrinterConfig, as the format has no place for it.
std::optional<PrinterConfig> parsePrinter(const QString &text)
{
    // NAME=PORT[:CATEGORY,CATEGORY...]
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    // Covers both a missing equals sign (-1) and an empty name (0).
    if (equals <= 0) {
        return std::nullopt;
    }
    PrinterConfig printer;
    printer.name = text.left(equals);
    const QStringList parts = text.mid(equals + 1).split(QLatin1Char(':'));
    bool ok = false;
    const uint port = parts.value(0).toUInt(&ok);
    // Port 0 is refused here, although --port accepts it: a listed printer needs a port known
    // beforehand. The check runs on the wider uint, so 70000 is refused rather than cut down to 16
    // bits.
    if (!ok || port == 0 || port > 65535) {
        return std::nullopt;
    }
    printer.port = static_cast<quint16>(port);
    // The category part may be left out or empty, as in "Bar=9101" or "Bar=9101:"; the list then
    // stays empty.
    if (parts.size() > 1 && !parts[1].isEmpty()) {
        for (const QString &id : parts[1].split(QLatin1Char(','))) {
            const int category = id.toInt(&ok);
            // One bad number rejects the whole definition. An empty item fails too, so "2,,3" is
            // refused.
            if (!ok) {
                return std::nullopt;
            }
            printer.rootCategoryIds << category;
        }
    }
    return printer;
}

}  // namespace

std::optional<ServerOptions> parseServerOptions(const QStringList &arguments, QString *message, bool *isError)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Vantro demo backend: the HTTP API, the realtime server and (with --printers) kitchen-printer emulators."));
    parser.addHelpOption();
    const QCommandLineOption listen(QStringLiteral("listen"), QStringLiteral("Address to listen on (default 127.0.0.1)."),
                                    QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("HTTP and WebSocket port (default 8080; 0 picks one)."),
                                  QStringLiteral("port"), QStringLiteral("8080"));
    // Has no default value here, because the fallback folder is worked out further down when the
    // option is not set.
    const QCommandLineOption dataDir(QStringLiteral("data-dir"), QStringLiteral("Folder of the server's SQLite file."),
                                     QStringLiteral("dir"));
    const QCommandLineOption catalog(QStringLiteral("catalog"), QStringLiteral("Menu to serve: demo, large (20,000 products) or large:N (N products)."),
                                     QStringLiteral("kind"), QStringLiteral("demo"));
    const QCommandLineOption taxMode(QStringLiteral("tax-mode"), QStringLiteral("Catalog prices: exclusive or inclusive."),
                                     QStringLiteral("mode"), QStringLiteral("exclusive"));
    const QCommandLineOption update(QStringLiteral("update"), QStringLiteral("Announce an update: none, optional or required."),
                                    QStringLiteral("mode"), QStringLiteral("none"));
    const QCommandLineOption updateVersion(QStringLiteral("update-version"),
                                           QStringLiteral("Latest client version announced (default 9.0.0)."),
                                           QStringLiteral("version"), QStringLiteral("9.0.0"));
    const QCommandLineOption updateUrl(QStringLiteral("update-url"), QStringLiteral("Download address announced."),
                                       QStringLiteral("url"));
    const QCommandLineOption fault(QStringLiteral("fault"),
                                   QStringLiteral("Misbehave on a path: \"[METHOD ]PATH=STATUS|delay:MS|hang|drop[xN]\", "
                                                  "e.g. \"POST /orders/bulk=503x2\". Repeatable."),
                                   QStringLiteral("rule"));
    const QCommandLineOption adminKey(QStringLiteral("admin-key"),
                                      QStringLiteral("Key for the /admin endpoints (X-Admin-Key header); random when not given."),
                                      QStringLiteral("key"));
    const QCommandLineOption activity(QStringLiteral("activity-timeout"),
                                      QStringLiteral("Realtime activity timeout in seconds (default 120)."),
                                      QStringLiteral("seconds"), QStringLiteral("120"));
    const QCommandLineOption pong(QStringLiteral("pong-timeout-ms"),
                                  QStringLiteral("How long to wait for a pong before closing with 4201 (default 30000)."),
                                  QStringLiteral("ms"), QStringLiteral("30000"));
    const QCommandLineOption simulator(QStringLiteral("call-center-interval-ms"),
                                       QStringLiteral("Run the call-center simulator at this interval (0: off)."),
                                       QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of the call-center simulator."),
                                  QStringLiteral("number"), QStringLiteral("7"));
    const QCommandLineOption printers(QStringLiteral("printers"),
                                      QStringLiteral("Also run the kitchen-printer emulators of the printer list."));
    const QCommandLineOption printer(QStringLiteral("printer"),
                                     QStringLiteral("A kitchen printer the backend lists: NAME=PORT[:CATEGORY,...]. "
                                                    "Repeatable; default: Kitchen=9100:2,3 and Bar=9101:1."),
                                     QStringLiteral("definition"));
    const QCommandLineOption printerOut(QStringLiteral("printer-out"),
                                        QStringLiteral("Folder for the tickets' PNG files (default DATA_DIR/tickets)."),
                                        QStringLiteral("dir"));
    const QCommandLineOption quiet(QStringLiteral("quiet"), QStringLiteral("Print only the start banner."));
    parser.addOptions({listen, port, dataDir, catalog, taxMode, update, updateVersion, updateUrl, fault, adminKey, activity,
                       pong, simulator, seed, printers, printer, printerOut, quiet});

    *isError = true;
    // parse() reports problems through its return value, while process() would print and exit by
    // itself. That is why --help has to be handled by hand below.
    if (!parser.parse(arguments)) {
        *message = parser.errorText();
        return std::nullopt;
    }
    // Help is answered before the values are checked, so "--help --port abc" still shows the help
    // text. An unknown option has already failed above.
    if (parser.isSet(QStringLiteral("help"))) {
        *isError = false;
        *message = parser.helpText();
        return std::nullopt;
    }
    ServerOptions options;
    // Leaves isError at the true set above, so a failing check needs nothing more than its text.
    const auto fail = [message](const QString &text) {
        *message = text;
        return std::nullopt;
    };
    // Takes a literal IP address; a host name such as "localhost" is refused because no lookup is
    // done.
    if (!options.listenAddress.setAddress(parser.value(listen))) {
        return fail(QStringLiteral("--listen: not an IP address"));
    }
    // This flag is shared by the numeric options below and overwritten by each conversion, so it
    // must be tested before the next one.
    bool ok = false;
    const uint portValue = parser.value(port).toUInt(&ok);
    // toUInt already refuses negative and empty text; the upper limit has to be tested before the
    // value is narrowed to 16 bits.
    if (!ok || portValue > 65535) {
        return fail(QStringLiteral("--port: expected 0-65535"));
    }
    options.port = static_cast<quint16>(portValue);
    options.dataDir = parser.isSet(dataDir)
        ? parser.value(dataDir)
        : QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(QStringLiteral("vantro-demo-server"));
    options.catalog = parser.value(catalog);
    // The prefix is six characters long, so "large:500" leaves "500". A bare "large:" leaves empty
    // text, which fails the conversion. The full text stays in options.catalog, with the count
    // still inside.
    if (options.catalog.startsWith(QLatin1String("large:"))) {
        bool countOk = false;
        const int count = options.catalog.mid(6).toInt(&countOk);
        if (!countOk || count < 1 || count > 200000) {
            return fail(QStringLiteral("--catalog: expected large:N with N from 1 to 200000"));
        }
    } else if (options.catalog != QLatin1String("demo") && options.catalog != QLatin1String("large")) {
        return fail(QStringLiteral("--catalog: expected demo, large or large:N"));
    }
    options.taxPricingMode = parser.value(taxMode);
    // The comparison is exact, so "Inclusive" with a capital letter is refused.
    if (options.taxPricingMode != QLatin1String("exclusive") && options.taxPricingMode != QLatin1String("inclusive")) {
        return fail(QStringLiteral("--tax-mode: expected exclusive or inclusive"));
    }
    options.updateMode = parser.value(update);
    if (options.updateMode != QLatin1String("none") && options.updateMode != QLatin1String("optional")
        && options.updateMode != QLatin1String("required")) {
        return fail(QStringLiteral("--update: expected none, optional or required"));
    }
    options.updateVersion = parser.value(updateVersion);
    options.updateUrl = parser.value(updateUrl);
    // values() returns one entry per use of the option, while value() gives the last one. With no
    // default declared, the list is empty when --fault is not given.
    for (const QString &text : parser.values(fault)) {
        QString error;
        const auto rule = FaultRule::parse(text, &error);
        if (!rule) {
            return fail(QStringLiteral("--fault: ") + error);
        }
        options.faults.push_back(*rule);
    }
    // Left empty when not given, which makes DemoServer create a random key.
    options.adminKey = parser.value(adminKey);
    options.activityTimeoutSeconds = parser.value(activity).toInt(&ok);
    if (!ok || options.activityTimeoutSeconds < 1) {
        return fail(QStringLiteral("--activity-timeout: expected a positive number of seconds"));
    }
    options.pongTimeoutMs = parser.value(pong).toInt(&ok);
    if (!ok || options.pongTimeoutMs < 1) {
        return fail(QStringLiteral("--pong-timeout-ms: expected a positive number"));
    }
    options.simulatorIntervalMs = parser.value(simulator).toInt(&ok);
    // Zero is allowed because it switches the simulator off, unlike the two timeouts above, which
    // must be at least 1.
    if (!ok || options.simulatorIntervalMs < 0) {
        return fail(QStringLiteral("--call-center-interval-ms: expected 0 or more"));
    }
    options.seed = parser.value(seed).toUInt(&ok);
    if (!ok) {
        return fail(QStringLiteral("--seed: expected a number"));
    }
    // This decides only whether the emulators run. The printer list is filled below in either
    // case.
    options.runPrinters = parser.isSet(printers);
    for (const QString &text : parser.values(printer)) {
        const auto config = parsePrinter(text);
        if (!config) {
            return fail(QStringLiteral("--printer: expected NAME=PORT[:CATEGORY,...], got ") + text);
        }
        options.printers.push_back(*config);
    }
    // The defaults apply only when no --printer was given, so a single definition replaces both of
    // them instead of adding a third. They skip parsePrinter, so their values must be valid as
    // written.
    if (options.printers.empty()) {
        options.printers.push_back({QStringLiteral("Kitchen"), QStringLiteral("127.0.0.1"), 9100, {2, 3}});
        options.printers.push_back({QStringLiteral("Bar"), QStringLiteral("127.0.0.1"), 9101, {1}});
    }
    // Needs options.dataDir, which was settled above: with --data-dir /tmp/demo the tickets go to
    // /tmp/demo/tickets.
    options.printerOutputDir =
        parser.isSet(printerOut) ? parser.value(printerOut) : QDir(options.dataDir).filePath(QStringLiteral("tickets"));
    options.quiet = parser.isSet(quiet);
    *isError = false;
    return options;
}

}  // namespace vds
