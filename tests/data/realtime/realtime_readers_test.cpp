/*
 * Checks two readers that turn backend JSON into plain values, one for the realtime settings and
 * one for the data of a live event. The settings cases expect a result for any JSON, with defaults
 * or text forms where a value does not fit, while the event reader answers nothing when there is
 * no order object. Most cases sit in tables and are compared as whole values, so a field that
 * changes unasked fails its case. Ids are read without judgement; a separate check tells whether
 * one may go into a path, and callers have to ask it themselves.
 */
#include "data/core/dto/call_center_live_event_dto.h"
#include "data/core/dto/call_center_realtime_settings_dto.h"

#include <gtest/gtest.h>

namespace {

CallCenterRealtimeConnection connection(QString key, QString host, int port, QString scheme)
{
    return {std::move(key), std::move(host), port, std::move(scheme)};
}

// Takes all four fields as arguments, so a case has to state what it expects for each and cannot
// lean on the struct's defaults.
CallCenterRealtimeSettings settings(std::optional<CallCenterRealtimeConnection> connection, QString channel,
                                    QString event, QString authEndpoint)
{
    CallCenterRealtimeSettings result;
    result.connection = std::move(connection);
    result.channel = std::move(channel);
    result.event = std::move(event);
    result.authEndpoint = std::move(authEndpoint);
    return result;
}

// Expected when the event key is absent or null; an event that is present but empty stays empty.
const QString defaultEvent = QStringLiteral("call-center-order.changed");

// Text fields take the text form of numbers and booleans, so 7 becomes "7" and false becomes
// "false". The port is cut, not rounded: 6001.9 gives 6001, the text "6001" gives 6001 and "six"
// gives 0.
TEST(RealtimeSettingsReaderTest, ReadsEachKeyByItsRule)
{
    struct Case
    {
        const char *data;
        CallCenterRealtimeSettings expected;
    };
    const Case cases[] = {
        {R"({"connection":{"key":"k1","host":"ws.example","port":443,"scheme":"https"},"channel":"private-a",
             "event":"e","authEndpoint":"https://api.example/broadcasting/auth"})",
         settings(connection(QStringLiteral("k1"), QStringLiteral("ws.example"), 443, QStringLiteral("https")),
                  QStringLiteral("private-a"), QStringLiteral("e"), QStringLiteral("https://api.example/broadcasting/auth"))},
        // Absent keys: empty texts, port 0, scheme "https", the default event.
        {R"({"connection":{}})", settings(connection({}, {}, 0, QStringLiteral("https")), {}, defaultEvent, {})},
        {R"({})", settings(std::nullopt, {}, defaultEvent, {})},
        // Null reads like absent.
        {R"({"connection":{"key":null,"host":null,"port":null,"scheme":null},"channel":null,"event":null,"authEndpoint":null})",
         settings(connection({}, {}, 0, QStringLiteral("https")), {}, defaultEvent, {})},
        // "connection" only when it is an object.
        {R"({"connection":"ws.example","channel":"c"})", settings(std::nullopt, QStringLiteral("c"), defaultEvent, {})},
        {R"({"connection":[{"key":"k"}],"channel":"c"})", settings(std::nullopt, QStringLiteral("c"), defaultEvent, {})},
        // Text forms of other types; a lenient port.
        {R"({"connection":{"key":12345,"host":true,"port":"6001","scheme":"http"},"channel":7,"event":1.5,"authEndpoint":false})",
         settings(connection(QStringLiteral("12345"), QStringLiteral("true"), 6001, QStringLiteral("http")),
                  QStringLiteral("7"), QStringLiteral("1.5"), QStringLiteral("false"))},
        {R"({"connection":{"port":6001.9}})", settings(connection({}, {}, 6001, QStringLiteral("https")), {}, defaultEvent, {})},
        {R"({"connection":{"port":"six"}})", settings(connection({}, {}, 0, QStringLiteral("https")), {}, defaultEvent, {})},
        // An empty text stays empty, also for the event and the scheme.
        {R"({"connection":{"scheme":""},"event":""})", settings(connection({}, {}, 0, {}), {}, QString(), {})},
    };
    for (const Case &c : cases) {
        const CallCenterRealtimeSettings read = CallCenterRealtimeSettingsDto::fromJson(Json::parse(c.data));
        EXPECT_EQ(read, c.expected) << c.data;
    }
    // Data that is no object at all reads as no settings.
    for (const char *data : {"null", "[]", R"("x")", "5"})
        EXPECT_EQ(CallCenterRealtimeSettingsDto::fromJson(Json::parse(data)), settings(std::nullopt, {}, defaultEvent, {}))
            << data;
}

