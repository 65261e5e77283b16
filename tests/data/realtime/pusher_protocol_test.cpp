/*
 * Pins down the PusherProtocol functions with plain values, without opening a connection. The
 * tests follow a session: build the socket address, decide whether an endpoint may get the token,
 * ask for channel authorization, decode incoming messages, subscribe, and react to a close code.
 * Most are tables of input and expected result, so a new case is usually one more row. Failure
 * output carries the input or the expected value to identify the row.
 */
#include "data/realtime/pusher_protocol.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

using PusherProtocol::CloseAction;

// Puts the scheme first because it varies most between cases, then reorders the arguments into the
// struct's key, host, port, scheme. Port 0 stands for no port: the expected addresses then carry
// none.
CallCenterRealtimeConnection connection(QString scheme, int port = 0, QString key = QStringLiteral("app-key"),
                                        QString host = QStringLiteral("rt.example"))
{
    return {std::move(key), std::move(host), port, std::move(scheme)};
}

TEST(PusherProtocolTest, SocketUrlPicksTheSchemeAndCarriesTheMetadata)
{
    // Only the exact lowercase "https" gives wss; "HTTPS", an empty scheme and even "wss" give ws.
    // The row that sets just key and host shows that the struct's own defaults lead to wss without
    // a port. A given port stays in the address.
    const std::tuple<CallCenterRealtimeConnection, QString> cases[] = {
        {connection(QStringLiteral("https")), QStringLiteral("wss://rt.example/app/app-key")},
        {CallCenterRealtimeConnection{QStringLiteral("app-key"), QStringLiteral("rt.example")},
         QStringLiteral("wss://rt.example/app/app-key")},
        {connection(QStringLiteral("http"), 6001), QStringLiteral("ws://rt.example:6001/app/app-key")},
        {connection(QStringLiteral("HTTPS")), QStringLiteral("ws://rt.example/app/app-key")},
        {connection(QString()), QStringLiteral("ws://rt.example/app/app-key")},
        {connection(QStringLiteral("wss"), 443), QStringLiteral("ws://rt.example:443/app/app-key")},
        // A key that is not a plain segment stays one segment.
        {connection(QStringLiteral("https"), 0, QStringLiteral("a/../b?c#d")),
         QStringLiteral("wss://rt.example/app/a%2F..%2Fb%3Fc%23d")},
    };
    for (const auto &[given, expected] : cases) {
        const QUrl url = PusherProtocol::socketUrl(given, QStringLiteral("vantro-desktop"), QStringLiteral("2.1.0"));
        // The query is cut off here and checked separately below. Full encoding keeps %2F and %3F
        // visible, so a key that had split into several path segments or started a query would not
        // match.
        EXPECT_EQ(url.toString(QUrl::RemoveQuery | QUrl::FullyEncoded), expected) << expected.toStdString();
        const QUrlQuery query(url);
        EXPECT_EQ(query.queryItemValue(QStringLiteral("protocol")), QStringLiteral("7"));
        EXPECT_EQ(query.queryItemValue(QStringLiteral("client")), QStringLiteral("vantro-desktop"));
        EXPECT_EQ(query.queryItemValue(QStringLiteral("version")), QStringLiteral("2.1.0"));
    }
    // An empty host, one with a space and slash, and one with a user part must all yield an
    // invalid URL rather than a repaired one.
    for (const QString &host : {QString(), QStringLiteral("bad host/path"), QStringLiteral("user@host")})
        EXPECT_FALSE(PusherProtocol::socketUrl(connection(QStringLiteral("https"), 0, QStringLiteral("k"), host),
                                               QStringLiteral("c"), QStringLiteral("1"))
                         .isValid())
            << host.toStdString();
}

