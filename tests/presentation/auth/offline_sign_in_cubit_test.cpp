// Signing in on the terminal alone, against the profiles real stores keep, with a clock the test moves.
#include "core/logging/audit_trail.h"
#include "core/logging/log_handler.h"
#include "core/session/auth_session_holder.h"
#include "data/core/database/app_database.h"
#include "data/datasources/sqlite_offline_profiles_local_data_source.h"
#include "data/datasources/sqlite_settings_local_data_source.h"
#include "data/repositories/offline_sign_in_repository_impl.h"
#include "presentation/login/offline_sign_in_cubit.h"

#include "support/audit_lines.h"
#include "support/await.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString password = QStringLiteral("till-pass-42");
// In UTC a day has 24 hours throughout, so the seven-day limit below falls on an exact second
// wherever the test runs.
const QDateTime start(QDate(2026, 5, 10), QTime(8, 0), Qt::UTC);

// A terminal that begins with one stored profile, cashier of DEMO, last signed in two days before
// start and so well within the limit. Tests add profiles or overwrite the date with save, move the
// clock by writing now, and read the outcome from cubit and session.
struct OfflineTill
{
    OfflineTill()
    {
        // Has to come before save, which copies the member into the profile. Made once and reused,
        // so each saved profile accepts the same password.
        verifier = test::await(repository.makeVerifier(password));
        save(QStringLiteral("DEMO"), QStringLiteral("cashier"), start.addDays(-2));
    }

    // Saving the same company and user again makes the new date count, which the expiry cases rely
    // on. The company saved last is also the one the terminal takes as its own.
    void save(const QString &company, const QString &user, const QDateTime &signedInAt)
    {
        OfflineProfileEntity profile;
        profile.companyCode = company;
        profile.username = user;
        // The profile gets the verifier, not the password itself.
        profile.verifier = verifier;
        profile.displayName = QStringLiteral("Cathy Cashier");
        profile.branch = BranchSelectionEntity{1, QStringLiteral("Downtown")};
        // A single permission, so a test can see both that the session has one and that it lacks
        // another.
        profile.permissions = {QStringLiteral("sales.discounts.apply_from_list")};
        profile.channels = {ChannelEntity{1, QStringLiteral("Dine in"), QStringLiteral("normal"), true}};
        profile.paymentMethods = {PaymentMethodEntity{3, QStringLiteral("Cash"), 1, true}};
        profile.printers = {PrinterEntity{QStringLiteral("127.0.0.1"), 9100, 80, 1, {11}}};
        profile.signedInAt = signedInAt;
        // Awaited, so that a sign-in started right afterwards finds the profile.
        test::await(repository.saveProfile(profile));
    }

    // The order matters: each member below uses ones above it. Destruction runs the other way, so
    // the folder outlives the database kept in it.
    TestTempDir dir;
    AppDatabase database{dir.path()};
    // Counts calls of the callback given to the repository, which should run for an accepted
    // sign-in and not for a refused one.
    int offlineSessionsBegun = 0;
    OfflineSignInRepositoryImpl repository{std::make_shared<SqliteOfflineProfilesLocalDataSource>(database),
                                           std::make_shared<SqliteSettingsLocalDataSource>(database),
                                           [this] { ++offlineSessionsBegun; }};
    QString verifier;
    AuthSessionHolder session;
    // Changed directly by the tests. The cubit's clock lambda reads it on each call, so a change
    // takes effect at once and no test has to wait.
    QDateTime now = start;
    // The 7 is the limit in days since the last online sign-in.
    OfflineSignInCubit cubit{repository, session, 7, [this] { return now; }};
};

