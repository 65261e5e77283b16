#pragma once

#include "faults/fault_rules.h"
#include "store/seed_data.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vds {

struct PrinterConfig {
    QString name;
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 9100;
    QList<int> rootCategoryIds;  // printed categories: these and everything under them
};

struct ServerOptions {
    QHostAddress listenAddress = QHostAddress(QHostAddress::LocalHost);
    quint16 port = 8080;
    QString dataDir;
    QString catalog = QStringLiteral("demo");  // demo | large | large:N
    QString taxPricingMode = QStringLiteral("exclusive");

    QString updateMode = QStringLiteral("none");  // none | optional | required
    QString updateVersion = QStringLiteral("9.0.0");
    QString updateUrl;

    std::vector<FaultRule> faults;
    QString adminKey;  // empty: a random one is made at start

    QString realtimeKey = QStringLiteral("vantro-demo-key");
    int activityTimeoutSeconds = 120;
    int pongTimeoutMs = 30000;

    int simulatorIntervalMs = 0;  // 0: the call center stays quiet unless asked
    unsigned int seed = 7;

    bool runPrinters = false;  // start the kitchen-printer emulators in this process
    QString printerOutputDir;
    std::vector<PrinterConfig> printers;

    DemoSignIn signIn;
    bool quiet = false;
};

// Parses the command line; on a mistake or --help, answers none and fills the text to print.
std::optional<ServerOptions> parseServerOptions(const QStringList &arguments, QString *message, bool *isError);

}  // namespace vds
