/*
 * Carries a successful login to its next route. runFlow() sends a login that still needs device
 * registration to the branch choice, and one with a known branch to completeLoginAndNavigate(),
 * which fills the session and opens home. Failures leave their catch blocks as an exception_ptr,
 * because co_await is not allowed inside a handler, and a retry is another turn of the while loop.
 * The coroutines take their arguments by value and the screen as a QPointer, so that both stay
 * usable across suspensions.
 */
#include "presentation/auth/post_auth_flow_handler.h"

#include "core/localization/s.h"
#include "core/logging/failure_log.h"
#include "core/logging/log_categories.h"
#include "core/network/api_failure_message.h"
#include "core/network/no_internet_exception.h"
#include "core/network/remote_api_exception.h"
#include "core/session/auth_session_holder.h"
#include "domain/repositories/auth_repository.h"
#include "domain/repositories/channels_repository.h"
#include "domain/repositories/menu_repository.h"
#include "domain/repositories/offline_sign_in_repository.h"
#include "domain/repositories/payment_methods_repository.h"
#include "domain/repositories/printers_repository.h"
#include "presentation/auth/auth_routes.h"
#include "presentation/auth/post_auth_flow_ui.h"
#include "presentation/auth/request_failure.h"

#include <QPointer>
#include <QSet>

#include <exception>

namespace {

using UiGuard = QPointer<PostAuthFlowUi>;

// The QPointer turns null when the screen is destroyed, so a deleted screen and one that reports
// itself not shown are treated alike. Ask again after an await, before the next call on the
// screen.
bool shown(const UiGuard &ui)
{
    return ui && ui->isShown();
}

// Rethrows the stored exception to pick the text by its type: no connection has a fixed message, a
// backend error goes through resolve() together with the general branch message, and anything else
// is worded by failureText().
QString branchFailureMessage(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const NoInternetException &) {
        return S::noInternetMessage();
    } catch (const RemoteApiException &error) {
        return ApiFailureMessage::resolve(error.message(), S::selectBranchFailureMessage());
    } catch (...) {
        return failureText(failure);
    }
}

// The task's value, or nothing when it failed. `what` is a string literal naming the look-up.
template<typename T>
QCoro::Task<std::optional<T>> valueOrNothing(QCoro::Task<T> task, const char *what)
{
    std::optional<T> value;
    try {
        // The await is inside the try, so a failing task ends here as an empty optional and its
        // caller needs no handler of its own.
        value = co_await std::move(task);
    } catch (...) {
        logFailure(lcApp, what, std::current_exception());
    }
    co_return value;
}

// Permissions, channels, payment methods and printers, fetched together. Each one that arrives is
// stored; a failed one leaves the session's value as it was and does not stop the sign-in.
QCoro::Task<> loadSessionLookups(PostAuthFlowServices services)
{
    // Tasks start at once, so the four requests are in flight before the first await.
    auto permissionsTask = valueOrNothing(services.auth.getPermissions(), "Loading the permissions");
    auto channelsTask = valueOrNothing(services.channels.getChannels(), "Loading the sales channels");
    auto paymentMethodsTask =
        valueOrNothing(services.paymentMethods.getPaymentMethods(), "Loading the payment methods");
    auto printersTask = valueOrNothing(services.printers.getPrinters(), "Loading the kitchen printers");

    // These awaits only collect results, so their order does not matter: requests of 1, 3, 2 and 1
    // seconds running side by side take about 3 seconds, not 7.
    const std::optional<QStringList> permissions = co_await std::move(permissionsTask);
    const std::optional<QList<ChannelEntity>> channels = co_await std::move(channelsTask);
    const std::optional<QList<PaymentMethodEntity>> paymentMethods = co_await std::move(paymentMethodsTask);
    const std::optional<QList<PrinterEntity>> printers = co_await std::move(printersTask);

    // An empty list that did arrive still counts as a value and replaces the session's; only an
    // empty optional is skipped.
    if (permissions)
        services.session.setPermissions(QSet<QString>(permissions->cbegin(), permissions->cend()));
    if (channels)
        services.session.setChannels(*channels);
    if (paymentMethods)
        services.session.setPaymentMethods(*paymentMethods);
    if (printers)
        services.session.setPrinters(*printers);
}

