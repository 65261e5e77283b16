/*
 * Holds both message tables in one process-wide state and answers lookups from the table chosen by
 * the last load(). load() turns a locale into a lookup name, finds a table by its language part
 * and caches the pointer that text(), format() and contactText() go through. The contact entries
 * can change at run time: setContactValues() writes them into both tables and the fallback map.
 * The state carries no lock, so loads and contact changes must not overlap lookups on another
 * thread.
 */
#include "core/localization/message_catalog.h"

#include "core/config/app_settings.h"
#include "core/localization/app_language.h"
#include "core/localization/message_tables.h"

namespace {
struct CatalogState
{
    MessageTable english = englishMessages();
    MessageTable arabic = arabicMessages();
    // Contact values as they are now; they double as the accessors' fallback.
    QHash<QString, QString> contacts;
    // Lookup names with the table registered for them.
    QHash<QString, const MessageTable *> registered;
    QString defaultLocale = QStringLiteral("en_US");
    // The table of defaultLocale, cached so a lookup is a single hash probe.
    const MessageTable *current = nullptr;

    // Seeds the contacts from the English table, so contactText() has a fallback before
    // setContactValues() runs. `registered` and `current` point at this object's own tables, so a
    // copied or moved state would still refer to the old one.
    CatalogState()
    {
        for (const QString &key : MessageCatalog::contactKeys())
            contacts.insert(key, english.value(key));
        registered.insert(defaultLocale, &english);
        current = &english;
    }
};

CatalogState &catalogState()
{
    // Built on first use. The constructor may call contactKeys() because that does not come back
    // here; re-entering this initialisation would be undefined.
    static CatalogState catalog;
    return catalog;
}

// Two letters ("JO") or three digits ("419") pass; a four-letter script such as "Latn" does not.
bool isRegionSubtag(QStringView part)
{
    if (part.size() == 2)
        return part.at(0).isLetter() && part.at(1).isLetter();
    if (part.size() == 3)
        return part.at(0).isDigit() && part.at(1).isDigit() && part.at(2).isDigit();
    return false;
}
} // namespace

const MessageTable &MessageCatalog::english()
{
    return catalogState().english;
}

const MessageTable &MessageCatalog::arabic()
{
    return catalogState().arabic;
}

QString MessageCatalog::localeName(const QLocale &locale)
{
    // The BCP 47 form leaves out a country that is only the language's likely default, so
    // QLocale("ar") names itself "ar" while QLocale("ar_JO") keeps its country. QLocale knows
    // only current country codes, so none needs mapping.
    const QStringList parts = locale.bcp47Name().split(u'-');
    const QString language = AppLanguage::canonicalLanguageCode(parts.first());
    // Testing the last part skips a script in between: "en", "Latn", "GB" would give "en_GB".
    if (parts.size() > 1 && isRegionSubtag(parts.last()))
        return language + u'_' + parts.last().toUpper();
    return language;
}

const MessageTable *MessageCatalog::tableFor(const QString &localeName)
{
    // "en_GB" gives "en"; a name without an underscore comes back whole.
    const QString language = localeName.section(u'_', 0, 0);
    if (language == u"en")
        return &catalogState().english;
    if (language == u"ar")
        return &catalogState().arabic;
    return nullptr;
}

void MessageCatalog::load(const QLocale &locale)
{
    CatalogState &catalog = catalogState();
    const QString name = localeName(locale);
    if (const MessageTable *table = tableFor(name))
        catalog.registered.insert(name, table);
    catalog.defaultLocale = name;
    // Null for a name that has no table, so after loading "fr_FR" lookups give their fallbacks
    // instead of staying in the previous language.
    catalog.current = catalog.registered.value(name);
}

QString MessageCatalog::currentLocaleName()
{
    return catalogState().defaultLocale;
}

QString MessageCatalog::text(const QString &key, const QString &fallback)
{
    return lookup(catalogState().current, key, fallback);
}

QString MessageCatalog::format(const QString &key, const QString &fallback, std::initializer_list<QStringView> args)
{
    return fillPlaceholders(text(key, fallback), args);
}

QString MessageCatalog::lookup(const MessageTable *table, const QString &key, const QString &fallback,
                               std::initializer_list<QStringView> args)
{
    QString found = fallback;
    if (table) {
        const auto it = table->constFind(key);
        // An entry with an empty text counts as found; the fallback is for absent keys alone.
        if (it != table->cend())
            found = it.value();
    }
    return args.size() == 0 ? found : fillPlaceholders(found, args);
}

QString MessageCatalog::fillPlaceholders(QStringView pattern, std::initializer_list<QStringView> args)
{
    QString out;
    out.reserve(pattern.size() + 16);
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern.at(i);
        if (c == u'{') {
            qsizetype end = i + 1;
            while (end < pattern.size() && pattern.at(end).isDigit())
                ++end;
            // At least one digit and a closing brace are required, so "{}", "{name}" and an
            // unfinished "{1" are copied as text.
            if (end > i + 1 && end < pattern.size() && pattern.at(end) == u'}') {
                bool ok = false;
                const qsizetype index = pattern.sliced(i + 1, end - i - 1).toLongLong(&ok);
                // `ok` is false for a number too large to convert. For "{1}/{0}" with "5" and "9",
                // the first placeholder has index 1, adds "9" and moves i to 3; the result is
                // "9/5".
                if (ok && index < qsizetype(args.size())) {
                    out += *(args.begin() + index);
                    i = end + 1;
                    continue;
                }
            }
        }
        // A refused placeholder gives up just its brace here and the scan goes on behind it, so
        // "{{0}" becomes "{" followed by the first value.
        out += c;
        ++i;
    }
    return out;
}

QStringList MessageCatalog::contactKeys()
{
    return {QStringLiteral("supportEmail"), QStringLiteral("supportPhone"), QStringLiteral("supportWhatsappNumber"),
            QStringLiteral("supportInstagramHandle"), QStringLiteral("supportFacebookName")};
}

void MessageCatalog::setContactValues(const AppSettings &settings)
{
    CatalogState &catalog = catalogState();
    const QHash<QString, QString> values{
        {QStringLiteral("supportEmail"), settings.supportEmail},
        {QStringLiteral("supportPhone"), settings.supportPhone},
        {QStringLiteral("supportWhatsappNumber"), settings.supportWhatsappNumber},
        {QStringLiteral("supportInstagramHandle"), settings.supportInstagramHandle},
        {QStringLiteral("supportFacebookName"), settings.supportFacebookName},
    };
    // Empty settings overwrite too. `current` points at one of these tables, so new values show at
    // the next lookup without another load().
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        catalog.contacts.insert(it.key(), it.value());
        catalog.english.insert(it.key(), it.value());
        catalog.arabic.insert(it.key(), it.value());
    }
}

QString MessageCatalog::contactText(const QString &key)
{
    // The stored contact matters when the current locale has no table.
    return text(key, catalogState().contacts.value(key));
}
