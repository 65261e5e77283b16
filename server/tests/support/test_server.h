#pragma once

#include "app/demo_server.h"
#include "common/json.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>

namespace vds::test {

struct Reply {
    int status = 0;  // 0: no HTTP answer
    QByteArray raw;
    Json json;       // discarded when the body is not JSON
    QString networkError;  // also set for 4xx/5xx answers
    QByteArray header(const QByteArray &name) const;
    std::map<QByteArray, QByteArray> headers;

    const Json &data() const { return json["data"]; }
    std::string message() const { return json.value("message", std::string()); }
};

// A real demo server on 127.0.0.1 with an ephemeral port and its own temporary data folder.
class TestServer {
public:
    static constexpr const char *adminKey = "test-admin-key";

    explicit TestServer(std::function<void(ServerOptions &)> adjust = {});
    ~TestServer();

    // Stops and starts again on the same data folder (a new port).
    void restart();

    DemoServer &server() { return *m_server; }
    QString dataDir() const { return m_dir.path(); }
    QString base() const;  // http://127.0.0.1:port
    quint16 port() const { return m_server->port(); }

    // Requests; headers add to (and override) the defaults below.
    Reply get(const QString &path, const std::map<QByteArray, QByteArray> &headers = {});
    Reply post(const QString &path, const QByteArray &body, const std::map<QByteArray, QByteArray> &headers = {});
    Reply post(const QString &path, const Json &body, const std::map<QByteArray, QByteArray> &headers = {});
    Reply admin(const QByteArray &method, const QString &path, const Json &body = Json::object());
    Reply send(const QByteArray &method, const QString &path, const QByteArray &body,
               const std::map<QByteArray, QByteArray> &headers, int timeoutMs = 10000);

    // Signs in (default: manager) and registers the fingerprint at branch 1; later requests carry both.
    QString signIn(const QString &username = QStringLiteral("manager"), const QString &fingerprint = QStringLiteral("fp-test-1"),
                   int branchId = 1);
    void setToken(const QString &token) { m_token = token; }
    void setFingerprint(const QString &fingerprint) { m_fingerprint = fingerprint; }
    const QString &token() const { return m_token; }

private:
    void start();

    std::function<void(ServerOptions &)> m_adjust;
    QTemporaryDir m_dir;
    std::unique_ptr<DemoServer> m_server;
    QNetworkAccessManager m_network;
    QString m_token;
    QString m_fingerprint;
};

// Runs the event loop until the predicate holds or the time is up; answers the predicate.
bool waitUntil(const std::function<bool()> &predicate, int timeoutMs = 5000);

// A minimal order body element, priced consistently.
Json orderElement(const QString &idempotencyKey, int productId = 3, double quantity = 2, double unitPrice = 2.75,
                  int channelId = 1);

}  // namespace vds::test
