#pragma once

#include <QString>

// Last line of defence before a message is written: masks bearer tokens and the values of
// password and token fields, in plain JSON, in JSON quoted by QDebug, and in query strings.
// Callers must still not log secrets; this only catches what slips through.
class LogScrubber
{
public:
    static constexpr QStringView mask = u"***";

    static QString scrub(const QString &text);
};
