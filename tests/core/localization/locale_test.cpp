/*
 * Checks how the interface settles on English or Arabic, starting from the system language, a
 * synced locale or a requested one. AppLanguage and the texts loaded into S are process-wide, so
 * the fixture restores both after each test. A test installs its fake system language first,
 * because AppLanguage::current() and a newly built LocaleCubit depend on it.
 */
#include "core/localization/app_language.h"
#include "core/localization/app_localization_delegate.h"
#include "core/localization/locale_cubit.h"
#include "core/localization/resolve_app_locale.h"
#include "core/localization/s.h"

#include "support/print_qstring.h"

#include <gtest/gtest.h>

#include <optional>

namespace {
QString languageOf(const QLocale &locale)
{
    return QLocale::languageToCode(locale.language());
}

class LocaleTest : public ::testing::Test
{
protected:
    void fakeSystemLanguage(const QString &code)
    {
        // The lambda holds its own copy of the code, so the source stays usable after this call
        // returns.
        AppLanguage::setSystemLanguageSource([code] { return code; });
    }
    // GoogleTest runs this even when a fatal assertion ends a test early, so a fake language or
    // Arabic texts do not leak into the next test.
    void TearDown() override
    {
        AppLanguage::setSystemLanguageSource({});
        S::load(QLocale(QLocale::English));
    }
};

TEST_F(LocaleTest, CurrentLanguageFollowsTheSystemUntilSynced)
{
    struct Case
    {
        QString system;
        QString expected;
    };
    // Region, separator and case do not matter: "ar_JO", "ar-EG" and "AR" all give "ar". Other
    // languages and an empty code end at "en".
    const Case cases[] = {
        {QStringLiteral("fr"), QStringLiteral("en")},    {QStringLiteral("fr_FR"), QStringLiteral("en")},
        {QStringLiteral("en"), QStringLiteral("en")},    {QStringLiteral("ar"), QStringLiteral("ar")},
        {QStringLiteral("ar_JO"), QStringLiteral("ar")}, {QStringLiteral("ar-EG"), QStringLiteral("ar")},
        {QStringLiteral("AR"), QStringLiteral("ar")},    {QStringLiteral("iw"), QStringLiteral("en")},
        {QString(), QStringLiteral("en")},
    };
    for (const Case &c : cases) {
        fakeSystemLanguage(c.system);
        EXPECT_EQ(AppLanguage::current(), c.expected) << "system " << c.system.toStdString();
    }
    // The old code "iw" becomes "he", which is neither English nor Arabic; that fits the "en"
    // expected for it in the table above.
    EXPECT_EQ(AppLanguage::canonicalLanguageCode(QStringLiteral("iw")), QStringLiteral("he"));
    EXPECT_EQ(AppLanguage::canonicalLanguageCode(QStringLiteral("in_ID")), QStringLiteral("id"));
}

TEST_F(LocaleTest, SyncRecordsTheInterfaceLanguage)
{
    fakeSystemLanguage(QStringLiteral("fr"));
    AppLanguage::sync(QLocale(QStringLiteral("ar_JO")));
    EXPECT_EQ(AppLanguage::current(), QStringLiteral("ar"));
    // An unsupported language does not leave the earlier Arabic in place.
    AppLanguage::sync(QLocale(QStringLiteral("de_DE")));
    EXPECT_EQ(AppLanguage::current(), QStringLiteral("en"));

    // A new start (a fresh system source) forgets the recorded language.
    AppLanguage::sync(QStringLiteral("ar"));
    fakeSystemLanguage(QStringLiteral("en_US"));
    EXPECT_EQ(AppLanguage::current(), QStringLiteral("en"));
}

TEST_F(LocaleTest, CubitStartsFromCurrentLanguageAndTogglesBack)
{
    // One start in each language, so toggling is checked both ways: "ar_JO" starts at "ar" and
    // "fr" at "en".
    for (const QString &system : {QStringLiteral("ar_JO"), QStringLiteral("fr")}) {
        fakeSystemLanguage(system);
        const QString start = AppLanguage::current();
        LocaleCubit cubit;
        EXPECT_EQ(languageOf(cubit.state()), start);
        // languageOf() ignores the country, so only this check would notice a state of "ar_JO".
        EXPECT_EQ(cubit.state().bcp47Name(), start) << "no country in the state";

        QStringList emitted;
        // Connected before the first toggle, so the list must hold one entry per toggle, each with
        // the new language.
        QObject::connect(&cubit, &LocaleCubit::stateChanged,
                         [&emitted](const QLocale &locale) { emitted.append(languageOf(locale)); });
        cubit.toggle();
        const QString other = start == u"ar" ? QStringLiteral("en") : QStringLiteral("ar");
        EXPECT_EQ(languageOf(cubit.state()), other);
        cubit.toggle();
        EXPECT_EQ(languageOf(cubit.state()), start);
        EXPECT_EQ(emitted, (QStringList{other, start}));
    }
}

TEST_F(LocaleTest, DelegateSupportsEnglishAndArabicOnly)
{
    const AppLocalizationDelegate delegate;
    // Only the language decides, so regional variants are accepted as well.
    for (const char *name : {"en", "en_GB", "ar", "ar_JO"})
        EXPECT_TRUE(delegate.isSupported(QLocale(QString::fromLatin1(name)))) << name;
    for (const char *name : {"fr_FR", "he_IL", "de"})
        EXPECT_FALSE(delegate.isSupported(QLocale(QString::fromLatin1(name)))) << name;
    EXPECT_FALSE(delegate.shouldReload());

    // load() swaps the texts for the whole process, so reading one through S shows which language
    // is active.
    delegate.load(QLocale(QStringLiteral("ar")));
    EXPECT_EQ(S::tryAgain(), QStringLiteral("حاول مرة أخرى"));
    delegate.load(QLocale(QStringLiteral("en")));
    EXPECT_EQ(S::tryAgain(), QStringLiteral("Try again"));
}

TEST_F(LocaleTest, ResolvesToEnglishOrArabic)
{
    struct Case
    {
        std::optional<QLocale> requested;
        QString expected;
    };
    // A missing request and an unsupported language both resolve to English.
    const Case cases[] = {
        {std::nullopt, QStringLiteral("en")},
        {QLocale(QStringLiteral("ar")), QStringLiteral("ar")},
        {QLocale(QStringLiteral("ar_JO")), QStringLiteral("ar")},
        {QLocale(QStringLiteral("en_GB")), QStringLiteral("en")},
        {QLocale(QStringLiteral("fr_FR")), QStringLiteral("en")},
        {QLocale(QStringLiteral("he_IL")), QStringLiteral("en")},
    };
    for (const Case &c : cases) {
        const QLocale resolved = resolveAppLocale(c.requested);
        // An empty optional has no locale to name, so the label needs its own text.
        const std::string label = c.requested ? c.requested->name().toStdString() : "none";
        EXPECT_EQ(languageOf(resolved), c.expected) << label;
        // Stricter than the language check: "en_GB" must come back as plain "en", without its
        // region.
        EXPECT_EQ(resolved.bcp47Name(), c.expected) << label << ": one of the supported locales";
    }
}
} // namespace
