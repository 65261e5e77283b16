/*
 * Plans faults for chosen requests and hands them out one at a time. Rules come from a JSON body
 * or a command-line text, both checked before a rule is returned, and wait in FaultRules in the
 * order they were added. For a request, take() asks each rule in turn whether it matches, returns
 * a copy of the first that does and uses up one of its turns. toJson() therefore shows the turns
 * still left, not the number first asked for.
 */
#include "faults/fault_rules.h"

#include <QRegularExpression>

#include <stdexcept>

namespace vds {

namespace {

const char *kindName(FaultRule::Kind kind)
{
    switch (kind) {
    case FaultRule::Kind::status: return "status";
    case FaultRule::Kind::delay: return "delay";
    case FaultRule::Kind::hang: return "hang";
    case FaultRule::Kind::drop: return "drop";
    }
    return "status";
}

bool allowedStatus(int status) { return status >= 400 && status <= 599; }

}  // namespace

bool FaultRule::matches(const QByteArray &requestMethod, const QString &requestPath) const
{
    if (!method.isEmpty() && method != requestMethod) {
        return false;
    }
    if (path.endsWith(QLatin1Char('*'))) {
        return requestPath.startsWith(path.chopped(1));
    }
    return requestPath == path;
}

Json FaultRule::toJson() const
{
    Json json = {{"path", toStd(path)}, {"method", method.isEmpty() ? Json(nullptr) : Json(method.toStdString())},
                 {"mode", kindName(kind)}, {"times", remaining}};
    if (kind == Kind::status) {
        json["status"] = status;
    }
    if (delayMs > 0) {
        json["delayMs"] = delayMs;
    }
    return json;
}

// Throws std::invalid_argument with a readable message on the first bad field. A null optional
// field counts as absent. The order of the blocks matters: "delayMs" first suggests a delay,
// "mode" may override that, and "status" is judged last against the kind chosen so far.
FaultRule FaultRule::fromJson(const Json &json)
{
    if (!json.is_object() || !json.contains("path") || !json["path"].is_string()) {
        throw std::invalid_argument("\"path\" must be a text.");
    }
    FaultRule rule;
    rule.path = fromStd(json["path"].get<std::string>());
    if (!rule.path.startsWith(QLatin1Char('/'))) {
        throw std::invalid_argument("\"path\" must start with \"/\".");
    }
    if (json.contains("method") && !json["method"].is_null()) {
        if (!json["method"].is_string()) {
            throw std::invalid_argument("\"method\" must be a text.");
        }
        rule.method = QByteArray::fromStdString(json["method"].get<std::string>()).toUpper();
    }
    if (json.contains("times") && !json["times"].is_null()) {
        if (!json["times"].is_number_integer()) {
            throw std::invalid_argument("\"times\" must be an integer.");
        }
        rule.remaining = json["times"].get<int>();
        // Zero is refused because take() removes a rule on reaching zero, so a stored rule has
        // either turns left or -1. When "times" is absent the rule applies once.
        if (rule.remaining == 0 || rule.remaining < -1) {
            throw std::invalid_argument("\"times\" must be positive, or -1 for always.");
        }
    }
    if (json.contains("delayMs") && !json["delayMs"].is_null()) {
        if (!json["delayMs"].is_number_integer() || json["delayMs"].get<int>() < 0) {
            throw std::invalid_argument("\"delayMs\" must be a non-negative integer.");
        }
        // The delay is kept even if "mode" then picks another kind.
        rule.delayMs = json["delayMs"].get<int>();
        rule.kind = Kind::delay;
    }
    if (json.contains("mode") && !json["mode"].is_null()) {
        if (!json["mode"].is_string()) {
            throw std::invalid_argument("\"mode\" must be a text.");
        }
        const std::string mode = json["mode"].get<std::string>();
        if (mode == "hang") {
            rule.kind = Kind::hang;
        } else if (mode == "drop") {
            rule.kind = Kind::drop;
        } else if (mode == "delay") {
            rule.kind = Kind::delay;
        } else if (mode != "status") {
            throw std::invalid_argument("\"mode\" must be status, delay, hang or drop.");
        }
    }
    if (json.contains("status") && !json["status"].is_null()) {
        if (!json["status"].is_number_integer() || !allowedStatus(json["status"].get<int>())) {
            throw std::invalid_argument("\"status\" must be an HTTP error status (400-599).");
        }
        rule.status = json["status"].get<int>();
        // {"delayMs": 2000, "status": 500} first becomes a delay and turns here into a status 500
        // sent after two seconds.
        if (rule.kind == Kind::delay && !json.contains("mode")) {
            rule.kind = Kind::status;  // a late error answer
        }
    } else if (rule.kind == Kind::status) {
        // The kind is still the default here, so nothing in the body chose a fault.
        throw std::invalid_argument("Give \"status\", \"delayMs\" or \"mode\".");
    }
    return rule;
}

// Reports failure through the return value and *error, so error must not be null. "post
// /orders=503x2" gives method POST, path "/orders", status 503 and two turns.
std::optional<FaultRule> FaultRule::parse(const QString &text, QString *error)
{
    // The path part is greedy, so the split falls at the last "=" that leaves a valid action:
    // "/a=b=404" has the path "/a=b".
    static const QRegularExpression pattern(
        QStringLiteral("^(?:([A-Za-z]+)\\s+)?(/\\S*)=(\\d{3}|delay:\\d+|hang|drop)(?:x(-?\\d+))?$"));
    const auto match = pattern.match(text.trimmed());
    if (!match.hasMatch()) {
        *error = QStringLiteral("expected [METHOD ]PATH=STATUS|delay:MS|hang|drop[xN], got \"%1\"").arg(text);
        return std::nullopt;
    }
    FaultRule rule;
    rule.method = match.captured(1).toUpper().toLatin1();
    rule.path = match.captured(2);
    const QString action = match.captured(3);
    if (action == QLatin1String("hang")) {
        rule.kind = Kind::hang;
    } else if (action == QLatin1String("drop")) {
        rule.kind = Kind::drop;
    } else if (action.startsWith(QLatin1String("delay:"))) {
        rule.kind = Kind::delay;
        rule.delayMs = action.mid(6).toInt();
    } else {
        rule.status = action.toInt();
        if (!allowedStatus(rule.status)) {
            *error = QStringLiteral("status %1 is not an HTTP error status").arg(rule.status);
            return std::nullopt;
        }
    }
    // Without a count the rule stays for good, unlike a JSON rule, which defaults to one turn.
    rule.remaining = match.captured(4).isEmpty() ? -1 : match.captured(4).toInt();
    if (rule.remaining == 0 || rule.remaining < -1) {
        *error = QStringLiteral("the count must be positive, or -1 for always");
        return std::nullopt;
    }
    return rule;
}

void FaultRules::add(FaultRule rule) { m_rules.push_back(std::move(rule)); }
void FaultRules::clear() { m_rules.clear(); }

Json FaultRules::toJson() const
{
    Json list = Json::array();
    for (const FaultRule &rule : m_rules) {
        list.push_back(rule.toJson());
    }
    return list;
}

// Order decides between overlapping rules: an endless rule hides later ones for the same requests
// until clear() is called.
std::optional<FaultRule> FaultRules::take(const QByteArray &method, const QString &path)
{
    for (auto it = m_rules.begin(); it != m_rules.end(); ++it) {
        if (!it->matches(method, path)) {
            continue;
        }
        // Copied before the countdown, since erase() destroys the stored rule. The copy's
        // remaining still includes the turn being used.
        FaultRule taken = *it;
        // A remaining of -1 fails the first test, so it is never counted down or erased.
        if (it->remaining > 0 && --it->remaining == 0) {
            m_rules.erase(it);
        }
        return taken;
    }
    return std::nullopt;
}

}  // namespace vds
