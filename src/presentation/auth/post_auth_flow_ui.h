#pragma once

#include "domain/catalog/catalog_sync_progress.h"
#include "domain/entities/branch_entity.h"
#include "presentation/device_registration/device_registration_args.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// What the sign-in flow needs from the screen it was started on (login or device registration).
// The screen owns one of these (as a child, so it dies with the screen); the flow keeps only a
// QPointer to it. Every awaited call must finish, with "nothing chosen" or false, when the screen
// goes away while a dialog is open.
class PostAuthFlowUi : public QObject
{
public:
    using QObject::QObject;

    // Whether the screen is still the one shown; once it is not, the flow stops without touching it.
    virtual bool isShown() const = 0;

    // A modal spinner over the screen that neither a click nor the back gesture closes.
    virtual void showLoadingOverlay() = 0;
    virtual void hideLoadingOverlay() = 0;
    // The overlay shown says what the catalog sync is doing while it takes long.
    virtual void followSyncProgress(std::shared_ptr<const CatalogSyncProgress> progress) { (void)progress; }

    // The branch dialog, opened with the first branch selected; cannot be dismissed. Answers the
    // id of the branch chosen with "Continue", or nothing when the dialog went away unanswered.
    virtual QCoro::Task<std::optional<int>> chooseBranch(QList<AuthBranchEntity> branches) = 0;

    // The "Branch selection failed" error alert with `message` and one "Try again" action, no
    // Cancel. Answers true when "Try again" was pressed and `retryOffered`; the flow then runs the
    // failed step again. Without a retry the action only closes the alert.
    virtual QCoro::Task<bool> showBranchFailure(QString message, bool retryOffered) = 0;

    // Replaces the current route (the screen itself) with `route`; "/device-registration" comes
    // with its arguments, "/home" without.
    virtual void replaceRoute(QString route, std::optional<DeviceRegistrationArgs> args) = 0;
};