TEST(OfflineSignInCubit, TheRightPasswordFillsTheSessionFromTheProfileWithoutAToken)
{
    OfflineTill till;
    QList<RequestStatus> seen;
    QObject::connect(&till.cubit, &OfflineSignInCubit::stateChanged,
                     [&](const OfflineSignInState &state) { seen << state.status; });

    // The stored name is "cashier": outer spaces and upper case in the typed name do not prevent
    // the match.
    test::await(till.cubit.signIn(QStringLiteral("  Cashier "), password));

    EXPECT_EQ(seen, (QList<RequestStatus>{RequestStatus::loading, RequestStatus::success}));
    // An ASSERT, because the next line dereferences the login.
    ASSERT_TRUE(till.session.login().has_value());
    // There is a login, but with an empty token: code that needs to know whether requests can be
    // authorized must not take the presence of a login for an answer.
    EXPECT_TRUE(till.session.login()->accessToken.isEmpty());
    EXPECT_EQ(till.session.cashierDisplayName(), QStringLiteral("Cathy Cashier"));
    EXPECT_EQ(till.session.branch(), (BranchSelectionEntity{1, QStringLiteral("Downtown")}));
    EXPECT_EQ(till.session.branchDisplayName(), QStringLiteral("Downtown"));
    EXPECT_TRUE(till.session.hasAnyPermission());
    // The profile's permissions are applied as stored; being offline grants nothing extra.
    EXPECT_FALSE(till.session.hasPermission(QStringLiteral("sales.override_price")));
    EXPECT_EQ(till.session.activeChannels().size(), 1);
    EXPECT_EQ(till.session.activePaymentMethods().size(), 1);
    EXPECT_EQ(till.session.printers().size(), 1);
    EXPECT_TRUE(till.session.isOfflineSession());
    EXPECT_EQ(till.session.offlineSignIn(),
              (OfflineSignInEntity{QStringLiteral("DEMO"), QStringLiteral("cashier")}));
    EXPECT_EQ(till.offlineSessionsBegun, 1);

    // An online sign-in later ends the offline session.
    LoginEntity online;
    online.accessToken = QStringLiteral("t");
    // setSession alone is enough to drop the offline mark, with no separate call to end it.
    till.session.setSession(online, BranchSelectionEntity{1, {}});
    EXPECT_FALSE(till.session.isOfflineSession());
}

TEST(OfflineSignInCubit, RefusesWhatItCannotVouchFor)
{
    struct Case
    {
        const char *name;
        // Left empty where the fixture's own profile will do. The loop tests it first, because
        // calling an empty std::function throws.
        std::function<void(OfflineTill &)> arrange;
        QString username;
        QString password;
        OfflineSignInRefusal refusal;
    };
    // An unknown user and a wrong password give the same refusal, so the state does not tell which
    // names are stored. The expired profile is dated seven days and one second before start: 3 May
    // at 07:59:59 against a limit of 08:00:00.
    const QList<Case> cases{
        {"wrong password", {}, QStringLiteral("cashier"), QStringLiteral("till-pass-43"),
         OfflineSignInRefusal::wrongCredentials},
        {"never signed in here", {}, QStringLiteral("manager"), password, OfflineSignInRefusal::wrongCredentials},
        {"blank user name", {}, QStringLiteral("   "), password, OfflineSignInRefusal::validation},
        {"empty password", {}, QStringLiteral("cashier"), QString(), OfflineSignInRefusal::validation},
        {"older than the limit",
         [](OfflineTill &t) { t.save(QStringLiteral("DEMO"), QStringLiteral("cashier"), start.addDays(-7).addSecs(-1)); },
         QStringLiteral("cashier"), password, OfflineSignInRefusal::expired},
        // The terminal's last online sign-in was for another company.
        {"another company",
         [](OfflineTill &t) { t.save(QStringLiteral("ACME"), QStringLiteral("someone"), start); },
         QStringLiteral("cashier"), password, OfflineSignInRefusal::otherCompany},
    };
    for (const Case &c : cases) {
        // A new till per case, as failures in a row and saved profiles would otherwise carry over
        // into the next one.
        OfflineTill till;
        if (c.arrange)
            c.arrange(till);
        test::await(till.cubit.signIn(c.username, c.password));
        EXPECT_EQ(till.cubit.state().status, RequestStatus::failure) << c.name;
        EXPECT_EQ(till.cubit.state().refusal, c.refusal) << c.name;
        // A refusal must leave no trace: the session stays without a login and the offline
        // callback is not run.
        EXPECT_FALSE(till.session.login().has_value()) << c.name;
        EXPECT_EQ(till.offlineSessionsBegun, 0) << c.name;
    }

    // Exactly at the limit still counts as recent enough.
    OfflineTill till;
    // Dated 3 May at 08:00:00, exactly seven days back, replacing the fixture's newer date. One
    // second earlier is refused above, so the limit itself is included.
    till.save(QStringLiteral("DEMO"), QStringLiteral("cashier"), start.addDays(-7));
    test::await(till.cubit.signIn(QStringLiteral("cashier"), password));
    EXPECT_EQ(till.cubit.state().status, RequestStatus::success);
}

