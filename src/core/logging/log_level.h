#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// How much the log keeps: messages of this level and above. `off` keeps nothing.
enum class LogLevel { debug, info, warning, error, off };

// "debug", "info", "warning", "error" or "off", in any case; nothing for any other text.
std::optional<LogLevel> parseLogLevel(const QString &text);

// Whether a message of `type` is kept at `level`. Fatal messages are always kept: they end the process.
bool logLevelKeeps(LogLevel level, QtMsgType type);
