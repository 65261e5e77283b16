#include "app/my_app.h"
#include "core/config/app_configuration.h"
#include "core/config/app_settings.h"
#include "core/config/app_version.h"
#include "core/desktop/desktop_window_bootstrap.h"
#include "core/desktop/ui_probe.h"
#include "core/localization/s.h"
#include "core/logging/audit_trail.h"
#include "core/logging/log_handler.h"
#include "core/utils/termination_signals.h"
#include "data/core/database/database_folder_lock.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSessionManager>
#include <QTextStream>

#include <cerrno>
#include <cstring>
#include <optional>

#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// `changed`, when given, receives "key=value (source)" for every setting given other than its default.
std::optional<AppSettings> readSettings(const QCoreApplication &app, QTextStream &err, QStringList *changed = nullptr)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Vantro POS. Settings are read from %1, then VANTRO_* environment variables, "
                       "then these options.")
            .arg(AppSettings::defaultIniPath()));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption configOption(QStringLiteral("config"), QStringLiteral("Settings file (INI)."),
                                          QStringLiteral("path"), AppSettings::defaultIniPath());
    parser.addOption(configOption);
    for (const AppSettings::KeyInfo &key : AppSettings::keys())
        parser.addOption(QCommandLineOption(key.optionName, key.description, QStringLiteral("value")));
    // Qt's own options (-platform, ...) are taken by the application object before this runs.
    parser.process(app);

    try {
        QHash<QString, QString> commandLine;
        for (const AppSettings::KeyInfo &key : AppSettings::keys()) {
            if (parser.isSet(key.optionName))
                commandLine.insert(key.key, parser.value(key.optionName));
        }
        const QHash<QString, QString> ini = AppSettings::readIniFile(parser.value(configOption));
        const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        AppSettings settings = AppSettings::resolve(ini, environment, commandLine);
        QHash<QString, QString> defaults;
        for (const AppSettings::KeyInfo &key : AppSettings::keys())
            defaults.insert(key.key, key.defaultValue);
        for (const AppSettings::GivenSetting &given : AppSettings::givenSettings(ini, environment, commandLine)) {
            if (changed && given.value.trimmed() != defaults.value(given.key).trimmed())
                changed->append(given.key + u'=' + AuditTrail::quoted(given.value) + QStringLiteral(" (") + given.source + u')');
        }
        return settings;
    } catch (const SettingsError &error) {
        err << "vantro: " << QString::fromUtf8(error.what()) << Qt::endl;
        return std::nullopt;
    }
}

void nameApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("Vantro"));
    QCoreApplication::setApplicationVersion(AppVersion::installedVersion());
}

// Whether a window can be opened at all. Only X11 and Wayland desktops can be missing one; an
// explicit platform (offscreen for tests, ...) is trusted.
bool displayAvailable(int argc, char *argv[])
{
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    }
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland"))
        return true;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    return true;
#endif
}

// Without a display the options are still checked (and --help answered), then the way to run it is told.
int runWithoutDisplay(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    nameApplication();
    QTextStream err(stderr);
    if (!readSettings(app, err))
        return 2;
    err << "vantro: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)." << Qt::endl
        << "  Run it from a desktop session, or under a virtual X server:" << Qt::endl
        << "    xvfb-run -a -s \"-screen 0 1920x1080x24\" vantro" << Qt::endl
        << "  (Debian package xvfb), or without any window: QT_QPA_PLATFORM=offscreen vantro" << Qt::endl;
    return 1;
}

// Qt warns on every start when the session gives no runtime folder (root shells, xvfb-run): give it the
// private folder it would fall back to, created the way it expects.
void provideRuntimeDir()
{
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const QByteArray dir = QFile::encodeName(QDir::tempPath()) + "/runtime-" + QByteArray::number(::getuid());
    if (::mkdir(dir.constData(), 0700) != 0 && errno != EEXIST)
        return;
    struct stat info {};
    // Only a folder of ours that nobody else can read is a runtime folder.
    if (::lstat(dir.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()
        || (info.st_mode & 0077) != 0)
        return;
    qputenv("XDG_RUNTIME_DIR", dir);
#endif
}

} // namespace

int main(int argc, char *argv[])
{
    provideRuntimeDir();
    if (!displayAvailable(argc, argv))
        return runWithoutDisplay(argc, argv);

    QApplication app(argc, argv);
    nameApplication();
    QTextStream err(stderr);
    QStringList changedSettings;
    const std::optional<AppSettings> settings = readSettings(app, err, &changedSettings);
    if (!settings)
        return 2;
    // Before anything writes to the folder (the log file lives there too) and before any window.
    DatabaseFolderLock databaseLock(settings->databaseDir);
    if (!databaseLock.tryLock()) {
        err << "vantro: " << databaseLock.errorMessage() << Qt::endl;
        return 3;
    }
    const LogHandler::Options logging = LogHandler::optionsFor(*settings);
    LogHandler::install(logging);
    AppConfiguration::shared().enableRequestLogging = logging.level == LogLevel::debug;
    AppVersion::init();
    S::setContactValues(*settings);
    if (!changedSettings.isEmpty())
        AuditTrail::record(QStringLiteral("settings at start-up"), changedSettings.join(QStringLiteral(", ")));

    int status = 0;
    {
        MyApp root(*settings);
        if (TerminationSignals *termination = TerminationSignals::install())
            QObject::connect(termination, &TerminationSignals::requested, &root, &MyApp::endOnRequest);
        // The end of the user's session, where the platform reports it: the session manager ends the
        // process afterwards, so a running placement gets its time now.
        QObject::connect(&app, &QGuiApplication::commitDataRequest, &root,
                         [&root](QSessionManager &) { root.finishPlacementNow(); });
        DesktopWindowBootstrap::init(root.window());
        UiProbe::startFromEnvironment(&app);
        status = app.exec();
    }
    // After the window, the pages and the database are gone: the log's last line.
    LogHandler::uninstall();
    return status;
}