// An empty connection object is enough to count as live, with no host or key in it; the missing
// parts are left to the client, which does not connect without them.
TEST(RealtimeSettingsReaderTest, LiveOnlyWithConnectionAndChannel)
{
    EXPECT_TRUE(CallCenterRealtimeSettingsDto::fromJson(Json::parse(R"({"connection":{},"channel":"c"})")).isLiveEnabled());
    EXPECT_FALSE(CallCenterRealtimeSettingsDto::fromJson(Json::parse(R"({"connection":{},"channel":""})")).isLiveEnabled());
    EXPECT_FALSE(CallCenterRealtimeSettingsDto::fromJson(Json::parse(R"({"connection":null,"channel":"c"})")).isLiveEnabled());
}

// The match is exact: a capital letter or a leading space already makes the action unknown, and so
// do an empty text and no text at all.
TEST(LiveEventReaderTest, MapsActionTexts)
{
    const std::pair<std::optional<QString>, CallCenterLiveAction> cases[] = {
        {QStringLiteral("sent"), CallCenterLiveAction::sent},
        {QStringLiteral("updated"), CallCenterLiveAction::updated},
        {QStringLiteral("moved"), CallCenterLiveAction::moved},
        {QStringLiteral("cancelled"), CallCenterLiveAction::cancelled},
        {QStringLiteral("accepted"), CallCenterLiveAction::accepted},
        {QStringLiteral("rejected"), CallCenterLiveAction::rejected},
        {QStringLiteral("placed"), CallCenterLiveAction::placed},
        {QStringLiteral("Sent"), CallCenterLiveAction::unknown},
        {QStringLiteral(" sent"), CallCenterLiveAction::unknown},
        {QStringLiteral(""), CallCenterLiveAction::unknown},
        {std::nullopt, CallCenterLiveAction::unknown},
    };
    for (const auto &[text, action] : cases)
        EXPECT_EQ(CallCenterLiveEventDto::actionFromText(text), action) << text.value_or(QStringLiteral("<none>")).toStdString();
}

