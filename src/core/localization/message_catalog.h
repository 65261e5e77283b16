#pragma once

#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <initializer_list>

struct AppSettings;

// One language's texts by key. Templates hold numbered placeholders "{0}", "{1}".
using MessageTable = QHash<QString, QString>;

// The English and Arabic message tables and the lookup behind S. Lookup is one hash probe in the
// table of the locale loaded last; a locale without a table, or a key missing from the table,
// gives the accessor's built-in English text.
class MessageCatalog
{
public:
    static const MessageTable &english();
    static const MessageTable &arabic();

    // The locale's lookup name: the language code (current form) alone, or "language_COUNTRY"
    // when the locale names a country, e.g. "ar", "ar_JO".
    static QString localeName(const QLocale &locale);
    // The built-in table for a lookup name, matched exactly or by its language part; null when
    // there is none ("fr_FR").
    static const MessageTable *tableFor(const QString &localeName);

    // Makes the locale the default of lookup, registering its table when one exists.
    static void load(const QLocale &locale);
    // "en_US" until the first load.
    static QString currentLocaleName();

    // A plain text of the current locale, unchanged; else the fallback.
    static QString text(const QString &key, const QString &fallback);
    // A template of the current locale (else the fallback) with its placeholders filled.
    static QString format(const QString &key, const QString &fallback, std::initializer_list<QStringView> args);
    // The same lookup against a given table; a null table has no keys.
    static QString lookup(const MessageTable *table, const QString &key, const QString &fallback,
                          std::initializer_list<QStringView> args = {});
    // Replaces each "{n}" by args[n] in one pass, so text inside a value is never expanded again;
    // a placeholder without a value stays as written.
    static QString fillPlaceholders(QStringView pattern, std::initializer_list<QStringView> args);

    // The five support contact keys hold settings: the same value in both tables and as fallback.
    static QStringList contactKeys();
    static void setContactValues(const AppSettings &settings);
    static QString contactText(const QString &key);
};
