#include "core/logging/log_handler.h"

#include "core/config/app_settings.h"
#include "core/logging/log_file.h"
#include "core/logging/log_scrubber.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

struct HandlerState
{
    std::mutex mutex; // the database thread logs too
    LogLevel level = LogLevel::warning;
    bool toStderr = true;
    std::unique_ptr<LogFile> file;
};

// Never destroyed: Qt may still log while the process's static objects are being torn down.
HandlerState &handlerState()
{
    static HandlerState *instance = new HandlerState;
    return *instance;
}

// A message raised while a message is written (QFile complaining, say) would wait on the mutex forever.
thread_local bool writing = false;

QString levelName(LogLevel level)
{
    switch (level) {
    case LogLevel::debug:
        return QStringLiteral("debug");
    case LogLevel::info:
        return QStringLiteral("info");
    case LogLevel::warning:
        return QStringLiteral("warning");
    case LogLevel::error:
        return QStringLiteral("error");
    case LogLevel::off:
        return QStringLiteral("off");
    }
    return QStringLiteral("off");
}

QString levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return QStringLiteral("debug");
    case QtInfoMsg:
        return QStringLiteral("info");
    case QtWarningMsg:
        return QStringLiteral("warning");
    case QtCriticalMsg:
        return QStringLiteral("error");
    case QtFatalMsg:
        return QStringLiteral("fatal");
    }
    return QStringLiteral("fatal");
}

void writeLines(HandlerState &s, const QByteArray &lines, bool toStderr)
{
    if (toStderr) {
        std::fwrite(lines.constData(), 1, static_cast<size_t>(lines.size()), stderr);
        std::fputc('\n', stderr);
        std::fflush(stderr);
    }
    if (s.file) {
        for (const QByteArray &line : lines.split('\n'))
            s.file->write(line);
    }
}

void handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (writing) {
        const QByteArray text = LogScrubber::scrub(message).toLocal8Bit();
        std::fprintf(stderr, "%s\n", text.constData());
        return;
    }
    writing = true;
    HandlerState &s = handlerState();
    bool keep = false;
    bool auditOnly = false;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        keep = logLevelKeeps(s.level, type);
        // The audit trail is kept at every level but off; below its level it goes to the file alone.
        if (!keep && s.level != LogLevel::off && type == QtInfoMsg && context.category
            && std::strcmp(context.category, "vantro.audit") == 0) {
            keep = true;
            auditOnly = true;
        }
    }
    if (keep) {
        const QByteArray lines =
            LogHandler::formatLine(QDateTime::currentDateTimeUtc(), type, context.category, LogScrubber::scrub(message))
                .toUtf8();
        std::lock_guard<std::mutex> lock(s.mutex);
        writeLines(s, lines, s.toStderr && !auditOnly);
    }
    writing = false;
}

} // namespace

LogHandler::Options LogHandler::optionsFor(const AppSettings &settings)
{
    return Options{.filePath = settings.logFilePath(),
                   .level = parseLogLevel(settings.logLevel).value_or(LogLevel::warning),
                   .maxFileBytes = defaultMaxFileBytes,
                   .toStderr = true};
}

void LogHandler::install(const Options &options)
{
    HandlerState &s = handlerState();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.level = options.level;
        s.toStderr = options.toStderr;
        s.file.reset();
        if (!options.filePath.isEmpty() && options.level != LogLevel::off) {
            s.file = std::make_unique<LogFile>(options.filePath, options.maxFileBytes);
            // Marks each start in the file whatever the level, so a support person sees the restarts.
            const QString opened = QString(u"log opened, version " + QCoreApplication::applicationVersion()
                                           + u", level " + levelName(options.level));
            s.file->write(formatLine(QDateTime::currentDateTimeUtc(), QtInfoMsg, "vantro.app", opened).toUtf8());
        }
    }
    QLoggingCategory::setFilterRules(filterRules(options.level));
    qInstallMessageHandler(handleMessage);
}

void LogHandler::uninstall()
{
    qInstallMessageHandler(nullptr);
    QLoggingCategory::setFilterRules(QString());
    HandlerState &s = handlerState();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Like the opening line, whatever the level: a file without it was cut off (a crash, a kill).
    if (s.file)
        s.file->write(formatLine(QDateTime::currentDateTimeUtc(), QtInfoMsg, "vantro.app", QStringLiteral("log closed")).toUtf8());
    s.file.reset();
    s.level = LogLevel::warning;
    s.toStderr = true;
}

QString LogHandler::filterRules(LogLevel level)
{
    if (level == LogLevel::off)
        return QStringLiteral("vantro.*=false");
    const auto rule = [level](const char *type, LogLevel lowest) {
        return QString(u"vantro.*." + QString::fromLatin1(type)
                       + (level <= lowest ? QStringLiteral("=true") : QStringLiteral("=false")));
    };
    // Later rules win: the audit trail's lines are kept above their level.
    return QStringList{rule("debug", LogLevel::debug), rule("info", LogLevel::info),
                       rule("warning", LogLevel::warning), rule("critical", LogLevel::error),
                       QStringLiteral("vantro.audit.info=true"), QStringLiteral("vantro.audit.warning=true")}
        .join(u'\n');
}

QString LogHandler::formatLine(const QDateTime &time, QtMsgType type, const char *category, const QString &message)
{
    const QString prefix = time.toUTC().toString(Qt::ISODateWithMs) + u' ' + levelName(type) + u' '
                           + (category ? QString::fromLatin1(category) : QStringLiteral("default")) + u": ";
    // Every line of a multi-line message carries the prefix, so a search by category finds it all.
    QStringList lines = message.split(u'\n');
    for (QString &line : lines)
        line.prepend(prefix);
    return lines.join(u'\n');
}
