/*
 * Checks the text catalogue from three sides: the English and Arabic tables, the static accessors
 * of S, and the lookup that joins them. One macro list of keys expands into a list of callable
 * accessors, and the table tests and the accessor test walk that list, so a key enters these
 * checks once it is listed. S and the catalogue keep the loaded locale and the contact values as
 * process-wide state. Tests therefore call S::load before reading a text, and the fixture puts the
 * English locale and the default contacts back after each test.
 */
#include "catalog_key_list.h"
#include "core/config/app_settings.h"
#include "core/localization/message_catalog.h"
#include "core/localization/message_tables.h"
#include "core/localization/s.h"

#include "support/print_qstring.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include <functional>

namespace {
// Ties one catalogue key to the S function of the same name, so a loop can compare what the
// function returns with what a table holds under that key.
struct Accessor
{
    // Made from the macro argument by stringizing, so the function name and the table key come
    // from one token and cannot drift apart.
    QString key;
    // How many values the accessor takes. Numbering starts at 0, so 2 means the text must hold {0}
    // and {1}.
    int placeholders;
    // Called with the values "<a>" and "<b>"; a plain accessor ignores them.
    std::function<QString()> call;
};

// The sample values hold no braces, so a filled text cannot be mistaken for one with a placeholder
// left in it. They stand at namespace scope, which lets the accessor lambdas use them without a
// capture.
const QString kA = QStringLiteral("<a>");
const QString kB = QStringLiteral("<b>");

// Builds the list on the first call and returns the same one afterwards. The entries hold lambdas
// rather than texts, so each call reads whatever locale is loaded at that moment.
const QList<Accessor> &accessors()
{
    // The key list macro receives one entry macro for each number of values, and each expands to a
    // braced initializer with its own trailing comma. A key listed under the wrong macro either
    // fails to compile, because S::key takes a different number of arguments, or fails the
    // placeholder test below.
    static const QList<Accessor> list{
#define PLAIN_ENTRY(key) {QStringLiteral(#key), 0, [] { return S::key(); }},
#define TEMPLATE1_ENTRY(key) {QStringLiteral(#key), 1, [] { return S::key(kA); }},
#define TEMPLATE2_ENTRY(key) {QStringLiteral(#key), 2, [] { return S::key(kA, kB); }},
        VANTRO_CATALOG_KEYS(PLAIN_ENTRY, TEMPLATE1_ENTRY, TEMPLATE2_ENTRY)
#undef PLAIN_ENTRY
#undef TEMPLATE1_ENTRY
#undef TEMPLATE2_ENTRY
    };
    return list;
}

// Collects the whole tokens, braces included, as captured(0) is the full match. A repeated {0}
// counts once, and text such as {x} or {} is not collected because the pattern wants at least one
// digit.
QSet<QString> placeholdersOf(const QString &text)
{
    // Static, so the expression is built once although the function runs twice for each key.
    static const QRegularExpression pattern(QStringLiteral("\\{(\\d+)\\}"));
    QSet<QString> found;
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        found.insert(it.next().captured(0));
    return found;
}

// A QSet has no dependable order. Sorting gives lists that compare equal when the sets are equal,
// and makes a failure print the differing keys in a readable order.
QStringList sorted(QSet<QString> set)
{
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}

// Fills a table text just as an accessor call with kA and kB should: "{0} · {1} JD" becomes "<a> ·
// <b> JD". A text without placeholders comes back as it is, so plain and template keys share one
// expectation. The filling itself is pinned separately by FillPlaceholdersCases.
QString expectedFilled(const QString &pattern)
{
    return MessageCatalog::fillPlaceholders(pattern, {kA, kB});
}

// Resolves the settings from empty inputs. The empty environment object stands in for the
// process's own, so variables set on the machine running the tests cannot change the expected
// defaults.
AppSettings defaultSettings()
{
    return AppSettings::resolve({}, QProcessEnvironment(), {});
}

class MessageCatalogTest : public ::testing::Test
{
protected:
    // Locale and contact values outlive a test, so both are put back here. Without this, a test
    // that ends in Arabic or with custom contacts would change what the next one reads.
    void TearDown() override
    {
        S::load(QLocale(QLocale::English));
        S::setContactValues(defaultSettings());
    }
};

// Compares the key set of each table with the listed keys in both directions, then looks for blank
// texts.
TEST_F(MessageCatalogTest, BothTablesHoldExactlyTheCatalogueKeys)
{
    QSet<QString> reference;
    for (const Accessor &accessor : accessors())
        reference.insert(accessor.key);
    // The expected number of distinct keys. Adding or removing a key means changing this number
    // too, and a key listed twice collapses in the set and leaves the count short. It is an ASSERT
    // because comparing the tables with a wrong reference would only add noise.
    ASSERT_EQ(reference.size(), 393);

    // Holds pointers to the tables, so neither is copied into the list.
    for (const auto &[name, table] : {std::pair{"en", &MessageCatalog::english()}, std::pair{"ar", &MessageCatalog::arabic()}}) {
        QSet<QString> keys(table->keyBegin(), table->keyEnd());
        // Each subtraction sees one side only: this one finds listed keys the table lacks, the
        // next finds table keys that nobody listed. Both results must be empty for the sets to be
        // equal.
        EXPECT_EQ(sorted(reference - keys), QStringList()) << name << ": missing keys";
        EXPECT_EQ(sorted(keys - reference), QStringList()) << name << ": unknown keys";
        for (auto it = table->cbegin(); it != table->cend(); ++it)
            EXPECT_FALSE(it.value().isEmpty()) << name << ": empty text for " << it.key().toStdString();
    }
}

// A translation may move placeholders around but may not drop or add one, so sets are compared and
// position is ignored.
TEST_F(MessageCatalogTest, TemplatesHaveTheSamePlaceholdersInBothLanguages)
{
    for (const Accessor &accessor : accessors()) {
        QSet<QString> expected;
        // Builds the expected tokens from the count: 0 gives an empty set, 1 gives {0}, 2 gives
        // {0} and {1}. A text that uses {1} and {2} therefore fails even though it has two
        // placeholders.
        for (int i = 0; i < accessor.placeholders; ++i)
            expected.insert(QStringLiteral("{%1}").arg(i));
        // A key missing from a table yields an empty string here. That fails for a template, while
        // a missing plain key is left for the key set test to report.
        const QString en = MessageCatalog::english().value(accessor.key);
        const QString ar = MessageCatalog::arabic().value(accessor.key);
        EXPECT_EQ(sorted(placeholdersOf(en)), sorted(expected)) << "en " << accessor.key.toStdString();
        EXPECT_EQ(sorted(placeholdersOf(ar)), sorted(expected)) << "ar " << accessor.key.toStdString();
    }
}

// Calls each accessor under three locales and compares the result with the table entry for its own
// name, which catches an accessor that passes another key or carries a wrong built-in text.
TEST_F(MessageCatalogTest, EveryAccessorReadsItsOwnKeyInEachLanguage)
{
    struct Case
    {
        QLocale locale;
        // The table that holds the expected texts, which need not be the loaded one: for French
        // the accessors' fallback texts are checked against the English table.
        const MessageTable *table;
    };
    // French has no table, so every accessor must give its built-in English text.
    for (const Case &c : {Case{QLocale(QStringLiteral("en")), &MessageCatalog::english()},
                          Case{QLocale(QStringLiteral("ar_JO")), &MessageCatalog::arabic()},
                          Case{QLocale(QStringLiteral("fr_FR")), &MessageCatalog::english()}}) {
        // Loaded once per locale, before the inner loop, because the accessors take no locale and
        // read the loaded state.
        S::load(c.locale);
        for (const Accessor &accessor : accessors()) {
            EXPECT_EQ(accessor.call(), expectedFilled(c.table->value(accessor.key)))
                << c.locale.name().toStdString() << " " << accessor.key.toStdString();
        }
    }
}

// Pins chosen texts letter by letter. The other table tests compare keys, placeholders and
// accessors, so a changed wording would pass them unnoticed.
TEST_F(MessageCatalogTest, FixedTextsAreExact)
{
    struct Row
    {
        const char *key;
        const char16_t *english;
        // Null where only the English text is pinned; the loop then skips the Arabic comparison
        // for that row.
        const char16_t *arabic;
    };
    // The texts are patterns as stored, with their placeholders unfilled, since the loop reads the
    // tables directly and not through S. No locale has to be loaded for it.
    const Row rows[] = {
        {"applyDiscountPercentDescription", u"Apply {0}% discount to this order", u"تطبيق خصم {0}% على هذا الطلب"},
        {"applyDiscountPercentOff", u"{0}% OFF", u"{0}% خصم"},
        {"callCenterCancelledOrder", u"{0} was cancelled", u"تم إلغاء {0}"},
        {"callCenterMovedOrder", u"{0} was moved to another branch", u"تم نقل {0} إلى فرع آخر"},
        {"callCenterNewOrder", u"New call-center order {0}", u"طلب جديد من مركز الاتصال {0}"},
        {"callCenterUpdatedOrder", u"Call center updated {0}", u"مركز الاتصال عدّل {0}"},
        {"forceUpdateMessage", u"Version {0} is required. Please update to continue using the app.",
         u"الإصدار {0} مطلوب. يرجى التحديث لمتابعة استخدام التطبيق."},
        {"heldOrderDeleteConfirmMessage", u"This will permanently remove \"{0}\" from held orders.",
         u"سيتم حذف \"{0}\" نهائياً من الطلبات المعلّقة."},
        {"historyAmountRefunded", u"{0} JD refunded", u"تم استرجاع {0} د.أ"},
        {"historyItemsQty", u"{0} items · {1} qty", u"{0} أصناف · {1} كمية"},
        {"historyManyItemsRemaining", u"{0} items remaining", u"{0} أصناف متبقية"},
        {"historyMetaItems", u"{0} items", u"{0} أصناف"},
        {"historyPartialAmount", u"Partial refund — {0} JD returned", u"استرجاع جزئي — تم إرجاع {0} د.أ"},
        {"historyPartialBanner", u"Partial refund — {0} JD returned · {1}", u"استرجاع جزئي — تم إرجاع {0} د.أ · {1}"},
        {"historyQtyTotal", u"{0} qty total", u"{0} كمية إجمالية"},
        {"historyRefundConfirmBody", u"Record a refund for {0} items. The amount is calculated from the original order.",
         u"تسجيل استرجاع لـ {0} أصناف. المبلغ يُحسب من الطلب الأصلي."},
        {"historyRemainingSummary", u"{0} · {1} JD", u"{0} · {1} د.أ"},
        {"kitchenTicketCheckSection", u"Check the {0} section", u"راجع قسم {0}"},
        {"optionalUpdateSubtitle", u"v{0} → v{1}", u"v{0} → v{1}"},
        {"orderOrderMeta", u"Order #{0}", u"طلب #{0}"},
        {"orderTax", u"Tax ({0}%)", u"الضريبة ({0}%)"},
        {"orderTaxIncluded", u"Tax ({0}%) incl.", u"الضريبة ({0}%) شاملة"},
        {"pendingOrdersSyncSubtitle", u"{0} order(s) waiting to upload", u"{0} طلب بانتظار الرفع"},
        {"productAddWithPrice", u"Add {0}", u"إضافة {0}"},
        {"productFromPrice", u"From {0}", u"من {0}"},
        {"productUpdateWithPrice", u"Update {0}", u"تحديث {0}"},
        {"reportsPageOf", u"Page {0} of {1}", u"صفحة {0} من {1}"},
        {"savedOrderDeleteConfirmMessage", u"This will permanently remove \"{0}\" from saved orders.",
         u"سيتم حذف \"{0}\" نهائياً من الطلبات المحفوظة."},
        {"historyCurrency", u"JD", u"د.أ"},
        {"orderLanguageArabic", u"العربية", u"العربية"},
        {"orderLanguageEnglish", u"English", u"English"},
        {"tryAgain", u"Try again", u"حاول مرة أخرى"},
        {"update", u"Update", u"تحديث"},
        {"updateNow", u"Update", u"تحديث"},
        {"offlineMode", u"Offline", u"وضع عدم الاتصال"},
        {"orderPlaceOrderQueuedMessage", u"This order was saved locally and will sync when the internet connection is back.",
         u"تم حفظ هذا الطلب محلياً وستتم مزامنته عند عودة الاتصال بالإنترنت."},
        {"supportHours", u"9 AM – 11 PM", u"9ص – 11م"},
        // Screens without their own quoted Arabic; English given.
        {"homePlaceholderTitle", u"Home", nullptr},
        {"orderCategoryAll", u"All Items", nullptr},
        {"orderSelectCategoryHint", u"Select a category to view products", nullptr},
        {"savedOrderTabPlaceholder", u"Order #", nullptr},
        {"noInternetMessage", u"You are not connected to the internet. You can continue in offline mode or try again.", nullptr},
        {"orderWelcomeBack", u"Welcome back 👋", nullptr},
    };
    for (const Row &row : rows) {
        // Keys are plain ASCII identifiers, so Latin-1 conversion is exact. The texts need UTF-16
        // literals for Arabic, the dashes and the emoji.
        const QString key = QString::fromLatin1(row.key);
        EXPECT_EQ(MessageCatalog::english().value(key), QString::fromUtf16(row.english)) << row.key;
        if (row.arabic) {
            EXPECT_EQ(MessageCatalog::arabic().value(key), QString::fromUtf16(row.arabic)) << row.key;
        }
    }
}

// Runs the two-value accessor in both languages. Arabic is still loaded for the last expectation,
// where the first value is itself "{1}" and must survive, so the text has to be filled in a single
// pass.
TEST_F(MessageCatalogTest, PageOfFillsPlaceholdersInOrder)
{
    S::load(QLocale(QStringLiteral("en")));
    EXPECT_EQ(S::reportsPageOf(QStringLiteral("2"), QStringLiteral("5")), QStringLiteral("Page 2 of 5"));
    S::load(QLocale(QStringLiteral("ar")));
    EXPECT_EQ(S::reportsPageOf(QStringLiteral("2"), QStringLiteral("5")), QStringLiteral("صفحة 2 من 5"));
    // A value that looks like a placeholder is not expanded a second time.
    EXPECT_EQ(S::reportsPageOf(QStringLiteral("{1}"), QStringLiteral("5")), QStringLiteral("صفحة {1} من 5"));
}

// Pins how the filler treats odd patterns, with "A" for {0} and "B" for {1}.
TEST_F(MessageCatalogTest, FillPlaceholdersCases)
{
    struct Case
    {
        QString pattern;
        QString expected;
    };
    // Values go by number, not by position, and may be used twice. Whatever cannot be resolved
    // stays in the text as written: {2} when only two values are given, braces without a number,
    // an unclosed brace at the end, and a number of twenty digits that is too large even for 64
    // bits.
    const Case cases[] = {
        {QStringLiteral("{1} before {0}"), QStringLiteral("B before A")},
        {QStringLiteral("{0}{0}"), QStringLiteral("AA")},
        {QStringLiteral("{2} has no value"), QStringLiteral("{2} has no value")},
        {QStringLiteral("{x} {} {0"), QStringLiteral("{x} {} {0")},
        {QStringLiteral("trailing {"), QStringLiteral("trailing {")},
        {QStringLiteral("{99999999999999999999}"), QStringLiteral("{99999999999999999999}")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(MessageCatalog::fillPlaceholders(c.pattern, {u"A", u"B"}), c.expected)
            << c.pattern.toStdString();
    }
}

// Covers the ways to end up with English: a key absent from the table, no table at all, and a
// switch to a locale that has none.
TEST_F(MessageCatalogTest, MissingKeyOrMissingTableFallsBackToEnglish)
{
    // Works on a copy, because removing the key from the shared Arabic table would break other
    // tests.
    MessageTable arabicWithoutKey = MessageCatalog::arabic();
    arabicWithoutKey.remove(QStringLiteral("reportsPageOf"));
    const QString fallback = QStringLiteral("Page {0} of {1}");
    // The fallback is a pattern too and gets the same values filled in, so "Page {0} of {1}" with
    // 2 and 5 reads "Page 2 of 5".
    EXPECT_EQ(MessageCatalog::lookup(&arabicWithoutKey, QStringLiteral("reportsPageOf"), fallback, {u"2", u"5"}),
              QStringLiteral("Page 2 of 5"));
    // With the key present the table wins, even though the same English fallback is passed.
    EXPECT_EQ(MessageCatalog::lookup(&MessageCatalog::arabic(), QStringLiteral("reportsPageOf"), fallback, {u"2", u"5"}),
              QStringLiteral("صفحة 2 من 5"));
    EXPECT_EQ(MessageCatalog::lookup(nullptr, QStringLiteral("tryAgain"), QStringLiteral("Try again")),
              QStringLiteral("Try again"));

    // A locale without a table after Arabic: the Arabic texts must not linger.
    S::load(QLocale(QStringLiteral("ar")));
    // An ASSERT, since the check after the switch proves nothing unless Arabic was really loaded
    // first.
    ASSERT_EQ(S::tryAgain(), QStringLiteral("حاول مرة أخرى"));
    S::load(QLocale(QStringLiteral("de_AT")));
    // The locale name still follows the request although no table exists for it; only the texts
    // fall back.
    EXPECT_EQ(MessageCatalog::currentLocaleName(), QStringLiteral("de_AT"));
    EXPECT_EQ(S::tryAgain(), QStringLiteral("Try again"));
    EXPECT_EQ(S::reportsPageOf(QStringLiteral("2"), QStringLiteral("5")), QStringLiteral("Page 2 of 5"));
}

// Follows a locale through its three steps: its name, the table for that name, and the name
// reported after loading it.
TEST_F(MessageCatalogTest, LocaleNamesAndTheirTables)
{
    struct Case
    {
        QLocale locale;
        QString name;
        // Compared by address, so tableFor must return the shared table itself and not an equal
        // copy. Null means the language has no table.
        const MessageTable *table;
    };
    // A region that is the language's default drops out of the name: ar-EG becomes ar and fr_FR
    // becomes fr, while ar_JO and en_GB keep theirs. The old code iw comes back as he. Names with
    // a region still find the table of their language.
    const Case cases[] = {
        {QLocale(QStringLiteral("ar")), QStringLiteral("ar"), &MessageCatalog::arabic()},
        {QLocale(QStringLiteral("ar_JO")), QStringLiteral("ar_JO"), &MessageCatalog::arabic()},
        {QLocale(QStringLiteral("ar-EG")), QStringLiteral("ar"), &MessageCatalog::arabic()},
        {QLocale(QStringLiteral("en")), QStringLiteral("en"), &MessageCatalog::english()},
        {QLocale(QStringLiteral("en_GB")), QStringLiteral("en_GB"), &MessageCatalog::english()},
        {QLocale(QStringLiteral("fr_FR")), QStringLiteral("fr"), nullptr},
        {QLocale(QStringLiteral("iw_IL")), QStringLiteral("he"), nullptr},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(MessageCatalog::localeName(c.locale), c.name) << c.locale.bcp47Name().toStdString();
        EXPECT_EQ(MessageCatalog::tableFor(c.name), c.table) << c.name.toStdString();
        S::load(c.locale);
        EXPECT_EQ(MessageCatalog::currentLocaleName(), c.name);
    }
}

// First checks the contact entries stored in the tables, then checks that values passed at run
// time replace them whatever language is loaded.
TEST_F(MessageCatalogTest, ContactValuesComeFromSettingsInEveryLanguage)
{
    // The built-in values (what S reads before the start-up code passes the settings) are the
    // settings' defaults, in both tables.
    const AppSettings defaults = defaultSettings();
    // Pairs each contact key with its settings default, so changing a default in one place without
    // the tables fails here.
    const QList<std::pair<QString, QString>> builtIn{
        {QStringLiteral("supportEmail"), defaults.supportEmail},
        {QStringLiteral("supportPhone"), defaults.supportPhone},
        {QStringLiteral("supportWhatsappNumber"), defaults.supportWhatsappNumber},
        {QStringLiteral("supportInstagramHandle"), defaults.supportInstagramHandle},
        {QStringLiteral("supportFacebookName"), defaults.supportFacebookName},
    };
    for (const auto &[key, value] : builtIn) {
        EXPECT_EQ(englishMessages().value(key), value) << key.toStdString();
        EXPECT_EQ(arabicMessages().value(key), value) << key.toStdString();
    }

    // Starts from the defaults and replaces all five contact fields, so an accessor that still
    // reads the built-in value returns something different and fails.
    AppSettings custom = defaults;
    custom.supportEmail = QStringLiteral("help@example.test");
    custom.supportPhone = QStringLiteral("+962 6 111 2222");
    custom.supportWhatsappNumber = QStringLiteral("+962 79 333 4444");
    custom.supportInstagramHandle = QStringLiteral("@example.pos");
    custom.supportFacebookName = QStringLiteral("Example POS");
    // Set once, ahead of the loop, so the test also shows that loading another locale leaves these
    // values in place.
    S::setContactValues(custom);
    // French has no table, which covers the path where accessors use their built-in text: the
    // contact values must win there as well.
    for (const QString &name : {QStringLiteral("en"), QStringLiteral("ar"), QStringLiteral("fr")}) {
        S::load(QLocale(name));
        EXPECT_EQ(S::supportEmail(), custom.supportEmail) << name.toStdString();
        EXPECT_EQ(S::supportPhone(), custom.supportPhone) << name.toStdString();
        EXPECT_EQ(S::supportWhatsappNumber(), custom.supportWhatsappNumber) << name.toStdString();
        EXPECT_EQ(S::supportInstagramHandle(), custom.supportInstagramHandle) << name.toStdString();
        EXPECT_EQ(S::supportFacebookName(), custom.supportFacebookName) << name.toStdString();
    }
}
} // namespace
