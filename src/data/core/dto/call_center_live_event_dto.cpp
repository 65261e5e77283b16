/*
 * Turns the text of one live message into an event, or into nothing. fromData() checks the size,
 * parses, requires an "order" object, then fills the event through actionFromText() and
 * summaryFromJson(). isPathSafeId() is not part of that path: code that puts an id into a request
 * path has to call it itself.
 */
#include "data/core/dto/call_center_live_event_dto.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

QString liveTextOrEmpty(const Json &object, const char *key)
{
    const Json &value = JsonRead::at(object, key);
    return value.is_null() ? QString() : JsonRead::textForm(value);
}

} // namespace

CallCenterLiveAction CallCenterLiveEventDto::actionFromText(const std::optional<QString> &text)
{
    static const std::array<std::pair<QLatin1String, CallCenterLiveAction>, 7> actions{{
        {QLatin1String("sent"), CallCenterLiveAction::sent},
        {QLatin1String("updated"), CallCenterLiveAction::updated},
        {QLatin1String("moved"), CallCenterLiveAction::moved},
        {QLatin1String("cancelled"), CallCenterLiveAction::cancelled},
        {QLatin1String("accepted"), CallCenterLiveAction::accepted},
        {QLatin1String("rejected"), CallCenterLiveAction::rejected},
        {QLatin1String("placed"), CallCenterLiveAction::placed},
    }};
    if (!text)
        return CallCenterLiveAction::unknown;
    // The match is exact and case-sensitive: "Sent" reads as unknown.
    for (const auto &[wire, action] : actions) {
        if (*text == wire)
            return action;
    }
    return CallCenterLiveAction::unknown;
}

CallCenterOrderSummary CallCenterLiveEventDto::summaryFromJson(const Json &order)
{
    CallCenterOrderSummary summary;
    summary.id = liveTextOrEmpty(order, "id");
    summary.reference = liveTextOrEmpty(order, "reference");
    summary.version = JsonRead::lenientInt(order, "version");
    summary.branchId = JsonRead::lenientOptionalInt(order, "branchId");
    return summary;
}

bool CallCenterLiveEventDto::isPathSafeId(const QString &id)
{
    // The two dot names consist of allowed characters but would change the path's meaning, so they
    // are refused by name. Empty needs its own test too, because all_of is true for an empty
    // range.
    if (id.isEmpty() || id.size() > 128 || id == QLatin1String(".") || id == QLatin1String(".."))
        return false;
    static const QLatin1String punctuation("-_.~:@+=,");
    // isLetterOrNumber() accepts letters of every script, hence the ASCII limit: "é" is 233 and
    // fails. "/", "?" and "%" fail because they are not listed.
    return std::all_of(id.begin(), id.end(), [](QChar c) {
        return (c.unicode() < 128 && c.isLetterOrNumber()) || punctuation.contains(c);
    });
}

std::optional<CallCenterLiveEvent> CallCenterLiveEventDto::fromData(const QString &dataText)
{
    // Checked before the conversion and parse, so an oversized text costs neither; exactly 65536
    // characters still pass.
    if (dataText.size() > maxDataLength)
        return std::nullopt;
    Json data;
    try {
        data = JsonRead::parse(dataText.toUtf8());
    } catch (const DecodingException &) {
        return std::nullopt;
    }
    if (!data.is_object())
        return std::nullopt;
    const Json &order = JsonRead::at(data, "order");
    if (!order.is_object())
        return std::nullopt;
    // A missing or unfamiliar action does not drop the event: it is delivered as unknown with its
    // order.
    const Json &action = JsonRead::at(data, "action");
    CallCenterLiveEvent event;
    event.action = actionFromText(action.is_null() ? std::nullopt : std::optional(JsonRead::textForm(action)));
    event.order = summaryFromJson(order);
    return event;
}
