#pragma once

#include <cstdint>
#include "common/json.h"
#include "http/http_types.h"

#include <QString>

#include <optional>
#include <vector>

namespace vds {

// One planned misbehaviour: for requests to a path (optionally one method), answer a chosen status,
// answer late, never answer, or drop the connection mid-answer, a number of times (-1: always).
struct FaultRule {
    enum class Kind { status, delay, hang, drop };
    QByteArray method;  // empty: any method
    QString path;       // exact path, or a prefix when it ends with "*"
    Kind kind = Kind::status;
    int status = 503;
    int delayMs = 0;
    int remaining = 1;

    bool matches(const QByteArray &requestMethod, const QString &requestPath) const;
    Json toJson() const;
    // From the admin body: {"path", "method"?, "status"? | "delayMs"? | "mode": "hang"|"drop", "times"?}
    static FaultRule fromJson(const Json &json);
    // From the command line: "[METHOD ]PATH=ACTION[xN]", ACTION a status, "delay:MS", "hang" or "drop".
    static std::optional<FaultRule> parse(const QString &text, QString *error);
};

class FaultRules {
public:
    void add(FaultRule rule);
    void clear();
    Json toJson() const;
    // The first matching rule, counted down; none when no rule applies.
    std::optional<FaultRule> take(const QByteArray &method, const QString &path);

private:
    std::vector<FaultRule> m_rules;
};

}  // namespace vds
