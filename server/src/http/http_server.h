#pragma once

#include "http/http_types.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpServer>

#include <functional>
#include <memory>

class QTcpSocket;

namespace vds {

// A small HTTP/1.1 server (keep-alive, Content-Length bodies) that can answer late, never answer or
// drop a connection mid-answer, and hand WebSocket upgrades to someone else.
class HttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<HttpOutcome(const HttpRequest &)>;
    // Takes over a socket whose first request asks for a WebSocket upgrade (nothing was read yet).
    using UpgradeHandler = std::function<void(QTcpSocket *)>;

    static constexpr qsizetype maxHeaderBytes = 64 * 1024;
    static constexpr qsizetype maxBodyBytes = 64 * 1024 * 1024;

    explicit HttpServer(Handler handler, QObject *parent = nullptr);
    ~HttpServer() override;

    bool listen(const QHostAddress &address, quint16 port);
    quint16 port() const;
    QHostAddress address() const;
    QString errorString() const;
    void setUpgradeHandler(UpgradeHandler handler);
    void close();

private:
    struct Connection;
    void onNewConnection();
    void onReadyRead(const std::shared_ptr<Connection> &connection);
    bool tryUpgrade(const std::shared_ptr<Connection> &connection);
    void processBuffer(const std::shared_ptr<Connection> &connection);
    void dispatch(const std::shared_ptr<Connection> &connection, HttpRequest request, bool closeAfter);
    void send(const std::shared_ptr<Connection> &connection, const HttpResponse &response, bool closeAfter);
    void sendError(const std::shared_ptr<Connection> &connection, int status, const QByteArray &message);

    Handler m_handler;
    UpgradeHandler m_upgradeHandler;
    QTcpServer m_server;
};

}  // namespace vds
