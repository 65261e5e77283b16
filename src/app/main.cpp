#include "core/config/app_settings.h"
#include "core/config/app_version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Vantro"));
    QCoreApplication::setOrganizationName(QStringLiteral("Vantro"));
    QCoreApplication::setApplicationVersion(AppVersion::installedVersion());
    QTextStream out(stdout);
    QTextStream err(stderr);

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

    AppSettings settings;
    try {
        QHash<QString, QString> commandLine;
        for (const AppSettings::KeyInfo &key : AppSettings::keys()) {
            if (parser.isSet(key.optionName))
                commandLine.insert(key.key, parser.value(key.optionName));
        }
        settings = AppSettings::resolve(AppSettings::readIniFile(parser.value(configOption)),
                                        QProcessEnvironment::systemEnvironment(), commandLine);
    } catch (const SettingsError &error) {
        err << "vantro: " << QString::fromUtf8(error.what()) << Qt::endl;
        return 2;
    }
    AppVersion::init();

    out << "Vantro " << AppVersion::current() << Qt::endl;
    out << "Backend: " << settings.apiBaseUrl << Qt::endl;
    out << "The window, sign-in and order screens are not built yet; nothing more to show." << Qt::endl;
    return 0;
}
