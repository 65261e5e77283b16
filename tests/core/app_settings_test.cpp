/*
 * Exercises how settings are resolved from three sources: ini values, environment and command
 * line. The tests cover the defaults with every source empty, the precedence when sources overlap,
 * and the refusal of bad values. Each passes its own environment object, so results do not depend
 * on the machine.
 */
#include "core/config/app_settings.h"

#include "support/temp_dir.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {
QProcessEnvironment emptyEnv()
{
    return QProcessEnvironment(); // the machine's own VANTRO_* variables must not leak in
}

// Turns the outcome into text: the error message when resolving throws SettingsError, otherwise
// "accepted". One table can then hold both good and bad values. An exception of another type is
// not caught and fails the test.
std::string refusal(const QHash<QString, QString> &commandLine)
{
    try {
        AppSettings::resolve({}, emptyEnv(), commandLine);
    } catch (const SettingsError &e) {
        return e.what();
    }
    return "accepted";
}
} // namespace

TEST(AppSettingsTest, DefaultsAreValid)
{
    const AppSettings s = AppSettings::resolve({}, emptyEnv(), {});
    EXPECT_TRUE(s.apiBaseUrl.endsWith(QStringLiteral("/api/v1")));
    EXPECT_EQ(s.probeUrls.size(), 3);
    EXPECT_FALSE(s.databaseDir.isEmpty());
    EXPECT_EQ(s.logLevel, QStringLiteral("warning"));
    EXPECT_EQ(s.requestTimeoutSeconds, 30);
    EXPECT_EQ(s.receiptPrinter, QString());
    EXPECT_EQ(s.offlineSignInMaxAgeDays, 7);
    EXPECT_EQ(s.currency, std::nullopt) << "no shop currency: the built-in texts";
}

TEST(AppSettingsTest, LaterSourcesWin)
{
    TestTempDir dir;
    const QString iniPath = dir.filePath(QStringLiteral("vantro.ini"));
    QFile ini(iniPath);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("api_base_url = http://127.0.0.1:8080/api/v1\n"
              "probe_url_1 = http://127.0.0.1:9/probe\n"
              "support_email = ini@example.test\n"
              "log_level = info\n"
              "receipt_printer = Front desk\n");
    // Closing flushes the buffered text, so the reader below finds the whole file.
    ini.close();

    QProcessEnvironment env;
    env.insert(QStringLiteral("VANTRO_SUPPORT_EMAIL"), QStringLiteral("env@example.test"));
    env.insert(QStringLiteral("VANTRO_LOG_LEVEL"), QStringLiteral("debug"));
    env.insert(QStringLiteral("VANTRO_RECEIPT_PRINTER"), QStringLiteral("  Counter PDF  "));
    env.insert(QStringLiteral("VANTRO_CURRENCY_SYMBOL"), QStringLiteral("JOD"));
    env.insert(QStringLiteral("VANTRO_CURRENCY_DECIMALS"), QStringLiteral("3"));
    env.insert(QStringLiteral("VANTRO_CURRENCY_SYMBOL_POSITION"), QStringLiteral("After"));

    // The log level is in all three sources: "info" in the file, "debug" in the environment and
    // "ERROR" on the command line. The last wins and is stored in lower case. The support address
    // is in two, and the environment beats the file.
    const AppSettings s = AppSettings::resolve(AppSettings::readIniFile(iniPath), env,
                                               {{QStringLiteral("log_level"), QStringLiteral("ERROR")}});
    EXPECT_EQ(s.apiBaseUrl, QStringLiteral("http://127.0.0.1:8080/api/v1"));
    EXPECT_EQ(s.probeUrls.first(), QStringLiteral("http://127.0.0.1:9/probe"));
    EXPECT_EQ(s.supportEmail, QStringLiteral("env@example.test"));
    EXPECT_EQ(s.logLevel, QStringLiteral("error"));
    // The environment value has two spaces on each side, so this also checks trimming.
    EXPECT_EQ(s.receiptPrinter, QStringLiteral("Counter PDF"));
    // "After" gives false in the last field, and its capital letter is accepted.
    EXPECT_EQ(s.currency, (ShopCurrency{QStringLiteral("JOD"), 3, false}));
    // A file that does not exist counts as no settings, not as an error.
    EXPECT_TRUE(AppSettings::readIniFile(dir.filePath(QStringLiteral("absent.ini"))).isEmpty());
}

TEST(AppSettingsTest, BadValuesAreRefusedNamingTheKey)
{
    struct Case
    {
        const char *key;
        const char *value;
        const char *expected;
    };
    // Pairs around a limit fix the accepted range: 0 decimals pass and 4 do not, 0 days pass while
    // -1 and 366 do not. "12s" shows that a number with trailing text is refused rather than cut
    // to 12.
    const Case cases[] = {
        {"api_base_url", "http://127.0.0.1:8080/api", "Setting \"api_base_url\""},
        {"api_base_url", "http://127.0.0.1:8080/api/v1/", "accepted"},
        {"api_base_url", "ftp://host/api/v1", "Setting \"api_base_url\""},
        {"api_base_url", "not a url/api/v1", "Setting \"api_base_url\""},
        {"probe_url_2", "http://exa mple.com", "Setting \"probe_url_2\""},
        {"probe_url_3", "", "Setting \"probe_url_3\""},
        {"avatar_url", "::", "Setting \"avatar_url\""},
        {"support_instagram_url", "http://insecure.example/x", "Setting \"support_instagram_url\""},
        {"support_phone", "  ", "Setting \"support_phone\""},
        {"database_dir", "relative/dir", "Setting \"database_dir\""},
        {"log_level", "loud", "Setting \"log_level\""},
        {"request_timeout_seconds", "0", "Setting \"request_timeout_seconds\""},
        {"request_timeout_seconds", "12s", "Setting \"request_timeout_seconds\""},
        {"request_timeout_seconds", "600", "accepted"},
        {"offline_sign_in_max_age_days", "-1", "Setting \"offline_sign_in_max_age_days\""},
        {"offline_sign_in_max_age_days", "366", "Setting \"offline_sign_in_max_age_days\""},
        {"offline_sign_in_max_age_days", "0", "accepted"},
        {"currency_decimals", "4", "Setting \"currency_decimals\""},
        {"currency_decimals", "two", "Setting \"currency_decimals\""},
        {"currency_decimals", "0", "accepted"},
        {"currency_symbol_position", "left", "Setting \"currency_symbol_position\""},
        {"no_such_key", "x", "Unknown setting \"no_such_key\""},
    };
    for (const Case &c : cases) {
        const std::string result = refusal({{QString::fromLatin1(c.key), QString::fromUtf8(c.value)}});
        // rfind with position 0 can match only at the start, so this is a prefix test: the message
        // must begin by naming the key, and the wording after it is free.
        EXPECT_EQ(result.rfind(c.expected, 0), 0u) << c.key << "=" << c.value << " -> " << result;
    }
}
