// The offline profiles a till keeps after online sign-ins, and the password verifier behind them.
#include "data/core/database/app_database.h"
#include "data/core/security/password_verifier.h"
#include "data/datasources/sqlite_offline_profiles_local_data_source.h"
#include "data/datasources/sqlite_settings_local_data_source.h"
#include "data/repositories/offline_sign_in_repository_impl.h"

#include "support/await.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The accented letters exist in Latin-1 but are encoded differently in UTF-8, so the byte search
// in the last test looks for truly different forms.
const QString password = QStringLiteral("Söme pässword 7731");

// Fills the fields with values that are easy to lose in storage: Arabic text, a printer without a
// port and with an empty list, a channel set to false, and a time with milliseconds.
OfflineProfileEntity cashierProfile(const QString &verifier)
{
    OfflineProfileEntity profile;
    profile.companyCode = QStringLiteral("DEMO");
    profile.username = QStringLiteral("cashier");
    profile.verifier = verifier;
    profile.displayName = QStringLiteral("كريم Cashier");
    profile.branch = BranchSelectionEntity{1, QStringLiteral("Downtown")};
    profile.permissions = {QStringLiteral("sales.discounts.apply_from_list"), QStringLiteral("sales.override_price")};
    profile.channels = {ChannelEntity{1, QStringLiteral("Dine in"), QStringLiteral("normal"), true},
                        ChannelEntity{2, QStringLiteral("Delivery"), QStringLiteral("delivery"), false}};
    profile.paymentMethods = {PaymentMethodEntity{3, QStringLiteral("Cash"), 1, true}};
    profile.printers = {PrinterEntity{QStringLiteral("127.0.0.1"), 9100, 80, 2, {11, 12}},
                        PrinterEntity{QStringLiteral("10.0.0.9"), std::nullopt, 58, 1, {}}};
    profile.signedInAt = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 890), Qt::UTC);
    return profile;
}

// Members are built from top to bottom and destroyed in reverse, so the data sources and the
// repository go before the database they were given, and the database before its folder.
struct Store
{
    TestTempDir dir;
    AppDatabase database{dir.path()};
    std::shared_ptr<SqliteSettingsLocalDataSource> settings = std::make_shared<SqliteSettingsLocalDataSource>(database);
    OfflineSignInRepositoryImpl repository{std::make_shared<SqliteOfflineProfilesLocalDataSource>(database), settings};
};

TEST(PasswordVerifier, MatchesOnlyTheHashedPasswordAndNeverHoldsIt)
{
    const QString verifier = test::await(PasswordVerifier::hashInBackground(password));
    EXPECT_TRUE(verifier.startsWith(QStringLiteral("$argon2id$"))) << verifier.toStdString();
    EXPECT_FALSE(verifier.contains(password));
    // A fresh salt each time.
    EXPECT_NE(test::await(PasswordVerifier::hashInBackground(password)), verifier);

    EXPECT_TRUE(test::await(PasswordVerifier::verifyInBackground(verifier, password)));
    // Near misses: another last digit, another case in the first letter, a trailing space, and no
    // password at all.
    for (const QString &wrong : {QStringLiteral("Söme pässword 7732"), QStringLiteral("söme pässword 7731"),
                                 QString(password + u' '), QString()}) {
        EXPECT_FALSE(test::await(PasswordVerifier::verifyInBackground(verifier, wrong))) << wrong.toStdString();
    }
    // An empty text, one that breaks off in its parameters, a real verifier cut to 40 characters,
    // and 300 characters of noise. Each must give a plain false, since an exception would fail the
    // test.
    for (const QString &malformed : {QString(), QStringLiteral("$argon2id$v=19$m=1"), QString(verifier.left(40)),
                                     QString(QString(300, u'x'))}) {
        EXPECT_FALSE(test::await(PasswordVerifier::verifyInBackground(malformed, password)));
    }
}

TEST(PasswordVerifier, WipesTheBufferItWasGiven)
{
    QByteArray bytes = password.toUtf8();
    const QString verifier = PasswordVerifier::hash(bytes);
    EXPECT_TRUE(bytes.isEmpty());
    // A second copy is needed because hash() has emptied the first. verify() empties its buffer
    // too, even when the password matches.
    QByteArray again = password.toUtf8();
    EXPECT_TRUE(PasswordVerifier::verify(verifier, again));
    EXPECT_TRUE(again.isEmpty());
}

