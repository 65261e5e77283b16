/*
 * Builds the client's sign-in stack for tests and stands in for the screens it talks to. SignInEnv
 * wires real repositories, a SQLite catalog store and one session holder over an ApiTestEnv, then
 * hands them to the handlers that run after sign-in and at sign-out. RecordingFlowUi and
 * RecordingLogoutUi answer those handlers from preset fields and write what they were asked to
 * show into a ScreenLog. They keep a reference to that log, so it has to outlive them. A test sets
 * the answers, awaits a handler, then reads the events and the route.
 */
#pragma once

#include "support/api_test_env.h"
#include "support/print_qstring.h"

#include "core/session/auth_session_holder.h"
#include "data/core/database/app_database.h"
#include "data/datasources/api_auth_remote_data_source.h"
#include "data/datasources/api_channels_remote_data_source.h"
#include "data/datasources/api_config_remote_data_source.h"
#include "data/datasources/api_menu_remote_data_source.h"
#include "data/datasources/api_payment_methods_remote_data_source.h"
#include "data/datasources/api_printers_remote_data_source.h"
#include "data/datasources/sqlite_menu_local_data_source.h"
#include "data/datasources/sqlite_offline_profiles_local_data_source.h"
#include "data/datasources/sqlite_settings_local_data_source.h"
#include "data/repositories/auth_repository_impl.h"
#include "data/repositories/channels_repository_impl.h"
#include "data/repositories/config_repository_impl.h"
#include "data/repositories/menu_repository_impl.h"
#include "data/repositories/offline_sign_in_repository_impl.h"
#include "data/repositories/payment_methods_repository_impl.h"
#include "data/repositories/printers_repository_impl.h"
#include "presentation/auth/auth_logout_handler.h"
#include "presentation/auth/auth_logout_ui.h"
#include "presentation/auth/post_auth_flow_handler.h"
#include "presentation/auth/post_auth_flow_ui.h"
#include "support/temp_dir.h"

#include <QCryptographicHash>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>
#include <ostream>

namespace test {

// What the screens were asked to do, in order; kept outside the screen objects so that a test can
// delete a screen and still read what happened.
struct ScreenLog
{
    QStringList events;
    // Empty until a screen is asked to navigate; a later navigation overwrites an earlier one,
    // while `events` keeps both.
    std::optional<QString> route;
    // Written by replaceRoute together with `route`. removeAllAndOpen leaves it as it was, so
    // after a sign-out it may still hold older arguments.
    std::optional<DeviceRegistrationArgs> routeArgs;
    // One entry per branch dialog, so a dialog shown again after a failure adds a second list.
    QList<QList<AuthBranchEntity>> offeredBranches;
};

// A sign-in screen whose dialogs answer at once with preset answers.
class RecordingFlowUi : public PostAuthFlowUi
{
public:
    explicit RecordingFlowUi(ScreenLog &log) : m_log(log) {}

    // False plays a screen that has gone. It changes just the answer of isShown(); the other
    // methods still record their calls.
    bool shown = true;
    // The last show or hide decides; calls are not counted, so two shows and one hide leave it
    // false.
    bool overlayOpen = false;
    // The branch dialog's answer.
    std::optional<int> branchAnswer;
    // Whether "Try again" is pressed on successive failure alerts; not pressed once used up.
    QList<bool> retryAnswers;
    // Runs inside showLoadingOverlay after the event is logged, which lets a test change
    // something, such as `shown`, in the middle of a flow.
    std::function<void()> onOverlayShown;

    bool isShown() const override { return shown; }

    void showLoadingOverlay() override
    {
        overlayOpen = true;
        m_log.events << QStringLiteral("overlay shown");
        if (onOverlayShown)
            onOverlayShown();
    }

    void hideLoadingOverlay() override
    {
        overlayOpen = false;
        m_log.events << QStringLiteral("overlay hidden");
    }

    QCoro::Task<std::optional<int>> chooseBranch(QList<AuthBranchEntity> branches) override
    {
        m_log.events << QStringLiteral("branch dialog");
        m_log.offeredBranches << branches;
        // Returns a copy, so the same preset serves a repeated dialog; an empty one plays a dialog
        // that ended without a choice.
        co_return std::optional<int>(branchAnswer);
    }

