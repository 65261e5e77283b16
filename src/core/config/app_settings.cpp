/*
 * Turns built-in defaults, an INI file, environment variables and command-line options into one
 * validated settings object. The table in keys() drives it all: readIniFile picks the known keys
 * from the file, givenSettings chooses the winning source for each key, and resolve lays the
 * winners over the defaults before checking them. The INI file has to be read first and its values
 * passed in, as resolve does not read it itself. The first refused value ends resolve with a
 * SettingsError, so a caller gets either a fully checked object or none.
 */
#include "core/config/app_settings.h"

#include "core/logging/log_level.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

namespace {

QString defaultDatabaseDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

// The rule stands between key and value: "log_level" with "loud" reads: Setting "log_level" must
// be one of ... (got "loud"). One arg() call with three texts fills the markers in a single pass,
// so a value that itself contains "%1" is shown as typed.
QString describe(const QString &key, const QString &value, const QString &rule)
{
    return QStringLiteral("Setting \"%1\" %2 (got \"%3\")").arg(key, rule, value);
}

bool isWebAddress(const QString &value, bool httpsOnly)
{
    // Strict mode refuses malformed text instead of repairing it. The host test then catches text
    // that parses but names no server: "shop/api" is a valid relative address with an empty host.
    const QUrl url(value, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return httpsOnly ? scheme == u"https" : (scheme == u"http" || scheme == u"https");
}

void requireWebAddress(const QString &key, const QString &value, bool httpsOnly = false)
{
    if (!isWebAddress(value, httpsOnly)) {
        const QString rule = httpsOnly ? QStringLiteral("must be an https address")
                                       : QStringLiteral("must be an http or https address");
        throw SettingsError(describe(key, value, rule).toStdString());
    }
}

void requireNotBlank(const QString &key, const QString &value)
{
    if (value.trimmed().isEmpty())
        throw SettingsError(describe(key, value, QStringLiteral("must not be empty")).toStdString());
}

} // namespace

const QList<AppSettings::KeyInfo> &AppSettings::keys()
{
    // Built on the first call and shared afterwards. The order of the entries is also the order in
    // which givenSettings reports them.
    static const QList<KeyInfo> all = [] {
        QList<KeyInfo> list;
        // Derives the outside names from the key: "log_level" becomes VANTRO_LOG_LEVEL in the
        // environment and "log-level" as an option. replace() edits in place, so it works on a
        // copy; the key itself keeps its underscores for the INI file.
        const auto add = [&list](const char *key, const char *description, const QString &defaultValue) {
            const QString k = QString::fromLatin1(key);
            list.append({k, QStringLiteral("VANTRO_") + k.toUpper(), QString(k).replace(u'_', u'-'),
                         QString::fromLatin1(description), defaultValue});
        };
        add("api_base_url", "Backend base address, ending in /api/v1",
            QStringLiteral("https://api.vantro.app/api/v1"));
        add("probe_url_1", "First reachability probe address", QStringLiteral("https://www.google.com/generate_204"));
        add("probe_url_2", "Second reachability probe address", QStringLiteral("https://one.one.one.one/"));
        add("probe_url_3", "Third reachability probe address", QStringLiteral("https://www.msftconnecttest.com/connecttest.txt"));
        add("avatar_url", "Placeholder picture of the signed-in user",
            QStringLiteral("https://api.vantro.app/static/avatar-placeholder.png"));
        add("support_phone", "Support telephone number", QStringLiteral("+962 6 500 0100"));
        add("support_whatsapp_number", "Support messaging number", QStringLiteral("+962 79 000 0100"));
        add("support_email", "Support e-mail address", QStringLiteral("support@vantro.app"));
        add("support_instagram_handle", "Photo-network handle", QStringLiteral("@vantro.pos"));
        add("support_facebook_name", "Social page name", QStringLiteral("Vantro POS"));
        add("support_instagram_url", "Photo-network page address", QStringLiteral("https://www.instagram.com/vantro.pos"));
        add("support_facebook_url", "Social page address", QStringLiteral("https://www.facebook.com/vantro.pos"));
        // Empty on purpose: resolve asks the platform for the folder when no source names one.
        add("database_dir", "Folder of the local database file", QString());
        add("log_level", "debug, info, warning, error or off", QStringLiteral("warning"));
        add("request_timeout_seconds", "Seconds a backend request may take (1 to 600)", QStringLiteral("30"));
        add("receipt_printer", "Installed printer that prints receipts, by name (empty: the system's default printer)",
            QString());
        add("offline_sign_in_max_age_days",
            "Days an online sign-in lets the same cashier sign in offline on this terminal (0 to 365; 0: never)",
            QStringLiteral("7"));
        add("currency_symbol", "Shop currency symbol written with every amount, e.g. JOD (empty: the built-in texts)",
            QString());
        add("currency_decimals", "Decimals of every amount when currency_symbol is set (0 to 3)", QStringLiteral("2"));
        add("currency_symbol_position", "Where currency_symbol goes: before or after the amount", QStringLiteral("before"));
        return list;
    }();
    return all;
}

QList<AppSettings::GivenSetting> AppSettings::givenSettings(const QHash<QString, QString> &iniValues,
                                                            const QProcessEnvironment &env,
                                                            const QHash<QString, QString> &commandLine)
{
    QList<GivenSetting> given;
    for (const KeyInfo &info : keys()) {
        // Presence decides, not content. An empty text on the command line still beats the
        // environment and the file, and in resolve it replaces the default too: an empty
        // support_phone is refused rather than falling back to the built-in number.
        if (commandLine.contains(info.key))
            given.append({info.key, commandLine.value(info.key), QStringLiteral("command line")});
        else if (env.contains(info.envName))
            given.append({info.key, env.value(info.envName), QStringLiteral("environment")});
        else if (iniValues.contains(info.key))
            given.append({info.key, iniValues.value(info.key), QStringLiteral("settings file")});
    }
    return given;
}

AppSettings AppSettings::resolve(const QHash<QString, QString> &iniValues, const QProcessEnvironment &env,
                                 const QHash<QString, QString> &commandLine)
{
    // Every known key gets an entry before the sources are laid over it, so the checks below need
    // not test for a missing key. Trimming happens here for all sources, which lets " 30 " pass as
    // 30.
    QHash<QString, QString> v;
    for (const KeyInfo &info : keys())
        v.insert(info.key, info.defaultValue.trimmed());
    for (const GivenSetting &setting : givenSettings(iniValues, env, commandLine))
        v.insert(setting.key, setting.value.trimmed());
    // givenSettings looks up known keys only, so a mistyped option would vanish without this test.
    // The other two sources are not checked this way: an unknown environment variable or INI key
    // is ignored.
    for (auto it = commandLine.cbegin(); it != commandLine.cend(); ++it) {
        if (!v.contains(it.key()))
            throw SettingsError(QStringLiteral("Unknown setting \"%1\"").arg(it.key()).toStdString());
    }

    AppSettings s;
    s.apiBaseUrl = v.value(QStringLiteral("api_base_url"));
    {
        // The slashes are cut from a copy, for the test only. An address ending in "/api/v1//"
        // passes, and apiBaseUrl keeps both slashes, so code that appends a path must expect
        // either form.
        QString path = s.apiBaseUrl;
        while (path.endsWith(u'/'))
            path.chop(1);
        if (!isWebAddress(s.apiBaseUrl, false) || !path.endsWith(u"/api/v1"))
            throw SettingsError(describe(QStringLiteral("api_base_url"), s.apiBaseUrl,
                                         QStringLiteral("must be an http or https address ending in \"/api/v1\""))
                                    .toStdString());
    }
    // Appended in this order, so probeUrls[0] is probe_url_1.
    for (const char *key : {"probe_url_1", "probe_url_2", "probe_url_3"}) {
        const QString k = QString::fromLatin1(key);
        requireWebAddress(k, v.value(k));
        s.probeUrls.append(v.value(k));
    }
    s.avatarUrl = v.value(QStringLiteral("avatar_url"));
    requireWebAddress(QStringLiteral("avatar_url"), s.avatarUrl);

    s.supportPhone = v.value(QStringLiteral("support_phone"));
    s.supportWhatsappNumber = v.value(QStringLiteral("support_whatsapp_number"));
    s.supportEmail = v.value(QStringLiteral("support_email"));
    s.supportInstagramHandle = v.value(QStringLiteral("support_instagram_handle"));
    s.supportFacebookName = v.value(QStringLiteral("support_facebook_name"));
    // The values are already trimmed, so one made of spaces counts as empty here. Only blankness
    // is tested; the form of a number or mail address is not.
    for (const char *key : {"support_phone", "support_whatsapp_number", "support_email",
                            "support_instagram_handle", "support_facebook_name"})
        requireNotBlank(QString::fromLatin1(key), v.value(QString::fromLatin1(key)));
    s.supportInstagramUrl = v.value(QStringLiteral("support_instagram_url"));
    s.supportFacebookUrl = v.value(QStringLiteral("support_facebook_url"));
    // These two are stricter than the addresses above: plain http is refused.
    requireWebAddress(QStringLiteral("support_instagram_url"), s.supportInstagramUrl, true);
    requireWebAddress(QStringLiteral("support_facebook_url"), s.supportFacebookUrl, true);

    s.databaseDir = v.value(QStringLiteral("database_dir"));
    if (s.databaseDir.isEmpty())
        s.databaseDir = defaultDatabaseDir();
    // The platform's folder goes through the same test as a given one. A relative path would
    // depend on the directory the program is started from. Whether the folder exists is not
    // checked.
    if (QFileInfo(s.databaseDir).isRelative())
        throw SettingsError(describe(QStringLiteral("database_dir"), s.databaseDir,
                                     QStringLiteral("must be an absolute folder path"))
                                .toStdString());

    // Lower-cased before the check, so "WARNING" is accepted and stored as "warning"; a refused
    // value also appears in lower case in the message.
    s.logLevel = v.value(QStringLiteral("log_level")).toLower();
    if (!parseLogLevel(s.logLevel))
        throw SettingsError(describe(QStringLiteral("log_level"), s.logLevel,
                                     QStringLiteral("must be one of debug, info, warning, error, off"))
                                .toStdString());

    bool isNumber = false;
    const QString timeout = v.value(QStringLiteral("request_timeout_seconds"));
    // toInt sets the flag to false for text such as "30s" or a number too large for int, and
    // returns 0. The flag tells bad text from a real number; the range test then refuses 0 and
    // 601. Later toInt calls overwrite the same flag, so each must be tested before the next.
    s.requestTimeoutSeconds = timeout.toInt(&isNumber);
    if (!isNumber || s.requestTimeoutSeconds < 1 || s.requestTimeoutSeconds > 600)
        throw SettingsError(describe(QStringLiteral("request_timeout_seconds"), timeout,
                                     QStringLiteral("must be a whole number of seconds from 1 to 600"))
                                .toStdString());

    // Checked against the installed printers when a receipt prints: printers come and go while the
    // till runs.
    s.receiptPrinter = v.value(QStringLiteral("receipt_printer"));
    const QString maxAge = v.value(QStringLiteral("offline_sign_in_max_age_days"));
    s.offlineSignInMaxAgeDays = maxAge.toInt(&isNumber);
    // Unlike the timeout, 0 is allowed here, as it turns offline sign-in off.
    if (!isNumber || s.offlineSignInMaxAgeDays < 0 || s.offlineSignInMaxAgeDays > 365)
        throw SettingsError(describe(QStringLiteral("offline_sign_in_max_age_days"), maxAge,
                                     QStringLiteral("must be a whole number of days from 0 to 365"))
                                .toStdString());

    // Decimals and position are checked even when no symbol is set, so currency_decimals = 5 is
    // refused although nothing would use it.
    const QString decimals = v.value(QStringLiteral("currency_decimals"));
    const int places = decimals.toInt(&isNumber);
    if (!isNumber || places < 0 || places > 3)
        throw SettingsError(describe(QStringLiteral("currency_decimals"), decimals,
                                     QStringLiteral("must be a whole number from 0 to 3"))
                                .toStdString());
    const QString position = v.value(QStringLiteral("currency_symbol_position")).toLower();
    if (position != u"before" && position != u"after")
        throw SettingsError(describe(QStringLiteral("currency_symbol_position"), position,
                                     QStringLiteral("must be before or after"))
                                .toStdString());
    const QString symbol = v.value(QStringLiteral("currency_symbol"));
    // Without a symbol the optional stays empty and the two values above are dropped. "JOD" with
    // "3" and "after" gives ShopCurrency{"JOD", 3, false}.
    if (!symbol.isEmpty())
        s.currency = ShopCurrency{symbol, places, position == u"before"};
    return s;
}

QHash<QString, QString> AppSettings::readIniFile(const QString &path)
{
    QHash<QString, QString> values;
    // Tested first because QSettings treats a missing file as an empty one and reports no error;
    // the status check below is for files that exist but cannot be read or parsed.
    if (!QFileInfo::exists(path))
        return values;
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        throw SettingsError(QStringLiteral("Cannot read the settings file \"%1\"").arg(path).toStdString());
    // Values are taken over as text, unchecked; trimming and validation are left to resolve.
    for (const KeyInfo &info : keys()) {
        if (ini.contains(info.key))
            values.insert(info.key, ini.value(info.key).toString());
    }
    return values;
}

QString AppSettings::logFilePath() const
{
    return QDir(databaseDir).filePath(QStringLiteral("vantro.log"));
}

// Only builds the path. The file need not exist, since readIniFile gives no values for a missing
// one.
QString AppSettings::defaultIniPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/vantro.ini");
}