TEST(OfflineSignInCubit, FiveFailuresInARowMakeTheNextTryWaitThirtySeconds)
{
    OfflineTill till;
    for (int i = 0; i < OfflineSignInCubit::maxFailuresInARow; ++i) {
        // Checked before each of the five tries, so the lock must not begin before the fifth has
        // failed.
        EXPECT_EQ(till.cubit.secondsLocked(), 0) << i;
        test::await(till.cubit.signIn(QStringLiteral("cashier"), QStringLiteral("guess-%1").arg(i)));
        EXPECT_EQ(till.cubit.state().refusal, OfflineSignInRefusal::wrongCredentials) << i;
    }
    // The clock has not moved since the fifth failure, so the full wait remains.
    EXPECT_EQ(till.cubit.secondsLocked(), 30);

    // The sixth try is not even checked, right password or not.
    test::await(till.cubit.signIn(QStringLiteral("cashier"), password));
    EXPECT_EQ(till.cubit.state().refusal, OfflineSignInRefusal::locked);
    EXPECT_FALSE(till.session.login().has_value());

    // 30 seconds of lock less 29 passed leaves 1, and the right password is still refused.
    till.now = till.now.addSecs(29);
    EXPECT_EQ(till.cubit.secondsLocked(), 1);
    test::await(till.cubit.signIn(QStringLiteral("cashier"), password));
    EXPECT_EQ(till.cubit.state().refusal, OfflineSignInRefusal::locked);

    // At exactly 30 seconds the lock is over. The try made a second ago did not restart it, or
    // this one would be refused too.
    till.now = till.now.addSecs(1);
    EXPECT_EQ(till.cubit.secondsLocked(), 0);
    test::await(till.cubit.signIn(QStringLiteral("cashier"), password));
    EXPECT_EQ(till.cubit.state().status, RequestStatus::success);
}

TEST(OfflineSignInCubit, ASuccessBreaksTheRunOfFailures)
{
    OfflineTill till;
    // Four failures, one short of the lock, so the right password is still checked afterwards.
    for (int i = 0; i < OfflineSignInCubit::maxFailuresInARow - 1; ++i)
        test::await(till.cubit.signIn(QStringLiteral("cashier"), QStringLiteral("guess")));
    test::await(till.cubit.signIn(QStringLiteral("cashier"), password));
    ASSERT_EQ(till.cubit.state().status, RequestStatus::success);
    test::await(till.cubit.signIn(QStringLiteral("cashier"), QStringLiteral("guess")));
    // The count restarts at 1. Without the reset this would be the fifth failure and the lock
    // would begin.
    EXPECT_EQ(till.cubit.state().failuresInARow, 1);
    EXPECT_EQ(till.cubit.secondsLocked(), 0);
}

} // namespace