// What decides is the order object. With one, an event comes out even if the id or the action is
// missing; without one, or when the data is not a JSON object, the answer is nothing.
TEST(LiveEventReaderTest, ReadsEventDataOrDropsIt)
{
    struct Case
    {
        QString data;
        std::optional<CallCenterLiveEvent> expected;
    };
    const auto event = [](CallCenterLiveAction action, QString id, QString reference, int version,
                          std::optional<int> branchId) {
        return std::optional(CallCenterLiveEvent{action, {std::move(id), std::move(reference), version, branchId}});
    };
    // Fallbacks differ by field: a missing version is 0, while a missing or unreadable branch is
    // no value at all, so it cannot be taken for branch 0. A version of 2.9 is cut to 2.
    const Case cases[] = {
        {QStringLiteral(R"({"action":"sent","order":{"id":"cc-1","reference":"CC-0001","version":3,"branchId":1}})"),
         event(CallCenterLiveAction::sent, QStringLiteral("cc-1"), QStringLiteral("CC-0001"), 3, 1)},
        // Text forms and lenient numbers.
        {QStringLiteral(R"({"action":"moved","order":{"id":42,"reference":null,"version":"7","branchId":"2"}})"),
         event(CallCenterLiveAction::moved, QStringLiteral("42"), QString(), 7, 2)},
        {QStringLiteral(R"({"action":"updated","order":{"version":2.9,"branchId":"x"}})"),
         event(CallCenterLiveAction::updated, QString(), QString(), 2, std::nullopt)},
        // Unknown or missing actions still carry the order.
        {QStringLiteral(R"({"action":"exploded","order":{"id":"a"}})"), event(CallCenterLiveAction::unknown, QStringLiteral("a"), {}, 0, std::nullopt)},
        {QStringLiteral(R"({"action":1,"order":{"id":"a"}})"), event(CallCenterLiveAction::unknown, QStringLiteral("a"), {}, 0, std::nullopt)},
        {QStringLiteral(R"({"order":{"id":"a"}})"), event(CallCenterLiveAction::unknown, QStringLiteral("a"), {}, 0, std::nullopt)},
        // Ids with odd characters are kept as they are, not interpreted.
        {QStringLiteral(R"({"action":"sent","order":{"id":"../../x?y#z\u0000 \u202e","version":1}})"),
         event(CallCenterLiveAction::sent, QStringLiteral("../../x?y#z") + QChar(0) + QStringLiteral(" ") + QChar(0x202e), {}, 1,
               std::nullopt)},
        // Dropped: no order object, not an object, not JSON.
        {QStringLiteral(R"({"action":"sent"})"), std::nullopt},
        {QStringLiteral(R"({"action":"sent","order":"cc-1"})"), std::nullopt},
        {QStringLiteral(R"({"action":"sent","order":null})"), std::nullopt},
        {QStringLiteral(R"([{"order":{}}])"), std::nullopt},
        {QStringLiteral(R"("{\"order\":{}}")"), std::nullopt},
        {QStringLiteral(R"({"action":"sent","order":{"id":"a"})"), std::nullopt},
        {QStringLiteral(""), std::nullopt},
        {QStringLiteral("null"), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CallCenterLiveEventDto::fromData(c.data), c.expected) << c.data.toStdString();
}

// Both oversized inputs are valid JSON with a proper order, so broken syntax or a missing order
// cannot be the reason for the drop.
TEST(LiveEventReaderTest, DropsHugeOrDeeplyNestedData)
{
    // Blanks after the closing brace are allowed in JSON. With maxDataLength of them the text is
    // over the limit by the length of the small event, which is accepted on its own.
    const QString padding(CallCenterLiveEventDto::maxDataLength, QLatin1Char(' '));
    const QString small = QStringLiteral(R"({"action":"sent","order":{"id":"a"}})");
    EXPECT_TRUE(CallCenterLiveEventDto::fromData(small));
    EXPECT_FALSE(CallCenterLiveEventDto::fromData(small + padding));

    // 5000 opening brackets and as many closing ones make balanced arrays nested 5000 deep under
    // the key x; the good order beside them does not save the event.
    QString deep = QStringLiteral(R"({"order":{"id":"a"},"x":)");
    deep += QString(5000, QLatin1Char('[')) + QString(5000, QLatin1Char(']')) + QLatin1Char('}');
    EXPECT_FALSE(CallCenterLiveEventDto::fromData(deep));
}

// Accepted ids may hold punctuation that does not split a path, and up to 128 characters; 129 is
// one too many.
TEST(LiveEventReaderTest, OrderIdsThatCanStandInAPath)
{
    for (const QString &id : {QStringLiteral("cc-1"), QStringLiteral("42"), QStringLiteral("9b2f0c1e-8d3a-4f61-a1c2-0d9e8f7a6b5c"),
                              QStringLiteral("A_b.c~d:e@f+g=h,i"), QString(128, QLatin1Char('x'))})
        EXPECT_TRUE(CallCenterLiveEventDto::isPathSafeId(id)) << id.toStdString();
    // Refused are the empty id, the dot segments, characters that split or end a path, a percent
    // sign that could encode one of them, a blank, a line break and a letter outside ASCII.
    for (const QString &id : {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("../x"), QStringLiteral("a/b"),
                              QStringLiteral("a?b"), QStringLiteral("a#b"), QStringLiteral("a%2Fb"), QStringLiteral("a b"),
                              QStringLiteral("a\\b"), QStringLiteral("a\nb"), QStringLiteral("caf\u00e9"), QString(129, QLatin1Char('x'))})
        EXPECT_FALSE(CallCenterLiveEventDto::isPathSafeId(id)) << id.toStdString();
}

} // namespace
