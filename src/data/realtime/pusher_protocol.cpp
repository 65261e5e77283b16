/*
 * Builds and reads the channel protocol's texts without holding any state between calls. The
 * address comes from socketUrl; incoming text goes through parseMessage, and readEstablished takes
 * the socket id from the decoded data. That id goes into authorizationBody, and the text
 * authFromAnswer finds in the reply goes into subscribeMessage. Text that is not JSON yields an
 * empty result here instead of an exception.
 */
#include "data/realtime/pusher_protocol.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace PusherProtocol {

QUrl socketUrl(const CallCenterRealtimeConnection &connection, const QString &clientName, const QString &clientVersion)
{
    QUrl url;
    url.setScheme(connection.scheme == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    url.setHost(connection.host, QUrl::StrictMode);
    // A port outside 1 to 65535 is left off, so the scheme's default applies: 443 for wss, 80 for
    // ws.
    if (connection.port > 0 && connection.port <= 65535)
        url.setPort(connection.port);
    // The key is one path segment whatever it holds.
    url.setPath(QStringLiteral("/app/") + QString::fromLatin1(QUrl::toPercentEncoding(connection.key)),
                QUrl::StrictMode);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("protocol"), QString::number(version));
    query.addQueryItem(QStringLiteral("client"), clientName);
    query.addQueryItem(QStringLiteral("version"), clientVersion);
    url.setQuery(query);
    // Strict parsing leaves the host empty when it holds characters a host may not have, so the
    // host is checked again after being set.
    if (connection.host.isEmpty() || url.host().isEmpty() || !url.isValid())
        return {};
    return url;
}

bool mayReceiveToken(const QUrl &apiBaseUrl, const QUrl &authEndpoint, QString *why)
{
    const QString scheme = authEndpoint.scheme().toLower();
    // The reason is optional: a caller that only needs the verdict may pass null for why.
    const auto refuse = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (!authEndpoint.isValid() || authEndpoint.host().isEmpty())
        return refuse(QStringLiteral("the authorization address is not an absolute URL"));
    // The scheme is cut to 20 characters so that a garbled setting cannot flood the message.
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return refuse(QStringLiteral("the authorization address uses the scheme \"%1\"").arg(scheme.left(20)));
    if (apiBaseUrl.scheme().toLower() == QLatin1String("https") && scheme != QLatin1String("https"))
        return refuse(QStringLiteral("the authorization address is not https while the backend is"));
    return true;
}

RealtimeHeaders authorizationHeaders(const RealtimeHeaders &given)
{
    RealtimeHeaders headers;
    for (const auto &header : given) {
        // Header names ignore case, so "Content-Type" is dropped too; otherwise the request would
        // carry two content types. The other headers keep their order.
        if (header.first.compare("content-type", Qt::CaseInsensitive) != 0)
            headers.append(header);
    }
    headers.append({QByteArrayLiteral("content-type"), QByteArrayLiteral("application/x-www-form-urlencoded")});
    return headers;
}

QByteArray authorizationBody(const QString &socketId, const QString &channelName)
{
    // Encoding keeps a separator inside a value from splitting the form: a channel "a&b" is sent
    // as a%26b.
    return "socket_id=" + QUrl::toPercentEncoding(socketId) + "&channel_name=" + QUrl::toPercentEncoding(channelName);
}

std::optional<QString> authFromAnswer(int statusCode, const QByteArray &body)
{
    // Other success codes count as a refusal too: a 201 or 204 gives none.
    if (statusCode != 200)
        return std::nullopt;
    try {
        const Json answer = JsonRead::parse(body);
        const Json &auth = JsonRead::at(answer, "auth");
        if (!answer.is_object() || !auth.is_string())
            return std::nullopt;
        return JsonRead::textForm(auth);
    } catch (const DecodingException &) {
        return std::nullopt;
    }
}

// Data is accepted in both shapes. The string "{\"a\":1}" and the plain object {"a":1} both end as
// an object in data and as {"a":1} in dataText. Absent or null data leaves dataText empty.
std::optional<Message> parseMessage(const QString &text)
{
    Json frame;
    try {
        frame = JsonRead::parse(text.toUtf8());
    } catch (const DecodingException &) {
        return std::nullopt;
    }
    const Json &event = JsonRead::at(frame, "event");
    if (!frame.is_object() || !event.is_string())
        return std::nullopt;
    Message message;
    message.event = JsonRead::textForm(event);
    const Json &channel = JsonRead::at(frame, "channel");
    if (channel.is_string())
        message.channel = JsonRead::textForm(channel);
    const Json &data = JsonRead::at(frame, "data");
    if (data.is_string()) {
        message.dataText = JsonRead::textForm(data);
        try {
            message.data = JsonRead::parse(QByteArray::fromStdString(data.get_ref<const std::string &>()));
        } catch (const DecodingException &) {
            // Text that is not JSON does not discard the message: data becomes null while
            // dataText, already filled, still holds what came.
            message.data = nullptr;
        }
    } else if (!data.is_null()) {
        message.data = data;
        message.dataText = QString::fromUtf8(JsonRead::serialize(data));
    }
    return message;
}

namespace {
QString compact(const Json &message)
{
    return QString::fromUtf8(JsonRead::serialize(message));
}
} // namespace

// Built as JSON values instead of joined text, so quotes or backslashes in either argument are
// escaped.
QString subscribeMessage(const QString &channelName, const QString &auth)
{
    Json data = Json::object();
    data["channel"] = JsonRead::fromString(channelName);
    data["auth"] = JsonRead::fromString(auth);
    Json message = Json::object();
    message["event"] = "pusher:subscribe";
    message["data"] = data;
    return compact(message);
}

QString pingMessage()
{
    return QStringLiteral(R"({"event":"pusher:ping","data":{}})");
}

QString pongMessage()
{
    return QStringLiteral(R"({"event":"pusher:pong","data":{}})");
}

std::optional<Established> readEstablished(const Json &data)
{
    // Compiled once and reused. It wants digits on both sides of one dot: "123.456" passes, "123"
    // and "123." do not.
    static const QRegularExpression socketIdPattern(QStringLiteral("^\\d{1,20}\\.\\d{1,20}$"));
    const Json &socketId = JsonRead::at(data, "socket_id");
    if (!socketId.is_string())
        return std::nullopt;
    Established established;
    established.socketId = JsonRead::textForm(socketId);
    if (!socketIdPattern.match(established.socketId).hasMatch())
        return std::nullopt;
    const std::optional<int> seconds = JsonRead::lenientOptionalInt(data, "activity_timeout");
    if (seconds && *seconds > 0)
        established.activityTimeout = std::chrono::seconds(*seconds);
    return established;
}

// Each test relies on the ones before it, so the limits must stay in ascending order. For example,
// 1006 reconnects soon, 4001 gives up, 4100 backs off, 4200 reconnects at once, and 4300 or above
// gives up.
CloseAction closeAction(int closeCode)
{
    if (closeCode < 4000)
        return CloseAction::reconnectSoon;
    if (closeCode < 4100)
        return CloseAction::giveUp;
    if (closeCode < 4200)
        return CloseAction::backOff;
    if (closeCode < 4300)
        return CloseAction::reconnectNow;
    return CloseAction::giveUp;
}

} // namespace PusherProtocol