TEST(PusherProtocolTest, TokenGoesOnlyOverAllowedSchemes)
{
    const QUrl https(QStringLiteral("https://pos.example/api/v1"));
    const QUrl http(QStringLiteral("http://127.0.0.1:8080/api/v1"));
    const std::tuple<QUrl, QString, bool> cases[] = {
        {https, QStringLiteral("https://pos.example/broadcasting/auth"), true},
        {https, QStringLiteral("https://other.example/auth"), true},
        {https, QStringLiteral("http://pos.example/broadcasting/auth"), false},
        {https, QStringLiteral("HTTP://pos.example/broadcasting/auth"), false},
        {http, QStringLiteral("http://127.0.0.1:8080/api/v1/broadcasting/auth"), true},
        {http, QStringLiteral("https://pos.example/broadcasting/auth"), true},
        {http, QStringLiteral("ws://127.0.0.1/auth"), false},
        {http, QStringLiteral("ftp://127.0.0.1/auth"), false},
        {http, QStringLiteral("file:///etc/passwd"), false},
        {http, QStringLiteral("/broadcasting/auth"), false},
        {http, QStringLiteral("https:///no-host"), false},
        {http, QString(), false},
    };
    for (const auto &[base, endpoint, allowed] : cases) {
        QString why;
        EXPECT_EQ(PusherProtocol::mayReceiveToken(base, QUrl(endpoint), &why), allowed)
            << base.toString().toStdString() << " -> " << endpoint.toStdString();
        // The reason must be filled exactly when the answer is no, so callers can rely on it for a
        // message.
        EXPECT_EQ(why.isEmpty(), allowed);
    }
}

TEST(PusherProtocolTest, AuthorizationRequestAndAnswer)
{
    // The input names the content type twice in different case. One form-encoded entry must
    // replace both, since the body is a form and not JSON, while the other headers pass through
    // unchanged.
    const RealtimeHeaders headers = PusherProtocol::authorizationHeaders(
        {{"Content-Type", "application/json"}, {"Accept", "application/json"}, {"Authorization", "Bearer t"},
         {"content-type", "text/plain"}});
    const RealtimeHeaders expected{{"Accept", "application/json"},
                                   {"Authorization", "Bearer t"},
                                   {"content-type", "application/x-www-form-urlencoded"}};
    EXPECT_EQ(headers, expected);

    // Reserved characters in the channel name must be percent-encoded: a bare "&" in "a=b&c" would
    // end channel_name early and begin another field.
    EXPECT_EQ(PusherProtocol::authorizationBody(QStringLiteral("123.456"), QStringLiteral("private-a=b&c;d@e")),
              QByteArray("socket_id=123.456&channel_name=private-a%3Db%26c%3Bd%40e"));

    // An answer counts only with status 200 and a JSON object whose "auth" is a string. A 201 with
    // a perfect body is refused, as are a number, null, an array, a bare string and an empty body.
    // Extra members such as channel_data do no harm.
    const std::tuple<int, QByteArray, std::optional<QString>> answers[] = {
        {200, R"({"auth":"key:abc"})", QStringLiteral("key:abc")},
        {200, R"({"auth":"key:abc","channel_data":"x"})", QStringLiteral("key:abc")},
        {201, R"({"auth":"key:abc"})", std::nullopt},
        {403, R"({"auth":"key:abc"})", std::nullopt},
        {200, R"({"auth":5})", std::nullopt},
        {200, R"({"auth":null})", std::nullopt},
        {200, R"({})", std::nullopt},
        {200, R"(["auth"])", std::nullopt},
        {200, R"("key:abc")", std::nullopt},
        {200, "key:abc", std::nullopt},
        {200, "", std::nullopt},
    };
    for (const auto &[status, body, auth] : answers)
        EXPECT_EQ(PusherProtocol::authFromAnswer(status, body), auth) << status << ' ' << body.toStdString();
}