namespace {

// The owner's trail of the offline sign-in: one line per refusal, one when a lockout starts and one
// for the sign-in, each with the typed user and the terminal, written at the default log level, and
// never a password.
TEST(OfflineSignInCubit, EveryAttemptLeavesOneAuditLineWithUserAndTerminal)
{
    OfflineTill till;
    // The order of these two saves matters. The terminal's company is the one saved last, not the
    // one with the latest date: the ACME profile is the newest by date, yet DEMO counts and
    // visitor is refused. Swapped, cashier would belong to the other company.
    till.save(QStringLiteral("ACME"), QStringLiteral("visitor"), start.addDays(-1));
    till.save(QStringLiteral("DEMO"), QStringLiteral("old"), start.addDays(-30));
    const QString logPath = till.dir.filePath(QStringLiteral("vantro.log"));
    // Installed after the profiles are saved, so the file covers the attempts alone.
    LogHandler::install({.filePath = logPath, .level = LogLevel::warning, .toStderr = false});
    AuditTrail::setActorSource([] { return AuditTrail::Actor{QString(), QStringLiteral("till-7")}; });

    // The attempts run in order on one till and depend on each other. The refusals of visitor and
    // old neither count towards the lock nor break the run: it begins with guess-5, the fifth
    // wrong password but the seventh attempt. That attempt adds two lines, the refusal and then
    // the lockout.
    const struct
    {
        QString user;
        QString password;
        // Added to the clock before the attempt. The last two rows add 1 and then 30, so the final
        // try comes 31 seconds after the lock began and is accepted.
        int secondsLater;
        QStringList lines; // the audit lines this attempt adds
    } attempts[] = {
        {QStringLiteral("cashier"), QStringLiteral("guess-1"), 0, {QStringLiteral("sign-in refused user=\"cashier\" terminal=\"till-7\" offline, unknown user or wrong password")}},
        {QStringLiteral("visitor"), password, 0, {QStringLiteral("sign-in refused user=\"visitor\" terminal=\"till-7\" offline, user of another company")}},
        {QStringLiteral("old"), password, 0, {QStringLiteral("sign-in refused user=\"old\" terminal=\"till-7\" offline, last online sign-in too long ago")}},
        {QStringLiteral("cashier"), QStringLiteral("guess-2"), 0, {QStringLiteral("sign-in refused user=\"cashier\" terminal=\"till-7\" offline, unknown user or wrong password")}},
        {QStringLiteral("cashier"), QStringLiteral("guess-3"), 0, {QStringLiteral("sign-in refused user=\"cashier\" terminal=\"till-7\" offline, unknown user or wrong password")}},
        {QStringLiteral("cashier"), QStringLiteral("guess-4"), 0, {QStringLiteral("sign-in refused user=\"cashier\" terminal=\"till-7\" offline, unknown user or wrong password")}},
        {QStringLiteral("cashier"), QStringLiteral("guess-5"), 0,
         {QStringLiteral("sign-in refused user=\"cashier\" terminal=\"till-7\" offline, unknown user or wrong password"),
          QStringLiteral("sign-in locked out user=\"cashier\" terminal=\"till-7\" offline, 5 tries in a row, 30 s")}},
        {QStringLiteral("cashier"), password, 1, {QStringLiteral("sign-in refused user=\"cashier\" terminal=\"till-7\" offline, during a lockout")}},
        {QStringLiteral("cashier"), password, 30, {QStringLiteral("sign-in user=\"cashier\" terminal=\"till-7\" offline, company=\"DEMO\"")}},
    };
    QStringList expected;
    for (const auto &attempt : attempts) {
        till.now = till.now.addSecs(attempt.secondsLater);
        test::await(till.cubit.signIn(attempt.user, attempt.password));
        expected += attempt.lines;
    }
    // Both are undone before the log is read, so nothing more is written to it and later tests
    // start without them.
    LogHandler::uninstall();
    AuditTrail::setActorSource({});

    QString log;
    // Nine attempts give ten lines, because of the extra one for the lockout. Whole lists are
    // compared, so the order counts as well.
    EXPECT_EQ(test::auditLines(logPath, &log), expected);
    EXPECT_FALSE(log.contains(password));
    // The shared prefix covers the five wrong passwords at once.
    EXPECT_FALSE(log.contains(QStringLiteral("guess-")));
}

} // namespace
