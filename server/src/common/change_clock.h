#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace vds {

// Times of changes, as microseconds since the epoch (UTC). Every change gets a strictly later time
// than the one before, so a cursor taken after a change never sees that change again.
class ChangeClock {
public:
    using Source = std::function<std::int64_t()>;

    explicit ChangeClock(Source source = {});

    // A new change time, later than every earlier one.
    std::int64_t next();
    // The current time, never earlier than the last change time.
    std::int64_t now() const;
    // Raises the floor after a restart, from the latest time found in storage.
    void observe(std::int64_t micros);

    static std::int64_t systemMicros();
    // ISO-8601 UTC with microseconds: 2024-05-01T09:30:12.345678Z
    static QString format(std::int64_t micros);
    // ISO-8601 with optional fraction and a "Z" or +hh:mm offset; none when it does not parse.
    static std::optional<std::int64_t> parse(const QString &text);

private:
    Source m_source;
    std::int64_t m_last = 0;
};

}  // namespace vds
