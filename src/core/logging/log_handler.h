#pragma once

#include "core/logging/log_level.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

struct AppSettings;

// The process's message handler: every message at or above the level goes, scrubbed of secrets,
// to stderr and to a size-capped log file that support can ask for. The level also switches the
// "vantro.*" categories, so messages below it cost nothing to skip.
class LogHandler
{
public:
    static constexpr qint64 defaultMaxFileBytes = 2 * 1024 * 1024;

    struct Options
    {
        QString filePath; // empty: no file
        LogLevel level = LogLevel::warning;
        qint64 maxFileBytes = defaultMaxFileBytes;
        bool toStderr = true;
    };

    // The file beside the database (the application data folder unless database_dir moves it),
    // at the configured level.
    static Options optionsFor(const AppSettings &settings);

    // Replaces any earlier installation (and its file).
    static void install(const Options &options);
    // Back to Qt's own handler; closes the file with a "log closed" line.
    static void uninstall();

    // QLoggingCategory filter rules for the "vantro.*" categories at `level`.
    static QString filterRules(LogLevel level);
    // One line: UTC time, level, category, message.
    static QString formatLine(const QDateTime &time, QtMsgType type, const char *category, const QString &message);
};
