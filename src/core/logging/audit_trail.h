#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

// The owner's record of who did what at this till: one line per event in the log file, under the
// "vantro.audit" category, written whatever the log level (unless logging is off), always with the
// user and the terminal. Secrets never reach it (the log's scrubber runs on every line too).
namespace AuditTrail {

struct Actor
{
    QString user;
    QString terminal;
};

// Who acts now: the session's user and the terminal. Set once by the composition root.
void setActorSource(std::function<Actor()> source);

// "<event> user="<user>" terminal="<terminal>"[ <details>]" for the current actor.
void record(const QString &event, const QString &details = {});
// The same for a user named otherwise (a sign-in attempt: the typed name, no session yet).
void recordFor(const QString &user, const QString &event, const QString &details = {});

// A value as it goes into a line: quoted, with quotes and line breaks escaped, so nothing a person
// typed can end a line or pose as another field.
QString quoted(const QString &value);

struct Entry
{
    QDateTime at; // UTC
    QString text; // the line after the category
};

// The trail's lines in `logPath` and the file rotated before it whose local date is `today`,
// newest first.
QList<Entry> readDay(const QString &logPath, const QDate &today);

} // namespace AuditTrail