TEST(PusherProtocolTest, MessagesDecodeTheirDataOnceMore)
{
    // Here "data" is a string that itself holds JSON, so it is decoded twice: once with the whole
    // message, then on its own. readEstablished takes the result of the second step.
    const auto established = PusherProtocol::parseMessage(QStringLiteral(
        R"({"event":"pusher:connection_established","data":"{\"socket_id\":\"123.456\",\"activity_timeout\":30}"})"));
    ASSERT_TRUE(established);
    EXPECT_EQ(established->event, QStringLiteral("pusher:connection_established"));
    const auto read = PusherProtocol::readEstablished(established->data);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->socketId, QStringLiteral("123.456"));
    EXPECT_EQ(read->activityTimeout, std::chrono::seconds(30));

    const auto event = PusherProtocol::parseMessage(
        QStringLiteral(R"({"event":"e","channel":"private-c","data":"{\"order\":{\"id\":\"a\"}}"})"));
    ASSERT_TRUE(event);
    EXPECT_EQ(event->channel, QStringLiteral("private-c"));
    // dataText is the inner text with only the outer escaping removed, so \"order\" in the message
    // becomes "order" here.
    EXPECT_EQ(event->dataText, QStringLiteral(R"({"order":{"id":"a"}})"));

    // Data given as an object (client-style) is kept as its JSON text.
    const auto error = PusherProtocol::parseMessage(QStringLiteral(R"({"event":"pusher:error","data":{"code":4009}})"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->data["code"], 4009);
    EXPECT_EQ(error->dataText, QStringLiteral(R"({"code":4009})"));

    // Data text that is no JSON: the text is kept, the decoded value is null.
    const auto odd = PusherProtocol::parseMessage(QStringLiteral(R"({"event":"e","data":"not json"})"));
    ASSERT_TRUE(odd);
    EXPECT_TRUE(odd->data.is_null());
    EXPECT_EQ(odd->dataText, QStringLiteral("not json"));

    // Refused are empty text, null, an array, an object without "event", an event that is not a
    // string, and an object missing its closing brace.
    for (const char *bad : {"", "null", "[]", R"({"data":"{}"})", R"({"event":5})", R"({"event":"e")"})
        EXPECT_FALSE(PusherProtocol::parseMessage(QString::fromLatin1(bad))) << bad;
}

TEST(PusherProtocolTest, ConnectionEstablishedNeedsAWellFormedSocketId)
{
    // The socket id must be a string of digits, a dot and digits; the row with \n shows that a
    // valid first line is not enough. The timeout may be a number or a numeric string. When it is
    // missing, zero or negative, the message stays valid and the timeout is left empty.
    const std::tuple<const char *, bool, std::optional<int>> cases[] = {
        {R"({"socket_id":"1.2","activity_timeout":120})", true, 120},
        {R"({"socket_id":"1.2","activity_timeout":"60"})", true, 60},
        {R"({"socket_id":"1.2"})", true, std::nullopt},
        {R"({"socket_id":"1.2","activity_timeout":0})", true, std::nullopt},
        {R"({"socket_id":"1.2","activity_timeout":-5})", true, std::nullopt},
        {R"({"socket_id":"12"})", false, std::nullopt},
        {R"({"socket_id":"1.2\n3.4"})", false, std::nullopt},
        {R"({"socket_id":"a.b"})", false, std::nullopt},
        {R"({"socket_id":1.2})", false, std::nullopt},
        {R"({})", false, std::nullopt},
        {R"(null)", false, std::nullopt},
    };
    for (const auto &[data, valid, seconds] : cases) {
        const auto read = PusherProtocol::readEstablished(Json::parse(data));
        // ASSERT ends the whole test at the first mismatch, so later rows are not run; the checks
        // inside the block use EXPECT and carry on.
        ASSERT_EQ(read.has_value(), valid) << data;
        if (read) {
            EXPECT_EQ(read->activityTimeout.has_value(), seconds.has_value()) << data;
            if (seconds) {
                EXPECT_EQ(read->activityTimeout->count(), *seconds) << data;
            }
        }
    }
}

TEST(PusherProtocolTest, SubscribeMessageCarriesChannelAndAuthAsAnObject)
{
    // The quote in the channel name checks the escaping: pasted in raw, it would end the string
    // early and the text would not parse back.
    const Json message = Json::parse(
        PusherProtocol::subscribeMessage(QStringLiteral("private-a\"b"), QStringLiteral("k:sig")).toStdString());
    EXPECT_EQ(message["event"], "pusher:subscribe");
    // Outgoing data is a nested object, unlike the established message above, where it arrives as
    // a string of JSON.
    ASSERT_TRUE(message["data"].is_object());
    EXPECT_EQ(message["data"]["channel"], "private-a\"b");
    EXPECT_EQ(message["data"]["auth"], "k:sig");
}

TEST(PusherProtocolTest, CloseCodesByTheTable)
{
    // The rows sit at the edges of the ranges, where an off-by-one would show: 3999 reconnects
    // soon but 4000 gives up, 4099 gives up but 4100 backs off, 4199 backs off but 4200 reconnects
    // at once, and 4300 gives up again.
    const std::pair<int, CloseAction> cases[] = {
        {1000, CloseAction::reconnectSoon}, {1006, CloseAction::reconnectSoon}, {3999, CloseAction::reconnectSoon},
        {4000, CloseAction::giveUp},        {4001, CloseAction::giveUp},        {4099, CloseAction::giveUp},
        {4100, CloseAction::backOff},       {4199, CloseAction::backOff},       {4200, CloseAction::reconnectNow},
        {4201, CloseAction::reconnectNow},  {4299, CloseAction::reconnectNow},  {4300, CloseAction::giveUp},
        {4999, CloseAction::giveUp},
    };
    for (const auto &[code, action] : cases)
        EXPECT_EQ(PusherProtocol::closeAction(code), action) << code;
}

} // namespace
