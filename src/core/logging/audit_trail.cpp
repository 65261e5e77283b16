/*
 * Writes audit lines and reads them back. record() and recordFor() get the actor from the
 * installed source and send one line to lcAudit; readDay() later picks such lines out of the log
 * files by their prefix. Both halves depend on the layout "<time> info vantro.audit: <text>", so a
 * change to the category or the log's line format must be matched in readDay().
 */
#include "core/logging/audit_trail.h"

#include "core/logging/log_categories.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <mutex>

namespace AuditTrail {
namespace {

std::mutex sourceMutex;
std::function<Actor()> &actorSource()
{
    static std::function<Actor()> source;
    return source;
}

Actor currentActor()
{
    // The source runs with the mutex held, so it must not call record() or setActorSource()
    // itself: the mutex is not recursive. With no source set, the actor's fields are empty.
    std::lock_guard<std::mutex> lock(sourceMutex);
    return actorSource() ? actorSource()() : Actor{};
}

void write(const Actor &actor, const QString &event, const QString &details)
{
    QString line = event + QStringLiteral(" user=") + quoted(actor.user) + QStringLiteral(" terminal=") + quoted(actor.terminal);
    // Details are not quoted here, so callers pass typed values through quoted(). Line breaks
    // become spaces because the log handler would otherwise split the event into several lines.
    if (!details.isEmpty())
        line += u' ' + QString(details).replace(u'\n', u' ').replace(u'\r', u' ');
    qCInfo(lcAudit).noquote() << line;
}

} // namespace

void setActorSource(std::function<Actor()> source)
{
    std::lock_guard<std::mutex> lock(sourceMutex);
    actorSource() = std::move(source);
}

void record(const QString &event, const QString &details)
{
    write(currentActor(), event, details);
}

void recordFor(const QString &user, const QString &event, const QString &details)
{
    Actor actor = currentActor();
    actor.user = user;
    write(actor, event, details);
}

QString quoted(const QString &value)
{
    QString out;
    out.reserve(value.size() + 2);
    out += u'"';
    for (const QChar c : value) {
        // The value a"b is written as "a\"b"; control characters and Unicode line separators
        // become spaces.
        if (c == u'"' || c == u'\\')
            out += u'\\';
        out += c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator
                   ? QChar(u' ')
                   : c;
    }
    out += u'"';
    return out;
}

QList<Entry> readDay(const QString &logPath, const QDate &today)
{
    static const QRegularExpression line(QStringLiteral("^(\\S+) info vantro\\.audit: (.*)$"));
    QList<Entry> entries;
    for (const QString &path : QStringList{logPath + QStringLiteral(".1"), logPath}) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        while (!file.atEnd()) {
            const QByteArray raw = file.readLine();
            // Most lines are not the trail's: only those are decoded and matched.
            if (!raw.contains(" info vantro.audit: "))
                continue;
            const QString text = QString::fromUtf8(raw).trimmed();
            const QRegularExpressionMatch match = line.match(text);
            if (!match.hasMatch())
                continue;
            const QDateTime at = QDateTime::fromString(match.captured(1), Qt::ISODateWithMs);
            // Lines carry UTC but the day is local: at UTC+3, 22:30 UTC belongs to the next day.
            if (at.isValid() && at.toLocalTime().date() == today)
                entries.append(Entry{at.toUTC(), match.captured(2)});
        }
    }
    // Oldest file first, oldest line first: reversed, the newest comes first.
    std::reverse(entries.begin(), entries.end());
    return entries;
}

} // namespace AuditTrail
