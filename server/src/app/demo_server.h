#pragma once

#include "app/server_options.h"
#include "auth/auth_service.h"
#include "callcenter/call_center_service.h"
#include "catalog/catalog_service.h"
#include "catalog/product_images.h"
#include "common/change_clock.h"
#include "faults/fault_rules.h"
#include "http/http_server.h"
#include "orders/order_service.h"
#include "printer/printer_emulator.h"
#include "realtime/pusher_server.h"
#include "store/database.h"

#include <QObject>
#include <QTimer>

#include <memory>
#include <vector>

namespace vds {

class ApiRouter;

// The whole demo backend: storage, services, the HTTP API with its WebSocket upgrade, the call-center
// simulator and, on request, the kitchen-printer emulators.
class DemoServer : public QObject {
    Q_OBJECT
public:
    explicit DemoServer(ServerOptions options, QObject *parent = nullptr);
    ~DemoServer() override;

    // Opens the data file, seeds what is missing and starts listening. Answers false with a reason.
    bool start(QString *error);
    // Closes realtime connections with 4200 and stops listening.
    void stop();

    quint16 port() const;
    QString baseUrl() const;  // http://host:port/api/v1
    QString host() const;
    const ServerOptions &options() const { return m_options; }
    QString adminKey() const { return m_adminKey; }

    Database &database() { return *m_database; }
    ChangeClock &clock() { return m_clock; }
    CatalogService &catalog() { return *m_catalog; }
    ProductImages &images() { return m_images; }
    AuthService &auth() { return *m_auth; }
    CallCenterService &callCenter() { return *m_callCenter; }
    OrderService &orders() { return *m_orders; }
    FaultRules &faults() { return m_faults; }
    PusherServer &realtime() { return *m_realtime; }
    const std::vector<std::unique_ptr<PrinterEmulator>> &printers() const { return m_printers; }

    int simulatorIntervalMs() const;
    void setSimulatorInterval(int intervalMs);

    QString banner() const;

private:
    ServerOptions m_options;
    QString m_adminKey;
    ChangeClock m_clock;
    std::unique_ptr<Database> m_database;
    std::unique_ptr<CatalogService> m_catalog;
    ProductImages m_images;
    std::unique_ptr<AuthService> m_auth;
    std::unique_ptr<CallCenterService> m_callCenter;
    std::unique_ptr<OrderService> m_orders;
    FaultRules m_faults;
    std::unique_ptr<PusherServer> m_realtime;
    std::unique_ptr<ApiRouter> m_router;
    std::unique_ptr<HttpServer> m_http;
    std::vector<std::unique_ptr<PrinterEmulator>> m_printers;
    QTimer m_simulator;
};

}  // namespace vds
