/*
 * Builds the backend's parts in dependency order, wires them together and controls their lifetime.
 * The constructor only prepares the admin key and the simulator timer; start() opens the database,
 * creates and seeds the services, connects call-center changes to the realtime server and then
 * begins to listen. HTTP requests go to the router, and upgraded sockets go to the realtime server
 * on the same port. The service accessors dereference pointers that start() fills, so they must
 * not be used before it has succeeded.
 */
#include "app/demo_server.h"

#include "api/api_router.h"

#include <QRandomGenerator>

namespace vds {

namespace {

// Two hex digits come out per byte, so randomHex(12) gives 24 characters.
QString randomHex(int bytes)
{
    QByteArray data(bytes, '\0');
    for (char &byte : data) {
        byte = static_cast<char>(QRandomGenerator::system()->bounded(256));
    }
    return QString::fromLatin1(data.toHex());
}

}  // namespace

DemoServer::DemoServer(ServerOptions options, QObject *parent) : QObject(parent), m_options(std::move(options))
{
    m_adminKey = m_options.adminKey.isEmpty() ? randomHex(12) : m_options.adminKey;
    // The timer is connected here but not started, because the handler uses m_callCenter, which
    // exists only once start() has run.
    connect(&m_simulator, &QTimer::timeout, this, [this] {
        // An exception must not escape into the Qt event loop, so a failed step is logged and the
        // next tick tries again.
        try {
            if (const auto changed = m_callCenter->simulateOnce(1); changed && !m_options.quiet) {
                qInfo("call center: %s is now %s (version %lld)", (*changed)["reference"].get<std::string>().c_str(),
                      (*changed)["status"].get<std::string>().c_str(), static_cast<long long>((*changed)["version"].get<std::int64_t>()));
            }
        } catch (const std::exception &error) {
            qWarning("call-center simulator: %s", error.what());
        }
    });
}

DemoServer::~DemoServer()
{
    // The order matters: the timer goes first because its handler can publish through m_realtime,
    // and the HTTP server goes before m_realtime because its upgrade handler passes sockets to it.
    m_simulator.stop();
    m_http.reset();
    m_realtime.reset();
}

bool DemoServer::start(QString *error)
{
    try {
        m_database = std::make_unique<Database>(m_options.dataDir);
        // The clock learns the newest stored change time before the seeding below takes a time
        // from it.
        m_clock.observe(m_database->latestChangeTime());
        m_catalog = std::make_unique<CatalogService>(*m_database, m_clock);
        m_auth = std::make_unique<AuthService>(*m_database, m_clock);
        // The call center holds on to the catalog, and the orders need both, so the services are
        // created in this order.
        m_callCenter = std::make_unique<CallCenterService>(*m_database, m_clock, *m_catalog);
        m_orders = std::make_unique<OrderService>(*m_database, m_clock, *m_catalog, *m_callCenter);

        seedDemoCompany(*m_database, m_options.signIn, m_clock.now());
        m_catalog->ensureSeeded(m_options.catalog);
        m_catalog->setTaxPricingMode(m_options.taxPricingMode);
        m_callCenter->seedDemoOrders(1);
        m_callCenter->reseed(m_options.seed);

        // The realtime secret is made once and kept with the data; it never leaves the server.
        QString secret = m_database->setting(QStringLiteral("realtime.secret")).value_or(QString());
        // An empty result means the setting is missing or blank. The new secret is stored before
        // it is used, so the next start on the same data folder reads the same 40 hex characters.
        if (secret.isEmpty()) {
            secret = randomHex(20);
            m_database->setSetting(QStringLiteral("realtime.secret"), secret);
        }
        m_realtime = std::make_unique<PusherServer>(
            m_options.realtimeKey, secret.toLatin1(),
            PusherServer::Options{m_options.activityTimeoutSeconds, m_options.pongTimeoutMs});
        // Set only after m_realtime exists, because the callback dereferences it. The seeding
        // above therefore runs before this publisher is in place.
        m_callCenter->setPublisher([this](int branchId, const Json &payload) {
            m_realtime->trigger(CallCenterService::channelName(branchId), QStringLiteral("call-center-order.changed"),
                                QByteArray::fromStdString(payload.dump()));
        });
    } catch (const std::exception &failure) {
        *error = QStringLiteral("cannot open the data in %1: %2").arg(m_options.dataDir, QString::fromUtf8(failure.what()));
        return false;
    }
    // The fault rules are in place before the server listens, so they are there for the first
    // request.
    for (const FaultRule &rule : m_options.faults) {
        m_faults.add(rule);
    }
    m_router = std::make_unique<ApiRouter>(*this);
    m_http = std::make_unique<HttpServer>([this](const HttpRequest &request) { return m_router->handle(request); });
    m_http->setUpgradeHandler([this](QTcpSocket *socket) { m_realtime->handleConnection(socket); });
    if (!m_http->listen(m_options.listenAddress, m_options.port)) {
        *error = QStringLiteral("cannot listen on %1:%2: %3")
                     .arg(m_options.listenAddress.toString())
                     .arg(m_options.port)
                     .arg(m_http->errorString());
        return false;
    }
    if (m_options.runPrinters) {
        // Emulators bind to the server's listen address with the port of their entry; config.host
        // is not read here. The first one that cannot listen makes the whole start fail.
        for (const PrinterConfig &config : m_options.printers) {
            auto printer = std::make_unique<PrinterEmulator>(m_options.printerOutputDir);
            if (!printer->listen(m_options.listenAddress, config.port)) {
                *error = QStringLiteral("printer %1 cannot listen on port %2: %3")
                             .arg(config.name)
                             .arg(config.port)
                             .arg(printer->errorString());
                return false;
            }
            m_printers.push_back(std::move(printer));
        }
    }
    // Comes last so that a start that failed earlier does not leave the simulator ticking.
    setSimulatorInterval(m_options.simulatorIntervalMs);
    return true;
}

void DemoServer::stop()
{
    m_simulator.stop();
    // The pointers are checked because stop() may be called before start() or after it failed
    // partway. Realtime clients are closed before the listener.
    if (m_realtime) {
        m_realtime->closeAll(4200, QStringLiteral("Server is shutting down"));
    }
    if (m_http) {
        m_http->close();
    }
}

// Asks the HTTP server rather than the options, since option port 0 lets the system pick one.
// Gives 0 until start() has created the server.
quint16 DemoServer::port() const { return m_http ? m_http->port() : 0; }

QString DemoServer::host() const
{
    const QHostAddress address = m_options.listenAddress;
    // A wildcard address is good for listening but not as a destination, so clients are given the
    // loopback address instead.
    if (address == QHostAddress::Any || address == QHostAddress::AnyIPv4) {
        return QStringLiteral("127.0.0.1");
    }
    if (address == QHostAddress::AnyIPv6) {
        return QStringLiteral("::1");
    }
    return address.toString();
}

QString DemoServer::baseUrl() const { return QStringLiteral("http://%1:%2/api/v1").arg(host()).arg(port()); }

// A stopped QTimer still remembers its last interval, so the active state is checked; 0 means off,
// as in the setter.
int DemoServer::simulatorIntervalMs() const { return m_simulator.isActive() ? m_simulator.interval() : 0; }

void DemoServer::setSimulatorInterval(int intervalMs)
{
    if (intervalMs <= 0) {
        m_simulator.stop();
    } else {
        m_simulator.start(intervalMs);
    }
}

QString DemoServer::banner() const
{
    QString text;
    text += QStringLiteral("Vantro demo backend listening on %1\n").arg(baseUrl());
    text += QStringLiteral("  realtime:  ws://%1:%2/app/%3 (Pusher protocol 7)\n").arg(host()).arg(port()).arg(m_options.realtimeKey);
    text += QStringLiteral("  data:      %1\n").arg(m_database ? m_database->path() : QString());
    text += QStringLiteral("  catalog:   %1, prices %2\n").arg(m_options.catalog, m_options.taxPricingMode);
    text += QStringLiteral("  admin key: %1 (header X-Admin-Key)\n").arg(m_adminKey);
    // Index i fits both lists because start() adds emulators in the order of the options and gives
    // up at the first failure. Without --printers the loop has nothing to show.
    for (std::size_t i = 0; i < m_printers.size(); ++i) {
        text += QStringLiteral("  printer:   %1 on %2:%3 -> %4\n")
                    .arg(m_options.printers[i].name, host())
                    .arg(m_printers[i]->port())
                    .arg(m_options.printerOutputDir);
    }
    text += QStringLiteral("Demo sign-in: company code %1, user name %2 (or %3), password %4\n")
                .arg(m_options.signIn.companyCode, m_options.signIn.managerUser, m_options.signIn.cashierUser,
                     m_options.signIn.password);
    return text;
}

}  // namespace vds
