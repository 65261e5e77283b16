#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWebSocketServer>

#include <map>
#include <memory>

class QTcpSocket;
class QTimer;
class QWebSocket;

namespace vds {

// A WebSocket server speaking the Pusher Channels protocol 7: connection handshake, private-channel
// subscriptions signed with the app secret, ping/pong liveness and the protocol's close codes.
class PusherServer : public QObject {
    Q_OBJECT
public:
    struct Options {
        int activityTimeoutSeconds = 120;  // announced to clients, and our own silence limit
        int pongTimeoutMs = 30000;         // wait for a pong before closing with 4201
    };

    PusherServer(QString appKey, QByteArray appSecret, Options options, QObject *parent = nullptr);
    ~PusherServer() override;

    // Takes a TCP connection whose first request is the WebSocket upgrade.
    void handleConnection(QTcpSocket *socket);

    // "key:hex(HMAC-SHA256(secret, socket_id:channel_name))"
    static QString authSignature(const QString &appKey, const QByteArray &appSecret, const QString &socketId,
                                 const QString &channelName);
    QString authFor(const QString &socketId, const QString &channelName) const;
    static bool validSocketId(const QString &socketId);
    static bool validChannelName(const QString &channelName);

    const QString &appKey() const { return m_appKey; }
    void trigger(const QString &channel, const QString &event, const QByteArray &data);
    void closeAll(int code, const QString &reason);
    // Cuts every TCP connection without a close frame, as a broken network would.
    void dropAll();
    // The open connections stop answering pings (connections made later answer them).
    void muteAll();
    int connectionCount() const { return static_cast<int>(m_clients.size()); }
    // Connections accepted since the start, refused ones not counted.
    int openedCount() const { return m_opened; }
    int subscriberCount(const QString &channel) const;

signals:
    void subscribed(const QString &socketId, const QString &channel);

private:
    struct Client;
    void onNewConnection();
    void onMessage(QWebSocket *socket, const QString &text);
    void sendError(Client &client, const QString &message, int code);
    void subscribe(Client &client, const QString &channel, const QString &auth);
    void armActivity(Client &client);

    QString m_appKey;
    QByteArray m_appSecret;
    Options m_options;
    QWebSocketServer m_server;
    std::map<QWebSocket *, std::unique_ptr<Client>> m_clients;
    int m_opened = 0;
};

}  // namespace vds