    QCoro::Task<bool> showBranchFailure(QString message, bool retryOffered) override
    {
        // The order of the conditions matters: an answer is used up only when a retry is offered
        // and one is left. With {true}, the first alert offering a retry returns true and the next
        // false, and an alert without the offer consumes nothing.
        const bool retry = retryOffered && !retryAnswers.isEmpty() && retryAnswers.takeFirst();
        m_log.events << QString(QStringLiteral("alert: ") + message
                                + (retryOffered ? QStringLiteral(" (retry offered)") : QString()));
        co_return retry;
    }

    void replaceRoute(QString route, std::optional<DeviceRegistrationArgs> args) override
    {
        m_log.events << QString(QStringLiteral("replace with ") + route);
        m_log.route = route;
        m_log.routeArgs = args;
    }

private:
    ScreenLog &m_log;
};

// The home screen as sign-out sees it.
class RecordingLogoutUi : public AuthLogoutUi
{
public:
    explicit RecordingLogoutUi(ScreenLog &log) : m_log(log) {}

    bool shown = true;
    // The sign-out dialog's answer; false plays Cancel.
    bool confirmAnswer = true;

    bool isShown() const override { return shown; }

    QCoro::Task<bool> confirmLogout() override
    {
        m_log.events << QStringLiteral("confirm logout");
        co_return bool(confirmAnswer);
    }

    void removeAllAndOpen(QString route) override
    {
        m_log.events << QString(QStringLiteral("remove all and open ") + route);
        m_log.route = route;
    }

private:
    ScreenLog &m_log;
};

// A fresh 64-hex fingerprint: a terminal the backend has never seen.
inline QString newFingerprint()
{
    // SHA-256 gives 32 bytes, hence 64 hex digits; hashing a new random UUID makes the result
    // differ from call to call.
    return QString::fromLatin1(
        QCryptographicHash::hash(QUuid::createUuid().toByteArray(), QCryptographicHash::Sha256).toHex());
}

// The client's sign-in stack over a backend (the fixture backend when `baseUrl` is empty).
struct SignInEnv
{
    explicit SignInEnv(const QString &baseUrl = {}, bool probesReachable = true,
                       std::chrono::milliseconds transferTimeout = ApiClientProvider::defaultTransferTimeout)
        : api(transferTimeout, probesReachable, baseUrl)
    {
    }

    ApiClientProvider &provider() { return *api.provider; }

    // Declared first because the initializers below read `api.provider`: members are built in
    // declaration order and destroyed in reverse, so the repositories go before the provider they
    // use. The offline repository's callback captures `this`, so an env must stay at its address.
    ApiTestEnv api;
    AuthRepositoryImpl auth{std::make_shared<ApiAuthRemoteDataSource>(api.provider->authApi()), *api.provider};
    ConfigRepositoryImpl config{std::make_shared<ApiConfigRemoteDataSource>(api.provider->systemApi()),
                                api.updateHandler};
    ChannelsRepositoryImpl channels{std::make_shared<ApiChannelsRemoteDataSource>(api.provider->channelsApi())};
    PaymentMethodsRepositoryImpl paymentMethods{
        std::make_shared<ApiPaymentMethodsRemoteDataSource>(api.provider->paymentMethodsApi())};
    PrintersRepositoryImpl printers{std::make_shared<ApiPrintersRemoteDataSource>(api.provider->printersApi())};
    // The catalog store in a database file of its own.
    TestTempDir databaseDir;
    // Declared after its directory, so the database object is destroyed before the directory
    // object.
    AppDatabase database{databaseDir.path()};
    SqliteSettingsLocalDataSource settings{database};
    // Shared, since both the remote data source and the menu repository take it.
    std::shared_ptr<SqliteMenuLocalDataSource> menuStore =
        std::make_shared<SqliteMenuLocalDataSource>(database, settings, QStringLiteral("http://127.0.0.1/avatar.png"));
    MenuRepositoryImpl menu{std::make_shared<ApiMenuRemoteDataSource>(api.provider->syncApi(), menuStore), menuStore};
    // Offline profiles in the same file; the settings store is owned above.
    OfflineSignInRepositoryImpl offlineProfiles{std::make_shared<SqliteOfflineProfilesLocalDataSource>(database),
                                                std::shared_ptr<SettingsLocalDataSource>(std::shared_ptr<void>(), &settings),
                                                [this] { provider().beginOfflineSession(); }};
    // The same holder goes to both handlers, so what `flow` stores at sign-in is what `signOut`
    // finds.
    AuthSessionHolder session;
    PostAuthFlowHandler flow{{auth, menu, channels, paymentMethods, printers, session}};
    AuthLogoutHandler signOut{auth, session};
};

} // namespace test