TEST(OfflineProfilesStore, KeepsEverySessionFieldAndReplacesAProfileWhateverItsCase)
{
    Store store;
    // The verifier is a made-up text: saving and finding treat it as data, so these steps need no
    // real hashing.
    const OfflineProfileEntity profile = cashierProfile(QStringLiteral("$argon2id$first"));
    test::await(store.repository.saveProfile(profile));
    EXPECT_EQ(test::await(store.repository.terminalCompanyCode()), QStringLiteral("DEMO"));
    // Compares whole entities, so a field lost or changed on the way through the database shows up
    // here.
    EXPECT_EQ(test::await(store.repository.findProfiles(QStringLiteral("cashier"))), QList<OfflineProfileEntity>{profile});
    EXPECT_EQ(test::await(store.repository.findProfiles(QStringLiteral("CASHIER"))).size(), 1);
    EXPECT_TRUE(test::await(store.repository.findProfiles(QStringLiteral("manager"))).isEmpty());

    // The same user again, spelt otherwise: one row, the newer one.
    OfflineProfileEntity newer = cashierProfile(QStringLiteral("$argon2id$second"));
    newer.companyCode = QStringLiteral("demo");
    newer.username = QStringLiteral("Cashier");
    // The first save had two printers. An empty list now shows that a replacement drops the old
    // ones instead of merging them.
    newer.printers.clear();
    newer.signedInAt = profile.signedInAt.addDays(1);
    test::await(store.repository.saveProfile(newer));
    EXPECT_EQ(test::await(store.repository.findProfiles(QStringLiteral("cashier"))), QList<OfflineProfileEntity>{newer});
    // The terminal's company code follows the latest save, including its spelling.
    EXPECT_EQ(test::await(store.repository.terminalCompanyCode()), QStringLiteral("demo"));

    // Another company's profile of the same user name stays apart, newest first.
    OfflineProfileEntity other = cashierProfile(QStringLiteral("$argon2id$third"));
    other.companyCode = QStringLiteral("ACME");
    // One day later than the newer profile, which puts ACME first in the list below.
    other.signedInAt = newer.signedInAt.addDays(1);
    test::await(store.repository.saveProfile(other));
    const QList<OfflineProfileEntity> both = test::await(store.repository.findProfiles(QStringLiteral("cashier")));
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both[0].companyCode, QStringLiteral("ACME"));
    EXPECT_EQ(both[1].companyCode, QStringLiteral("demo"));

    // Spelt differently from the stored 'demo' and 'Cashier', yet it must hit that row and leave
    // the ACME one alone.
    test::await(store.repository.removeProfile(QStringLiteral("DEMO"), QStringLiteral("CASHIER")));
    EXPECT_EQ(test::await(store.repository.findProfiles(QStringLiteral("cashier"))), QList<OfflineProfileEntity>{other});
}

TEST(OfflineProfilesStore, TheDatabaseFilesHoldNoPassword)
{
    Store store;
    const QString verifier = test::await(store.repository.makeVerifier(password));
    test::await(store.repository.saveProfile(cashierProfile(verifier)));
    // Makes sure that the profile was stored and the verifier came from this password. Otherwise
    // the search below could pass on files that hold nothing relevant.
    ASSERT_EQ(test::await(store.repository.findProfiles(QStringLiteral("cashier"))).size(), 1);
    ASSERT_TRUE(test::await(store.repository.verify(verifier, password)));

    // The file and its journal, in the encodings a text could be written in.
    const QList<QByteArray> forms{password.toUtf8(), password.toLatin1(),
                                  QByteArray(reinterpret_cast<const char *>(password.utf16()),
                                             password.size() * qsizetype(sizeof(char16_t)))};
    int files = 0;
    // The store is still open, so rows that have so far reached only the write-ahead log are
    // searched as well.
    for (const QFileInfo &info : QDir(store.dir.path()).entryInfoList(QDir::Files)) {
        QFile file(info.absoluteFilePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        ++files;
        for (const QByteArray &form : forms)
            EXPECT_FALSE(bytes.contains(form)) << info.fileName().toStdString();
    }
    // Without a file to read the loop would pass without checking anything.
    EXPECT_GE(files, 1);
}

} // namespace
