/*
 * Serves the Pusher WebSocket protocol, version 7, for one application key. An accepted socket
 * gets a Client record in m_clients, which holds its channels and timers until the socket
 * disconnects. Incoming text goes through onMessage, which re-arms the timers and handles
 * subscriptions, while trigger sends server events out to the subscribers of a channel. Private
 * channels need a signature bound to the socket id, so a client must receive its id before it can
 * subscribe to one.
 */
#include "realtime/pusher_server.h"

#include "common/json.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>

namespace vds {

// State of one connection. The timers are members, so erasing the record also stops them. The
// socket pointer becomes null if the socket is deleted first, hence the checks before use.
struct PusherServer::Client {
    QPointer<QWebSocket> socket;
    QString socketId;
    QSet<QString> channels;
    QTimer activity;
    QTimer pong;
    bool muted = false;
};

PusherServer::PusherServer(QString appKey, QByteArray appSecret, Options options, QObject *parent)
    : QObject(parent), m_appKey(std::move(appKey)), m_appSecret(std::move(appSecret)), m_options(options),
      m_server(QStringLiteral("vantro-realtime"), QWebSocketServer::NonSecureMode)
{
    connect(&m_server, &QWebSocketServer::newConnection, this, &PusherServer::onNewConnection);
}

PusherServer::~PusherServer()
{
    // Sockets are closed by their owner's shutdown; here only drop the bookkeeping quietly.
    for (auto &[socket, client] : m_clients) {
        if (client->socket) {
            // Without this, a later disconnected signal could run the handler that erases from
            // m_clients while this object is being torn down.
            client->socket->disconnect(this);
        }
    }
}

// Takes a TCP socket accepted elsewhere; once the WebSocket handshake is done it surfaces in
// onNewConnection like any other.
void PusherServer::handleConnection(QTcpSocket *socket) { m_server.handleConnection(socket); }

QString PusherServer::authSignature(const QString &appKey, const QByteArray &appSecret, const QString &socketId,
                                    const QString &channelName)
{
    // The signed text joins both parts with a colon, such as "12.34:private-orders", so a
    // signature fits one connection and one channel. The result is the key, a colon and 64 hex
    // digits.
    const QByteArray message = (socketId + QLatin1Char(':') + channelName).toUtf8();
    const QByteArray digest = QMessageAuthenticationCode::hash(message, appSecret, QCryptographicHash::Sha256);
    return appKey + QLatin1Char(':') + QString::fromLatin1(digest.toHex());
}

QString PusherServer::authFor(const QString &socketId, const QString &channelName) const
{
    return authSignature(m_appKey, m_appSecret, socketId, channelName);
}

bool PusherServer::validSocketId(const QString &socketId)
{
    // Matches the form onNewConnection generates: "12.34" passes, "12" does not.
    static const QRegularExpression pattern(QStringLiteral("^\\d+\\.\\d+$"));
    return pattern.match(socketId).hasMatch();
}

bool PusherServer::validChannelName(const QString &channelName)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_\\-=@,.;]{1,200}$"));
    return pattern.match(channelName).hasMatch();
}

int PusherServer::subscriberCount(const QString &channel) const
{
    int count = 0;
    for (const auto &[socket, client] : m_clients) {
        // Channels are a set, so a client that subscribed twice still counts once.
        count += client->channels.contains(channel) ? 1 : 0;
    }
    return count;
}