// What the filled session lets the same cashier do offline later on this terminal. A failure costs
// only that: the sign-in goes on.
// What a completed sign-in keeps for signing in offline later.
struct ProfileToKeep
{
    // Not null: runFlow() fills this struct only when it has a repository, and
    // keepOfflineProfile() uses the pointer without a test.
    OfflineSignInRepository *store;
    OfflineCredential credential;
};

// Has to run after loadSessionLookups(), because it copies the permissions, channels, payment
// methods and printers out of the session. Where a look-up failed, the profile gets whatever the
// session holds at that moment.
QCoro::Task<> keepOfflineProfile(PostAuthFlowServices services, ProfileToKeep keep)
{
    const OfflineCredential &credential = keep.credential;
    const AuthSessionHolder &session = services.session;
    OfflineProfileEntity profile;
    profile.companyCode = credential.companyCode;
    profile.username = credential.username;
    profile.verifier = credential.verifier;
    profile.displayName = session.cashierDisplayName();
    profile.branch = session.branch().value_or(BranchSelectionEntity{});
    if (profile.branch.name.trimmed().isEmpty())
        profile.branch.name = session.branchDisplayName();
    profile.permissions = QStringList(session.permissions().cbegin(), session.permissions().cend());
    // A QSet has no fixed order; sorting makes equal permissions give an equal list.
    profile.permissions.sort();
    profile.channels = session.channels();
    profile.paymentMethods = session.paymentMethods();
    profile.printers = session.printers();
    profile.signedInAt = QDateTime::currentDateTimeUtc();
    try {
        co_await keep.store->saveProfile(std::move(profile));
    } catch (...) {
        logFailure(lcApp, "Keeping the offline profile", std::current_exception());
    }
}

// Session, catalog, look-ups, then "/home". A failure offers to run the whole step again; what was
// already put in the session (and the bearer token) stays.
QCoro::Task<> completeLoginAndNavigate(PostAuthFlowServices services, UiGuard ui, LoginEntity loginResult,
                                       BranchSelectionEntity branch, std::optional<ProfileToKeep> keep)
{
    while (shown(ui)) {
        ui->showLoadingOverlay();
        // Each attempt gets a new progress object, so the status line of a retry does not start
        // from the stage where the last attempt stopped.
        auto progress = std::make_shared<CatalogSyncProgress>();
        ui->followSyncProgress(progress);
        std::exception_ptr failure;
        try {
            services.session.setSession(loginResult, branch);
            co_await services.menu.syncCatalog(false, progress);
            // The look-ups below report no progress of their own, so the sync's progress is moved
            // on to its last stage first.
            progress->finishing();
            co_await loadSessionLookups(services);
            if (keep)
                co_await keepOfflineProfile(services, *keep);
        } catch (...) {
            // Failed look-ups and an unsaved profile are caught and logged in their own
            // coroutines, so they do not turn into a failure of this step.
            failure = std::current_exception();
            logFailure(lcSync, "Syncing the catalog after sign-in", failure);
        }
        // If the screen went away during the sync, the session stays filled but no route is
        // opened.
        if (!shown(ui))
            co_return;
        // Taken down on success and failure alike, before the alert or the next route appears.
        ui->hideLoadingOverlay();
        if (!failure) {
            ui->replaceRoute(AuthRoutes::home, std::nullopt);
            co_return;
        }
        const bool retry = co_await ui->showBranchFailure(branchFailureMessage(failure), true);
        if (!retry)
            co_return;
    }
}

