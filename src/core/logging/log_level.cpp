/*
 * Turns a level name into a LogLevel and decides whether a Qt message passes a level. The decision
 * compares two number scales, severity() for Qt's types and LogLevel's declaration order, so the
 * two must stay aligned from debug (0) to error (3).
 */
#include "core/logging/log_level.h"

namespace {

// QtMsgType's values are not in order of severity (info comes last).
int severity(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return 0;
    case QtInfoMsg:
        return 1;
    case QtWarningMsg:
        return 2;
    case QtCriticalMsg:
        return 3;
    case QtFatalMsg:
        return 4;
    }
    return 4;
}

} // namespace

std::optional<LogLevel> parseLogLevel(const QString &text)
{
    const QString name = text.trimmed().toLower();
    if (name == u"debug")
        return LogLevel::debug;
    if (name == u"info")
        return LogLevel::info;
    if (name == u"warning")
        return LogLevel::warning;
    if (name == u"error")
        return LogLevel::error;
    if (name == u"off")
        return LogLevel::off;
    return std::nullopt;
}

bool logLevelKeeps(LogLevel level, QtMsgType type)
{
    if (type == QtFatalMsg)
        return true;
    if (level == LogLevel::off)
        return false;
    // At warning (2), a critical message (3) is kept and an info message (1) is dropped.
    return severity(type) >= static_cast<int>(level);
}