void PusherServer::onNewConnection()
{
    while (QWebSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        const QUrl url = socket->requestUrl();
        const QUrlQuery query(url);
        const QString path = url.path();
        // Sends the error as a message and repeats its code in the close frame. A refused socket
        // never enters m_clients, so it needs its own deleteLater connection.
        const auto refuse = [socket](int code, const QString &message) {
            const Json error = {{"event", "pusher:error"}, {"data", {{"message", toStd(message)}, {"code", code}}}};
            socket->sendTextMessage(fromStd(error.dump()));
            socket->close(static_cast<QWebSocketProtocol::CloseCode>(code), message);
            connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        };
        // mid(5) drops the "/app/" prefix; the rest must equal the key exactly, so even a trailing
        // slash is refused.
        if (!path.startsWith(QLatin1String("/app/")) || path.mid(5) != m_appKey) {
            refuse(4001, QStringLiteral("Application does not exist"));
            continue;
        }
        if (!query.hasQueryItem(QStringLiteral("protocol"))) {
            refuse(4008, QStringLiteral("No protocol version supplied"));
            continue;
        }
        if (query.queryItemValue(QStringLiteral("protocol")) != QLatin1String("7")) {
            refuse(4007, QStringLiteral("Unsupported protocol version"));
            continue;
        }
        auto client = std::make_unique<Client>();
        client->socket = socket;
        QRandomGenerator *random = QRandomGenerator::global();
        // The upper bound is exclusive, so each half lies between 1 and 999999999.
        client->socketId = QStringLiteral("%1.%2").arg(random->bounded(1, 1000000000)).arg(random->bounded(1, 1000000000));
        client->activity.setSingleShot(true);
        client->pong.setSingleShot(true);
        // Stays valid after the move into m_clients, since only ownership changes, not the address
        // of the Client.
        Client *raw = client.get();
        // Silence for the activity period leads to a ping, and the pong timer then limits the wait
        // for any message in return.
        connect(&client->activity, &QTimer::timeout, this, [this, raw] {
            if (raw->socket) {
                raw->socket->sendTextMessage(QStringLiteral(R"({"event":"pusher:ping","data":"{}"})"));
                raw->pong.start(m_options.pongTimeoutMs);
            }
        });
        connect(&client->pong, &QTimer::timeout, this, [raw] {
            if (raw->socket) {
                raw->socket->close(static_cast<QWebSocketProtocol::CloseCode>(4201), QStringLiteral("Pong reply not received"));
            }
        });
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, socket](const QString &text) { onMessage(socket, text); });
        // Erasing destroys the Client with its timers. The socket itself is deleted later because
        // it is still emitting this signal.
        connect(socket, &QWebSocket::disconnected, this, [this, socket] {
            m_clients.erase(socket);
            socket->deleteLater();
        });
        m_clients[socket] = std::move(client);
        ++m_opened;
        // The data field is itself a JSON string, so the inner object is dumped before the outer
        // one. The client is told the same timeout the server uses.
        const Json established = {
            {"event", "pusher:connection_established"},
            {"data", Json{{"socket_id", toStd(raw->socketId)}, {"activity_timeout", m_options.activityTimeoutSeconds}}.dump()}};
        socket->sendTextMessage(fromStd(established.dump()));
        armActivity(*raw);
    }
}

void PusherServer::armActivity(Client &client)
{
    // Stopping the pong timer first keeps an earlier ping from closing a connection that has since
    // answered. Outgoing messages do not come through here, so only the peer's own traffic extends
    // the period.
    client.pong.stop();
    client.activity.start(m_options.activityTimeoutSeconds * 1000);
}

void PusherServer::sendError(Client &client, const QString &message, int code)
{
    // Code 0 stands for no specific code and is sent as null.
    const Json error = {{"event", "pusher:error"},
                        {"data", {{"message", toStd(message)}, {"code", code == 0 ? Json(nullptr) : Json(code)}}}};
    client.socket->sendTextMessage(fromStd(error.dump()));
}

void PusherServer::onMessage(QWebSocket *socket, const QString &text)
{
    const auto found = m_clients.find(socket);
    if (found == m_clients.end()) {
        return;
    }
    Client &client = *found->second;
    armActivity(client);  // any message proves the peer alive
    // With exceptions turned off, malformed text gives a discarded value, which fails the
    // is_object test below.
    const Json message = Json::parse(text.toStdString(), nullptr, false);
    if (!message.is_object() || !message.contains("event") || !message["event"].is_string()) {
        sendError(client, QStringLiteral("Messages must be JSON objects with an event"), 0);
        return;
    }
    const std::string event = message["event"].get<std::string>();
    Json data = message.value("data", Json::object());
    if (data.is_string()) {
        // If the inner text does not parse, data is no longer an object: a subscribe then gets an
        // error and an unsubscribe is ignored.
        data = Json::parse(data.get<std::string>(), nullptr, false);  // some clients double-encode
    }
    if (event == "pusher:ping") {
        // Muting suppresses only this reply; the timers were already re-armed above, and
        // subscriptions and events carry on.
        if (client.muted) {
            return;
        }
        socket->sendTextMessage(QStringLiteral(R"({"event":"pusher:pong","data":"{}"})"));
    } else if (event == "pusher:pong") {
        // liveness already noted
    } else if (event == "pusher:subscribe") {
        if (!data.is_object() || !data.contains("channel") || !data["channel"].is_string()) {
            sendError(client, QStringLiteral("Subscribe needs a channel"), 0);
            return;
        }
        const QString auth = data.contains("auth") && data["auth"].is_string() ? fromStd(data["auth"].get<std::string>())
                                                                             : QString();
        subscribe(client, fromStd(data["channel"].get<std::string>()), auth);
    } else if (event == "pusher:unsubscribe") {
        if (data.is_object() && data.contains("channel") && data["channel"].is_string()) {
            client.channels.remove(fromStd(data["channel"].get<std::string>()));
        }
    } else if (event.rfind("client-", 0) == 0) {
        // Events outside these branches get no reply.
        sendError(client, QStringLiteral("Client events are not enabled"), 4301);
    }
}

