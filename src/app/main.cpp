#include "core/config/app_settings.h"
#include "core/config/app_version.h"
#include "core/localization/app_language.h"
#include "core/localization/resolve_app_locale.h"
#include "core/localization/s.h"
#include "core/utils/device_fingerprint_provider.h"
#include "data/core/database/app_database.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCoroTask>
#include <QTextStream>

#include <optional>

namespace {

std::optional<AppSettings> readSettings(const QCoreApplication &app, QTextStream &err)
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
    parser.process(app);

    try {
        QHash<QString, QString> commandLine;
        for (const AppSettings::KeyInfo &key : AppSettings::keys()) {
            if (parser.isSet(key.optionName))
                commandLine.insert(key.key, parser.value(key.optionName));
        }
        return AppSettings::resolve(AppSettings::readIniFile(parser.value(configOption)),
                                    QProcessEnvironment::systemEnvironment(), commandLine);
    } catch (const SettingsError &error) {
        err << "vantro: " << QString::fromUtf8(error.what()) << Qt::endl;
        return std::nullopt;
    }
}

// Until the window exists, start-up reports what it prepared and stops.
QCoro::Task<> reportStartup(AppSettings settings)
{
    QTextStream out(stdout);
    out << "Vantro " << AppVersion::current() << Qt::endl;
    out << "Backend: " << settings.apiBaseUrl << Qt::endl;
    out << "Language: " << AppLanguage::current() << " (" << S::orderLanguageEnglish() << " / "
        << S::orderLanguageArabic() << ")" << Qt::endl;

    AppDatabase database(settings.databaseDir);
    try {
        co_await database.open();
        out << "Local database: " << database.filePath() << " (schema " << AppDatabase::schemaVersion << ")"
            << Qt::endl;
    } catch (const std::exception &error) {
        out << "Local database: " << QString::fromUtf8(error.what()) << Qt::endl;
    }

    DeviceFingerprintProvider fingerprint(DeviceFingerprintProvider::platformService());
    try {
        const QString value = co_await fingerprint.getFingerprint();
        out << "Device fingerprint: " << value << Qt::endl;
    } catch (const std::exception &error) {
        out << "Device fingerprint unavailable: " << QString::fromUtf8(error.what()) << Qt::endl;
    }

    out << "Not built yet: the window, sign-in, order screens, printing, call center, history and reports."
        << Qt::endl;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Vantro"));
    QCoreApplication::setApplicationVersion(AppVersion::installedVersion());
    QTextStream err(stderr);

    const std::optional<AppSettings> settings = readSettings(app, err);
    if (!settings)
        return 2;
    AppVersion::init();
    S::setContactValues(*settings);
    S::load(resolveAppLocale(QLocale(AppLanguage::current())));

    QCoro::connect(reportStartup(*settings), &app, [] { QCoreApplication::quit(); });
    return app.exec();
}
