/*
 * Hands out strictly rising change times in microseconds and converts them to and from ISO-8601
 * text. next() and observe() raise one shared floor, m_last, which now() only reads. After a
 * restart the latest stored time has to pass through observe() before next() is called, or new
 * times could fall below stored ones.
 */
#include "common/change_clock.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <QTimeZone>

#include <algorithm>
#include <chrono>

namespace vds {

// An empty source falls back to the system clock.
ChangeClock::ChangeClock(Source source) : m_source(source ? std::move(source) : Source(&systemMicros)) {}

std::int64_t ChangeClock::next()
{
    // When the source stands still or steps back, the floor wins: with m_last 100 and a source
    // reading 90, the result is 101.
    m_last = std::max(m_source(), m_last + 1);
    return m_last;
}

std::int64_t ChangeClock::now() const { return std::max(m_source(), m_last); }

void ChangeClock::observe(std::int64_t micros) { m_last = std::max(m_last, micros); }

std::int64_t ChangeClock::systemMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

QString ChangeClock::format(std::int64_t micros)
{
    // Rounds down, not towards zero, so the fraction stays within 0 to 999999: -1 gives second -1
    // and fraction 999999.
    const std::int64_t seconds = micros >= 0 ? micros / 1000000 : (micros - 999999) / 1000000;
    const std::int64_t fraction = micros - seconds * 1000000;
    const QDateTime time = QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('.')
        + QStringLiteral("%1").arg(fraction, 6, 10, QLatin1Char('0')) + QLatin1Char('Z');
}

std::optional<std::int64_t> ChangeClock::parse(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})[T ](\\d{2}):(\\d{2}):(\\d{2})(?:\\.(\\d{1,9}))?(Z|[+-]\\d{2}:?\\d{2})?$"));
    const auto match = pattern.match(text.trimmed());
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    if (!date.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    QString fraction = match.captured(7);
    // Cut or padded to six digits to read as microseconds: "5" becomes 500000, and digits past the
    // sixth are dropped without rounding.
    fraction = fraction.left(6);
    while (fraction.size() < 6) {
        fraction += QLatin1Char('0');
    }
    std::int64_t offsetSeconds = 0;
    const QString zone = match.captured(8);
    if (!zone.isEmpty() && zone != QLatin1String("Z")) {
        QString digits = zone.mid(1);
        digits.remove(QLatin1Char(':'));
        offsetSeconds = digits.left(2).toInt() * 3600 + digits.mid(2, 2).toInt() * 60;
        if (zone.startsWith(QLatin1Char('-'))) {
            offsetSeconds = -offsetSeconds;
        }
    }
    // The offset is subtracted, so 12:00+02:00 becomes 10:00 UTC; a text without a zone counts as
    // UTC.
    const QDateTime utc(date, time, QTimeZone::utc());
    return (utc.toSecsSinceEpoch() - offsetSeconds) * 1000000 + fraction.toLongLong();
}

}  // namespace vds