void PusherServer::subscribe(Client &client, const QString &channel, const QString &auth)
{
    const Json channelJson = toStd(channel);
    if (!validChannelName(channel)) {
        sendError(client, QStringLiteral("Invalid channel name"), 0);
        return;
    }
    if (channel.startsWith(QLatin1String("presence-"))) {
        sendError(client, QStringLiteral("Presence channels are not supported"), 0);
        return;
    }
    if (channel.startsWith(QLatin1String("private-"))) {
        // The expected value is recomputed from this connection's own id, so a signature issued
        // for another socket fails.
        const QByteArray expected = authFor(client.socketId, channel).toUtf8();
        const QByteArray given = auth.toUtf8();
        // A length mismatch sets diff at once, which also covers a missing auth. The loop gathers
        // differences without leaving early, so its running time does not show where the first
        // mismatch lies.
        unsigned char diff = expected.size() == given.size() ? 0 : 1;
        for (qsizetype i = 0; i < std::min(expected.size(), given.size()); ++i) {
            diff |= static_cast<unsigned char>(expected[i] ^ given[i]);
        }
        if (diff != 0) {
            const Json failure = {{"event", "pusher:subscription_error"},
                                  {"channel", channelJson},
                                  {"data", {{"type", "AuthError"},
                                            {"error", "Invalid signature: expected HMAC SHA256 hex digest of socket_id:channel"},
                                            {"status", 401}}}};
            // Only the subscription is refused; the connection stays open and the client may try
            // again.
            client.socket->sendTextMessage(fromStd(failure.dump()));
            return;
        }
    }
    // Reached without a signature check by names lacking the private prefix. Repeating a
    // subscription leaves the set unchanged but still sends the confirmation and emits the signal.
    client.channels.insert(channel);
    const Json succeeded = {{"event", "pusher_internal:subscription_succeeded"}, {"channel", channelJson}, {"data", "{}"}};
    client.socket->sendTextMessage(fromStd(succeeded.dump()));
    emit subscribed(client.socketId, channel);
}

void PusherServer::trigger(const QString &channel, const QString &event, const QByteArray &data)
{
    // The payload travels as a string inside the message, not as nested JSON. It must be valid
    // UTF-8, because dump() throws otherwise.
    const Json message = {{"event", toStd(event)}, {"channel", toStd(channel)}, {"data", data.toStdString()}};
    const QString text = fromStd(message.dump());
    for (const auto &[socket, client] : m_clients) {
        if (client->channels.contains(channel) && client->socket) {
            client->socket->sendTextMessage(text);
        }
    }
}

void PusherServer::closeAll(int code, const QString &reason)
{
    // Works on a copy because closing can lead to the disconnected handler, which erases from
    // m_clients and would invalidate the iteration. The guarded pointers turn null if a socket is
    // deleted meanwhile.
    std::vector<QPointer<QWebSocket>> sockets;
    for (const auto &[socket, client] : m_clients) {
        sockets.push_back(client->socket);
    }
    for (const auto &socket : sockets) {
        if (socket) {
            socket->close(static_cast<QWebSocketProtocol::CloseCode>(code), reason);
        }
    }
}

void PusherServer::dropAll()
{
    std::vector<QPointer<QWebSocket>> sockets;
    for (const auto &[socket, client] : m_clients) {
        sockets.push_back(client->socket);
    }
    for (const auto &socket : sockets) {
        if (socket) {
            // Unlike closeAll, this cuts the connection without a close frame, so peers get no
            // code or reason. The records are still removed by the disconnected handler.
            socket->abort();
        }
    }
}

void PusherServer::muteAll()
{
    for (auto &[socket, client] : m_clients) {
        // Affects current connections only; clients accepted later start unmuted.
        client->muted = true;
    }
}

}  // namespace vds