// The account's active branches, the branch choice, then "/device-registration" for that branch.
QCoro::Task<> startDeviceRegistration(PostAuthFlowServices services, UiGuard ui, LoginEntity loginResult,
                                      std::optional<OfflineCredential> credential)
{
    while (shown(ui)) {
        ui->showLoadingOverlay();
        std::optional<QList<AuthBranchEntity>> branches;
        std::exception_ptr failure;
        try {
            // This path does not call setSession(), so the token is handed over from the login
            // result.
            branches = co_await services.auth.getActiveBranches(loginResult.accessToken);
        } catch (...) {
            failure = std::current_exception();
            logFailure(lcApp, "Loading the active branches", failure);
        }
        if (!shown(ui))
            co_return;
        ui->hideLoadingOverlay();
        if (failure) {
            const bool retry = co_await ui->showBranchFailure(branchFailureMessage(failure), true);
            if (!retry)
                co_return;
            // Goes back through the loop's test, so the list is requested again only while the
            // screen is still shown.
            continue;
        }
        // An empty list is an answer, not a failed request, so this alert is shown with false and
        // the flow ends whatever it returns.
        if (branches->isEmpty()) {
            co_await ui->showBranchFailure(S::selectBranchEmptyMessage(), false);
            co_return;
        }

        std::optional<int> chosenId;
        // A single branch is taken without asking. With several, an empty result from
        // chooseBranch() ends the flow.
        if (branches->size() == 1)
            chosenId = branches->first().id;
        else
            chosenId = co_await ui->chooseBranch(*branches);
        if (!chosenId || !shown(ui))
            co_return;
        for (const AuthBranchEntity &branch : *branches) {
            if (branch.id == *chosenId) {
                // The credential travels with the arguments, so the later handle() call with this
                // branch can still keep the offline profile.
                ui->replaceRoute(AuthRoutes::deviceRegistration, DeviceRegistrationArgs{loginResult, branch, credential});
                co_return;
            }
        }
        co_return;
    }
}

QCoro::Task<> runFlow(PostAuthFlowServices services, UiGuard ui, LoginEntity loginResult,
                      std::optional<AuthBranchEntity> branch, std::optional<OfflineCredential> credential,
                      OfflineSignInRepository *offlineProfiles)
{
    try {
        if (!shown(ui))
            co_return;
        // A given branch means that registration has been dealt with, although loginResult may
        // still carry the flag. Without the second test the flow would go back to the branch
        // choice.
        if (loginResult.requiresDeviceRegistration && !branch) {
            co_await startDeviceRegistration(services, ui, loginResult, credential);
            co_return;
        }
        // The caller's branch goes before the one named by the login. A login with a branch id but
        // no name goes on with an empty name.
        BranchSelectionEntity selected;
        if (branch) {
            selected = BranchSelectionEntity{branch->id, branch->name};
        } else if (loginResult.branchId) {
            selected = BranchSelectionEntity{*loginResult.branchId, loginResult.branchName.value_or(QString())};
        } else {
            // A registered terminal whose login names no branch: nothing to sign in to.
            co_await ui->showBranchFailure(S::selectBranchEmptyMessage(), false);
            co_return;
        }
        std::optional<ProfileToKeep> keep;
        // Without a credential or without a repository keep stays empty, and the sign-in completes
        // with no profile saved.
        if (credential && offlineProfiles)
            keep = ProfileToKeep{offlineProfiles, *credential};
        co_await completeLoginAndNavigate(services, ui, loginResult, selected, keep);
    } catch (...) {
        // Only the screen's own calls can get here; the cashier must not be left under the spinner.
        logFailure(lcApp, "The sign-in flow", std::current_exception());
        if (shown(ui))
            ui->hideLoadingOverlay();
    }
}

} // namespace

// A plain function, not a coroutine: it copies the services and the repository pointer into
// runFlow()'s arguments and returns that task, so no suspended frame holds this handler's `this`.
QCoro::Task<> PostAuthFlowHandler::handle(PostAuthFlowUi *ui, LoginEntity loginResult,
                                          std::optional<AuthBranchEntity> branch,
                                          std::optional<OfflineCredential> credential) const
{
    return runFlow(m_services, UiGuard(ui), std::move(loginResult), std::move(branch), std::move(credential),
                   m_offlineProfiles);
}
