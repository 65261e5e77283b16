#pragma once

#include <QHash>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "core/localization/money_text.h"

#include <optional>

#include <stdexcept>

// A setting that was refused; the message names the key.
class SettingsError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Start-up settings. Sources, lowest priority first: built-in defaults, the INI file,
// environment variables (VANTRO_<KEY>), command-line options (--<key-with-dashes>).
struct AppSettings
{
    QString apiBaseUrl;
    QStringList probeUrls; // always three
    QString avatarUrl;
    QString supportPhone;
    QString supportWhatsappNumber;
    QString supportEmail;
    QString supportInstagramHandle;
    QString supportFacebookName;
    QString supportInstagramUrl;
    QString supportFacebookUrl;
    QString databaseDir;
    QString logLevel;
    int requestTimeoutSeconds = 30; // a backend that never answers must not freeze the till
    QString receiptPrinter;         // installed printer for receipts; empty: the system's default
    int offlineSignInMaxAgeDays = 7;
    // The shop's currency for every amount; none: the built-in texts.
    std::optional<ShopCurrency> currency;

    // "vantro.log" beside the database: one folder holds what support asks for.
    QString logFilePath() const;

    struct KeyInfo
    {
        QString key;         // INI key, e.g. "api_base_url"
        QString envName;     // e.g. "VANTRO_API_BASE_URL"
        QString optionName;  // e.g. "api-base-url"
        QString description;
        QString defaultValue;
    };
    static const QList<KeyInfo> &keys();

    // A value that one of the sources sets, and that source ("command line", "environment", "settings file").
    struct GivenSetting
    {
        QString key;
        QString value;
        QString source;
    };
    // Every known key a source sets, with the value that wins: the command line over the environment over
    // the file. Keys no source sets keep their default.
    static QList<GivenSetting> givenSettings(const QHash<QString, QString> &iniValues, const QProcessEnvironment &env,
                                             const QHash<QString, QString> &commandLine);

    // Merges the sources and validates every value; throws SettingsError naming the first bad key.
    static AppSettings resolve(const QHash<QString, QString> &iniValues, const QProcessEnvironment &env,
                               const QHash<QString, QString> &commandLine);

    // Reads the known keys of an INI file; a missing file gives no values, an unreadable one throws.
    static QHash<QString, QString> readIniFile(const QString &path);

    // Where the INI file is looked for when no --config option is given.
    static QString defaultIniPath();
};
