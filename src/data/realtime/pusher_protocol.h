#pragma once

#include "data/core/dto/json_readers.h"
#include "data/realtime/call_center_realtime_client.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

// The pieces of the channel protocol (version 7) that need no socket: addresses, messages, the
// authorization exchange and what a close code asks of the client.
namespace PusherProtocol {

inline constexpr int version = 7;
// Largest message taken from the socket; the channel's messages are a few hundred bytes.
inline constexpr qint64 maxMessageBytes = 256 * 1024;

// ws(s)://host[:port]/app/<key>?protocol=7&client=…&version=…; an invalid URL when host or key cannot
// form one.
QUrl socketUrl(const CallCenterRealtimeConnection &connection, const QString &clientName, const QString &clientVersion);

// Whether the authorization address may receive the bearer token: https when the backend's own
// address is https, http or https when it is http, nothing else. `why` says what is wrong.
bool mayReceiveToken(const QUrl &apiBaseUrl, const QUrl &authEndpoint, QString *why);

// The headers as given without any content type, then the form content type.
RealtimeHeaders authorizationHeaders(const RealtimeHeaders &given);
// socket_id=…&channel_name=… with both values form-encoded.
QByteArray authorizationBody(const QString &socketId, const QString &channelName);
// The "auth" text of a 200 answer holding a JSON object with a text "auth"; none otherwise.
std::optional<QString> authFromAnswer(int statusCode, const QByteArray &body);

// One message from the server. Its "data" is JSON text in server events (decoded here once more);
// `dataText` keeps the text as it came for the bound event.
struct Message
{
    QString event;
    QString channel;
    Json data;        // decoded data: an object for the protocol's own events when well formed
    QString dataText; // the data as text (a string's value, or another value's compact JSON)
};
// None for anything that is not a JSON object with a text "event".
std::optional<Message> parseMessage(const QString &text);

QString subscribeMessage(const QString &channelName, const QString &auth);
QString pingMessage();
QString pongMessage();

struct Established
{
    QString socketId;
    std::optional<std::chrono::seconds> activityTimeout; // none when absent or not positive
};
// connection_established data; none when the socket id is missing or malformed.
std::optional<Established> readEstablished(const Json &data);

// What a close code asks for.
enum class CloseAction { reconnectSoon, backOff, reconnectNow, giveUp };
CloseAction closeAction(int closeCode);

} // namespace PusherProtocol
